// Following the open capture: the bar when the file changes, Reload and F5, a writer that
// still holds the file, a file deleted or renamed away. Files change on disk as a terminal
// program changes them; the window is driven through its widgets.
#include "WindowHarness.h"

#ifndef Q_OS_WIN
#include "../unit/SecondProcess.h"
#endif

#include "CaptureView.h"
#include "MessageArea.h"
#include "SignalHandlers.h"
#include "WriterCheck.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <fcntl.h>
#include <filesystem>
#include <system_error>

using namespace corvane::ui;

namespace {

constexpr int waitMs = 5000; // the once-a-second check, with room for a busy machine

constexpr auto fixtureBytes = &WindowHarness::fixtureBytes;

void writeFile(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode)
{
    QFile file(path);
    QVERIFY(file.open(mode));
    QCOMPARE(file.write(bytes), bytes.size());
}

QString thru(TfrmCorvaneMain& w)
{
    return part<QLabel>(w, "lblThru")->text();
}

int rows(TfrmCorvaneMain& w)
{
    return part<QTableView>(w, "grdResults")->model()->rowCount();
}

QString barText(TfrmCorvaneMain& w)
{
    return part<MessageArea>(w, "pnlMessage")->text();
}

bool reloadOffered(TfrmCorvaneMain& w)
{
    const QPushButton* button = part<QPushButton>(w, "btnReload");
    return !button->isHidden() && button->isEnabled();
}

// Copies basic.log into the test's folder as capture.log and opens it there: 3 rows, the first
// ticked, 123. Returns the copy's path.
QString openBasicCopy(WindowHarness& h)
{
    const QString capture = h.openCapture(fixtureBytes("basic.log"));
    [&w = *h.window] {
        QCOMPARE(thru(w), QStringLiteral("123"));
        QCOMPARE(rows(w), 3);
    }();
    return capture;
}

const QString changed = QStringLiteral("The capture file has changed.");
const QString beingWritten = QStringLiteral(
    "The capture is still being written; stop the capture in the terminal program to reload.");
const QString gone = QStringLiteral("The capture file has been deleted or renamed.");

} // namespace

class ReloadTest : public QObject
{
    Q_OBJECT

private slots:
    // As the program does at its start, here after Qt Test's crash handlers (which would
    // replace them): captures are mapped wherever a read lease allows.
    void initTestCase() { corvane::installCaptureSignalHandlers(); }

    void changedFileShowsBarAndReloadShowsNewTable_data();
    void changedFileShowsBarAndReloadShowsNewTable();
    void f5ReloadsOnlyWhenOffered();
    void reloadKeepsViewWhereHeaderStays();
    void writerKeepsReloadWaiting();
    void missingFileFailsReloadAndChangesNothing_data();
    void missingFileFailsReloadAndChangesNothing();
    void loadNotesStayBesideBar();
};

void ReloadTest::changedFileShowsBarAndReloadShowsNewTable_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("appended") << "appended";
    QTest::newRow("replaced by rename") << "replaced by rename";
}

void ReloadTest::changedFileShowsBarAndReloadShowsNewTable()
{
    QFETCH(QString, how);
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    const QString capture = openBasicCopy(h);
    QVERIFY(!part<MessageArea>(w, "pnlMessage")->isVisibleTo(&w));

    // The engineer maps again: the terminal program adds a second table.
    const QByteArray second = fixtureBytes("second_map_run.log");
    if (how == u"appended") {
        writeFile(capture, second, QIODevice::Append);
    } else {
        const QString fresh = h.folder.filePath(QStringLiteral("capture.new"));
        writeFile(fresh, fixtureBytes("basic.log") + second, QIODevice::WriteOnly);
        // Replaces the old file in one step on both systems (std::rename does not on Windows).
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(fresh.toStdWString()),
                                std::filesystem::path(capture.toStdWString()), error);
        QVERIFY2(!error, error.message().c_str());
    }
    QTRY_COMPARE_WITH_TIMEOUT(barText(w), changed, waitMs);
    QVERIFY(part<MessageArea>(w, "pnlMessage")->isVisibleTo(&w));
    QVERIFY(reloadOffered(w));
    // Nothing on screen changes until the user reloads.
    QCOMPARE(thru(w), QStringLiteral("123"));
    QCOMPARE(rows(w), 3);

    QTest::mouseClick(part<QPushButton>(w, "btnReload"), Qt::LeftButton);
    QVERIFY(h.errors.isEmpty());
    QCOMPARE(thru(w), QStringLiteral("210"));
    QCOMPARE(rows(w), 2);
    QCOMPARE(part<QLabel>(w, "lblOptOffset")->text(), QStringLiteral("200"));
    QVERIFY(!part<MessageArea>(w, "pnlMessage")->isVisibleTo(&w));
    QVERIFY(part<QPushButton>(w, "btnReload")->isHidden());

    // Followed again from the reloaded state: the next change shows the bar again.
    writeFile(capture, QByteArrayLiteral("> \r\n"), QIODevice::Append);
    QTRY_COMPARE_WITH_TIMEOUT(barText(w), changed, waitMs);
}

void ReloadTest::f5ReloadsOnlyWhenOffered()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const QString capture = openBasicCopy(h);

    // Unchanged: F5 keeps the user's ticks.
    const QModelIndex secondTick = part<QTableView>(w, "grdResults")->model()->index(1, 0);
    QVERIFY(part<QTableView>(w, "grdResults")->model()->setData(secondTick, true, Qt::EditRole));
    const QString ticked = thru(w);
    QVERIFY(ticked != QStringLiteral("123"));
    QTest::keyClick(&w, Qt::Key_F5);
    QCOMPARE(thru(w), ticked);

    writeFile(capture, fixtureBytes("second_map_run.log"), QIODevice::Append);
    QTRY_VERIFY_WITH_TIMEOUT(reloadOffered(w), waitMs);
    QTest::keyClick(&w, Qt::Key_F5);
    QCOMPARE(thru(w), QStringLiteral("210"));
    QVERIFY(h.errors.isEmpty());
}

void ReloadTest::reloadKeepsViewWhereHeaderStays()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.showAt({700, 500}));
    const QByteArray chatter = WindowHarness::chatter(200);
    // Chatter after the table too, so that the header can be scrolled to the top.
    const QString capture = h.openCapture(chatter + fixtureBytes("basic.log") + chatter);
    QVERIFY(!capture.isEmpty());
    auto* view = part<CaptureView>(w, "mmoOrig");
    QCOMPARE(view->lineCount(), 409);
    QCOMPARE(view->topLine(), 203); // the line above the header on top
    view->setTopLine(40);           // the user reads further up

    // More chatter after the table: the header stays where it was, so does the view.
    writeFile(capture, chatter, QIODevice::Append);
    QTRY_VERIFY_WITH_TIMEOUT(reloadOffered(w), waitMs);
    QTest::mouseClick(part<QPushButton>(w, "btnReload"), Qt::LeftButton);
    QCOMPARE(view->lineCount(), 609);
    QCOMPARE(view->topLine(), 40);

    // A new table moves the header: the view goes to it, as Open Log does.
    writeFile(capture, fixtureBytes("second_map_run.log") + chatter, QIODevice::Append);
    QTRY_VERIFY_WITH_TIMEOUT(reloadOffered(w), waitMs);
    QTest::mouseClick(part<QPushButton>(w, "btnReload"), Qt::LeftButton);
    QCOMPARE(view->topLine(), 609 + 2);
    QCOMPARE(thru(w), QStringLiteral("210"));
}

void ReloadTest::writerKeepsReloadWaiting()
{
#ifdef Q_OS_WIN
    QSKIP("no lease check there (a writer shows through the share mode at Open Log): the bar only "
          "says the file changed");
#else
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    const QString capture = openBasicCopy(h);
    const std::filesystem::path native(QFile::encodeName(capture).toStdString());
    if (corvane::writerStateOf(native) == corvane::WriterState::Unknown)
        QSKIP("this file system or kernel grants no leases: the bar only says the file changed");

    {
        // The terminal program records: it holds the file open for writing while it adds a
        // table, and keeps holding it.
        const SecondProcess terminal(QFile::encodeName(capture).toStdString(), O_WRONLY | O_APPEND);
        QCOMPARE(terminal.openError(), 0);
        writeFile(capture, fixtureBytes("second_map_run.log"), QIODevice::Append);
        QTRY_COMPARE_WITH_TIMEOUT(barText(w), beingWritten, waitMs);
        QVERIFY(!part<QPushButton>(w, "btnReload")->isHidden());
        QVERIFY(!part<QPushButton>(w, "btnReload")->isEnabled());
        // Still waiting a few checks later; nothing changed on screen.
        QTest::qWait(2500);
        QCOMPARE(barText(w), beingWritten);
        QCOMPARE(thru(w), QStringLiteral("123"));
    }
    // The capture is stopped: the file is closed, and the reload is offered.
    QTRY_COMPARE_WITH_TIMEOUT(barText(w), changed, waitMs);
    QVERIFY(reloadOffered(w));
    QTest::mouseClick(part<QPushButton>(w, "btnReload"), Qt::LeftButton);
    QVERIFY(h.errors.isEmpty());
    QCOMPARE(thru(w), QStringLiteral("210"));
#endif
}

void ReloadTest::missingFileFailsReloadAndChangesNothing_data()
{
    QTest::addColumn<bool>("renamed");
    QTest::newRow("deleted") << false;
    QTest::newRow("renamed away") << true;
}

void ReloadTest::missingFileFailsReloadAndChangesNothing()
{
    QFETCH(bool, renamed);
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    const QString capture = openBasicCopy(h);
    auto* view = part<CaptureView>(w, "mmoOrig");
    const qint64 lines = view->lineCount();
    const qint64 top = view->topLine();

    if (renamed)
        QVERIFY(QFile::rename(capture, h.folder.filePath(QStringLiteral("kept.log"))));
    else
        QVERIFY(QFile::remove(capture));
    QTRY_COMPARE_WITH_TIMEOUT(barText(w), gone, waitMs);
    QVERIFY(reloadOffered(w));

    QTest::mouseClick(part<QPushButton>(w, "btnReload"), Qt::LeftButton);
    QCOMPARE(h.errors, QStringList{QStringLiteral("Cannot open file ") +
                                   QDir::toNativeSeparators(capture) + u'.'});
    QCOMPARE(thru(w), QStringLiteral("123"));
    QCOMPARE(rows(w), 3);
    QCOMPARE(view->lineCount(), lines);
    QCOMPARE(view->topLine(), top);
    QCOMPARE(w.captureFile(), QDir::toNativeSeparators(capture));
    QCOMPARE(barText(w), gone);

    // The file comes back with a new table: the bar says so, and the reload reads it.
    writeFile(capture, fixtureBytes("basic.log") + fixtureBytes("second_map_run.log"),
              QIODevice::WriteOnly);
    QTRY_COMPARE_WITH_TIMEOUT(barText(w), changed, waitMs);
    h.errors.clear();
    QTest::mouseClick(part<QPushButton>(w, "btnReload"), Qt::LeftButton);
    QVERIFY(h.errors.isEmpty());
    QCOMPARE(thru(w), QStringLiteral("210"));
}

void ReloadTest::loadNotesStayBesideBar()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    const QString capture = h.openCapture(fixtureBytes("no_optical.log"));
    QVERIFY(!capture.isEmpty());
    const QString note = barText(w);
    QVERIFY(note.contains(QStringLiteral("\"Optical\"")));
    QVERIFY(part<QPushButton>(w, "btnReload")->isHidden());

    writeFile(capture, QByteArrayLiteral("> \r\n"), QIODevice::Append);
    QTRY_COMPARE_WITH_TIMEOUT(barText(w), changed + u'\n' + note, waitMs);
    QTest::mouseClick(part<QPushButton>(w, "btnReload"), Qt::LeftButton);
    QCOMPARE(barText(w), note);
    QVERIFY(part<QPushButton>(w, "btnReload")->isHidden());
}

QTEST_MAIN(ReloadTest)
#include "ReloadTest.moc"
