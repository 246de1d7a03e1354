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
#include "NoteTexts.h"
#include "ReloadBar.h"
#include "ResultsGrid.h"
#include "ServiceRecorder.h"
#include "SettingsFile.h"
#include "SettingsFolder.h"
#include "ShownCapture.h"
#include "SlotTableModel.h"
#include "UiTexts.h"
#include "UserFacingError.h"
#include "WindowPlacement.h"

#include "CaptureText.h"
#include "Data.h"
#include "OffsetCalculation.h"
#include "ResultLabels.h"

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
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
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
    FShown = new corvane::ShownCapture(dtmData.tblData, this);
    CreateControls();
    FReloadBar = new ReloadBar(this, pnlMessage, [this] { ReloadCapture(); });
    FLeaseBreaks = new LeaseBreakWatch(this);
    connect(FLeaseBreaks, &LeaseBreakWatch::released, this, [this] { CaptureLeaseReleased(); });
    FDeferredOpen = new DeferredRequest(this);
    FDeferredConnect = new DeferredRequest(this);
    CreateLiveLink();
    connect(FShown, &corvane::ShownCapture::changed, this,
            [this] { runHandler(this, [this] { ShownChanged(); }); });
    connect(FLive, &LiveLink::settingsFileNotOurs, this,
            [this](const QString& fact) { ShowSettingsFileNotOurs(fact); });
    connect(FLive, &LiveLink::settingsNotRemembered, this, [this](const QString& note) {
        pnlMessage->setProgramMessages(pnlMessage->programMessages() << note);
    });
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
        if (!EndSessionToOpen(path))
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
    bool closing = false; // a failure to end the session keeps the window
    runHandler(this, [this, &closing] { closing = FDestroyed || EndSessionToClose(); });
    if (!closing) {
        event->ignore();
        return;
    }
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
        FHelpShown = false;
        QString path;
        {
            const FocusReturn focusBack(this);
            path = FFileChooser(this, FLastDir);
        }
        // A session goes on while the dialog is open, and when it is cancelled.
        if (path.isEmpty() || !EndSessionToOpen(path))
            return;
        OpenCaptureFile(path);
    });
}

bool TfrmCorvaneMain::EndSessionToOpen(const QString& path)
{
    return FLive->endSessionFirst(
        QStringLiteral("%1 is to be opened.").arg(QDir::toNativeSeparators(path)));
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
    const corvane::ReaderState carriedIn = readerState();
    corvane::LoadResult result = corvane::loadCapture(*lines, carriedIn);
    lines->confirmUnchanged();

    pnlMessage->setProgramMessages({}); // said once; the capture's notes take the strip
    ShowNewCapture(lines);
    const QFileInfo file(path);
    FCaptureFile = QDir::toNativeSeparators(file.absoluteFilePath());
    FLastDir = QDir::toNativeSeparators(file.absolutePath());
    FLastDirStored.reset();
    FCaptureLines = lines;
    const std::optional<corvane::UserFacingError> failure = result.error;
    LoadMappingRows(result);
    // Every load starts from the fixed widths, widened once for the rows it brought.
    grdResults->fitColumnsToRows();
    // The other tables are listed only when the user asks for them.
    if (result.headerLine != 0)
        pnlTables->showLast(result.headerLine, [this] { return ListTables(); });
    // Followed from here on, also when a row of it failed to read.
    corvane::ShownSource source =
        corvane::ShownSource::file(FCaptureFile, std::move(lines), asRead);
    source.carriedIn = carriedIn;
    FShown->captureRead(std::move(source), std::move(result));
    const QPointer<QWidget> focused = QApplication::focusWidget();
    if (!failure)
        MakeFirstRowCurrent(); // its tick box takes the keyboard focus
    // The keys go on in what was loaded (Page Down reads the capture, Space ticks a slot); on
    // a page without such a control they stay where they were.
    if (!FocusShownPage() && focused)
        focused->setFocus();
    if (failure)
        throw *failure;
}

void TfrmCorvaneMain::ShowNewCapture(std::shared_ptr<const corvane::IndexedCaptureLines> text)
{
    if (dtmData.tblData.recordCount() > 0)
        dtmData.tblData.emptyTable();
    ClearResults();
    pnlMessage->setStatusMessages({});
    ShowCaptureView();
    FHelpShown = false;
    mmoOrig->setTextColor(palette().color(QPalette::Text));
    mmoOrig->setCapture(std::move(text));
    FitCaptureScrollBars();
    chtDeltas->setMessage({});
    pnlTables->clear();
    grdResults->setMessage({});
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

void TfrmCorvaneMain::MakeFirstRowCurrent()
{
    dtmData.tblData.first();
    if (dtsData->rowCount() > 0)
        grdResults->setCurrentIndex(dtsData->index(0, SlotTableModel::Select));
}

void TfrmCorvaneMain::LoadMappingRows(corvane::LoadResult& result)
{
    if (result.outcome == corvane::LoadOutcome::NoLines) {
        // An empty capture reads like one without a mapping table, so nothing of an earlier
        // file stays on screen beside it.
        dtmData.tblData.emptyTable();
        FOpticalOffset = 0;
        UpdateResults();
        ShowNoDataReport();
        return;
    }
    const std::size_t header = FindMappingHeader(result);
    FScrollLines = result.scrollLines;
    // The table takes the rows (from here on it counts them); ticking the first recomputes.
    dtmData.takeLoad(result.outcome, std::move(result.rows));
    if (result.outcome == corvane::LoadOutcome::Failed) {
        // No number from an earlier file may stand beside the rows of this one.
        ClearResults();
        return;
    }
    if (header == 0) {
        ShowNoDataReport();
    } else {
        ScrollToMapping();
        // The keys of the view go on from the header, not from the top of the file.
        mmoOrig->setCursorPosition({static_cast<long long>(header), 0});
    }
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
    grdResults->setMessage(report);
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
    ShowNotes(false);
    ShowAsFound();
}

void TfrmCorvaneMain::ShownChanged()
{
    FSaveNote.clear(); // said of what was shown before
    ShowNotes(true);
    // The choosers follow the comparison a session sets by itself.
    const std::optional<corvane::ShownComparison>& comparison = FShown->comparison();
    const std::optional<std::size_t> compared =
        comparison ? std::optional(comparison->place.number - 1) : std::nullopt;
    if (compared != pnlTables->comparedIndex())
        pnlTables->setCompared(compared);
    ShowAsFound();
    // A file is followed on disk, also when a row of it failed to read; a session's log is not
    // while the session writes it.
    const corvane::ShownSource& source = FShown->source();
    if (source.kind == corvane::ShownSource::Kind::File)
        FReloadBar->captureLoaded(source.path, source.stamp);
    else
        FReloadBar->watch().stop();
}

void TfrmCorvaneMain::ShowNotes(bool ofTheCaptureToo)
{
    QStringList ofTheCapture;
    QStringList ofTheResults;
    for (const corvane::NumbersNote& note : FShown->notes())
        (corvane::followsTheTicks(note.kind) ? ofTheResults : ofTheCapture) << noteText(note);
    if (!FSaveNote.isEmpty())
        ofTheResults << FSaveNote;
    if (ofTheCaptureToo)
        pnlMessage->setMessages(ofTheCapture);
    pnlMessage->setResultMessages(ofTheResults);
}

void TfrmCorvaneMain::SaveRecord()
{
    runHandler(this, [this] {
        FSaveNote = FRecorder->whyNothingToSave();
        ShowNotes(false);
        if (!FSaveNote.isEmpty())
            return;
        QString saved;
        {
            const FocusReturn focusBack(this);
            saved = FRecorder->save();
        }
        if (!saved.isEmpty()) {
            FSaveNote = QStringLiteral("Record saved: %1").arg(saved);
            ShowNotes(false);
        }
    });
}

void TfrmCorvaneMain::ClearResults()
{
    for (QLabel* label : {lblOptOffset, lblAvgDelta, lblAvgDeltaHex, lblThru, lblThruHex})
        SetResultText(label, QString());
    chtDeltas->setAverage(std::nullopt);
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
    if (FLiveScreen && FLiveScreen->holdsView())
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
    pnlHelpBar->hide();
}

void TfrmCorvaneMain::mniHelpClick()
{
    runHandler(this, [this] {
        if (stkInput->currentWidget() == mmoOrig)
            FUnderHelp = {mmoOrig->topLine(), mmoOrig->horizontalScrollBar()->value()};
        // Help always ends with the help view shown on the selected Input page.
        stkInput->setCurrentWidget(webHelp);
        FHelpShown = true;
        pnlHelpBar->setVisible(FShown->source().kind != corvane::ShownSource::Kind::None);
        pgeMain->setCurrentWidget(tabInput);
        webHelp->setFocus();
    });
}

void TfrmCorvaneMain::btnBackToCaptureClick()
{
    runHandler(this, [this] {
        if (stkInput->currentWidget() != webHelp)
            return;
        ShowCaptureView();
        FHelpShown = false;
        // Nothing is read again: the capture, the table and the ticks are those under the help.
        mmoOrig->setTopLine(FUnderHelp.topLine);
        mmoOrig->horizontalScrollBar()->setValue(FUnderHelp.left);
        if (FLiveScreen)
            FLiveScreen->holdsView(); // a session's view followed its end: it still does
        mmoOrig->setFocus();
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
