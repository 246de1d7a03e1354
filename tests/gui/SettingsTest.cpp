// The settings file: the INI layout a Windows profile reader and a person can read, read at
// the window's creation and written at every exit.
#include "WindowHarness.h"

#include "AnalysisError.h"
#include "IniFile.h"
#include "SettingsFolder.h"
#include "WindowGeometry.h"

#include <QGuiApplication>
#include <QScreen>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// The [Main] numbers of a settings file, in the order Left, Top, Height, Width.
QList<int> windowNumbers(const QString& path)
{
    const corvane::IniFile ini(path);
    return {ini.readInteger("Main", "Left", -1), ini.readInteger("Main", "Top", -1),
            ini.readInteger("Main", "Height", -1), ini.readInteger("Main", "Width", -1)};
}

// A settings file as written on this system: lines end with CR LF on Windows, as a Windows
// profile file's do.
QByteArray systemLines(QByteArray text)
{
#ifdef Q_OS_WIN
    text.replace("\n", "\r\n");
#endif
    return text;
}

} // namespace

class SettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void valuesReadWithDefaults_data();
    void valuesReadWithDefaults();
    void writeKeepsLayoutAndOtherContent();
    void writeFailureIsReported();
    void writesInPlaceWhenFolderIsReadOnly();
    void settingsFolderChoice_data();
    void settingsFolderChoice();

    void firstStartUsesDefaults();
    void garbledValueReadsAsDefault_data();
    void garbledValueReadsAsDefault();
    void exitWritesTheFiveKeys();
    void threeStartsKeepTheSameNumbers();
    void maximisedWindowStoresNormalPlace();
    void positionOnNoScreenFallsBackToVisible();
    void lastDirectoryComesBackAfterRestart();
    void failedWriteAtExitShowsErrorBox();
    void geometryConversion();
};

void SettingsTest::valuesReadWithDefaults_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("left");
    QTest::addColumn<QString>("dir");

    QTest::newRow("no file") << QByteArray() << 196 << ".";
    QTest::newRow("values") << QByteArray("[Main]\r\nLeft=12\r\nDir=/data/logs\r\n") << 12
                            << "/data/logs";
    QTest::newRow("other section only") << QByteArray("[Other]\nLeft=12\n") << 196 << ".";
    QTest::newRow("empty value") << QByteArray("[Main]\nLeft=\nDir=\n") << 196 << ".";
    QTest::newRow("not a number") << QByteArray("[Main]\nLeft=abc\n") << 196 << ".";
    QTest::newRow("number and text") << QByteArray("[Main]\nLeft=12px\n") << 196 << ".";
    QTest::newRow("too large") << QByteArray("[Main]\nLeft=99999999999\n") << 196 << ".";
    QTest::newRow("negative") << QByteArray("[Main]\nLeft=-40\n") << -40 << ".";
    QTest::newRow("spaces around") << QByteArray("[Main]\nLeft = 33 \n") << 33 << ".";
    QTest::newRow("section and key in other case") << QByteArray("[MAIN]\nleft=7\n") << 7 << ".";
    // Backslashes stay as they are: a Windows path written by hand reads back whole.
    QTest::newRow("windows path") << QByteArray("[Main]\nDir=C:\\Data\\logs\n") << 196
                                  << "C:\\Data\\logs";
}

void SettingsTest::valuesReadWithDefaults()
{
    QFETCH(QByteArray, file);
    QFETCH(int, left);
    QFETCH(QString, dir);
    WindowHarness h;
    if (!file.isNull())
        h.writeIni(file);
    const corvane::IniFile ini(h.iniPath());
    QCOMPARE(ini.readInteger("Main", "Left", 196), left);
    QCOMPARE(ini.readString("Main", "Dir", QStringLiteral(".")), dir);
}

void SettingsTest::writeKeepsLayoutAndOtherContent()
{
    WindowHarness h;
    h.writeIni("; written by hand\n"
               "[Other]\n"
               "Colour=blue\n"
               "\n"
               "[Main]\n"
               "; where the window was\n"
               "Top=5\n"
               "Extra=kept\n");
    corvane::IniFile ini(h.iniPath());
    ini.writeInteger("Main", "Left", 10);
    ini.writeInteger("Main", "Top", 20);
    ini.writeString("Main", "Dir", QStringLiteral("C:\\Data\\Logs"));
    ini.save();

    const QByteArray text = h.readIni();
    QCOMPARE(text, systemLines("; written by hand\n"
                               "\n"
                               "\n"
                               "[Other]\n"
                               "Colour=blue\n"
                               "\n"
                               "\n"
                               "[Main]\n"
                               "\n"
                               "; where the window was\n"
                               "Top=20\n"
                               "Extra=kept\n"
                               "Left=10\n"
                               "Dir=C:\\Data\\Logs\n"));
    // Writing it again changes nothing: the layout does not drift from exit to exit.
    corvane::IniFile(h.iniPath()).save();
    QCOMPARE(h.readIni(), text);
    QCOMPARE(corvane::IniFile(h.iniPath()).readString("Main", "Dir", {}),
             QStringLiteral("C:\\Data\\Logs"));
}

void SettingsTest::writeFailureIsReported()
{
    WindowHarness h;
    QVERIFY(QDir(h.folder.path()).mkdir(QStringLiteral("Corvane.ini"))); // cannot be a file
    corvane::IniFile ini(h.iniPath());
    ini.writeInteger("Main", "Left", 1);
    QString message;
    try {
        ini.save();
    } catch (const corvane::AnalysisError& e) {
        message = QString::fromLatin1(e.what());
    }
    QCOMPARE(message, QStringLiteral("Failed to write value to INI file"));
}

void SettingsTest::writesInPlaceWhenFolderIsReadOnly()
{
#ifdef Q_OS_UNIX
    if (geteuid() == 0)
        QSKIP("Folder permissions do not bind the superuser");
#endif
    WindowHarness h;
    h.writeIni("[Main]\nLeft=1\n");
    QFile::setPermissions(h.folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    corvane::IniFile ini(h.iniPath());
    ini.writeInteger("Main", "Left", 2);
    ini.save();
    QFile::setPermissions(h.folder.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(h.readIni(), systemLines("[Main]\nLeft=2\n"));
}

void SettingsTest::settingsFolderChoice_data()
{
    QTest::addColumn<QString>("programFolder"); // "take files", "with ini", "gone", "read-only"
    QTest::addColumn<bool>("beside");

    QTest::newRow("portable folder") << QStringLiteral("take files") << true;
    QTest::newRow("portable folder with Corvane.ini") << QStringLiteral("with ini") << true;
    QTest::newRow("folder gone") << QStringLiteral("gone") << false;
    QTest::newRow("folder that takes no file") << QStringLiteral("read-only") << false;
}

void SettingsTest::settingsFolderChoice()
{
    QFETCH(QString, programFolder);
    QFETCH(bool, beside);
    QTemporaryDir temporary;
    QString folder = temporary.path();
    const QString userFolder = temporary.filePath(QStringLiteral("user/config"));
    if (programFolder == QLatin1String("with ini")) {
        QFile ini(QDir(folder).filePath(QStringLiteral("Corvane.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
    } else if (programFolder == QLatin1String("gone")) {
        folder = temporary.filePath(QStringLiteral("not-there"));
    } else if (programFolder == QLatin1String("read-only")) {
#ifdef Q_OS_UNIX
        // Permissions do not stop root; /proc takes no new files from anyone.
        folder = QStringLiteral("/proc/self");
        if (!QFileInfo(folder).isDir())
            QSKIP("no /proc");
#else
        QSKIP("no folder here refuses new files to this user (a read-only folder is Unix's)");
#endif
    }
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden);

    const QString chosen = corvane::ui::settingsFolder(folder, userFolder);
    QCOMPARE(chosen, beside ? folder : userFolder);
    QCOMPARE(QFileInfo(userFolder).isDir(), !beside);
    // Finding out leaves nothing behind in the program folder.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden), before);
}

void SettingsTest::firstStartUsesDefaults()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The default width 368 is raised to the minimum 600.
    QTRY_COMPARE(w.frameGeometry(), QRect(196, 341, 600, 424));
    h.openLog(QString());
    QCOMPARE(h.chooserStarts, QStringList{QStringLiteral(".")});
}

void SettingsTest::garbledValueReadsAsDefault_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QRect>("frame");
    QTest::newRow("left not a number")
        << QByteArray("[Main]\nLeft=abc\nTop=50\nHeight=450\nWidth=640\n")
        << QRect(196, 50, 640, 450);
    QTest::newRow("top empty") << QByteArray("[Main]\nLeft=20\nTop=\nHeight=450\nWidth=640\n")
                               << QRect(20, 341, 640, 450);
    QTest::newRow("height not a number")
        << QByteArray("[Main]\nLeft=20\nTop=50\nHeight=4x0\nWidth=640\n")
        << QRect(20, 50, 640, 424);
}

void SettingsTest::garbledValueReadsAsDefault()
{
    QFETCH(QByteArray, file);
    QFETCH(QRect, frame);
    WindowHarness h;
    h.writeIni(file);
    TfrmCorvaneMain& w = h.start();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_COMPARE(w.frameGeometry(), frame);
}

void SettingsTest::exitWritesTheFiveKeys()
{
    WindowHarness h;
    h.writeIni("[Main]\nLeft=30\nTop=40\nHeight=400\nWidth=640\nDir=/data\n");
    TfrmCorvaneMain& w = h.start();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    h.exit();
    QCOMPARE(h.readIni(),
             systemLines("[Main]\nLeft=30\nTop=40\nHeight=400\nWidth=640\nDir=/data\n"));

    // Written even when nothing changed and the file was missing.
    QVERIFY(QFile::remove(h.iniPath()));
    h.start();
    h.exit();
    QCOMPARE(windowNumbers(h.iniPath()), (QList<int>{196, 341, 424, 600}));
    QCOMPARE(corvane::IniFile(h.iniPath()).readString("Main", "Dir", {}), QStringLiteral("."));
    QVERIFY(h.errors.isEmpty());
}

void SettingsTest::threeStartsKeepTheSameNumbers()
{
    WindowHarness h;
    h.writeIni("[Main]\nLeft=50\nTop=60\nHeight=450\nWidth=700\n");
    for (int start = 0; start < 3; ++start) {
        TfrmCorvaneMain& w = h.start();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_COMPARE(w.frameGeometry(), QRect(50, 60, 700, 450));
        // The window frame is there: the inner size is smaller than the outer one.
        QVERIFY(w.size() != w.frameGeometry().size());
        h.exit();
        QCOMPARE(windowNumbers(h.iniPath()), (QList<int>{50, 60, 450, 700}));
    }
}

void SettingsTest::maximisedWindowStoresNormalPlace()
{
    WindowHarness h;
    h.writeIni("[Main]\nLeft=30\nTop=40\nHeight=400\nWidth=640\n");
    TfrmCorvaneMain& w = h.start();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_COMPARE(w.frameGeometry(), QRect(30, 40, 640, 400));
    w.showMaximized();
    QTRY_VERIFY(w.isMaximized());
    h.exit();
    QCOMPARE(windowNumbers(h.iniPath()), (QList<int>{30, 40, 400, 640}));
}

void SettingsTest::positionOnNoScreenFallsBackToVisible()
{
    WindowHarness h;
    h.writeIni("[Main]\nLeft=-20000\nTop=30000\nHeight=400\nWidth=640\n");
    TfrmCorvaneMain& w = h.start();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QTRY_VERIFY(screen.intersects(w.frameGeometry()));
    QCOMPARE(w.frameGeometry().size(), QSize(640, 400));
}

void SettingsTest::lastDirectoryComesBackAfterRestart()
{
    WindowHarness h;
    h.start();
    h.openLog(WindowHarness::fixture("basic.log"));
    h.exit();
    h.start();
    h.openLog(QString());
    QCOMPARE(h.chooserStarts.last(), QDir::toNativeSeparators(QStringLiteral(CORVANE_FIXTURES)));

    // A Windows path in the file is handed over and written back unchanged.
    h.exit();
    h.writeIni("[Main]\nDir=C:\\Data\\logs\n");
    h.start();
    h.openLog(QString());
    QCOMPARE(h.chooserStarts.last(), QStringLiteral("C:\\Data\\logs"));
    h.exit();
    QVERIFY(h.readIni().contains(systemLines("Dir=C:\\Data\\logs\n")));
}

void SettingsTest::failedWriteAtExitShowsErrorBox()
{
    WindowHarness h;
    h.start();
    QVERIFY(QDir(h.folder.path()).mkdir(QStringLiteral("Corvane.ini")));
    h.exit();
    QCOMPARE(h.errors, QStringList{QStringLiteral("Failed to write value to INI file.")});
}

void SettingsTest::geometryConversion()
{
    const QMargins frame(4, 30, 4, 4);
    const QRect outer(100, 200, 600, 392);
    const QRect inner(outer.topLeft() + QPoint(4, 30), corvane::ui::innerSize(outer.size(), frame));
    QCOMPARE(inner.size(), QSize(592, 358));
    QCOMPARE(corvane::ui::outerRect(inner, frame), outer);

    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    QVERIFY(corvane::ui::isOnAnyScreen(QRect(3000, 900, 600, 400), screens));
    QVERIFY(corvane::ui::isOnAnyScreen(QRect(-599, -391, 600, 392), screens));
    QVERIFY(!corvane::ui::isOnAnyScreen(QRect(3200, 0, 600, 400), screens));
    QVERIFY(!corvane::ui::isOnAnyScreen(QRect(0, 1080, 600, 400), screens));
    QCOMPARE(corvane::ui::centredIn(QSize(600, 400), QRect(0, 0, 1920, 1080)), QPoint(660, 340));
    QCOMPARE(corvane::ui::centredIn(QSize(3000, 400), QRect(10, 0, 1920, 1080)), QPoint(10, 340));
}

QTEST_MAIN(SettingsTest)
#include "SettingsTest.moc"
