#include "CorvaneMain.h"

#include "About.h"
#include "CaptureView.h"
#include "DeferredRequest.h"
#include "DeltaChart.h"
#include "ErrorBox.h"
#include "FocusReturn.h"
#include "Fonts.h"
#include "HelpFile.h"
#include "HelpView.h"
#include "IniFile.h"
#include "LabelPlacement.h"
#include "LeaseBreakWatch.h"
#include "LiveLink.h"
#include "MessageArea.h"
#include "NativeFilePath.h"
#include "ReloadBar.h"
#include "ResultsGrid.h"
#include "ServiceRecorder.h"
#include "SettingsFile.h"
#include "SettingsFolder.h"
#include "SlotTableModel.h"
#include "UiTexts.h"
#include "UserFacingError.h"
#include "WindowPlacement.h"

#include "CaptureText.h"
#include "Data.h"
#include "OffsetCalculation.h"
#include "ResultLabels.h"
#include "WrapWarnings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedLayout>
#include <QTabWidget>
#include <QUrl>

#include <utility>

namespace corvane::ui {

namespace {

constexpr char settingsSection[] = "Main";
// The folder of the last service record saved: where the Save Record dialog starts.
constexpr char recordDirKey[] = "RecordDir";
// Where the window opens when the settings do not say.
constexpr QRect defaultOuter(196, 341, 368, 424); // left, top, width, height

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The one local file a drag brings, or an empty text.
QString droppedFile(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1 ||
        !mime->urls().front().isLocalFile())
        return {};
    return mime->urls().front().toLocalFile();
}

} // namespace

TfrmCorvaneMain::TfrmCorvaneMain(corvane::TdtmData& data, const QString& programDir,
                                 QWidget* parent)
    : QWidget(parent), dtmData(data),
      FProgramDir(corvane::settingsFolder(
          programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir)),
      FSettings(std::make_unique<corvane::SettingsFile>(
          QDir(FProgramDir).filePath(QStringLiteral("Corvane.ini")))),
      FFileChooser(&corvane::ui::chooseCaptureFile),
      FPlacement(*this, minimumOuterSize, defaultOuter)
{
    corvane::ui::installFontSubstitutes();
    CreateControls();
    FReloadBar = new ReloadBar(this, pnlMessage, [this] { ReloadCapture(); });
    FLeaseBreaks = new LeaseBreakWatch(this);
    connect(FLeaseBreaks, &LeaseBreakWatch::released, this, [this] { CaptureLeaseReleased(); });
    FDeferredOpen = new DeferredRequest(this);
    FDeferredConnect = new DeferredRequest(this);
    CreateLiveLink();
    connect(FLive, &LiveLink::settingsFileNotOurs, this,
            [this](const QString& fact) { ShowSettingsFileNotOurs(fact); });
    dtmData.setResultsUpdate([this] { UpdateResults(); });
    runHandler(this, [this] { FormCreate(); });
}

TfrmCorvaneMain::~TfrmCorvaneMain()
{
    if (!FDestroyed) {
        FDestroyed = true;
        runHandler(nullptr, [this] { FormDestroy(); });
    }
    // The live screen filters the capture view's events: it goes while the window is whole,
    // not among the children the base class deletes after this body.
    DestroyLiveScreen();
    dtmData.setResultsUpdate({});
}

void TfrmCorvaneMain::setFileChooser(corvane::ui::FileChooser chooser)
{
    FFileChooser = std::move(chooser);
}

void TfrmCorvaneMain::setRecordChooser(corvane::ui::RecordChooser chooser)
{
    FRecorder->setChooser(std::move(chooser));
}

void TfrmCorvaneMain::openFile(const QString& path)
{
    runHandler(this, [this, path] {
        if (!FLive->endSessionFirst(QStringLiteral("%1 is to be opened.").arg(path)))
            return;
        FHelpShown = false;
        OpenCaptureFile(path);
    });
}

void TfrmCorvaneMain::FormCreate()
{
    SetVersion(corvane::ui::versionText());
    FScrollLines = 0;
    FOpticalOffset = 0;
    FIniPath = FSettings->path();
    ReadSettings();
    FCaptureLines = std::make_shared<const corvane::CaptureText>();
    dtmData.tblData.open();
    EnsureHelpFile();
    // A missing document (a resource problem, already reported) leaves the view empty.
    if (QFileInfo::exists(FHelpPath))
        webHelp->showFile(FHelpPath);
}

void TfrmCorvaneMain::FormDestroy()
{
    FCaptureLines.reset();
    WriteSettings();
    dtmData.tblData.close();
}

void TfrmCorvaneMain::FormResize()
{
    FPlacement.followFrame();
    btnClose->move(pnlBottom->width() - closeButtonFromRight, btnClose->y());
    btnSaveRecord->move(pnlBottom->width() - saveRecordFromRight, btnSaveRecord->y());
    FitCaptureScrollBars();
    ScrollToMapping();
}

void TfrmCorvaneMain::addStartNote(const QString& note)
{
    pnlMessage->setMessages(pnlMessage->messages() << note);
}

void TfrmCorvaneMain::SetVersion(const QString& version)
{
    FVersion = version;
}

void TfrmCorvaneMain::ReadSettings()
{
    const corvane::IniFile ini(FIniPath);
    FPlacement.read(ini, settingsSection);
    FLastDir = ini.readString(settingsSection, "Dir", QStringLiteral("."));
    FLastDirStored = ini.readStored(settingsSection, "Dir");
    if (const QString fact = FSettings->untoldNotOurs(ini); !fact.isEmpty())
        ShowSettingsFileNotOurs(fact);
    FRecorder->setRecordDir(ini.readString(settingsSection, recordDirKey, QString()));
}

void TfrmCorvaneMain::WriteSettings()
{
    const corvane::SettingsWrite written = FSettings->write([this](corvane::IniFile& ini) {
        FPlacement.write(ini, settingsSection);
        if (FLastDirStored)
            ini.writeStored(settingsSection, "Dir", *FLastDirStored);
        else
            ini.writeString(settingsSection, "Dir", FLastDir);
        // Written once a record was saved, so a settings file of an earlier version stays as
        // it was.
        if (!FRecorder->recordDir().isEmpty())
            ini.writeString(settingsSection, recordDirKey, FRecorder->recordDir());
    });
    // Someone else's file is never replaced by a few lines of settings; the user learns of it
    // here when nothing has said so in this run.
    if (written.outcome == corvane::SettingsWrite::Outcome::Failed)
        throw corvane::UserFacingError(written.message.toStdString());
    if (written.untold)
        throw corvane::UserFacingError(corvane::settingsWriteFailed(written.message).toStdString());
}

void TfrmCorvaneMain::ShowSettingsFileNotOurs(const QString& fact)
{
    pnlMessage->setProgramMessages(
        {fact + QStringLiteral(": the calculator neither reads nor writes it, so the settings "
                               "of this run (the window's place, the folders, Connect's "
                               "choices) last only until it closes.")});
}

void TfrmCorvaneMain::activateFromOtherInstance()
{
    if (windowState() & Qt::WindowMinimized)
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (!isVisible())
        show();
    QWidget* target = QApplication::activeModalWidget();
    if (!target || !target->isVisible() || !target->isEnabled())
        target = this;
    target->raise();
    target->activateWindow();
}

void TfrmCorvaneMain::openFromOtherInstance(const QString& path)
{
    activateFromOtherInstance();
    FDeferredOpen->request([this, path] { openFile(path); });
}

void TfrmCorvaneMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    runHandler(this, [this] { FormResize(); });
}

void TfrmCorvaneMain::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    FPlacement.followFrame();
}

void TfrmCorvaneMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FPlacement.followFrame();
}

void TfrmCorvaneMain::closeEvent(QCloseEvent* event)
{
    if (!FDestroyed) {
        FDestroyed = true;
        runHandler(this, [this] { FormDestroy(); });
    }
    event->accept();
}

void TfrmCorvaneMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (droppedFile(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void TfrmCorvaneMain::dropEvent(QDropEvent* event)
{
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    openFile(path);
}

void TfrmCorvaneMain::btnOpenClick()
{
    runHandler(this, [this] {
        if (!FLive->endSessionFirst(QStringLiteral("Open Log replaces the session on screen.")))
            return;
        FHelpShown = false;
        QString path;
        {
            const FocusReturn focusBack(this);
            path = FFileChooser(this, FLastDir);
        }
        if (path.isEmpty())
            return;
        OpenCaptureFile(path);
    });
}

void TfrmCorvaneMain::OpenCaptureFile(const QString& path)
{
    // The file is read whole before anything changes: one that cannot be opened leaves the
    // table, the capture, the results, the help view and the last directory as they were.
    // The file's stamp is taken first: a change during the read still counts as a change.
    const std::optional<corvane::FileStamp> asRead = CaptureWatch::stampOf(path);
    auto lines = std::make_shared<const corvane::CaptureText>(
        corvane::CaptureText::fromFile(nativeFilePath(path)));
    // The load runs first too, on the file's own pages where they are mapped: a capture that
    // changed meanwhile is refused as one being written, and leaves everything as it was.
    corvane::LoadResult result = corvane::loadCapture(*lines, readerState());
    lines->confirmUnchanged();

    if (dtmData.tblData.recordCount() > 0)
        dtmData.tblData.emptyTable();
    FSaveNote.clear();                  // said of the capture before
    pnlMessage->setProgramMessages({}); // said once; the capture's notes take the strip
    ShowCaptureView();
    FHelpShown = false;
    const QFileInfo file(path);
    FCaptureFile = QDir::toNativeSeparators(file.absoluteFilePath());
    FLastDir = QDir::toNativeSeparators(file.absolutePath());
    FLastDirStored.reset();
    FCaptureLines = std::move(lines);
    // Followed from here on, also when a row of it fails to read.
    const auto follow =
        qScopeGuard([this, asRead] { FReloadBar->captureLoaded(FCaptureFile, asRead); });
    mmoOrig->setTextColor(palette().color(QPalette::Text));
    mmoOrig->setCapture(FCaptureLines);
    FitCaptureScrollBars();
    chtDeltas->setMessage({});
    FRecorder->captureRead(FCaptureFile, FCaptureLines);
    LoadMappingRows(std::move(result)); // tells the record how the load ended
    dtmData.tblData.first();
    if (dtsData->rowCount() > 0) {
        // Making the first row current opens its tick box, which takes the keyboard focus.
        // The focus stays where the user had it: a key meant for Open Log must not tick a slot.
        QWidget* focused = QApplication::focusWidget();
        grdResults->setCurrentIndex(dtsData->index(0, SlotTableModel::Select));
        if (focused && focused != grdResults && !grdResults->isAncestorOf(focused))
            focused->setFocus();
    }
}

void TfrmCorvaneMain::ReloadCapture()
{
    runHandler(this, [this] {
        // Where the user was in the capture stays in place while the mapping header does.
        const qint64 topLine = mmoOrig->topLine();
        const std::int32_t headerScroll = FScrollLines;
        FHelpShown = false;
        OpenCaptureFile(FCaptureFile);
        if (FScrollLines == headerScroll)
            mmoOrig->setTopLine(topLine);
    });
}

void TfrmCorvaneMain::CaptureLeaseReleased()
{
    if (!FCaptureLines)
        return;
    if (FCaptureLines->damaged())
        FReloadBar->captureDamaged();
    else if (FCaptureLines->mayHaveChanged())
        FReloadBar->captureMayHaveChanged();
}

void TfrmCorvaneMain::LoadMappingRows(corvane::LoadResult result)
{
    if (result.outcome == corvane::LoadOutcome::NoLines) {
        // An empty capture reads like one without a mapping table, so nothing of an earlier
        // file stays on screen beside it.
        dtmData.tblData.emptyTable();
        FOpticalOffset = 0;
        FOpticalSource.clear();
        UpdateResults();
        ShowNoDataReport();
        FinishLoad(result);
        return;
    }
    const std::size_t header = FindMappingHeader(result);
    FScrollLines = result.scrollLines;
    // The table takes the rows (from here on it counts them); ticking the first recomputes.
    dtmData.takeLoad(result.outcome, std::move(result.rows));
    if (result.outcome == corvane::LoadOutcome::Failed) {
        // No number from an earlier file may stand beside the rows of this one.
        ClearResults();
        FinishLoad(result);
        throw *result.error;
    }
    if (header == 0) {
        FOpticalSource.clear(); // the offset is now 0
        ShowNoDataReport();
    } else {
        ScrollToMapping();
        // The keys of the view go on from the header, not from the top of the file.
        mmoOrig->setCursorPosition({static_cast<long long>(header), 0});
    }
    FinishLoad(result);
}

void TfrmCorvaneMain::FinishLoad(const corvane::LoadResult& result)
{
    // A capture without a mapping table sets the offset to 0, whatever its "Optical" line.
    if (result.headerLine != 0 && result.opticalSource == corvane::OpticalSource::ThisCapture)
        FOpticalSource = FCaptureFile;
    // Every load starts from the fixed widths, widened once for the rows it brought.
    grdResults->fitColumnsToRows();
    pnlMessage->setMessages(LoadNotes(result));
    // However the load ends, the record learns where the optical offset now comes from.
    const bool noData = result.outcome == corvane::LoadOutcome::NoLines ||
                        result.outcome == corvane::LoadOutcome::NoData;
    FRecorder->loadEnded(result.outcome != corvane::LoadOutcome::Failed, noData,
                         result.opticalLine);
}

QStringList TfrmCorvaneMain::LoadNotes(const corvane::LoadResult& result) const
{
    // Each of these leaves a plausible "New Value"; the engineer should know how it came.
    const bool headerFound = result.headerLine != 0;
    QStringList notes;
    if (FCaptureLines && !FCaptureLines->writerNote().empty())
        notes << fromUtf8(FCaptureLines->writerNote());
    // The zeros of the results panel are no value: said above every page, since Open Log
    // leaves the page as it was and the red report shows only on the Input and Chart pages.
    if (result.outcome == corvane::LoadOutcome::NoData ||
        result.outcome == corvane::LoadOutcome::NoLines)
        notes << QStringLiteral("No cassette mapping data in this capture: no new value.");
    if (result.outcome == corvane::LoadOutcome::Failed && headerFound) {
        // The rows above the failing one stay, one per line after the header.
        const std::size_t failedLine = result.headerLine + 2 + dtmData.tblData.recordCount();
        notes << QStringLiteral("The mapping table was read only up to line %1, whose row "
                                "could not be read: %2")
                     .arg(failedLine)
                     .arg(dtmData.tblData.recordCount() == 0
                              ? QStringLiteral("no row could be shown.")
                              : QStringLiteral("the rows above it are shown."));
    } else if (headerFound && dtmData.tblData.recordCount() == 0) {
        notes << NoRowsNote(result);
    }
    if (headerFound && result.opticalSource != corvane::OpticalSource::ThisCapture) {
        const QString stem = QString::fromUtf8(corvane::noOpticalLineStem);
        notes << (FOpticalSource.isEmpty()
                      ? QStringLiteral("The %1: the optical offset is taken as 0.").arg(stem)
                      : QStringLiteral("The %1: the optical offset %2 is carried over from %3.")
                            .arg(stem, QString::number(FOpticalOffset), FOpticalSource));
    }
    return notes;
}

QString TfrmCorvaneMain::NoRowsNote(const corvane::LoadResult& result)
{
    // By the line rules such a capture has an empty line after every line: say why the rows on
    // screen were not read.
    return result.doubledLineEnds
               ? QStringLiteral("The capture seems to have doubled line ends (CR CR LF or LF "
                                "CR): no row of the mapping table could be read, so no slot is "
                                "averaged.")
               : QStringLiteral("The mapping table has no rows: no slot is averaged.");
}

std::size_t TfrmCorvaneMain::FindMappingHeader(const corvane::LoadResult& result)
{
    // The optical offset first, in every case: a capture without a mapping table still had
    // its "Optical" line read (and a bad one failed the load before any header was looked for).
    ReadOpticalOffset(result);
    return result.headerLine; // 0: none, or a header on the first line
}

void TfrmCorvaneMain::ReadOpticalOffset(const corvane::LoadResult& result)
{
    FOpticalOffset = result.opticalOffset;
    if (result.opticalSource == corvane::OpticalSource::ThisCapture)
        SetResultText(lblOptOffset, messageText(result.opticalToken));
}

void TfrmCorvaneMain::ShowNoDataReport()
{
    FCaptureLines = std::make_shared<const corvane::CaptureText>();
    mmoOrig->clear();
    mmoOrig->setTextColor(Qt::red);
    QStringList report;
    for (const std::string& line : corvane::noDataReport(FCaptureFile.toUtf8().toStdString()))
        report << fromUtf8(line);
    mmoOrig->setLines(report);
    FitCaptureScrollBars();
    chtDeltas->setMessage(report);
}

void TfrmCorvaneMain::UpdateResults()
{
    const corvane::OffsetResults results =
        corvane::calculateOffset(dtmData.tblData.records(), FOpticalOffset);
    SetResultText(lblOptOffset, fromUtf8(results.opticalOffsetText));
    SetResultText(lblAvgDelta, fromUtf8(results.averageDeltaText));
    SetResultText(lblAvgDeltaHex, fromUtf8(results.averageDeltaHex));
    SetResultText(lblThru, fromUtf8(results.newOffsetText));
    SetResultText(lblThruHex, fromUtf8(results.newOffsetHex));
    chtDeltas->setAverage(results.averageDelta);
    FResultNotes.clear();
    for (const std::string& warning :
         corvane::wrapWarnings(dtmData.tblData.records(), FOpticalOffset))
        FResultNotes << fromUtf8(warning);
    ShowResultNotes();
}

void TfrmCorvaneMain::ShowResultNotes()
{
    QStringList notes = FResultNotes;
    if (!FSaveNote.isEmpty())
        notes << FSaveNote;
    pnlMessage->setResultMessages(notes);
}

void TfrmCorvaneMain::SaveRecord()
{
    runHandler(this, [this] {
        FSaveNote = FRecorder->whyNothingToSave();
        ShowResultNotes();
        if (FSaveNote.isEmpty()) {
            const FocusReturn focusBack(this);
            FRecorder->save();
        }
    });
}

void TfrmCorvaneMain::ClearResults()
{
    for (QLabel* label : {lblOptOffset, lblAvgDelta, lblAvgDeltaHex, lblThru, lblThruHex})
        SetResultText(label, QString());
    chtDeltas->setAverage(std::nullopt);
    FResultNotes.clear();
    ShowResultNotes();
}

void TfrmCorvaneMain::SetResultText(QLabel* label, const QString& text)
{
    label->setText(text);
    corvane::ui::fitLabel(label);
}

void TfrmCorvaneMain::FitCaptureScrollBars()
{
    mmoOrig->fitScrollBars();
}

void TfrmCorvaneMain::ScrollToMapping()
{
    // The line above the mapping header on top, the header second; the same place however
    // often it is called. A session's view follows its end instead.
    if (SessionHoldsView())
        return;
    if (FScrollLines >= 0)
        mmoOrig->setTopLine(static_cast<qint64>(FScrollLines) + 1);
}

void TfrmCorvaneMain::tabInputShow()
{
    runHandler(this, [this] {
        FitCaptureScrollBars();
        ScrollToMapping();
    });
}

void TfrmCorvaneMain::ShowCaptureView()
{
    stkInput->setCurrentWidget(mmoOrig);
}

void TfrmCorvaneMain::mniHelpClick()
{
    runHandler(this, [this] {
        // Help always ends with the help view shown on the selected Input page.
        stkInput->setCurrentWidget(webHelp);
        FHelpShown = true;
        pgeMain->setCurrentWidget(tabInput);
    });
}

void TfrmCorvaneMain::EnsureHelpFile()
{
    FHelpPath = helpFilePath(FProgramDir);
    ensureHelpFile(FHelpPath);
}

void TfrmCorvaneMain::mniAboutClick()
{
    runHandler(this, [this] { showAboutBox(FVersion, this); });
}

} // namespace corvane::ui
