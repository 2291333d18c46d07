#include "ui/qt/device_text.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace qz {

namespace {

// The scale from the window's pixels to the screen's under this painter; 1 where it draws
// unscaled or under a transform that is more than a scale and a shift.
qreal PainterScale(const QPainter& painter) {
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale || !qFuzzyCompare(device.m11(), device.m22())) {
        return 1;
    }
    return device.m11();
}

} // namespace

QFont ScreenFont(const QFont& font, qreal scale, int dpi) {
    QFont screen = font;
    // Point sizes are fractional; pixel sizes are not (11 px at 1.5 is 16.5 px).
    const qreal pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * dpi / 72;
    screen.setPointSizeF(pixels * scale * 72 / dpi);
    screen.setHintingPreference(QFont::PreferFullHinting);
    return screen;
}

int ScreenTextWidth(const QWidget& widget, const QString& text) {
    const qreal scale = widget.devicePixelRatioF();
    const QFontMetricsF metrics(ScreenFont(widget.font(), scale, widget.logicalDpiY()), &widget);
    return static_cast<int>(std::ceil(metrics.horizontalAdvance(text) / scale));
}

void FitLabelToText(QLabel& label) {
    label.adjustSize();
    const qreal scale = label.devicePixelRatioF();
    if (scale == 1) {
        return;
    }
    // The label's margins around the text, as adjustSize left them.
    const int margins = label.width() - QFontMetrics(label.font()).horizontalAdvance(label.text());
    const int wanted = ScreenTextWidth(label, label.text()) + std::max(margins, 0);
    if (wanted > label.width()) {
        label.resize(wanted, label.height());
    }
}

void DeviceTextStyle::drawItemText(QPainter* painter, const QRect& rect, int flags,
                                   const QPalette& palette, bool enabled, const QString& text,
                                   QPalette::ColorRole textRole) const {
    const qreal scale = PainterScale(*painter);
    if (scale == 1 || text.isEmpty()) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    const QTransform device = painter->deviceTransform();
    const QRectF onScreen = device.mapRect(QRectF(rect));
    const QRect screenRect(QPoint(qRound(onScreen.left()), qRound(onScreen.top())),
                           QPoint(qRound(onScreen.right()) - 1, qRound(onScreen.bottom()) - 1));
    painter->save();
    // From here on the painter's coordinates are the screen's pixels.
    painter->setWorldTransform(device.inverted() * painter->worldTransform());
    painter->setFont(ScreenFont(painter->font(), scale, painter->device()->logicalDpiY()));
    QProxyStyle::drawItemText(painter, screenRect, flags, palette, enabled, text, textRole);
    painter->restore();
}

void DeviceTextStyle::drawControl(ControlElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element == CE_MenuItem && item != nullptr && PainterScale(*painter) != 1 &&
        !item->text.isEmpty() && item->menuItemType == QStyleOptionMenuItem::Normal) {
        DrawMenuItem(*item, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
    const bool barPart = element == CE_MenuBarItem || element == CE_MenuBarEmptyArea;
    const qreal scale = PainterScale(*painter);
    if (!barPart || scale == 1 || qobject_cast<const QMenuBar*>(widget) == nullptr) {
        return;
    }
    // The bar's dark bottom line, drawn by the style beside the items only, and there short
    // of the right edge by half the pen: scaled, an item's face reaches onto its row. Drawn
    // again with the style's pen, past the right edge; the painter's clip keeps each part
    // of the bar to its own.
    painter->save();
    painter->setPen(QPen(option->palette.dark().color()));
    const qreal bottom = widget->height() - 1;
    painter->drawLine(QLineF(0, bottom, widget->width(), bottom));
    painter->restore();
}

// The "Windows" style's menu entry without its text, then the text as the screen draws it,
// where that style puts it: after its frame, check column and margin, up to the room it
// keeps for the shortcut and the right border.
void DeviceTextStyle::DrawMenuItem(const QStyleOptionMenuItem& item, QPainter* painter,
                                   const QWidget* widget) const {
    QStyleOptionMenuItem bare = item;
    bare.text.clear();
    QProxyStyle::drawControl(CE_MenuItem, &bare, painter, widget);
    constexpr int kItemFrame = 2;
    constexpr int kItemHMargin = 3;
    constexpr int kItemVMargin = 2;
    constexpr int kRightBorder = 15;
    constexpr int kCheckMarkWidth = 12;
    const int checkColumn = std::max(item.maxIconWidth, kCheckMarkWidth);
    const int left = kItemFrame + checkColumn + kItemHMargin;
    const QRect& r = item.rect;
    const QRect text(r.x() + left, r.y() + kItemVMargin,
                     r.width() - left - kRightBorder - item.reservedShortcutWidth + 1,
                     r.height() - 2 * kItemVMargin);
    const bool enabled = (item.state & State_Enabled) != 0;
    const bool selected = (item.state & State_Selected) != 0;
    const QColor colour = !enabled   ? item.palette.text().color()
                          : selected ? item.palette.highlightedText().color()
                                     : item.palette.buttonText().color();
    QString caption = item.text;
    if (const qsizetype tab = caption.indexOf(u'\t'); tab >= 0) {
        caption.truncate(tab); // the program's entries have no shortcuts
    }
    int flags = Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic | Qt::TextDontClip |
                Qt::TextSingleLine;
    if (!proxy()->styleHint(SH_UnderlineShortcut, &item, widget)) {
        flags |= Qt::TextHideMnemonic;
    }
    painter->save();
    painter->setFont(item.font);
    painter->setPen(colour);
    // Etched when greyed, as the style does it, except under the highlight.
    drawItemText(painter, visualRect(item.direction, r, text), flags, item.palette,
                 enabled || selected, caption);
    painter->restore();
}

QRect DeviceTextStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                      SubControl part, const QWidget* widget) const {
    QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || part != SC_GroupBoxLabel || box == nullptr || widget == nullptr ||
        widget->devicePixelRatioF() == 1 || box->text.isEmpty()) {
        return rect;
    }
    // The frame leaves a gap as wide as the title: as the screen draws it, not as laid out
    // at the window's size.
    const QString spaced = box->text + QLatin1Char(' ');
    const int laidOut = box->fontMetrics.size(Qt::TextShowMnemonic, spaced).width();
    const int drawn = ScreenTextWidth(*widget, QString(spaced).remove(QLatin1Char('&')));
    rect.setWidth(rect.width() - laidOut + drawn);
    return rect;
}

} // namespace qz
