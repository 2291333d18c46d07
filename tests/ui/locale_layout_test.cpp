// The main window keeps its places under every locale: started under a language written right
// to left, whose Qt translation the program loads, it is pixel for pixel the window under
// German. Each locale's window is grabbed by a child run of this program.
#include "ui/qt/application.h"
#include "ui/qt/uQZ.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Bounds both the child's grab and the locale listing.
constexpr int kChildTimeoutMs = 30000;

// The child: the window at start, saved to path.
int Grab(int argc, char** argv, const QString& path) {
    // The child runs the real application, so the grab shows what the program shows. It exits with
    // 2 if the window is never exposed, 3 if saving fails, and 0 otherwise.
    qz::Application application(argc, argv, qz::kFirstColumn);
    auto window = std::make_unique<qz::TfrmQZ>(qz::kFirstColumn);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        return 2;
    }
    // Handles events still pending after exposure before the grab is taken.
    QCoreApplication::processEvents();
    return window->grab().toImage().save(path) ? 0 : 3;
}

} // namespace

class LocaleLayoutTest : public QObject {
    Q_OBJECT

    QImage WindowUnder(const QString& locale, const QString& file) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"LANG"_s, locale);
        environment.insert(u"LC_ALL"_s, locale);
        // Removed so that an inherited LANGUAGE list cannot choose a language other than the one
        // in LANG and LC_ALL.
        environment.remove(u"LANGUAGE"_s);
        child.setProcessEnvironment(environment);
        // Re-runs this test binary. main sees --grab and calls Grab instead of the tests.
        child.start(QCoreApplication::applicationFilePath(), {u"--grab"_s, file});
        // On a timeout or a non-zero exit, the child is killed in case it still runs. Its stderr
        // is logged, and an empty image is returned for the caller's isNull check.
        if (!child.waitForFinished(kChildTimeoutMs) || child.exitCode() != 0) {
            child.kill();
            qWarning("child under %s: %s", qPrintable(locale),
                     child.readAllStandardError().constData());
            return {};
        }
        return QImage(file);
    }

    static bool Installed(const QString& locale) {
        QProcess list;
        list.start(u"locale"_s, {u"-a"_s});
        list.waitForFinished(kChildTimeoutMs);
        // locale -a lists names such as de_DE.utf8, so "de_DE.UTF-8" becomes "de_DE" + ".utf8"
        // before the exact line match.
        const QString wanted = locale.section(u'.', 0, 0) + u".utf8"_s;
        return QString::fromLocal8Bit(list.readAllStandardOutput()).split(u'\n').contains(wanted);
    }

private slots:
    void windowAtStartIsTheGermanOne_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar_EG") << u"ar_EG.UTF-8"_s;
        QTest::newRow("fa_IR") << u"fa_IR.UTF-8"_s;
    }
    void windowAtStartIsTheGermanOne() {
        QFETCH(QString, locale);
        // Both the German locale and the tested one must exist, or the row is skipped.
        for (const QString& needed : {u"de_DE.UTF-8"_s, locale}) {
            if (!Installed(needed)) {
                QSKIP(qPrintable(needed + u" is not installed (scripts/install-locales.sh)"_s));
            }
        }
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QImage german = WindowUnder(u"de_DE.UTF-8"_s, dir.filePath(u"de.png"_s));
        const QImage other = WindowUnder(locale, dir.filePath(u"other.png"_s));
        QVERIFY(!german.isNull());
        QVERIFY(!other.isNull());
        QCOMPARE(other.size(), german.size());
        // Counts differing pixels instead of stopping at the first, so a failure shows how many
        // differ.
        int differing = 0;
        for (int y = 0; y < german.height(); ++y) {
            for (int x = 0; x < german.width(); ++x) {
                differing += german.pixel(x, y) != other.pixel(x, y) ? 1 : 0;
            }
        }
        QCOMPARE(differing, 0);
    }
};

int main(int argc, char** argv) {
    // i + 1 < argc guarantees a path follows --grab. A trailing --grab with no path runs the
    // tests.
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--grab") {
            return Grab(argc, argv, QString::fromLocal8Bit(argv[i + 1]));
        }
    }
    // A QCoreApplication is enough here because the tests only start processes and read images.
    QCoreApplication application(argc, argv);
    LocaleLayoutTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "locale_layout_test.moc"
