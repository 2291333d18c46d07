// The main window offscreen: the menu, and the export through its save dialog.
#include "tests/ui/main_window_fixture.h"

// Drives the main window offscreen through its menu and its export action, and checks the bytes
// written, what a cancel leaves alone, and how the save dialog is built, reused and sized. Each
// slot runs between the fixture's Init and Cleanup, and ends with no box shown unless it expects
// one. Most tests hand SetSaveDialogRunner a lambda that returns a path, or nullopt for a cancel,
// in place of showing the dialog. The last three let Qt's own dialog run and answer it from a
// zero-delay timer: trigger does not return until the modal dialog closes, so the timer's lambda
// runs inside that dialog's event loop.
class MainWindowExportTest : public MainWindowFixture {
    Q_OBJECT

private slots:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    // Menu titles and action texts carry the & that marks their access key; neither action has a
    // keyboard shortcut, so the access keys are the only keyboard way to reach them.
    void menu() {
        QCOMPARE(window->Datei1->title(), u"&Datei"_s);
        QCOMPARE(window->Hilfe1->title(), u"&Hilfe"_s);
        QCOMPARE(window->Diagrammexportieren1->text(), u"Verteilung &Exportieren (*.xls)"_s);
        QCOMPARE(window->Info1->text(), u"Info ..."_s);
        for (QAction* action : {window->Diagrammexportieren1, window->Info1}) {
            QVERIFY(action->isEnabled());
            QVERIFY(action->shortcut().isEmpty());
        }
    }

    void accessKeys() {
        // frmInfo points at a local info form, so the Info action shows this form and the test can
        // look at its visibility.
        qz::TfrmInfo info(qz::kFirstColumn);
        qz::frmInfo = &info;
        int dialogs = 0;
        // The runner counts each dialog run and cancels it, so the export by access key writes
        // nothing.
        window->SetSaveDialogRunner([&](QFileDialog&) -> std::optional<QString> {
            ++dialogs;
            return std::nullopt;
        });
        // The window must be active, or the Alt key clicks would not reach its menu bar.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));

        QTest::keyClick(window.get(), Qt::Key_D, Qt::AltModifier);
        // QTRY_ waits because the menu popup opens through the event loop.
        QTRY_COMPARE(QApplication::activePopupWidget(), window->Datei1);
        QTest::keyClick(window->Datei1, Qt::Key_E);
        QTRY_COMPARE(dialogs, 1);
        // Picking the action closes the popup before the dialog is counted as run.
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);

        QTest::keyClick(window.get(), Qt::Key_H, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), window->Hilfe1);
        // Return activates the highlighted entry of Hilfe, which must be Info, since the info form
        // then becomes visible.
        QTest::keyClick(window->Hilfe1, Qt::Key_Return);
        QTRY_VERIFY(info.isVisible());
    }

    // With nothing computed yet, the file still has the dice header, the pool row with all six
    // counts at zero and the table header, but no table rows.
    void exportBeforeAnyComputation() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"leer.xls"_s);
        window->SetSaveDialogRunner([&](QFileDialog&) { return std::optional(path); });
        window->Diagrammexportieren1->trigger();
        // Each line ends in CR LF, and the pool row has a tab after its last count as well.
        QCOMPARE(ReadAll(path), QByteArray("W4\tW6\tW8\tW10\tW12\tW20\r\n"
                                           "0\t0\t0\t0\t0\t0\t\r\n"
                                           "k:\tP(X>k):\r\n"));
        QVERIFY(boxes->shown.isEmpty());
    }

    void exportAfterDistribution() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"w4.xls"_s);
        // udmax at 5 limits the table to k from 0 to 5, so six rows follow the table header; the
        // pool row is the start pool of one W4, and the probabilities carry a comma as decimal
        // separator.
        window->udmax->SetPosition(5);
        QTest::mouseClick(window->btndraw, Qt::LeftButton);
        window->SetSaveDialogRunner([&](QFileDialog&) { return std::optional(path); });
        window->Diagrammexportieren1->trigger();
        QCOMPARE(ReadAll(path), QByteArray("W4\tW6\tW8\tW10\tW12\tW20\r\n"
                                           "1\t0\t0\t0\t0\t0\t\r\n"
                                           "k:\tP(X>k):\r\n"
                                           "0\t1\r\n1\t0,75\r\n2\t0,5\r\n3\t0,25\r\n"
                                           "4\t0,25\r\n5\t0,1875\r\n"));
    }

    // "Verteilung" at step 3, then "Einzelwert" at step 10: the rows and the pool row both
    // belong to the table, exactly the bytes the writer makes of them.
    void exportPairsTheTableWithItsOwnPool() {
        // Verteilung is clicked at the start step 3; StepTo(10) and Einzelwert then change the
        // state again, and the export must still write the table with the pool it was computed
        // for.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"gemischt.xls"_s);
        QTest::mouseClick(window->btndraw, Qt::LeftButton);
        StepTo(10);
        QTest::mouseClick(window->btncalc, Qt::LeftButton);
        window->SetSaveDialogRunner([&](QFileDialog&) { return std::optional(path); });
        window->Diagrammexportieren1->trigger();

        // The expected text comes from the same writer, fed with the window's stored counts and
        // table and ',' as separator, so the file must match it byte for byte.
        const qz::CalculatorState& state = window->State();
        const QByteArray bytes = ReadAll(path);
        QCOMPARE(bytes.toStdString(),
                 qz::DistributionFileText(state.distributionCounts, state.distribution, ','));
        // The rows are one W4's (step 3), so is the pool row, not step 10's of the latest
        // "Einzelwert".
        QVERIFY(bytes.contains("\r\n1\t0\t0\t0\t0\t0\t\r\n"));
        // Three lines of header and pool, plus 21 rows for k from 0 to 20, the start maximum.
        QCOMPARE(bytes.count("\r\n"), 3 + 21);
        // The last row is k = 20, and the file ends with its CR LF.
        QVERIFY(bytes.endsWith("\r\n20\t0,0009765625\r\n"));
    }

    void cancelTouchesNothing() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"alt.xls"_s);
        // The file gets known content first, so any write by the export would show.
        WriteAll(path, "unverändert");
        window->SetSaveDialogRunner(
            [](QFileDialog&) -> std::optional<QString> { return std::nullopt; });
        // A distribution is computed, so there is something the export could have written.
        QTest::mouseClick(window->btndraw, Qt::LeftButton);
        window->Diagrammexportieren1->trigger();
        QCOMPARE(ReadAll(path), QByteArray("unverändert"));
        QVERIFY(boxes->shown.isEmpty());
    }

    // The dialog with its file-system model is not part of the start: it comes with the first
    // export and stays, with its settings, for the rest of the run.
    void saveDialogBuiltOnFirstExport() {
        // Before any export the window owns no file dialog and no file-system model.
        QVERIFY(window->sdDiag == nullptr);
        QVERIFY(window->findChildren<QFileDialog*>().isEmpty());
        QVERIFY(window->findChildren<QFileSystemModel*>().isEmpty());

        QList<QFileDialog*> run;
        window->SetSaveDialogRunner([&](QFileDialog& dialog) -> std::optional<QString> {
            run << &dialog;
            return std::nullopt;
        });
        // Two exports: the first builds the dialog, the second must be handed the same object.
        window->Diagrammexportieren1->trigger();
        window->Diagrammexportieren1->trigger();

        QCOMPARE(run.size(), 2);
        QVERIFY(run[0] != nullptr);
        QCOMPARE(run[0], window->sdDiag);
        QCOMPARE(run[1], window->sdDiag);
        // Only one dialog child exists after both runs, so none is made per export.
        QCOMPARE(window->findChildren<QFileDialog*>().size(), 1);
        const QFileDialog& dialog = *window->sdDiag;
        // DontConfirmOverwrite keeps Qt from asking before it replaces a file; DontUseNativeDialog
        // keeps Qt's own widget dialog, which the later tests reach into by object name.
        QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog.nameFilters(), QStringList{u"Excel-Datei (*.xls)"_s});
        QCOMPARE(dialog.defaultSuffix(), u"xls"_s);
        QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
        QVERIFY(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    }

    void lastConfirmedPathIsProposedAgain() {
        QTemporaryDir dir;
        const QString first = dir.filePath(u"erste.xls"_s);
        QStringList proposed;
        window->SetSaveDialogRunner([&](QFileDialog& dialog) -> std::optional<QString> {
            // value(0) yields an empty string when nothing is selected, where operator[] would
            // assert.
            proposed << dialog.selectedFiles().value(0);
            if (proposed.size() == 1) {
                return first;
            }
            return std::nullopt;
        });
        window->Diagrammexportieren1->trigger();
        window->Diagrammexportieren1->trigger();
        window->Diagrammexportieren1->trigger();
        // The first proposal is not erste.xls; after it is confirmed it is proposed again, and the
        // cancel of the second run leaves it in place for the third.
        QCOMPARE(proposed.size(), 3);
        QVERIFY(!proposed[0].endsWith(u"erste.xls"_s));
        QCOMPARE(proposed[1], first);
        QCOMPARE(proposed[2], first);
    }

    // Qt's own dialog, typed into like a user: no extension gets ".xls", an existing file is
    // replaced whole and no question is asked.
    // The real dialog opens big enough for its four columns and the side bar's places, all
    // whole; the size the user gives it is the size of the next export's dialog.
    void saveDialogShowsColumnsWholeAndKeepsTheUsersSize() {
        QList<QSize> sizes;
        QStringList cut;
        // resize is captured by copy because answer's parameter is gone when the timer fires;
        // sizes and cut live on in the test function, which is still waiting in trigger.
        const auto answer = [&](bool resize) {
            QTimer::singleShot(0, [&, resize] {
                // The timer can fire before the dialog is the active modal widget, so QTRY_VERIFY
                // waits for it.
                QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(QTest::qWaitForWindowExposed(dialog));
                sizes << dialog->size();
                const auto* tree = dialog->findChild<QTreeView*>(u"treeView"_s);
                const QHeaderView* header = tree->header();
                QCOMPARE(header->count(), 4);
                for (int i = 0; i < header->count(); ++i) {
                    // right is where the section ends in viewport coordinates. A section counts as
                    // cut when it is hidden, narrower than its size hint or ends past the visible
                    // width, and its header text is collected for the failure message.
                    const int right = header->sectionViewportPosition(i) + header->sectionSize(i);
                    if (header->isSectionHidden(i) ||
                        header->sectionSize(i) < header->sectionSizeHint(i) ||
                        right > header->viewport()->width()) {
                        cut << header->model()->headerData(i, Qt::Horizontal).toString();
                    }
                }
                const auto* sidebar = dialog->findChild<QListView*>(u"sidebar"_s);
                // The side bar counts as cut when its viewport is narrower than its widest place
                // name.
                if (sidebar->viewport()->width() < sidebar->sizeHintForColumn(0)) {
                    cut << u"side bar"_s;
                }
                if (resize) {
                    // Only the first run resizes, to 720 x 500; the second run must open at that
                    // size, after 640 x 420 the first time.
                    dialog->resize(720, 500);
                }
                // reject acts as Cancel, so nothing is written and trigger returns.
                dialog->reject();
            });
        };
        answer(true);
        window->Diagrammexportieren1->trigger();
        answer(false);
        window->Diagrammexportieren1->trigger();
        QCOMPARE(sizes, (QList<QSize>{QSize(640, 420), QSize(720, 500)}));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", "_s)));
    }

    void realDialogAddsSuffixAndReplacesWithoutQuestion() {
        QTemporaryDir dir;
        const QString existing = dir.filePath(u"bestand.xls"_s);
        // 4000 bytes, longer than any export written here, so a leftover tail would show if the
        // file were written over in place instead of replaced.
        WriteAll(existing, QByteArray(4000, 'x'));
        QStringList filters;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            filters = dialog->nameFilters();
            auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
            QVERIFY(name != nullptr);
            // The name is typed without a suffix; the dialog adds xls as its default suffix, and
            // with overwrite confirmation off it accepts bestand.xls at once.
            name->setText(dir.filePath(u"bestand"_s));
            QTest::keyClick(name, Qt::Key_Return);
        });
        window->Diagrammexportieren1->trigger();
        QCOMPARE(filters, QStringList{u"Excel-Datei (*.xls)"_s});
        QVERIFY(boxes->shown.isEmpty());
        QVERIFY(!window->sdDiag->isVisible());
        // Only the start-state export is left, with no trace of the 4000 x.
        QCOMPARE(ReadAll(existing), QByteArray("W4\tW6\tW8\tW10\tW12\tW20\r\n"
                                               "0\t0\t0\t0\t0\t0\t\r\n"
                                               "k:\tP(X>k):\r\n"));
        // No file was made under the name as typed.
        QVERIFY(!QFile::exists(dir.filePath(u"bestand"_s)));
    }

    // Typed like a user, the name of an existing file (without its suffix) opens the
    // completer's list; Return saves over the file and closes the dialog. Nothing of the dialog may
    // stay on screen: the next click in the window steps the up-down it lands on.
    void realDialogReturnWithCompleterOpenLeavesNothingBehind() {
        QTemporaryDir dir;
        const QString existing = dir.filePath(u"bestand.xls"_s);
        WriteAll(existing, QByteArray(100, 'x'));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        bool completerShown = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // Should a step fail, the dialog must not block the test.
            const auto closeDialog = qScopeGuard([dialog] {
                if (dialog != nullptr && dialog->isVisible()) {
                    dialog->reject();
                }
            });
            QVERIFY(dialog != nullptr);
            // The directory is set, so the completer lists the files of the temporary folder.
            dialog->setDirectory(dir.path());
            auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
            QVERIFY(name != nullptr);
            // Focus must be in the name field before typed keys reach it.
            QTRY_VERIFY(name->hasFocus());
            QCompleter* completer = name->completer();
            QVERIFY(completer != nullptr);
            // The folder is read in the background; type again until the list shows.
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    // Clearing and typing again restarts the completion, which only finds
                    // bestand.xls once the folder has been read; each try waits 50 ms, up to 10 s
                    // in all.
                    name->clear();
                    QTest::keyClicks(name, u"bestand"_s);
                    QTest::qWait(50);
                    return completer->popup()->isVisible();
                }(),
                10000);
            completerShown = true;
            // Return goes to the dialog's window while the completer's list is open; it must save
            // and close the dialog, list included.
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
        });
        window->Diagrammexportieren1->trigger();

        QVERIFY(completerShown);
        QVERIFY(boxes->shown.isEmpty());
        QVERIFY(!window->sdDiag->isVisible());
        QVERIFY(ReadAll(existing).startsWith("W4\t"));
        // No popup is left active after the dialog closes.
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        for (QCompleter* completer : window->sdDiag->findChildren<QCompleter*>()) {
            QVERIFY(!completer->popup()->isVisible());
        }

        // Point (5, 3) lies in the upper half of udTS, which is 11 x 16, so a click there through
        // the window handle must step TS from 3 to 4 and not land on a leftover of the dialog.
        const QPoint upper = window->udTS->mapTo(window.get(), QPoint(5, 3));
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, upper);
        QTRY_COMPARE(window->udTS->Position(), 4);
        QCOMPARE(window->lblTS->text(), u"4"_s);
    }
};

int main(int argc, char** argv) {
    // The application is made before the test object, and qExec then runs each private slot with
    // init and cleanup around it.
    qz::Application application(argc, argv, qz::kFirstColumn);
    MainWindowExportTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "uQZ_export_test.moc"
