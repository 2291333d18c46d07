#include "ui/qt/application.h"

#include "platform/locale.h"
#include "ui/qt/device_text.h"
#include "ui/qt/uInfo.h"
#include "ui/qt/uQZ.h"
#include "window/error_box.h"

#include <QEvent>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <memory>

namespace qz {

namespace {

QFont PinnedFont(int pixels, bool bold) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    // Whole-pixel glyphs, as the layout's sizes were made for. On a scaled screen the
    // program's style draws captions with the font at the screen's size (ui/qt/device_text.h);
    // what Qt draws itself, laid out at this size and enlarged, keeps its places only when
    // the advances are not hinted across ("Einzelw ert" at 200 %).
    font.setHintingPreference(ScaledScreen() ? QFont::PreferVerticalHinting
                                             : QFont::PreferFullHinting);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

bool gMessageBoxOpen = false;

// The program's icon in every size it was drawn for, from the resources of qz_ui.
QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128}) {
        icon.addFile(QStringLiteral(":/icons/%1x%1/apps/org.example.qzrechner.png").arg(size));
    }
    return icon;
}

} // namespace

bool FractionalScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return false;
    }
    const qreal ratio = screen->devicePixelRatio();
    return ratio != std::floor(ratio);
}

bool ScaledScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr && screen->devicePixelRatio() != 1;
}

QFont WindowFont() {
    return RoleFont(FontRole::Window);
}
QFont BoldFont() {
    return RoleFont(FontRole::Bold);
}
QFont InfoTitleFont() {
    return RoleFont(FontRole::InfoTitle);
}

QFont RoleFont(FontRole role) {
    const FontStyle style = FontOf(role);
    return PinnedFont(style.pixelHeight, style.bold);
}

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

Application::Application(int& argc, char** argv, Column column)
    : QApplication(argc, argv), column_(column) {
    decimalSeparator_ = platform::LocaleDecimalSeparator();
    // QApplication switched the C library to the user's locale; number conversions
    // anywhere in the program must not depend on it.
    std::setlocale(LC_NUMERIC, "C");
    // A fixed style and font keep every place and size independent of the desktop.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) {
        auto* drawn = new DeviceTextStyle(style);
        setStyle(drawn);
        setPalette(drawn->standardPalette());
    }
    setFont(WindowFont());
    setWindowIcon(ProgramIcon());
    // The desktop matches the windows to the menu entry and its icon by this name.
    setDesktopFileName(QStringLiteral("org.example.qzrechner"));
    // Qt's own dialogs and buttons speak the desktop's language, as the desktop's own do. The
    // windows' places are fixed, so they stay left to right also where the language is
    // written the other way (a translation would turn the menu bar and the captions round).
    setLayoutDirection(Qt::LeftToRight);
    auto* translator = new QTranslator(this);
    if (translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installTranslator(translator);
    }
    setLayoutDirection(Qt::LeftToRight);
}

bool Application::event(QEvent* event) {
    const bool handled = QApplication::event(event);
    // A translation installed later sets the direction anew.
    if (event->type() == QEvent::LanguageChange && layoutDirection() != Qt::LeftToRight) {
        setLayoutDirection(Qt::LeftToRight);
    }
    return handled;
}

bool Application::notify(QObject* receiver, QEvent* event) {
    if (receiver == this && event->type() == QEvent::LocaleChange) {
        // Texts already shown keep their separator; new ones take the new one.
        decimalSeparator_ = platform::LocaleDecimalSeparator();
        emit decimalSeparatorChanged(decimalSeparator_);
    }
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(std::current_exception(), column_);
        return false;
    }
}

QString ApplicationTitle(const QString& executablePath, Column column) {
    return QString::fromStdString(ProgramTitle(executablePath.toStdString(), column));
}

QString ApplicationTitle(Column column) {
    return ApplicationTitle(QCoreApplication::applicationFilePath(), column);
}

QString ExceptionMessageText(const QString& message, Column column) {
    return QString::fromStdString(ErrorBoxText(message.toStdString(), column));
}

void ShowExceptionMessage(const QString& message, Column column) {
    const QString text = ExceptionMessageText(message, column);
    if (gMessageBoxOpen) {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(ApplicationTitle(column)),
                     qUtf8Printable(text));
        return;
    }
    gMessageBoxOpen = true;
    struct Reset {
        ~Reset() { gMessageBoxOpen = false; }
    } reset;
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(column), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void ShowException(const std::exception_ptr& exception, Column column) noexcept {
    try {
        ShowExceptionMessage(QString::fromStdString(FailureMessage(exception, column)), column);
    } catch (...) {
        std::fputs("The error message could not be shown.\n", stderr);
    }
}

void FollowDecimalSeparator(const Application& application, TfrmQZ& window) {
    window.SetDecimalSeparator(application.DecimalSeparator());
    QObject::connect(&application, &Application::decimalSeparatorChanged, &window,
                     &TfrmQZ::SetDecimalSeparator);
}

int RunProgram(Column column) {
    auto main = std::make_unique<TfrmQZ>(column);
    frmQZ = main.get();
    // Owned by no window: the program destroys it after the loop, visible or not.
    auto info = std::make_unique<TfrmInfo>(column);
    frmInfo = info.get();
    if (const auto* app = qobject_cast<const Application*>(QCoreApplication::instance())) {
        FollowDecimalSeparator(*app, *frmQZ);
    }
    frmQZ->show();
    const int exitCode = QApplication::exec();
    frmQZ = nullptr;
    frmInfo = nullptr;
    info.reset();
    main.reset();
    return exitCode;
}

} // namespace qz
