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
#include <utility>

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
    // A harness made while another lives (a second window, to hold a session's against) takes
    // the boxes of its own window and passes the other window's on.
    WindowHarness()
    {
        m_outer = corvane::ui::setErrorBoxHandler([this](QWidget* parent, const QString& text) {
            const bool ours = !parent || !window || parent->window() == window.get();
            if (ours || !m_outer)
                errors << text;
            else
                m_outer(parent, text);
        });
    }

    // An error box the test did not take (takeErrors) fails it: a window test cannot pass on a
    // failure it never looked at. Boxes shown while the window closes count too.
    ~WindowHarness()
    {
        window.reset();
        data.reset();
        corvane::ui::setErrorBoxHandler(std::move(m_outer));
        if (!errors.isEmpty() && !QTest::currentTestFailed())
            QTest::qFail(qPrintable(QStringLiteral("error boxes the test did not take: ") +
                                    errors.join(QStringLiteral(" | "))),
                         __FILE__, __LINE__);
    }

    WindowHarness(const WindowHarness&) = delete;
    WindowHarness& operator=(const WindowHarness&) = delete;

    static QString fixture(const QString& name)
    {
        return QDir(QStringLiteral(CORVANE_FIXTURES)).filePath(name);
    }
    static QString fixture(const char* name) { return fixture(QString::fromLatin1(name)); }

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

    // Shows the window and waits until it is on screen; false when it never is.
    bool show()
    {
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }
    // The same at `size`.
    bool showAt(QSize size)
    {
        window->resize(size);
        return show();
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

    // The error boxes shown since the last call, which the test thereby expects.
    QStringList takeErrors() { return std::exchange(errors, QStringList()); }

    QTemporaryDir folder;
    std::unique_ptr<corvane::TdtmData> data;
    std::unique_ptr<TfrmCorvaneMain> window;
    QStringList errors; // the error boxes shown and not yet taken
    QStringList chooserStarts;
    QString choice;

private:
    corvane::ui::ErrorBoxHandler m_outer; // the handler before this harness's
};

// Ticks (or unticks) row `row` of the window's grid through its model, as a click on the row's
// box does; false when the model refuses.
inline bool setTicked(const TfrmCorvaneMain& w, int row, bool ticked = true)
{
    SlotTableModel* model = dtsData(w);
    return model->setData(model->index(row, SlotTableModel::Select), ticked);
}

// Whether row `row` of the window's grid is ticked.
inline bool isSelected(const TfrmCorvaneMain& w, int row)
{
    return dtsData(w)->index(row, SlotTableModel::Select).data(Qt::EditRole).toBool();
}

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
