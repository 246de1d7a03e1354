// The settings file: the INI layout a Windows profile reader and a person can read, read at
// the window's creation and written at every exit.
#include "WindowHarness.h"

#include "FileChooser.h"
#include "FrameFit.h"
#include "IniFile.h"
#include "MessageArea.h"
#include "SettingsFile.h"
#include "SettingsFolder.h"
#include "WindowGeometry.h"
#include "WriteOver.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringEncoder>
#include <QtMath>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace corvane::ui;

namespace {

// The [Main] numbers of a settings file, in the order Left, Top, Height, Width.
QList<int> windowNumbers(const QString& path)
{
    const corvane::IniFile ini(path);
    return {ini.readInteger("Main", "Left", -1), ini.readInteger("Main", "Top", -1),
            ini.readInteger("Main", "Height", -1), ini.readInteger("Main", "Width", -1)};
}

// A new settings file as written on this system: lines end with CR LF on Windows, as a Windows
// profile file's do. A file that is there keeps its own line ends.
QByteArray systemLines(QByteArray text)
{
#ifdef Q_OS_WIN
    text.replace("\n", "\r\n");
#endif
    return text;
}

// A text literal with its NUL bytes, all but the one that ends it.
template <std::size_t N> QByteArray withNuls(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

// Text as a UTF-16 file in the given byte order, with its byte order mark.
QByteArray utf16File(const QString& text, QStringConverter::Encoding order)
{
    QStringEncoder encoder(order, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

// UTF-16 units as little-endian bytes with the mark, whether or not they are text.
QByteArray utf16Units(std::u16string_view units)
{
    QByteArray bytes("\xFF\xFE");
    for (const char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

} // namespace

class SettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void valuesReadWithDefaults_data();
    void valuesReadWithDefaults();
    void writeKeepsLayoutAndOtherContent();
    void writeChangesOnlyItsKeys_data();
    void writeChangesOnlyItsKeys();
    void utf16FileWrittenBackAsUtf16_data();
    void utf16FileWrittenBackAsUtf16();
    void keysAfterANulByteSurviveAnExit();
    void folderNameKeptUnlessAnotherIsChosen();
    void notOursIsToldOnce();
    void writesInPlaceWhenFolderIsReadOnly();
    void writeOverNeverTruncatesFirst_data();
    void writeOverNeverTruncatesFirst();
    void settingsFolderChoice_data();
    void settingsFolderChoice();

    void firstStartUsesDefaults();
    void garbledValueReadsAsDefault_data();
    void garbledValueReadsAsDefault();
    void exitWritesTheFiveKeys();
    void largeFileIsNotOurs_data();
    void largeFileIsNotOurs();
    void neverWrittenLargerThanItIsRead();
    void threeStartsKeepTheSameNumbers();
    void maximisedWindowStoresNormalPlace();
    void positionOnNoScreenFallsBackToVisible();
    void savedPlaceLimitedToTheScreen_data();
    void savedPlaceLimitedToTheScreen();
    void placementOnScreens_data();
    void placementOnScreens();
    void unsavedPlaceShownWhole_data();
    void unsavedPlaceShownWhole();
    void lastDirectoryComesBackAfterRestart();
    void failedWriteAtExitShowsErrorBox();
    void geometryConversion();
    void frameFittedToTheArea_data();
    void frameFittedToTheArea();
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
    // A NUL (a crash may leave a run of them) ends its line, not the file.
    QTest::newRow("after a NUL byte")
        << withNuls("[Main]\nDir=/data\0\0\0\nLeft=12\n") << 12 << "/data";
    // A file saved as "Unicode" by an editor: read as such, whichever byte order its mark says.
    const QString unicode = QStringLiteral("[Main]\r\nLeft=12\r\nDir=C:\\Donn\u00E9es\r\n");
    QTest::newRow("UTF-16 little-endian") << utf16File(unicode, QStringConverter::Utf16LE) << 12
                                          << QStringLiteral("C:\\Donn\u00E9es");
    QTest::newRow("UTF-16 big-endian") << utf16File(unicode, QStringConverter::Utf16BE) << 12
                                       << QStringLiteral("C:\\Donn\u00E9es");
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

    // Only the keys written change or are added, after the section's last key; the lines
    // around them stay as they were.
    const QByteArray text = h.readIni();
    QCOMPARE(text, QByteArray("; written by hand\n"
                              "[Other]\n"
                              "Colour=blue\n"
                              "\n"
                              "[Main]\n"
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

void SettingsTest::writeChangesOnlyItsKeys_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("left");           // as read, 196 when missing
    QTest::addColumn<QByteArray>("written"); // once Left is 10

    // As the Windows profile functions: the first key of a name counts, and the first section.
    QTest::newRow("duplicate keys")
        << QByteArray("[Main]\nLeft=1\nLeft=2\n") << 1 << QByteArray("[Main]\nLeft=10\nLeft=2\n");
    QTest::newRow("duplicate keys in another section")
        << QByteArray("[Other]\nkeep=1\nkeep=2\n[Main]\nLeft=1\n") << 1
        << QByteArray("[Other]\nkeep=1\nkeep=2\n[Main]\nLeft=10\n");
    QTest::newRow("a second section of the name")
        << QByteArray("[Main]\nTop=1\n[Main]\nLeft=1\n") << 196
        << QByteArray("[Main]\nTop=1\nLeft=10\n[Main]\nLeft=1\n");
    QTest::newRow("line ends of every kind")
        << QByteArray("[Main]\r\nTop=1\rLeft=1\n; note\r\n") << 1
        << QByteArray("[Main]\r\nTop=1\rLeft=10\n; note\r\n");
    QTest::newRow("spaces and case")
        << QByteArray("[ main ]\n  LEFT = 1  \n") << 1 << QByteArray("[ main ]\n  LEFT = 10\n");
    QTest::newRow("key before any section")
        << QByteArray("Left=3\n[Main]\n") << 196 << QByteArray("Left=3\n[Main]\nLeft=10\n");
    // A comment or blank line after a section's last key may belong to the next section.
    QTest::newRow("new key after the last key")
        << QByteArray("[Main]\nTop=1\n; the next section's\n\n[Other]\nx=1\n") << 196
        << QByteArray("[Main]\nTop=1\nLeft=10\n; the next section's\n\n[Other]\nx=1\n");
    QTest::newRow("last line without its end")
        << QByteArray("[Main]\r\nTop=1") << 196 << QByteArray("[Main]\r\nTop=1\r\nLeft=10\r\n");
    QTest::newRow("new section at the end")
        << QByteArray("[Other]\nx=1") << 196 << QByteArray("[Other]\nx=1\n\n[Main]\nLeft=10\n");
    // Runs of NUL a crash left end lines, and stay.
    QTest::newRow("NUL bytes") << withNuls("[Main]\n\0\0\0Left=1\n\0\0[Other]\nKept=1\n") << 1
                               << withNuls("[Main]\n\0\0\0Left=10\n\0\0[Other]\nKept=1\n");
    // Whatever a file that is no text holds stays; the keys go after it, as a profile function
    // puts them.
    const QByteArray binary = withNuls("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0\xff\xd8");
    QTest::newRow("binary file") << binary << 196 << binary + "\r\n\r\n[Main]\r\nLeft=10\r\n";
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF[Main]\nLeft=1\n") << 1
                                << QByteArray("\xEF\xBB\xBF[Main]\nLeft=10\n");
    // UTF-16 units that are no text (a lone surrogate) and an odd last byte stay as they were.
    QTest::newRow("UTF-16 with units that are no text")
        << utf16Units(u"[Main]\r\nLeft=1\r\n;\xD800\r\n") << 1
        << utf16Units(u"[Main]\r\nLeft=10\r\n;\xD800\r\n");
    QTest::newRow("UTF-16 with an odd last byte")
        << utf16Units(u"[Main]\r\nTop=1\r\n") + 'A' << 196
        << utf16Units(u"[Main]\r\nTop=1\r\nLeft=10\r\n") + 'A';
}

void SettingsTest::writeChangesOnlyItsKeys()
{
    QFETCH(QByteArray, file);
    QFETCH(int, left);
    QFETCH(QByteArray, written);
    WindowHarness h;
    h.writeIni(file);
    corvane::IniFile ini(h.iniPath());
    QCOMPARE(ini.readInteger("Main", "Left", 196), left);
    ini.writeInteger("Main", "Left", 10);
    QCOMPARE(ini.save(), QString());
    QCOMPARE(h.readIni(), written);
    QCOMPARE(corvane::IniFile(h.iniPath()).readInteger("Main", "Left", 196), 10);
    // The same value again changes no byte.
    corvane::IniFile again(h.iniPath());
    again.writeInteger("Main", "Left", 10);
    QCOMPARE(again.save(), QString());
    QCOMPARE(h.readIni(), written);
}

void SettingsTest::utf16FileWrittenBackAsUtf16_data()
{
    QTest::addColumn<int>("order");
    QTest::newRow("little-endian") << int(QStringConverter::Utf16LE);
    QTest::newRow("big-endian") << int(QStringConverter::Utf16BE);
}

// A UTF-16 settings file stays UTF-16, in its byte order and with its mark, and keeps what it
// holds; the program's own values are written into it.
void SettingsTest::utf16FileWrittenBackAsUtf16()
{
    QFETCH(int, order);
    const auto encoding = static_cast<QStringConverter::Encoding>(order);
    WindowHarness h;
    h.writeIni(utf16File(QStringLiteral("[Main]\r\nLeft=12\r\nDir=C:\\Donn\u00E9es\r\n"
                                        "[Other]\r\nName=\u03A9\r\n"),
                         encoding));
    h.start();
    h.exit();
    const QByteArray written = h.readIni();
    QVERIFY(written.startsWith(encoding == QStringConverter::Utf16LE ? "\xFF\xFE" : "\xFE\xFF"));
    QStringDecoder decoder(encoding);
    const QString text = decoder.decode(written);
    QVERIFY(!decoder.hasError());
    QVERIFY2(text.contains(QStringLiteral("Dir=C:\\Donn\u00E9es")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Name=\u03A9")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Width=600")), qPrintable(text));
    const corvane::IniFile ini(h.iniPath());
    QCOMPARE(ini.readString("Main", "Dir", {}), QStringLiteral("C:\\Donn\u00E9es"));
}

// The keys after a NUL byte are read, and so written back as they were, not as defaults; the
// NUL bytes stay where they were.
void SettingsTest::keysAfterANulByteSurviveAnExit()
{
    WindowHarness h;
    h.writeIni(withNuls("[Main]\n\0\0Dir=C:\\Data\\logs\n[Other]\nKept=1\n"));
    h.start();
    h.openLog(QString());
    QCOMPARE(h.chooserStarts.last(), QStringLiteral("C:\\Data\\logs"));
    h.exit();
    const QByteArray written = h.readIni();
    QVERIFY(written.startsWith(withNuls("[Main]\n\0\0Dir=C:\\Data\\logs\nLeft=")));
    QVERIFY(written.endsWith("\n[Other]\nKept=1\n"));
    QCOMPARE(windowNumbers(h.iniPath()).size(), 4);
    QVERIFY(!windowNumbers(h.iniPath()).contains(-1));
}

// A folder name whose bytes are not valid text (Latin-1 on a UTF-8 system) goes back into the
// file unchanged while no other folder is chosen; the dialog starts at the nearest folder it
// can open. Choosing a file elsewhere replaces it.
void SettingsTest::folderNameKeptUnlessAnotherIsChosen()
{
    WindowHarness h;
    const QByteArray folder = QFile::encodeName(h.folder.path()) + "/caf\xE9";
#ifdef Q_OS_UNIX
    QVERIFY(::mkdir(folder.constData(), 0700) == 0);
#endif
    h.writeIni("[Main]\nDir=" + folder + "\n");
    h.start();
    h.openLog(QString());
    QCOMPARE(existingFolder(h.chooserStarts.last()), h.folder.path());
    h.exit();
    QVERIFY(h.readIni().contains("Dir=" + folder + "\n"));

    h.start();
    h.openLog(WindowHarness::fixture("basic.log"));
    h.exit();
    QCOMPARE(corvane::IniFile(h.iniPath()).readString("Main", "Dir", {}),
             QDir::toNativeSeparators(QStringLiteral(CORVANE_FIXTURES)));
}

// What is not the settings file is never written, and the user is told once a run.
void SettingsTest::notOursIsToldOnce()
{
    WindowHarness h;
    QVERIFY(QDir(h.folder.path()).mkdir(QStringLiteral("Corvane.ini")));
    const QString fact = QDir::toNativeSeparators(h.iniPath()) +
                         QStringLiteral(" is not this program's settings file (it is a folder)");
    corvane::SettingsFile settings(h.iniPath());
    int changes = 0;
    const auto change = [&changes](corvane::IniFile& ini) {
        ++changes;
        ini.writeInteger("Main", "Left", 1);
    };
    const corvane::SettingsWrite first = settings.write(change);
    QCOMPARE(first.outcome, corvane::SettingsWrite::Outcome::NotOurs);
    QCOMPARE(first.message, fact);
    QVERIFY(first.untold);
    const corvane::SettingsWrite second = settings.write(change);
    QCOMPARE(second.outcome, corvane::SettingsWrite::Outcome::NotOurs);
    QVERIFY(!second.untold);
    QCOMPARE(settings.untoldNotOurs(corvane::IniFile(h.iniPath())), QString());
    QCOMPARE(changes, 0);
    QVERIFY(QFileInfo(h.iniPath()).isDir());
    QVERIFY(QDir(h.iniPath()).isEmpty());

    // Read first, it is told by the reader.
    corvane::SettingsFile another(h.iniPath());
    QCOMPARE(another.untoldNotOurs(corvane::IniFile(h.iniPath())), fact);
    QVERIFY(!another.write(change).untold);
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
    QCOMPARE(ini.save(), QString());
    QFile::setPermissions(h.folder.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(h.readIni(), QByteArray("[Main]\nLeft=2\n"));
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

    const QString chosen = corvane::settingsFolder(folder, userFolder);
    QCOMPARE(chosen, beside ? folder : userFolder);
    QCOMPARE(QFileInfo(userFolder).isDir(), !beside);
    // Finding out leaves nothing behind in the program folder.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden), before);
}

void SettingsTest::writeOverNeverTruncatesFirst_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("betweenWriteAndCut");
    QTest::newRow("shorter text") << QByteArray("[Main]\nLeft=100\nDir=/data/logs\n")
                                  << QByteArray("[Main]\nLeft=5\n")
                                  << QByteArray("[Main]\nLeft=5\n0\nDir=/data/logs\n");
    QTest::newRow("longer text") << QByteArray("[Main]\n") << QByteArray("[Main]\nLeft=5\n")
                                 << QByteArray("[Main]\nLeft=5\n");
    QTest::newRow("empty file") << QByteArray() << QByteArray("[Main]\n") << QByteArray("[Main]\n");
}

void SettingsTest::writeOverNeverTruncatesFirst()
{
    QFETCH(QByteArray, old);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, betweenWriteAndCut);
    WindowHarness h;
    h.writeIni(old);
    // What a process killed between the two steps leaves: the new text, then the rest of
    // the old one; never an empty file.
    QByteArray seen;
    QCOMPARE(corvane::writeOver(h.iniPath(), text, [&] { seen = h.readIni(); }), QString());
    QCOMPARE(seen, betweenWriteAndCut);
    QCOMPARE(h.readIni(), text);
    // It only writes over a file that is there.
    QVERIFY(!corvane::writeOver(h.folder.filePath(QStringLiteral("missing.ini")), text).isEmpty());
    QVERIFY(!QFile::exists(h.folder.filePath(QStringLiteral("missing.ini"))));
}

void SettingsTest::firstStartUsesDefaults()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.show());
    // The default width 368 is raised to the minimum 600. A screen too small for the default
    // place (the offscreen one is 800 by 600) shows the window whole, moved up.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int top = std::max(screen.top(), std::min(341, screen.bottom() + 1 - 424));
    QTRY_COMPARE(w.frameGeometry(), QRect(196, top, 600, 424));
    QVERIFY(screen.contains(w.frameGeometry()) || screen.height() < 424);
    h.openLog(QString());
    QCOMPARE(h.chooserStarts, QStringList{QStringLiteral(".")});
}

void SettingsTest::garbledValueReadsAsDefault_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QRect>("frame");
    // An edge that cannot be read is the default one, and the window is shown whole in that
    // direction (the offscreen screen is 800 pixels wide).
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::newRow("left not a number")
        << QByteArray("[Main]\nLeft=abc\nTop=50\nHeight=450\nWidth=640\n")
        << QRect(std::min(196, screen.right() + 1 - 640), 50, 640, 450);
    QTest::newRow("top empty") << QByteArray("[Main]\nLeft=20\nTop=\nHeight=450\nWidth=640\n")
                               << QRect(20, std::min(341, screen.bottom() + 1 - 450), 640, 450);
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
    QVERIFY(h.show());
    QTRY_COMPARE(w.frameGeometry(), frame);
}

void SettingsTest::exitWritesTheFiveKeys()
{
    WindowHarness h;
    h.writeIni("[Main]\nLeft=30\nTop=40\nHeight=400\nWidth=640\nDir=/data\n");
    h.start();
    QVERIFY(h.show());
    h.exit();
    QCOMPARE(h.readIni(),
             QByteArray("[Main]\nLeft=30\nTop=40\nHeight=400\nWidth=640\nDir=/data\n"));

    // Written even when nothing changed and the file was missing.
    QVERIFY(QFile::remove(h.iniPath()));
    h.start();
    h.exit();
    QVERIFY(h.readIni().startsWith(systemLines("[Main]\n")));
    QCOMPARE(windowNumbers(h.iniPath()), (QList<int>{196, 341, 424, 600}));
    QCOMPARE(corvane::IniFile(h.iniPath()).readString("Main", "Dir", {}), QStringLiteral("."));
    QVERIFY(h.errors.isEmpty());
}

void SettingsTest::largeFileIsNotOurs_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("ours");
    QTest::newRow("exactly 1 MiB") << corvane::IniFile::largestSettingsFile << true;
    QTest::newRow("one byte more") << corvane::IniFile::largestSettingsFile + 1 << false;
}

// A settings file holds a few lines: a larger file of that name belongs to someone else. It is
// not read (the defaults), the strip says so at start, and exit leaves it as it was.
void SettingsTest::largeFileIsNotOurs()
{
    QFETCH(qint64, size);
    QFETCH(bool, ours);
    QByteArray file("[Main]\nLeft=30\nTop=40\nHeight=400\nWidth=640\nDir=/data\n");
    while (file.size() < size)
        file += QByteArray(std::min<qint64>(99, size - file.size() - 1), ';') + '\n';
    QCOMPARE(file.size(), size);
    WindowHarness h;
    h.writeIni(file);
    TfrmCorvaneMain& w = h.start();
    const auto* strip = w.findChild<MessageArea*>(QStringLiteral("pnlMessage"));
    QCOMPARE(strip->programMessages().size(), ours ? 0 : 1);
    if (!ours)
        QVERIFY(strip->text().contains(
            QStringLiteral("not this program's settings file (it is larger than 1 MiB)")));
    h.openLog(QString());
    QCOMPARE(h.chooserStarts, QStringList{ours ? QStringLiteral("/data") : QStringLiteral(".")});
    // The place on screen is the file's when it is ours, and written back unchanged; the
    // defaults when it is not, and not written.
    h.exit();
    QCOMPARE(h.readIni(), file);
    QVERIFY(h.errors.isEmpty());
}

// A settings file that the keys written would take over 1 MiB stays as it was: the next start
// would not take it for the settings file.
void SettingsTest::neverWrittenLargerThanItIsRead()
{
    QByteArray file("[Main]\nLeft=30\n");
    file += QByteArray(corvane::IniFile::largestSettingsFile - file.size() - 1, ';') + '\n';
    WindowHarness h;
    h.writeIni(file);
    corvane::IniFile ini(h.iniPath());
    QCOMPARE(ini.readInteger("Main", "Left", 196), 30);
    ini.writeInteger("Main", "Left", 31); // as long as before
    QCOMPARE(ini.save(), QString());
    ini.writeInteger("Main", "Top", 40);
    QCOMPARE(ini.save(), QStringLiteral("it would be larger than 1 MiB"));
    file.replace("Left=30", "Left=31");
    QCOMPARE(h.readIni(), file);
}

void SettingsTest::threeStartsKeepTheSameNumbers()
{
    WindowHarness h;
    h.writeIni("[Main]\nLeft=50\nTop=60\nHeight=450\nWidth=700\n");
    for (int start = 0; start < 3; ++start) {
        TfrmCorvaneMain& w = h.start();
        QVERIFY(h.show());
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
    QVERIFY(h.show());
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
    QVERIFY(h.show());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QTRY_VERIFY(screen.intersects(w.frameGeometry()));
    QCOMPARE(w.frameGeometry().size(), QSize(640, 400));
}

void SettingsTest::savedPlaceLimitedToTheScreen_data()
{
    // The offscreen screen's available area is the whole screen, from (0, 0).
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QRect>("frame"); // relative to the screen's size: see below
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    const int w = screen.width();
    const int h = screen.height();
    QTest::newRow("far too large")
        << QByteArray("[Main]\nLeft=0\nTop=0\nWidth=40000\nHeight=40000\n") << QRect(0, 0, w, h);
    QTest::newRow("largest integers")
        << QByteArray("[Main]\nLeft=0\nTop=0\nWidth=2147483647\nHeight=2147483647\n")
        << QRect(0, 0, w, h);
    QTest::newRow("too large, not at the corner")
        << QByteArray("[Main]\nLeft=100\nTop=50\nWidth=5000\nHeight=4000\n") << QRect(0, 0, w, h);
    QTest::newRow("too wide only")
        << QByteArray("[Main]\nLeft=100\nTop=50\nWidth=5000\nHeight=400\n") << QRect(0, 50, w, 400);
    QTest::newRow("negative size")
        << QByteArray("[Main]\nLeft=20\nTop=30\nWidth=-5\nHeight=-50\n") << QRect(20, 30, 600, 392);
    QTest::newRow("zero size") << QByteArray("[Main]\nLeft=20\nTop=30\nWidth=0\nHeight=0\n")
                               << QRect(20, 30, 600, 392);
    QTest::newRow("title bar above the screen")
        << QByteArray("[Main]\nLeft=-500\nTop=-300\nWidth=640\nHeight=400\n")
        << QRect(0, 0, 640, 400);
    QTest::newRow("top edge just above the screen")
        << QByteArray("[Main]\nLeft=40\nTop=-1\nWidth=640\nHeight=400\n") << QRect(40, 0, 640, 400);
    QTest::newRow("less than 100 px of the title bar on the screen")
        << QByteArray("[Main]\nLeft=") + QByteArray::number(w - 99) +
               "\nTop=10\nWidth=640\nHeight=400\n"
        << QRect(w - 640, 10, 640, 400);
    QTest::newRow("100 px of the title bar on the screen stays")
        << QByteArray("[Main]\nLeft=") + QByteArray::number(w - 100) +
               "\nTop=10\nWidth=640\nHeight=400\n"
        << QRect(w - 100, 10, 640, 400);
    QTest::newRow("hanging below the screen stays")
        << QByteArray("[Main]\nLeft=10\nTop=") + QByteArray::number(h - 100) +
               "\nWidth=640\nHeight=400\n"
        << QRect(10, h - 100, 640, 400);
}

void SettingsTest::savedPlaceLimitedToTheScreen()
{
    QFETCH(QByteArray, file);
    QFETCH(QRect, frame);
    WindowHarness h;
    h.writeIni(file);
    TfrmCorvaneMain& w = h.start();
    // Limited before it is applied: the window never had the saved size.
    QVERIFY(w.width() <= frame.width() && w.height() <= frame.height());
    QVERIFY(h.show());
    QTRY_COMPARE(w.frameGeometry(), frame);
    // The exit writes the corrected place, so the next start opens the same way.
    h.exit();
    QCOMPARE(windowNumbers(h.iniPath()),
             (QList<int>{frame.left(), frame.top(), frame.height(), frame.width()}));
}

void SettingsTest::placementOnScreens_data()
{
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("placed");
    // Two screens side by side, the second smaller and lower; the taskbar takes 40 pixels at
    // the bottom of the first.
    const QSize minimum(600, 392);
    QTest::newRow("fits") << QPoint(100, 100) << QSize(640, 400) << QRect(100, 100, 640, 400);
    QTest::newRow("on the second screen, limited to it")
        << QPoint(2000, 200) << QSize(3000, 3000) << QRect(1920, 100, 1280, 1024);
    QTest::newRow("taller than the first screen's area")
        << QPoint(10, 10) << QSize(800, 1500) << QRect(10, 0, 800, 1040);
    QTest::newRow("title bar on the second screen, top above it")
        << QPoint(2500, 50) << QSize(640, 400) << QRect(2500, 100, 640, 400);
    QTest::newRow("left edge off the screen")
        << QPoint(-300, 10) << QSize(640, 400) << QRect(-300, 10, 640, 400);
    QTest::newRow("title bar across both screens")
        << QPoint(1800, 150) << QSize(640, 400) << QRect(1800, 150, 640, 400);
    QTest::newRow("below the second screen")
        << QPoint(2500, 1500) << QSize(640, 400) << QRect(2500, 724, 640, 400);
    QTest::newRow("far away") << QPoint(-2147483647, 2147483647) << QSize(640, 400)
                              << QRect(0, 640, 640, 400);
    QTest::newRow("smaller than the minimum")
        << QPoint(5, 5) << QSize(-1, 100) << QRect(5, 5, minimum.width(), minimum.height());
}

void SettingsTest::placementOnScreens()
{
    QFETCH(QPoint, topLeft);
    QFETCH(QSize, size);
    QFETCH(QRect, placed);
    const QList<QRect> areas{QRect(0, 0, 1920, 1040), QRect(1920, 100, 1280, 1024)};
    QCOMPARE(corvane::ui::placeSavedWindow(topLeft, size, 30, areas, QSize(600, 392)), placed);
}

void SettingsTest::unsavedPlaceShownWhole_data()
{
    // The default place (196, 341, 600 by 424) on screens given by their available area in
    // device-independent pixels: at 150% a 1600 by 1100 screen is 1067 by 733.
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("axes"); // the edges that were never saved
    QTest::addColumn<QRect>("placed");
    const int both = Qt::Horizontal | Qt::Vertical;
    QTest::newRow("1600 by 1100 at 100%")
        << QRect(0, 0, 1600, 1100) << both << QRect(196, 341, 600, 424);
    QTest::newRow("1600 by 1100 at 150%")
        << QRect(0, 0, 1067, 733) << both << QRect(196, 309, 600, 424);
    QTest::newRow("1366 by 768 at 125%, taskbar below")
        << QRect(0, 0, 1093, 582) << both << QRect(196, 158, 600, 424);
    QTest::newRow("smaller than the window")
        << QRect(0, 0, 500, 300) << both << QRect(0, 0, 600, 424);
    QTest::newRow("narrow screen, top saved")
        << QRect(0, 0, 700, 600) << int(Qt::Horizontal) << QRect(100, 341, 600, 424);
    QTest::newRow("second screen to the left")
        << QRect(-1280, 0, 1280, 700) << both << QRect(-600, 276, 600, 424);
}

void SettingsTest::unsavedPlaceShownWhole()
{
    QFETCH(QRect, area);
    QFETCH(int, axes);
    QFETCH(QRect, placed);
    const QRect defaultPlace(196, 341, 600, 424);
    const auto orientations = Qt::Orientations::fromInt(axes);
    QCOMPARE(corvane::ui::showWhole(defaultPlace, {area}, orientations), placed);
    // The window as it opens on that screen: limited to the screen first, then shown whole.
    const QRect opened = corvane::ui::showWhole(
        corvane::ui::placeSavedWindow(defaultPlace.topLeft(), defaultPlace.size(), 30, {area},
                                      QSize(600, 392)),
        {area}, orientations);
    if (area.width() >= 600 && area.height() >= 424 &&
        orientations == (Qt::Horizontal | Qt::Vertical))
        QVERIFY(area.contains(opened));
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
    QVERIFY(h.readIni().contains("Dir=C:\\Data\\logs\n"));
}

// A folder that took the settings file's name during the run is left alone; nothing has told
// the user, so the exit does, with the reason.
void SettingsTest::failedWriteAtExitShowsErrorBox()
{
    WindowHarness h;
    h.start();
    QVERIFY(QDir(h.folder.path()).mkdir(QStringLiteral("Corvane.ini")));
    h.exit();
    QCOMPARE(h.takeErrors(),
             QStringList{QStringLiteral("Failed to write value to INI file: %1 is not "
                                        "this program's settings file (it is a folder)")
                             .arg(QDir::toNativeSeparators(h.iniPath()))});
    QVERIFY(QDir(h.iniPath()).isEmpty());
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

void SettingsTest::frameFittedToTheArea_data()
{
    // The outer rect the window should take, the available area, the frame the window system
    // reports (device-independent pixels, rounded by Qt) and the scale; the inner rect Qt gets.
    // Openbox draws a frame of 1, 20, 1 and 5 device pixels; Windows 10 one of 8, 31, 8, 8.
    QTest::addColumn<QRect>("outer");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QRect>("inner");
    const QRect screen1280(0, 0, 1280, 900);
    QTest::newRow("no frame yet") << QRect(196, 341, 600, 424) << screen1280 << QMargins() << 1.0
                                  << QRect(196, 341, 600, 424);
    QTest::newRow("whole screen, openbox at 100%")
        << screen1280 << screen1280 << QMargins(1, 20, 1, 5) << 1.0 << QRect(1, 20, 1278, 875);
    QTest::newRow("whole screen, openbox at 150%")
        << QRect(0, 0, 853, 600) << QRect(0, 0, 853, 600) << QMargins(1, 13, 1, 3) << 1.5
        << QRect(1, 13, 850, 583);
    // 1600 by 1100 at 150% is 1067 by 733: the default place shown whole, its bottom at 733.
    QTest::newRow("default place at 150%, openbox")
        << QRect(196, 309, 600, 424) << QRect(0, 0, 1067, 733) << QMargins(1, 13, 1, 3) << 1.5
        << QRect(197, 323, 598, 406);
    // Away from the edges the outer size stays as saved, so the next start reads the same.
    QTest::newRow("away from the edges at 150%")
        << QRect(196, 100, 600, 424) << QRect(0, 0, 1067, 733) << QMargins(1, 13, 1, 3) << 1.5
        << QRect(197, 113, 598, 408);
    QTest::newRow("default place at 150%, Windows frame")
        << QRect(196, 309, 600, 424) << QRect(0, 0, 1067, 733) << QMargins(5, 21, 5, 5) << 1.5
        << QRect(201, 331, 590, 396);
    QTest::newRow("larger than the area")
        << QRect(0, 0, 1400, 1000) << screen1280 << QMargins(8, 31, 8, 8) << 1.0
        << QRect(8, 31, 1264, 861);
    QTest::newRow("at 125%, area not at the origin")
        << QRect(1536, 0, 1024, 576) << QRect(1536, 0, 1024, 576) << QMargins(6, 25, 6, 6) << 1.25
        << QRect(1542, 25, 1011, 545);
    QTest::newRow("left hanging below the screen stays there")
        << QRect(10, 800, 640, 400) << screen1280 << QMargins(1, 20, 1, 5) << 1.0
        << QRect(11, 820, 638, 375);
    QTest::newRow("the minimum wins on a smaller screen")
        << QRect(0, 0, 600, 392) << QRect(0, 0, 500, 300) << QMargins(4, 30, 4, 4) << 1.0
        << QRect(4, 30, 592, 358);
}

void SettingsTest::frameFittedToTheArea()
{
    QFETCH(QRect, outer);
    QFETCH(QRect, area);
    QFETCH(QMargins, frame);
    QFETCH(double, scale);
    QFETCH(QRect, inner);
    const QSize minimum(600, 392);
    QCOMPARE(corvane::ui::fitFrame(outer, area, frame, scale, minimum), inner);
    // The frame the window system draws around it, in device pixels, stays on the area as far
    // as the window lay on it, however the margins were rounded.
    const auto device = [scale](double pixels) { return qRound(pixels * scale); };
    const auto widestMargin = [scale](int margin) { return qFloor((margin + 0.5) * scale); };
    const int frameTop = device(inner.top() - frame.top());
    const int frameBottom = frameTop + widestMargin(frame.top()) + device(inner.height()) +
                            widestMargin(frame.bottom());
    if (area.contains(outer)) {
        QVERIFY(frameTop >= qCeil(area.top() * scale));
        QVERIFY2(frameBottom <= qFloor((area.top() + area.height()) * scale),
                 qPrintable(QString::number(frameBottom)));
    }
}

QTEST_MAIN(SettingsTest)
#include "SettingsTest.moc"
