#pragma once

#include "CaptureReader.h"
#include "ConnectDialog.h"
#include "FileChooser.h"
#include "LiveScreen.h"
#include "RecordChooser.h"
#include "TableChoosers.h"
#include "WindowPlacement.h"

#include <QByteArray>
#include <QMargins>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace corvane {
class CaptureText;
class IndexedCaptureLines;
class SettingsFile;
class ShownCapture;
class TdtmData;
} // namespace corvane

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QStackedLayout;
class QTabWidget;
class QVBoxLayout;

namespace corvane::ui {

class CaptureView;
class DeferredRequest;
class DeltaChart;
class HelpView;
class LeaseBreakWatch;
class LiveLink;
class MessageArea;
class ReloadBar;
class ResultsGrid;
class ServiceRecorder;
class SlotTableModel;
class TableChoosers;

// The calculator's main window, `frmCorvaneMain`. The Input page shows the help document or the
// raw capture; the Output page the slots in a grid and the new "ThruBeamOffset" value. Open
// Log (or dropping a file on the window) reads a capture log into both.
class TfrmCorvaneMain : public QWidget, private LiveScreenWindow
{
    Q_OBJECT

public:
    // The settings file and the help document lie in `programDir`: the executable's folder,
    // unless a test gives another.
    explicit TfrmCorvaneMain(corvane::TdtmData& data, const QString& programDir = QString(),
                             QWidget* parent = nullptr);
    ~TfrmCorvaneMain() override;

    // Replaces the Open Log dialog (tests and benchmarks answer it).
    void setFileChooser(corvane::ui::FileChooser chooser);
    // Replaces the Save Record dialog.
    void setRecordChooser(corvane::ui::RecordChooser chooser);
    // Replace the Connect dialog, and the question whether to end a session first.
    void setConnectChooser(corvane::ui::ConnectChooser chooser);
    void setLiveQuestion(std::function<bool(QWidget*, const QString&)> question);

    // Opens `path` as Open Log does once the file is chosen (a dropped file, a file on the
    // command line); a failure shows in the error box.
    void openFile(const QString& path);
    // A note from the program's start (a check it could not make) for the strip, shown with
    // any other until a capture loads.
    void addStartNote(const QString& note);

    QString version() const { return FVersion; }
    QString captureFile() const { return FCaptureFile; }
    QString lastDir() const { return FLastDir; }
    QString iniPath() const { return FIniPath; }
    QString helpPath() const { return FHelpPath; }
    std::int32_t opticalOffset() const { return FOpticalOffset; }
    std::int32_t scrollLines() const { return FScrollLines; }
    // The help view shown flag.
    bool helpShown() const { return FHelpShown; }
    std::shared_ptr<const corvane::CaptureText> captureLines() const { return FCaptureLines; }

    // The window's smallest outer size.
    static constexpr QSize minimumOuterSize{600, 392};
    // The Close button's left edge and the Save Record button's, from the bottom panel's right.
    static constexpr int closeButtonFromRight = 90;
    static constexpr int saveRecordFromRight = 200;

public slots:
    // Another start of the program asked this one to come to the front: restore it when
    // minimised, raise and activate it, or its open modal dialog.
    void activateFromOtherInstance();
    // Another start handed over a file: come to the front and open it, once no modal dialog
    // is open.
    void openFromOtherInstance(const QString& path);
    // Connects to `port` with the saved settings (--connect; a baud rate of 0 is the saved one).
    void connectToPort(const QString& port, int baudRate);
    // Another start asked to connect to a port: come to the front and connect, once no modal
    // dialog is open.
    void connectFromOtherInstance(const QString& port, int baudRate);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void btnOpenClick();
    void tabInputShow();
    void mniHelpClick();
    // Back from the help view to the capture under it, as it was.
    void btnBackToCaptureClick();
    void mniAboutClick();

private:
    // The controls. Tests and tools find them by these object names.
    QFrame* pnlBottom = nullptr;
    QPushButton* btnOpen = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnSaveRecord = nullptr; // left of Close
    QFrame* pnlText = nullptr;
    QLabel* lblInstruct1 = nullptr;
    QLabel* lblInstruct2 = nullptr;
    QTabWidget* pgeMain = nullptr;
    QWidget* tabInput = nullptr;
    QStackedLayout* stkInput = nullptr; // the help view over the capture view
    CaptureView* mmoOrig = nullptr;
    HelpView* webHelp = nullptr;
    QFrame* pnlHelpBar = nullptr; // above the help view while a capture lies under it
    QPushButton* btnBackToCapture = nullptr;
    QWidget* tabOutput = nullptr;
    SlotTableModel* dtsData = nullptr;
    TableChoosers* pnlTables = nullptr; // which table is shown, and which it is compared with
    QLabel* lblAsFound = nullptr;       // the table compared with, under the results
    ResultsGrid* grdResults = nullptr;
    QFrame* pnlResults = nullptr;
    QLabel* lblOffset = nullptr;
    QLabel* lblOptOffset = nullptr;
    QLabel* lblAvg = nullptr;
    QLabel* lblAvgDeltaHex = nullptr;
    QLabel* lblAvgDelta = nullptr;
    QFrame* bvlOutput = nullptr;
    QLabel* lblMhDat = nullptr;
    QLabel* lblThruHex = nullptr;
    QLabel* lblThru = nullptr;
    QMenu* mnuHelpAbout = nullptr;
    QAction* mniHelp = nullptr;
    QAction* N1 = nullptr;
    QAction* mniAbout = nullptr;

    // Building the window (CorvaneMainForm.cpp).
    void CreateControls();
    void CreateInputPage();
    // Names a page whose right-click opens mnuHelpAbout; its layout, edge to edge.
    QVBoxLayout* CreatePageLayout(QWidget* page, const char* name);
    void CreateOutputPage();
    void CreateResultsPanel();
    void CreateChartPage();
    // Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+Page Down/Up change the page; Ctrl+O is Open Log.
    void CreateKeyboardShortcuts();
    // The next (1) or previous (-1) page, round the end, with the focus in it.
    void TurnPage(int step);
    // The focus into the page shown: its first control that takes it from the keyboard; false
    // when it has none.
    bool FocusShownPage();

    void FormCreate();
    void FormDestroy();
    void FormResize();

    void SetVersion(const QString& version);
    void ReadSettings();
    void WriteSettings();
    // Says in the strip that what stands at FIniPath is not the settings file (`fact`), and
    // what follows from that; once a run, whoever finds it.
    void ShowSettingsFileNotOurs(const QString& fact);

    // Before `path` replaces what is shown: true when no session runs, or the user agreed to
    // end it (then it has ended).
    bool EndSessionToOpen(const QString& path);
    // Open Log once a file is chosen.
    void OpenCaptureFile(const QString& path);
    // Shows `text` in the capture view from its start as a newly opened capture (a file, a
    // session): the table, the results and the notes of the capture before go, and so does
    // the help view.
    void ShowNewCapture(std::shared_ptr<const corvane::IndexedCaptureLines> text);
    // The capture reader's steps, applied to the one load result: the table takes its rows.
    // A row that cannot be read ends them; the caller reports the failure.
    void LoadMappingRows(corvane::LoadResult& result);
    // Makes the first row of a newly loaded table the grid's current one.
    void MakeFirstRowCurrent();
    // The index of the last mapping header, 0 when there is none; reads the optical offset
    // first, in every case (ReadOpticalOffset).
    std::size_t FindMappingHeader(const corvane::LoadResult& result);
    // Sets FOpticalOffset and, when the capture has an "Optical" line, lblOptOffset.
    void ReadOpticalOffset(const corvane::LoadResult& result);
    void ShowNoDataReport();
    // The capture's tables, as the choosers list them (the session's complete ones).
    std::vector<ListedTable> ListTables() const;
    // Another table of the capture shown, as a load shows the last: its rows, only the first
    // ticked, its own optical offset; the Input page scrolled to its header.
    void ShowChosenTable(std::size_t index);
    // The table compared with (index into the choosers' tables), or none.
    void CompareWith(std::optional<std::size_t> index);
    // The as-found line under the results, as the ticks make it now.
    void ShowAsFound();
    void UpdateResults();
    void ClearResults();
    // What is shown changed (FShown): the notes on the numbers in the strip, the file followed.
    void ShownChanged();
    // The notes on the numbers in the strip: those that follow the ticks with the one on the
    // last Save Record, and `ofTheCaptureToo` the others (the ticks leave them as they are).
    void ShowNotes(bool ofTheCaptureToo);
    // Save Record (Ctrl+S, the button, the menu): says in the strip why when there is nothing
    // to save.
    void SaveRecord();
    void SetResultText(QLabel* label, const QString& text);

    // The capture file read again, as Open Log of the same file (Reload, F5).
    void ReloadCapture();
    // After a writer broke a lease: whether the capture on screen lost pages to it.
    void CaptureLeaseReleased();

    void FitCaptureScrollBars();
    void ScrollToMapping();
    void EnsureHelpFile();
    void ShowCaptureView();

    corvane::TdtmData& dtmData;
    const QString FProgramDir;
    // The settings file, for the window and for Connect: read at the start, written at the end.
    const std::unique_ptr<corvane::SettingsFile> FSettings;
    corvane::ui::FileChooser FFileChooser;

    QString FVersion;
    QString FCaptureFile;
    QString FLastDir;
    // `Dir` as the settings file holds it, until the user opens a file elsewhere: written back
    // unchanged, since a folder name that is not valid text does not survive FLastDir.
    std::optional<QByteArray> FLastDirStored;
    QString FIniPath;
    QString FHelpPath;
    std::shared_ptr<const corvane::CaptureText> FCaptureLines;
    // What the capture reader leaves behind from one load to the next (readerState()).
    std::int32_t FOpticalOffset = 0; // optical offset to slot 1
    std::int32_t FScrollLines = 0;   // mapping header index - 2
    // Where the capture view stood when the help view covered it: Back to the capture returns
    // there.
    struct CapturePlace
    {
        qint64 topLine = 0;
        int left = 0;
    };
    CapturePlace FUnderHelp;
    bool FHelpShown = true;
    QString FSaveNote; // why the last Save Record had nothing to save, or where it saved
    // What the numbers shown are and where they came from: the capture or session, the table
    // and its state, the optical offset's source, the notes.
    corvane::ShownCapture* FShown = nullptr;

    // Above the pages: what the engineer should know about the numbers shown (`pnlMessage`).
    MessageArea* pnlMessage = nullptr;
    // The open capture followed on disk, and the reload offered in pnlMessage.
    ReloadBar* FReloadBar = nullptr;
    LeaseBreakWatch* FLeaseBreaks = nullptr;
    // A file or a port handed over by another start, waiting while a dialog is open.
    DeferredRequest* FDeferredOpen = nullptr;
    DeferredRequest* FDeferredConnect = nullptr;

    corvane::ui::WindowPlacement FPlacement; // the window's place, saved in the settings
    bool FDestroyed = false;

    // The live port: Connect/Disconnect and the session on screen (CorvaneMainLive.cpp).
    void CreateLiveLink();
    void DestroyLiveScreen();
    // Before the window closes: true when no session runs, or the user agreed to end it (then
    // it has ended, its log whole).
    bool EndSessionToClose();
    // What the session's screen asks of the window.
    void showSessionText(std::shared_ptr<const corvane::GrowingCaptureText> text) override;
    void showSessionTable(corvane::LoadResult& table) override;
    void showSessionOffset(const corvane::LoadResult& table) override;
    void showSessionPart(std::shared_ptr<const corvane::GrowingCaptureText> text) override;
    corvane::ShownSource showSessionLog(const QString& path) override;
    // What the next load carries over (the optical offset and the scroll count); a session
    // starts from it too.
    corvane::ReaderState readerState() const override { return {FOpticalOffset, FScrollLines}; }
    LiveLink* FLive = nullptr;
    LiveScreen* FLiveScreen = nullptr;

    // The Chart page and the service record.
    QWidget* tabChart = nullptr;
    corvane::ui::DeltaChart* chtDeltas = nullptr;
    corvane::ui::ServiceRecorder* FRecorder = nullptr;
};

} // namespace corvane::ui
