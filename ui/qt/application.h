#pragma once

#include "window/controls.h"
#include "window/error_box.h"

#include <QApplication>
#include <QFont>
#include <QString>

#include <exception>
#include <string_view>
#include <utility>

namespace qz {

// The program's application object: pinned style and fonts, the user's decimal separator
// (read at start, and again when Qt reports a locale change), and the last net for
// exceptions of event handlers.
class Application : public QApplication {
    Q_OBJECT
public:
    // Every text in the catalog's column.
    Application(int& argc, char** argv, Column column);

    bool notify(QObject* receiver, QEvent* event) override;
    bool event(QEvent* event) override;

    char DecimalSeparator() const { return decimalSeparator_; }
    Column TextColumn() const { return column_; }

signals:
    void decimalSeparatorChanged(char separator);

private:
    char decimalSeparator_ = '.';
    Column column_;
};

// The executable's file name without folder and extension, everything after the first
// character in lower case ("/usr/bin/pQZ" gives "pqz"): ProgramTitle of window/error_box.h.
QString ApplicationTitle(const QString& executablePath, Column column);
// The title of the running program; the caption of its error boxes.
QString ApplicationTitle(Column column);

// The error box text: ErrorBoxText of window/error_box.h.
QString ExceptionMessageText(const QString& message, Column column);

// A critical message box with the application title as caption; while one is open a
// further message goes to standard error instead of stacking boxes.
void ShowExceptionMessage(const QString& message, Column column);
void ShowException(const std::exception_ptr& exception, Column column) noexcept;

// Whether the screen the windows open on is scaled by a fraction (1.25, 1.5), where
// Qt's rounding of places and sizes needs some help.
bool FractionalScale();
// Whether it is scaled at all (not 1).
bool ScaledScreen();

// Fonts of the windows, independent of the machine's default font.
QFont WindowFont();    // 11 px, regular
QFont BoldFont();      // 13 px, bold
QFont InfoTitleFont(); // 16 px, bold
QFont RoleFont(FontRole role);

// A text of the window's tables (UTF-8).
QString Text(std::string_view utf8);

// Runs one event handler. Qt's own libraries may not unwind exceptions cleanly, so none
// may leave a handler: it is shown to the user and the program goes on.
template <typename Handler> void RunHandler(Column column, Handler&& handler) noexcept {
    RunGuarded(std::forward<Handler>(handler),
               [column](const std::exception_ptr& failure) { ShowException(failure, column); });
}

class TfrmQZ;
// The window takes the application's separator now and after every change.
void FollowDecimalSeparator(const Application& application, TfrmQZ& window);

// Start-up to end: both windows created hidden, the main window shown, the event loop run;
// both windows destroyed after the loop. Returns the loop's exit code.
int RunProgram(Column column);

} // namespace qz
