// A full disk never costs the settings file or a saved record: each is replaced whole or not
// at all, an earlier one stays as it was, no temporary file is left behind, and the user is
// told why. On a real full file system: a small tmpfs mounted for this test program alone.
#include "RecordKeys.h"
#include "SmallFileSystem.h"
#include "WindowHarness.h"

#include "IniFile.h"
#include "WriteOver.h"

using namespace corvane::ui;

using corvane::ui::RecordFormat;

namespace {

constexpr qint64 diskBytes = 1024 * 1024;
constexpr int diskFiles = 64;

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A settings file that fills its first page of the disk, so that any longer text needs more
// space than it has. The notes stand before a key, where they are kept.
QByteArray settingsNearAPage()
{
    QByteArray text = "[Main]\n";
    while (text.size() < 4070)
        text += "; a note kept by hand\n";
    return text + "Left=30\n";
}

} // namespace

class FullDiskTest : public QObject
{
    Q_OBJECT

public:
    // Before the application starts its threads: mounts of this program's own.
    static void initMain() { enterPrivateMounts(); }

private slots:
    void settingsKeptWhole_data();
    void settingsKeptWhole();
    void writeOverMakesRoomFirst();
    void recordKeptWhole_data();
    void recordKeptWhole();
};

void FullDiskTest::settingsKeptWhole_data()
{
    QTest::addColumn<bool>("noNewFile"); // the folder takes no new file: written in place
    QTest::addColumn<bool>("room");      // the disk has room for the new text

    QTest::newRow("temporary file, disk full") << false << false;
    QTest::newRow("in place, disk full") << true << false;
    QTest::newRow("temporary file, room") << false << true;
    QTest::newRow("in place, room") << true << true;
}

void FullDiskTest::settingsKeptWhole()
{
    QFETCH(bool, noNewFile);
    QFETCH(bool, room);
    WindowHarness h;
    SmallFileSystem disk(h.folder.path(), diskBytes, diskFiles);
    if (!disk.whyNone().isEmpty())
        QSKIP(qPrintable(disk.whyNone()));
    const QByteArray old = settingsNearAPage();
    h.writeIni(old);
    {
        QFile help(h.folder.filePath(QStringLiteral("Corvane.htm")));
        QVERIFY(help.open(QIODevice::WriteOnly));
    }
    if (!room)
        QVERIFY(disk.fillSpace());
    if (noNewFile)
        QVERIFY(disk.fillEntries());
    const QStringList before = filesIn(h.folder.path());

    h.start();
    h.exit();

    QCOMPARE(filesIn(h.folder.path()), before); // no temporary file left
    if (room) {
        QVERIFY2(h.errors.isEmpty(), qPrintable(h.errors.join('\n')));
        const QByteArray written = h.readIni();
        QVERIFY(written.contains("; a note kept by hand"));
        QCOMPARE(corvane::IniFile(h.iniPath()).readInteger("Main", "Height", -1), 424);
        return;
    }
    // One message at the exit, with the reason; the old file whole.
    QCOMPARE(h.takeErrors(), QStringList{QStringLiteral(
                                 "Failed to write value to INI file: No space left on device.")});
    QCOMPARE(h.readIni(), old);
}

// In place, the new text's room is taken before a byte is written: a full disk leaves the old
// text whole, also when the space runs out partway through the room the new text needs.
void FullDiskTest::writeOverMakesRoomFirst()
{
    QTemporaryDir folder;
    SmallFileSystem disk(folder.path(), diskBytes, diskFiles);
    if (!disk.whyNone().isEmpty())
        QSKIP(qPrintable(disk.whyNone()));
    const QString path = folder.filePath(QStringLiteral("Corvane.ini"));
    const QByteArray old = settingsNearAPage();
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), old.size());
    }
    QVERIFY(disk.fillSpace(2 * 4096)); // two pages free
    const QByteArray longer = QByteArray("[Main]\n") + QByteArray(4 * 4096, 'x');
    QCOMPARE(corvane::writeOver(path, longer), QStringLiteral("No space left on device"));
    QCOMPARE(fileBytes(path), old);

    // Two pages more than the old text fit.
    const QByteArray fits = old + QByteArray(2 * 4096, 'y');
    QCOMPARE(corvane::writeOver(path, fits), QString());
    QCOMPARE(fileBytes(path), fits);
}

void FullDiskTest::recordKeptWhole_data()
{
    QTest::addColumn<RecordFormat>("format");
    QTest::addColumn<qint64>("free");  // bytes left on the disk
    QTest::addColumn<bool>("earlier"); // a record of that name was saved before
    QTest::addColumn<int>("rows");     // of a table written for the test; 0: a 25-slot fixture

    QTest::newRow("text, disk full") << RecordFormat::Text << qint64(0) << false << 0;
    QTest::newRow("text over an earlier record, disk full")
        << RecordFormat::Text << qint64(0) << true << 0;
    // The record is written a part at a time: the disk fills after some parts went in.
    QTest::newRow("text of 4000 rows, 64 KiB free")
        << RecordFormat::Text << qint64(64 * 1024) << false << 4000;
    QTest::newRow("text of 4000 rows over an earlier record, 64 KiB free")
        << RecordFormat::Text << qint64(64 * 1024) << true << 4000;
    QTest::newRow("pdf, disk full") << RecordFormat::Pdf << qint64(0) << false << 0;
    QTest::newRow("pdf, 16 KiB free") << RecordFormat::Pdf << qint64(16 * 1024) << false << 0;
    QTest::newRow("pdf over an earlier record, 16 KiB free")
        << RecordFormat::Pdf << qint64(16 * 1024) << true << 0;
}

void FullDiskTest::recordKeptWhole()
{
    QFETCH(RecordFormat, format);
    QFETCH(qint64, free);
    QFETCH(bool, earlier);
    QFETCH(int, rows);
    WindowHarness h;
    const QString records = h.folder.filePath(QStringLiteral("records"));
    QVERIFY(QDir().mkdir(records));
    SmallFileSystem disk(records, diskBytes, diskFiles);
    if (!disk.whyNone().isEmpty())
        QSKIP(qPrintable(disk.whyNone()));
    h.start();
    if (rows > 0)
        QVERIFY(!h.openCapture(tableCapture(rows)).isEmpty());
    else
        h.openLog(WindowHarness::fixture("full_cassette.log"));
    const QString record = QDir(records).filePath(
        format == RecordFormat::Pdf ? QStringLiteral("record.pdf") : QStringLiteral("record.txt"));
    QByteArray before;
    if (earlier) {
        saveWithKeys(h, {record, format});
        before = fileBytes(record);
        QVERIFY(!before.isEmpty());
    }
    QVERIFY(disk.fillSpace(free));
    const QStringList files = filesIn(records);

    saveWithKeys(h, {record, format});
    QCOMPARE(h.takeErrors(), QStringList{QStringLiteral("Cannot write file %1: No space left on "
                                                        "device.")
                                             .arg(QDir::toNativeSeparators(record))});
    QCOMPARE(QFileInfo::exists(record), earlier);
    QCOMPARE(fileBytes(record), before);
    QCOMPARE(filesIn(records), files);

    // With the space back, the same save goes through.
    QVERIFY(QFile::remove(QDir(records).filePath(QStringLiteral("filler"))));
    saveWithKeys(h, {record, format});
    QVERIFY2(h.errors.isEmpty(), qPrintable(h.errors.join(u'\n')));
    const QByteArray saved = fileBytes(record);
    QVERIFY(saved.size() > free);
    if (format == RecordFormat::Pdf)
        QVERIFY(saved.trimmed().endsWith("%%EOF"));
}

QTEST_MAIN(FullDiskTest)
#include "FullDiskTest.moc"
