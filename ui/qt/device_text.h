#pragma once

#include <QFont>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

class QLabel;
class QPainter;
class QWidget;

namespace qz {

// On a scaled screen Qt lays a text out with the font at the window's size and draws the
// glyphs enlarged onto those places; without anti-aliasing the places and the glyphs no
// longer meet ("Einzelw ert"). The program's style lays every caption out anew with the
// font at the screen's size, hinted there, in screen pixels; unscaled it changes nothing.
class DeviceTextStyle : public QProxyStyle {
public:
    explicit DeviceTextStyle(QStyle* base) : QProxyStyle(base) {}

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                      bool enabled, const QString& text,
                      QPalette::ColorRole textRole = QPalette::NoRole) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget = nullptr) const override;

private:
    void DrawMenuItem(const QStyleOptionMenuItem& item, QPainter* painter,
                      const QWidget* widget) const;
};

// The font as the screen draws it at scale: its pixel size times the scale, fully hinted (dpi:
// the painted device's logical dots per inch, which turn point sizes into pixels).
QFont ScreenFont(const QFont& font, qreal scale, int dpi);

// The width of a text in the widget's pixels when drawn in its font as its screen draws it,
// rounded up: a label that sizes itself to its text keeps all of it.
int ScreenTextWidth(const QWidget& widget, const QString& text);

// A label sized to its text as the screen draws it (adjustSize, widened where the screen's
// font is wider).
void FitLabelToText(QLabel& label);

} // namespace qz
