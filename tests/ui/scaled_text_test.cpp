// The windows' texts on a screen scaled by QT_SCALE_FACTOR (ctest runs it at 1, 1.25, 1.5, 2
// and 3): every caption's letters stand as the font at the screen's size spaces them, inside
// its control, in the menus too, and the menu bar's dark bottom line runs whole under its
// items.
#include "ui/qt/application.h"
#include "ui/qt/uInfo.h"
#include "ui/qt/uQZ.h"

#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Text is the window text's black; frames and bevels are grey or white.
bool Ink(QRgb pixel) {
    return qAlpha(pixel) == 255 && qGray(pixel) < 64;
}

// One character a column of the screen's pixels: '#' where a column holds ink, '.' where
// not; blank columns at both ends dropped.
QString InkColumns(const QImage& image) {
    QString columns;
    for (int x = 0; x < image.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < image.height() && !ink; ++y) {
            ink = Ink(image.pixel(x, y));
        }
        columns += ink ? u'#' : u'.';
    }
    const qsizetype first = columns.indexOf(u'#');
    if (first < 0) {
        return {};
    }
    return columns.mid(first, columns.lastIndexOf(u'#') - first + 1);
}

// The widths of the blank runs between inked columns, in order.
QList<int> Gaps(const QString& columns) {
    QList<int> gaps;
    int run = 0;
    for (const QChar column : columns) {
        if (column == u'.') {
            ++run;
        } else if (run > 0) {
            gaps << run;
            run = 0;
        }
    }
    return gaps;
}

// The same text drawn by the same font at the screen's size on an unscaled image: the
// font's pixel size times the scale, fully hinted as at 100 %.
QString Reference(const QString& text, QFont font, qreal scale, int flags) {
    font.setPointSizeF(font.pixelSize() * scale * 72 / 96);
    font.setHintingPreference(QFont::PreferFullHinting);
    QImage image(2000, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), flags | Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.end();
    return InkColumns(image);
}

// The part of a widget's picture that shows rect (the widget's pixels), in screen pixels.
QImage Part(QWidget& widget, const QRect& rect) {
    const QImage picture = widget.grab().toImage();
    const qreal scale = picture.devicePixelRatio();
    const QRectF onScreen(rect.x() * scale, rect.y() * scale, rect.width() * scale,
                          rect.height() * scale);
    return picture.copy(onScreen.toAlignedRect() & picture.rect());
}

struct Caption {
    QString where;
    QString text; // with its '&'
    QImage shown;
    QFont font;
    int flags;
};

} // namespace

class ScaledTextTest : public QObject {
    Q_OBJECT

    std::unique_ptr<qz::TfrmQZ> window;
    std::unique_ptr<qz::TfrmInfo> info;
    qreal scale = 1;

    QList<Caption> Captions() {
        QList<Caption> captions;
        for (QWidget* top :
             {static_cast<QWidget*>(window.get()), static_cast<QWidget*>(info.get())}) {
            for (QLabel* label : top->findChildren<QLabel*>()) {
                if (!label->text().isEmpty()) {
                    captions.append({label->objectName(), label->text(),
                                     Part(*label, label->rect()), label->font(), 0});
                }
            }
        }
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            // Inside the bevel; the focus frame is not drawn, no button has the focus.
            captions.append({button->objectName(), button->text(),
                             Part(*button, button->rect().adjusted(3, 3, -3, -3)), button->font(),
                             Qt::TextShowMnemonic});
        }
        for (QGroupBox* box : window->findChildren<QGroupBox*>()) {
            QStyleOptionGroupBox option;
            option.initFrom(box);
            option.text = box->title();
            option.lineWidth = 1;
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                             QStyle::SC_GroupBoxLabel, box);
            captions.append({box->objectName(), box->title(), Part(*box, title), box->font(),
                             Qt::TextShowMnemonic});
        }
        for (QAction* menu : window->mmQZ->actions()) {
            captions.append({menu->text(), menu->text(),
                             Part(*window->mmQZ, window->mmQZ->actionGeometry(menu)),
                             window->mmQZ->font(), Qt::TextShowMnemonic});
        }
        for (QMenu* menu : {window->Datei1, window->Hilfe1}) {
            menu->popup(window->mapToGlobal(QPoint(0, 0)));
            for (QAction* entry : menu->actions()) {
                captions.append({entry->objectName(), entry->text(),
                                 Part(*menu, menu->actionGeometry(entry)), menu->font(),
                                 Qt::TextShowMnemonic});
            }
            menu->hide();
        }
        return captions;
    }

private slots:
    void initTestCase() {
        window = std::make_unique<qz::TfrmQZ>(qz::kFirstColumn);
        info = std::make_unique<qz::TfrmInfo>(qz::kFirstColumn);
        window->show();
        info->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(QTest::qWaitForWindowExposed(info.get()));
        window->setFocus();
        window->btncalc->clearFocus();
        window->btndraw->clearFocus();
        scale = window->devicePixelRatioF();
        const QByteArray asked = qgetenv("QT_SCALE_FACTOR");
        QCOMPARE(scale, asked.isEmpty() ? 1.0 : asked.toDouble());
    }

    // Each caption's columns of ink are those of the same text drawn by the same font at
    // the screen's size: no letter moved apart or together, none cut off by its control.
    void captionsStandAsTheFontAtThatSize() {
        const QList<Caption> captions = Captions();
        QVERIFY(captions.size() > 30);
        QStringList wrong;
        QStringList details;
        for (const Caption& caption : captions) {
            const QString shown = InkColumns(caption.shown);
            const QString drawn = Reference(caption.text, caption.font, scale, caption.flags);
            if (shown != drawn) {
                wrong << caption.where;
                details << u"%1 \"%2\":\n  shown %3\n  font  %4"_s.arg(caption.where, caption.text,
                                                                       shown, drawn);
            }
        }
        if (!wrong.isEmpty()) {
            qWarning("%s", qPrintable(details.join(u'\n')));
        }
        QVERIFY2(wrong.isEmpty(),
                 qPrintable(u"not as the font draws them: "_s + wrong.join(u", "_s)));
    }

    // From the pixels alone: in a caption of several words every gap between two letters
    // is narrower than every gap between two words.
    void lettersCloserThanWords() {
        int checked = 0;
        for (const Caption& caption : Captions()) {
            const qsizetype spaces = caption.text.count(u' ');
            if (spaces == 0 || caption.text.contains(u"  "_s)) {
                continue;
            }
            QList<int> gaps = Gaps(InkColumns(caption.shown));
            QVERIFY2(gaps.size() > spaces, qPrintable(caption.where));
            std::sort(gaps.begin(), gaps.end());
            const int widestLetterGap = gaps.at(gaps.size() - spaces - 1);
            const int narrowestWordGap = gaps.at(gaps.size() - spaces);
            QVERIFY2(widestLetterGap < narrowestWordGap,
                     qPrintable(u"%1 \"%2\": a gap of %3 between letters, %4 between words"_s
                                    .arg(caption.where, caption.text)
                                    .arg(widestLetterGap)
                                    .arg(narrowestWordGap)));
            ++checked;
        }
        QVERIFY(checked >= 3);
    }

    // The dark line under the menu bar: its row is dark from the left edge to the right,
    // under "Datei" and "Hilfe" as beside them.
    void menuBarLineIsWhole() {
        const QImage bar = window->mmQZ->grab().toImage();
        const QRgb dark = window->mmQZ->palette().dark().color().rgb();
        // Beside the items, right of "Hilfe"; the bar's last logical row.
        const int beside = bar.width() * 3 / 4;
        int row = -1;
        for (int y = bar.height() - 1; y >= 0 && row < 0; --y) {
            if (bar.pixel(beside, y) == dark) {
                row = y;
            }
        }
        QVERIFY2(row >= bar.height() - 1 - std::ceil(scale), "no dark line at the bar's bottom");
        // Every column wholly inside the bar.
        const int columns = static_cast<int>(window->mmQZ->width() * scale);
        for (int x = 0; x < columns; ++x) {
            QVERIFY2(bar.pixel(x, row) == dark,
                     qPrintable(u"pixel %1 of row %2 is %3"_s.arg(x).arg(row).arg(bar.pixel(x, row),
                                                                                  8, 16)));
        }
    }
};

int main(int argc, char** argv) {
    qz::Application application(argc, argv, qz::kFirstColumn);
    ScaledTextTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "scaled_text_test.moc"
