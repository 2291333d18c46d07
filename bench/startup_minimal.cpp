// The yardstick of bench/startup.sh: the least a Qt Widgets program does to show a window of
// the main window's size with one label.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.setFixedSize(331, 394);
    QLabel label(QStringLiteral("P(X>10)="), &window);
    label.move(10, 10);
    window.show();
    return QApplication::exec();
}
