// The main window offscreen: failures shown in a message box while the program goes on, and the
// decimal separator following the locale.
#include "tests/ui/main_window_fixture.h"

class MainWindowErrorsTest : public MainWindowFixture {
    Q_OBJECT

private slots:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    // The one folder on the way that the unprivileged user may not write is the locked one:
    // the folder around it lets everybody search it, so the lock alone refuses the file.
    void accessDeniedIsShownAndProgramGoesOn() {
        qz::testing_support::TempDir dir;
        const QString locked = QString::fromStdString((dir / "gesperrt").string());
        QVERIFY(QDir().mkdir(locked));
        if (geteuid() == 0) {
            // The unprivileged user's own folder, so without the lock it could write there.
            QVERIFY(chown(QFile::encodeName(locked).constData(), kUnprivileged, kUnprivileged) ==
                    0);
        }
        QVERIFY(chmod(QFile::encodeName(locked).constData(), 0555) == 0);
        const QString path = locked + u"/aus.xls"_s;
        window->SetSaveDialogRunner([&](QFileDialog&) { return std::optional(path); });
        {
            UnprivilegedScope unprivileged;
            window->Diagrammexportieren1->trigger();
        }
        QCOMPARE(boxes->shown.size(), 1);
        QCOMPARE(boxes->shown[0].text, u"Dateizugriff verweigert."_s);
        QCOMPARE(boxes->shown[0].title, u"uqz_errors_test"_s);
        QCOMPARE(boxes->shown[0].icon, QMessageBox::Critical);
        QCOMPARE(boxes->shown[0].buttons, 1);
        QVERIFY(!QFile::exists(path));

        StepTo(10);
        QTest::mouseClick(window->btncalc, Qt::LeftButton);
        QCOMPARE(window->lblP->text(), u"P(X>10)=0,4"_s);
        QVERIFY(window->btncalc->isEnabled());
    }

    void handlerExceptionIsShownAndProgramGoesOn() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"danach.xls"_s);
        bool fail = true;
        window->SetSaveDialogRunner([&](QFileDialog&) -> std::optional<QString> {
            if (fail) {
                throw std::runtime_error("Kein Dialog");
            }
            return path;
        });
        window->Diagrammexportieren1->trigger();
        QCOMPARE(boxes->shown.size(), 1);
        QCOMPARE(boxes->shown[0].text, u"Kein Dialog."_s);

        fail = false;
        window->Diagrammexportieren1->trigger();
        QVERIFY(ReadAll(path).startsWith("W4"));
        QCOMPARE(boxes->shown.size(), 1);
    }

    // An error while the box of another is open must not stack a second box (a handler that
    // fails on every repaint would otherwise open boxes without end).
    void noSecondBoxWhileOneIsOpen() {
        int calls = 0;
        const auto secondError = [&calls] {
            if (calls++ == 0) {
                qz::ShowExceptionMessage(u"zweiter Fehler"_s, qz::kFirstColumn);
            }
        };
        MessageBoxWatcher nested; // answers a nested box, should one open
        nested.whileOpen = secondError;
        boxes->whileOpen = secondError;
        window->SetSaveDialogRunner([](QFileDialog&) -> std::optional<QString> {
            throw std::runtime_error("erster Fehler");
        });
        window->Diagrammexportieren1->trigger();
        QCOMPARE(calls, 1);
        QCOMPARE(boxes->shown.size() + nested.shown.size(), 1);
        const auto& shown = boxes->shown.isEmpty() ? nested.shown : boxes->shown;
        QCOMPARE(shown[0].text, u"erster Fehler."_s);

        // The guard is released with the box.
        window->Diagrammexportieren1->trigger();
        QCOMPARE(boxes->shown.size() + nested.shown.size(), 2);
    }

    // The net at the event loop, for an exception that no handler wrapper caught.
    void exceptionAtEventLoopIsShown() {
        ThrowingObject receiver;
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&receiver, &event);
        QCOMPARE(boxes->shown.size(), 1);
        QCOMPARE(boxes->shown[0].text, u"Fehler im Ereignis."_s);
        ClickArrow(window->udTS, true);
        QCOMPARE(window->lblTS->text(), u"4"_s);
    }

    void localeChangeRereadsSeparator() {
        locale_t german = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
        if (german == static_cast<locale_t>(0)) {
            QSKIP("the de_DE.UTF-8 locale is not installed");
        }
        freelocale(german);
        const QByteArray saved = qgetenv("LC_ALL");
        qputenv("LC_ALL", "C");
        QEvent toC(QEvent::LocaleChange);
        QCoreApplication::sendEvent(qApp, &toC);
        qz::FollowDecimalSeparator(*qobject_cast<qz::Application*>(qApp), *window);
        StepTo(10);
        QTest::mouseClick(window->btncalc, Qt::LeftButton);

        qputenv("LC_ALL", "de_DE.UTF-8");
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(qApp, &change);
        const char separator = window->DecimalSeparator();
        qputenv("LC_ALL", saved);

        QCOMPARE(separator, ',');
        QCOMPARE(window->lblP->text(), u"P(X>10)=0.4"_s);
        QTest::mouseClick(window->btncalc, Qt::LeftButton);
        QCOMPARE(window->lblP->text(), u"P(X>10)=0,4"_s);
        // The C library's own conversions stay in the C locale.
        QCOMPARE(QByteArray(std::localeconv()->decimal_point), QByteArray("."));
    }
};

int main(int argc, char** argv) {
    qz::Application application(argc, argv, qz::kFirstColumn);
    MainWindowErrorsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "uQZ_errors_test.moc"
