#pragma once

// The main window offscreen, shared by its tests: a fresh window shown before each test
// (separator ","), every message box watched, and the helpers the tests drive it with.
#include "ui/qt/uQZ.h"

#include "export/distribution_file.h"
#include "probability/number_text.h"
#include "tests/support/files.h"
#include "tests/ui/ui_test_support.h"
#include "ui/qt/application.h"
#include "ui/qt/uInfo.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeView>
#include <QWindow>

#include <clocale>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

using qz::TfrmQZ;
using qz::UpDown;
using namespace Qt::StringLiterals;

inline QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return "<missing>";
    }
    return file.readAll();
}

inline void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Records the buttons' enable changes in the order they happen.
class EnableRecorder : public QObject {
public:
    QStringList changes;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange) {
            auto* widget = static_cast<QWidget*>(watched);
            changes << widget->objectName() + (widget->isEnabled() ? u" on"_s : u" off"_s);
        }
        return false;
    }
};

// Keeps the caption a label has when it is painted for the first time.
class FirstPaint : public QObject {
public:
    QString text;
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            text = static_cast<QLabel*>(watched)->text();
        }
        return false;
    }
};

// nobody, the user without any rights of its own.
inline constexpr uid_t kUnprivileged = 65534;

// Drops the rights of root while it lives, so a read-only folder is read-only for root too.
class UnprivilegedScope {
public:
    UnprivilegedScope() : wasRoot_(geteuid() == 0) {
        if (wasRoot_) {
            QVERIFY(seteuid(kUnprivileged) == 0);
        }
    }
    ~UnprivilegedScope() {
        if (wasRoot_) {
            (void)seteuid(0);
        }
    }

private:
    bool wasRoot_;
};

class ThrowingObject : public QObject {
protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            throw std::runtime_error("Fehler im Ereignis");
        }
        return QObject::event(event);
    }
};

class MainWindowFixture : public QObject {
protected:
    std::unique_ptr<TfrmQZ> window;
    std::unique_ptr<MessageBoxWatcher> boxes;

    template <typename T = QWidget> T* Control(const QString& name) {
        T* control = window->findChild<T*>(name);
        if (control == nullptr) {
            qFatal("no control %s", qPrintable(name));
        }
        return control;
    }
    QLabel* Label(const QString& name) { return Control<QLabel>(name); }
    UpDown* Arrows(const QString& name) { return Control<UpDown>(name); }

    QStringList DiceLabelTexts() {
        QStringList texts;
        for (const char* name : {"lblw4", "lblw6", "lblw8", "lblw10", "lblw12", "lblw20"}) {
            texts << Label(QString::fromLatin1(name))->text();
        }
        return texts;
    }

    void StepTo(int step) {
        while (window->udTS->Position() < step) {
            ClickArrow(window->udTS, true);
        }
    }

    void Init() {
        boxes = std::make_unique<MessageBoxWatcher>();
        window = std::make_unique<TfrmQZ>(qz::kFirstColumn);
        window->SetDecimalSeparator(',');
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void Cleanup() {
        window.reset();
        boxes.reset();
        qz::frmInfo = nullptr;
    }
};
