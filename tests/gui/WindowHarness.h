#pragma once

#include "CaptureView.h"
#include "CorvaneMain.h"
#include "Data.h"
#include "ErrorBox.h"
#include "HelpView.h"
#include "ResultsGrid.h"
#include "SlotTableModel.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSize>
#include <QStackedLayout>
#include <QStringList>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The test programs use these unqualified (using namespace corvane::ui).
namespace corvane::ui {

// A part of a window found by its object name: the window keeps its widgets to itself, and the
// names are the ones the maintainers know the controls by. A missing part ends the test
// program, since every caller goes on to use it.
template <typename T> T* part(const QObject& window, const char* name)
{
    T* found = window.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("The window has no part named %s of that kind", name);
    return found;
}

// The main window's parts, one finder each.
inline QFrame* pnlBottom(const QObject& w)
{
    return part<QFrame>(w, "pnlBottom");
}
inline QPushButton* btnOpen(const QObject& w)
{
    return part<QPushButton>(w, "btnOpen");
}
inline QPushButton* btnClose(const QObject& w)
{
    return part<QPushButton>(w, "btnClose");
}
inline QFrame* pnlText(const QObject& w)
{
    return part<QFrame>(w, "pnlText");
}
inline QLabel* lblInstruct1(const QObject& w)
{
    return part<QLabel>(w, "lblInstruct1");
}
inline QLabel* lblInstruct2(const QObject& w)
{
    return part<QLabel>(w, "lblInstruct2");
}
inline QTabWidget* pgeMain(const QObject& w)
{
    return part<QTabWidget>(w, "pgeMain");
}
inline QWidget* tabInput(const QObject& w)
{
    return part<QWidget>(w, "tabInput");
}
inline QStackedLayout* stkInput(const QObject& w)
{
    return part<QStackedLayout>(w, "stkInput");
}
inline CaptureView* mmoOrig(const QObject& w)
{
    return part<CaptureView>(w, "mmoOrig");
}
inline HelpView* webHelp(const QObject& w)
{
    return part<HelpView>(w, "webHelp");
}
inline QWidget* tabOutput(const QObject& w)
{
    return part<QWidget>(w, "tabOutput");
}
inline SlotTableModel* dtsData(const QObject& w)
{
    return part<SlotTableModel>(w, "dtsData");
}
inline ResultsGrid* grdResults(const QObject& w)
{
    return part<ResultsGrid>(w, "grdResults");
}
inline QFrame* pnlResults(const QObject& w)
{
    return part<QFrame>(w, "pnlResults");
}
inline QLabel* lblOffset(const QObject& w)
{
    return part<QLabel>(w, "lblOffset");
}
inline QLabel* lblOptOffset(const QObject& w)
{
    return part<QLabel>(w, "lblOptOffset");
}
inline QLabel* lblAvg(const QObject& w)
{
    return part<QLabel>(w, "lblAvg");
}
inline QLabel* lblAvgDeltaHex(const QObject& w)
{
    return part<QLabel>(w, "lblAvgDeltaHex");
}
inline QLabel* lblAvgDelta(const QObject& w)
{
    return part<QLabel>(w, "lblAvgDelta");
}
inline QFrame* bvlOutput(const QObject& w)
{
    return part<QFrame>(w, "bvlOutput");
}
inline QLabel* lblMhDat(const QObject& w)
{
    return part<QLabel>(w, "lblMhDat");
}
inline QLabel* lblThruHex(const QObject& w)
{
    return part<QLabel>(w, "lblThruHex");
}
inline QLabel* lblThru(const QObject& w)
{
    return part<QLabel>(w, "lblThru");
}
inline QMenu* mnuHelpAbout(const QObject& w)
{
    return part<QMenu>(w, "mnuHelpAbout");
}
inline QAction* mniHelp(const QObject& w)
{
    return part<QAction>(w, "mniHelp");
}
inline QAction* N1(const QObject& w)
{
    return part<QAction>(w, "N1");
}
inline QAction* mniAbout(const QObject& w)
{
    return part<QAction>(w, "mniAbout");
}

// One start of the calculator in a folder of its own (for Corvane.ini and Corvane.htm), with
// the Open Log dialog and the error box answered by the test.
class WindowHarness
{
public:
    WindowHarness()
    {
        corvane::ui::setErrorBoxHandler([this](QWidget*, const QString& text) { errors << text; });
    }

    ~WindowHarness()
    {
        window.reset();
        data.reset();
        corvane::ui::setErrorBoxHandler({});
    }

    WindowHarness(const WindowHarness&) = delete;
    WindowHarness& operator=(const WindowHarness&) = delete;

    static QString fixture(const char* name)
    {
        return QDir(QStringLiteral(CORVANE_FIXTURES)).filePath(QString::fromLatin1(name));
    }

    // Starts the program: the data module, then the window.
    TfrmCorvaneMain& start()
    {
        data = std::make_unique<corvane::TdtmData>();
        window = std::make_unique<TfrmCorvaneMain>(*data, folder.path());
        window->setFileChooser([this](QWidget*, const QString& startDir) {
            chooserStarts << startDir;
            return choice;
        });
        return *window;
    }

    // Shows the window at `size` and waits until it is on screen; false when it never is.
    bool showAt(QSize size)
    {
        window->resize(size);
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }

    // The capture file a test writes into its folder.
    QString capturePath() const { return folder.filePath(QStringLiteral("capture.log")); }

    // Writes `bytes` as the test's capture file and opens it through Open Log. Returns its
    // path, or an empty string when the file could not be written (nothing is opened then).
    QString openCapture(const QByteArray& bytes)
    {
        const QString path = capturePath();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        file.close();
        openLog(path);
        return path;
    }

    static QByteArray fixtureBytes(const char* name)
    {
        QFile file(fixture(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // `lines` lines of the board's idle chatter, numbered from 0, as around a table in a long
    // capture.
    static QByteArray chatter(int lines)
    {
        QByteArray bytes;
        for (int i = 0; i < lines; ++i)
            bytes += "A14 idle " + QByteArray::number(i) + "\r\n";
        return bytes;
    }

    // Closes the window as the user does and ends the program.
    void exit()
    {
        if (window)
            window->close();
        window.reset();
        data.reset();
    }

    // Open Log, choosing `path` (an empty path cancels).
    void openLog(const QString& path)
    {
        choice = path;
        QTest::mouseClick(btnOpen(*window), Qt::LeftButton);
    }

    QString iniPath() const { return folder.filePath(QStringLiteral("Corvane.ini")); }

    void writeIni(const QByteArray& text) const
    {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QByteArray readIni() const
    {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    std::unique_ptr<corvane::TdtmData> data;
    std::unique_ptr<TfrmCorvaneMain> window;
    QStringList errors;
    QStringList chooserStarts;
    QString choice;
};

// The window shown, active (shortcuts reach only the active window) and with the full cassette
// loaded.
inline void startWithFullCassette(WindowHarness& h)
{
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.showAt(QSize(700, 500)));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    h.openLog(WindowHarness::fixture("full_cassette.log"));
    QCOMPARE(dtsData(w)->rowCount(), 25);
}

} // namespace corvane::ui
