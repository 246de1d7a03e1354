// The settings file across a run of the window (its start, Connect, its end) when what stands
// under its name is not a settings file, or the disk will not take it: the window opens, the
// session starts, the user is told once, and nothing is written over what is there. Real files
// on Linux: a folder, a FIFO, a socket, a device, a file over 1 MiB; a full disk and a read-only
// one on file systems mounted for this test program alone. Also the folder the settings go to
// when the program's folder takes no new file.
#include "LiveHarness.h"
#include "NotAFile.h"
#include "SmallFileSystem.h"

#include "IniFile.h"
#include "LiveLink.h"
#include "RegularFile.h"
#include "SettingsFolder.h"

#include <sys/mount.h>

using namespace corvane::ui;

namespace {

// Puts `kind` under the settings file's name: one of notAFileKinds(), or "large".
bool makeNotOurs(const QString& kind, const QString& path)
{
    if (kind != QLatin1String("large"))
        return makeNotAFile(kind, path);
    // Another program's file: 1 MiB and one byte, with settings in its first lines.
    QByteArray bytes = "[Main]\nLeft=30\n[Live]\nBaud=19200\n";
    bytes += QByteArray(corvane::IniFile::largestSettingsFile + 1 - bytes.size(), ';');
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What is there, to see that it stayed: its kind, and its bytes when it is a file.
QByteArray whatIsThere(const QString& path)
{
    const QString kind = corvane::notRegularFile(path);
    if (!kind.isEmpty())
        return kind.toUtf8() + (QFileInfo(path).isDir() && !QDir(path).isEmpty() ? " in use" : "");
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("nothing");
}

QString whyNotOurs(const QString& kind)
{
    return kind == QLatin1String("large") ? QStringLiteral("it is larger than 1 MiB")
                                          : QStringLiteral("it is a %1").arg(kind);
}

int timesSaid(const LiveHarness& lh, const QString& text)
{
    return int(lh.strip().count(text));
}

// The settings a user chooses in Connect: the port of the harness, at another rate.
ConnectSettings chosenIn(const LiveHarness& lh)
{
    ConnectSettings chosen = lh.settings();
    chosen.baudRate = 57600;
    return chosen;
}

// Ctrl+K, and `chosen` in the dialog; what the dialog offered goes to `offered`.
void connectWith(LiveHarness& lh, const ConnectSettings& chosen, ConnectSettings& offered)
{
    lh.w->setConnectChooser([chosen, &offered](QWidget*, const ConnectSettings& current) {
        offered = current;
        return std::optional<ConnectSettings>(chosen);
    });
    lh.w->activateWindow();
    QTest::keyClick(lh.w, Qt::Key_K, Qt::ControlModifier);
}

// Once the session ends, Connect offers the settings chosen before, and connects again.
void offeredAgain(LiveHarness& lh, const ConnectSettings& chosen)
{
    QVERIFY(lh.endSession());
    ConnectSettings offered;
    connectWith(lh, chosen, offered);
    QCOMPARE(offered, chosen);
    QTRY_VERIFY(lh.session()->isActive());
    QVERIFY(lh.endSession());
}

// `source` (a folder or a file) mounted over `target` until the object ends, read-only when
// asked: then nothing under it can be written, not even by root.
class BindMount
{
public:
    BindMount(const QString& source, const QString& target, bool readOnly)
        : m_target(QFile::encodeName(target)), m_why(whyNoPrivateMounts())
    {
        if (!m_why.isEmpty())
            return;
        if (::mount(QFile::encodeName(source).constData(), m_target.constData(), nullptr, MS_BIND,
                    nullptr) != 0) {
            m_why = QStringLiteral("cannot bind %1: ").arg(source) + qt_error_string();
            return;
        }
        m_mounted = true;
        if (readOnly && ::mount(nullptr, m_target.constData(), nullptr,
                                MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            m_why = QStringLiteral("cannot make %1 read-only: ").arg(target) + qt_error_string();
    }
    ~BindMount()
    {
        if (m_mounted)
            ::umount2(m_target.constData(), MNT_DETACH);
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;

    QString whyNone() const { return m_why; }

private:
    QByteArray m_target;
    QString m_why;
    bool m_mounted = false;
};

} // namespace

class SettingsFileTest : public QObject
{
    Q_OBJECT

public:
    // Before the application starts its threads: mounts of this program's own.
    static void initMain() { enterPrivateMounts(); }

private slots:
    void initTestCase() { qRegisterMetaType<ConnectSettings>(); }
    void notOursAtStart_data();
    void notOursAtStart();
    void notOursFoundByConnect_data() { notOursAtStart_data(); }
    void notOursFoundByConnect();
    void unwritableAtConnect_data();
    void unwritableAtConnect();
    void handedOverPortIsRemembered_data();
    void handedOverPortIsRemembered();
    void folderThatTakesNoFile_data();
    void folderThatTakesNoFile();
};

void SettingsFileTest::notOursAtStart_data()
{
    QTest::addColumn<QString>("kind");
    const QStringList kinds = notAFileKinds() << QStringLiteral("large");
    for (const QString& kind : kinds)
        QTest::newRow(qPrintable(kind)) << kind;
}

// Said once in the strip at the start, never read, never written: Connect keeps its settings
// for the run, the exit leaves the thing as it was. A FIFO does not hold up the start.
void SettingsFileTest::notOursAtStart()
{
    QFETCH(QString, kind);
    LiveHarness lh;
    if (!lh.pty.ready())
        QSKIP("no pseudo-terminal");
    QVERIFY(makeNotOurs(kind, lh.h.iniPath()));
    const QByteArray before = whatIsThere(lh.h.iniPath());
    const QString fact = QStringLiteral("%1 is not this program's settings file (%2)")
                             .arg(lh.h.iniPath(), whyNotOurs(kind));

    lh.w = &lh.h.start();
    QVERIFY(lh.h.showAt(TfrmCorvaneMain::minimumOuterSize));
    QCOMPARE(part<MessageArea>(*lh.w, "pnlMessage")->programMessages().size(), 1);
    QCOMPARE(timesSaid(lh, fact), 1);
    // The defaults, even where the file holds settings.
    QCOMPARE(lh.w->findChild<LiveLink*>()->savedSettings().baudRate, 9600);

    const ConnectSettings chosen = chosenIn(lh);
    ConnectSettings offered;
    connectWith(lh, chosen, offered);
    QTRY_VERIFY(lh.session()->isActive());
    QCOMPARE(timesSaid(lh, fact), 1);
    QVERIFY2(lh.h.errors.isEmpty(), qPrintable(lh.h.errors.join(u'\n')));
    QCOMPARE(whatIsThere(lh.h.iniPath()), before);
    // The settings chosen stay for the run.
    offeredAgain(lh, chosen);

    lh.h.exit();
    QVERIFY2(lh.h.errors.isEmpty(), qPrintable(lh.h.errors.join(u'\n')));
    QCOMPARE(whatIsThere(lh.h.iniPath()), before);
}

// Something that takes the name during the run is found by Connect and said once there, above
// the session's notes; the exit then says nothing more.
void SettingsFileTest::notOursFoundByConnect()
{
    QFETCH(QString, kind);
    LiveHarness lh;
    if (!lh.pty.ready())
        QSKIP("no pseudo-terminal");
    lh.w = &lh.h.start();
    QVERIFY(lh.h.showAt(TfrmCorvaneMain::minimumOuterSize));
    QVERIFY(makeNotOurs(kind, lh.h.iniPath()));
    const QByteArray before = whatIsThere(lh.h.iniPath());
    const QString fact = QStringLiteral("%1 is not this program's settings file (%2)")
                             .arg(lh.h.iniPath(), whyNotOurs(kind));
    lh.w->setConnectChooser([&lh](QWidget*, const ConnectSettings&) { return lh.settings(); });

    QTest::mouseClick(part<QPushButton>(*lh.w, "btnConnect"), Qt::LeftButton);
    QTRY_VERIFY(lh.session()->isActive());
    QVERIFY(lh.pty.write("A14 idle\r\n"));
    QTRY_VERIFY(lh.strip().contains(QStringLiteral("bytes received")));
    QCOMPARE(timesSaid(lh, fact), 1);
    QVERIFY(lh.endSession());
    QTest::mouseClick(part<QPushButton>(*lh.w, "btnConnect"), Qt::LeftButton);
    QTRY_VERIFY(lh.session()->isActive());
    QCOMPARE(timesSaid(lh, fact), 1);
    QVERIFY(lh.endSession());

    lh.h.exit();
    QVERIFY2(lh.h.errors.isEmpty(), qPrintable(lh.h.errors.join(u'\n')));
    QCOMPARE(whatIsThere(lh.h.iniPath()), before);
}

void SettingsFileTest::unwritableAtConnect_data()
{
    QTest::addColumn<bool>("full"); // a full disk; else a read-only one
    QTest::addColumn<QString>("reason");
    QTest::newRow("full disk") << true << QStringLiteral("No space left on device");
    QTest::newRow("read-only disk") << false << QStringLiteral("Read-only file system");
}

// The error box with the reason, as at the exit; the session starts all the same, the old file
// stays whole, and the settings chosen are offered again in this run.
void SettingsFileTest::unwritableAtConnect()
{
    QFETCH(bool, full);
    QFETCH(QString, reason);
    LiveHarness lh;
    if (!lh.pty.ready())
        QSKIP("no pseudo-terminal");
    SmallFileSystem disk(lh.h.folder.path(), 1024 * 1024, 64);
    if (!disk.whyNone().isEmpty())
        QSKIP(qPrintable(disk.whyNone()));
    const QByteArray old = "[Main]\nLeft=30\n[Live]\nBaud=19200\n";
    lh.h.writeIni(old);
    lh.w = &lh.h.start();
    QVERIFY(lh.h.showAt(TfrmCorvaneMain::minimumOuterSize));
    std::optional<BindMount> readOnly;
    if (full) {
        QVERIFY(disk.fillSpace());
    } else {
        readOnly.emplace(lh.h.folder.path(), lh.h.folder.path(), true);
        if (!readOnly->whyNone().isEmpty())
            QSKIP(qPrintable(readOnly->whyNone()));
    }

    const ConnectSettings chosen = chosenIn(lh);
    ConnectSettings offered;
    connectWith(lh, chosen, offered);
    const QString failed = QStringLiteral("Failed to write value to INI file: %1.").arg(reason);
    QCOMPARE(lh.h.takeErrors(), QStringList{failed});
    QCOMPARE(offered.baudRate, 19200);
    QTRY_VERIFY(lh.session()->isActive());
    QCOMPARE(lh.h.readIni(), old);
    offeredAgain(lh, chosen);

    lh.h.exit();
    QCOMPARE(lh.h.takeErrors(), (QStringList{failed, failed}));
    QCOMPARE(lh.h.readIni(), old);
}

void SettingsFileTest::handedOverPortIsRemembered_data()
{
    QTest::addColumn<QString>("kind"); // what stands under the name: see makeNotOurs
    QTest::newRow("settings file") << QStringLiteral("settings");
    QTest::newRow("full disk") << QStringLiteral("full disk");
    QTest::newRow("file over 1 MiB") << QStringLiteral("large");
    QTest::newRow("FIFO") << QStringLiteral("FIFO");
}

// A port given with --connect (or handed over) is kept as a Connect from the dialog keeps it:
// in the settings file when it takes it, else for the run, with a note in the strip and no box.
void SettingsFileTest::handedOverPortIsRemembered()
{
    QFETCH(QString, kind);
    LiveHarness lh;
    if (!lh.pty.ready())
        QSKIP("no pseudo-terminal");
    const bool full = kind == QLatin1String("full disk");
    const bool ours = full || kind == QLatin1String("settings");
    std::optional<SmallFileSystem> disk;
    if (full) {
        disk.emplace(lh.h.folder.path(), 1024 * 1024, 64);
        if (!disk->whyNone().isEmpty())
            QSKIP(qPrintable(disk->whyNone()));
    }
    const QByteArray old = "[Main]\nLeft=30\n[Live]\nBaud=19200\n";
    if (ours)
        lh.h.writeIni(old);
    else
        QVERIFY(makeNotOurs(kind, lh.h.iniPath()));
    const QByteArray before = whatIsThere(lh.h.iniPath());
    lh.w = &lh.h.start();
    QVERIFY(lh.h.showAt(TfrmCorvaneMain::minimumOuterSize));
    if (!ours)
        QCOMPARE(timesSaid(lh, QStringLiteral("%1 is not this program's settings file (%2)")
                                   .arg(lh.h.iniPath(), whyNotOurs(kind))),
                 1);
    // A capture in the logs' folder: the session's log goes there too.
    const QString capture = lh.logs.filePath(QStringLiteral("basic.log"));
    QVERIFY(QFile::copy(WindowHarness::fixture("basic.log"), capture));
    lh.h.openLog(capture);
    if (full)
        QVERIFY(disk->fillSpace());

    lh.w->connectToPort(lh.pty.slavePath(), 57600);
    QTRY_VERIFY(lh.session()->isActive());
    QVERIFY2(lh.h.errors.isEmpty(), qPrintable(lh.h.errors.join(u'\n')));
    if (kind == QLatin1String("settings")) {
        const corvane::IniFile ini(lh.h.iniPath());
        QCOMPARE(ini.readString("Live", "Port", QString()), lh.pty.slavePath());
        QCOMPARE(ini.readString("Live", "Baud", QString()), QStringLiteral("57600"));
        QCOMPARE(ini.readString("Main", "Left", QString()), QStringLiteral("30"));
    } else {
        // Something not ours was said at the start, once a run; a full disk is said now.
        QCOMPARE(whatIsThere(lh.h.iniPath()), before);
        if (full)
            QCOMPARE(timesSaid(lh, QStringLiteral("Failed to write value to INI file: No space "
                                                  "left on device. Connect offers %1 again only "
                                                  "until the calculator closes.")
                                       .arg(lh.pty.slavePath())),
                     1);
    }

    // Connect offers the port, its rate and the rest as the session had them.
    QVERIFY(lh.endSession());
    const std::optional<ConnectSettings> offered = lh.offeredByConnect();
    QVERIFY(offered);
    QCOMPARE(offered->portName, lh.pty.slavePath());
    QCOMPARE(offered->baudRate, 57600);
    QCOMPARE(offered->logFolder, QDir::toNativeSeparators(lh.logs.path()));

    lh.h.exit();
    if (full)
        QCOMPARE(lh.h.takeErrors().size(), 1); // the window's own settings, as it closes
    QVERIFY2(lh.h.errors.isEmpty(), qPrintable(lh.h.errors.join(u'\n')));
    if (!ours)
        QCOMPARE(whatIsThere(lh.h.iniPath()), before);
}

void SettingsFileTest::folderThatTakesNoFile_data()
{
    QTest::addColumn<QString>("kind"); // of the writable file under the name
    QTest::addColumn<bool>("beside");  // the settings stay in the program's folder
    QTest::newRow("settings file") << QStringLiteral("settings") << true;
    QTest::newRow("file over 1 MiB") << QStringLiteral("large") << false;
}

// A program folder that takes no new file keeps the settings only in a settings file of its
// own that can be written; another program's file under the name sends them to the user's
// folder, as no file there does.
void SettingsFileTest::folderThatTakesNoFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, beside);
    QTemporaryDir program;
    QTemporaryDir elsewhere;
    const QString ini = program.filePath(QStringLiteral("Corvane.ini"));
    const QString real = elsewhere.filePath(QStringLiteral("Corvane.ini"));
    {
        QFile file(ini); // where the writable file is mounted
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    if (kind == QLatin1String("large")) {
        QVERIFY(makeNotOurs(kind, real));
    } else {
        QFile file(real);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Main]\nLeft=30\n");
    }
    const BindMount readOnly(program.path(), program.path(), true);
    if (!readOnly.whyNone().isEmpty())
        QSKIP(qPrintable(readOnly.whyNone()));
    const BindMount writable(real, ini, false);
    QVERIFY2(writable.whyNone().isEmpty(), qPrintable(writable.whyNone()));
    QVERIFY(QFileInfo(ini).isWritable());

    const QString user = elsewhere.filePath(QStringLiteral("user"));
    QCOMPARE(corvane::settingsFolder(program.path(), user), beside ? program.path() : user);
}

QTEST_MAIN(SettingsFileTest)
#include "SettingsFileTest.moc"
