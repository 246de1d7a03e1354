// The main window's live port: the Connect command beside Open Log, in the context menus and
// on Ctrl+K, connections asked for from outside, and what the session's screen asks of the
// window (LiveScreen).
#include "CorvaneMain.h"

#include "TableChoosers.h"

#include "CaptureView.h"
#include "CaptureWatch.h"
#include "DeferredRequest.h"
#include "ErrorBox.h"
#include "LiveLink.h"
#include "MessageArea.h"
#include "NativeFilePath.h"
#include "PortFault.h"
#include "ResultsGrid.h"
#include "ShownCapture.h"

#include "CaptureText.h"
#include "Data.h"
#include "GrowingCaptureText.h"

#include <QMenu>
#include <QPushButton>

namespace corvane::ui {

void TfrmCorvaneMain::CreateLiveLink()
{
    FLive = new LiveLink(this, pnlBottom, *FSettings, [this] { return FLastDir; });
    mnuHelpAbout->addSeparator();
    mnuHelpAbout->addAction(FLive->action());
    mmoOrig->addContextActions({FLive->action()});
    // Tab runs through the bottom buttons as they stand, left to right.
    QWidget::setTabOrder(btnOpen, FLive->button());
    QWidget::setTabOrder(FLive->button(), btnSaveRecord);
    QWidget::setTabOrder(btnSaveRecord, btnClose);
    FLiveScreen = new LiveScreen(
        {this, mmoOrig, pnlMessage, pnlResults, FLive, dtmData.tblData, *FShown}, *this);
    connect(FLive, &LiveLink::connectRequested, this, [this](const ConnectSettings& settings) {
        runHandler(this, [this, settings] { FLiveScreen->start(settings); });
    });
    connect(FLive, &LiveLink::disconnectRequested, this, [this] { FLiveScreen->stop(); });
}

void TfrmCorvaneMain::DestroyLiveScreen()
{
    delete FLiveScreen;
    FLiveScreen = nullptr;
}

bool TfrmCorvaneMain::EndSessionToClose()
{
    if (!FLive->connected())
        return true;
    const QString port = corvane::live::portDisplayName(FLiveScreen->settings().portName);
    if (!FLive->ask(QStringLiteral("A session with the prober on %1 is running. End it and close?")
                        .arg(port)))
        return false;
    FLiveScreen->stop();
    return true;
}

void TfrmCorvaneMain::setConnectChooser(corvane::ui::ConnectChooser chooser)
{
    FLive->setChooser(std::move(chooser));
}

void TfrmCorvaneMain::setLiveQuestion(std::function<bool(QWidget*, const QString&)> question)
{
    FLive->setQuestion(std::move(question));
}

void TfrmCorvaneMain::connectToPort(const QString& port, int baudRate)
{
    runHandler(this, [this, port, baudRate] {
        const auto portAtRate = [](const ConnectSettings& settings) {
            return QStringLiteral("%1 at %2 baud")
                .arg(corvane::live::portDisplayName(settings.portName))
                .arg(settings.baudRate);
        };
        if (FLive->endSessionFirst(
                QStringLiteral("A session with the prober on %1 is running; %2 is to be connected.")
                    .arg(portAtRate(FLiveScreen->settings()),
                         portAtRate(FLive->settingsFor(port, baudRate)))))
            FLive->connectTo(port, baudRate);
    });
}

void TfrmCorvaneMain::connectFromOtherInstance(const QString& port, int baudRate)
{
    activateFromOtherInstance();
    // A handed-over port waits, as a handed-over file does, while a dialog is open.
    FDeferredConnect->request([this, port, baudRate] { connectToPort(port, baudRate); });
}

// --- what the session's screen asks ------------------------------------------------------------

void TfrmCorvaneMain::showSessionText(std::shared_ptr<const corvane::GrowingCaptureText> text)
{
    FCaptureFile.clear();
    FCaptureLines = std::make_shared<const corvane::CaptureText>();
    ShowNewCapture(std::move(text));
}

void TfrmCorvaneMain::showSessionTable(corvane::LoadResult& table)
{
    // A read that failed before any "Optical" line leaves the offset as it was: the reader's
    // carried value is the one of the session's start, not the one shown.
    if (table.opticalSource == corvane::OpticalSource::ThisCapture ||
        table.outcome != corvane::LoadOutcome::Failed)
        ReadOpticalOffset(table);
    FScrollLines = table.scrollLines;
    // A new table of the session is the last one shown, as after Open Log; so is its last
    // table chosen again after an earlier one.
    if (!FShown->table() || FShown->table()->headerLine != table.headerLine ||
        FShown->showsEarlierTable())
        pnlTables->showLast(table.headerLine, [this] { return ListTables(); });
    dtmData.takeLoad(table.outcome, std::move(table.rows)); // ticks the first slot
    if (table.outcome == corvane::LoadOutcome::Failed)
        ClearResults(); // no number beside rows that could not all be read
    grdResults->fitColumnsToRows();
}

void TfrmCorvaneMain::showSessionOffset(const corvane::LoadResult& table)
{
    ReadOpticalOffset(table);
    UpdateResults();
}

void TfrmCorvaneMain::showSessionPart(std::shared_ptr<const corvane::GrowingCaptureText> text)
{
    mmoOrig->setCapture(std::move(text));
    FitCaptureScrollBars();
}

corvane::ShownSource TfrmCorvaneMain::showSessionLog(const QString& path)
{
    const qint64 topLine = mmoOrig->topLine();
    const bool atEnd = mmoOrig->showsEnd();
    const std::optional<corvane::FileStamp> asRead = CaptureWatch::stampOf(path);
    auto lines = std::make_shared<const corvane::CaptureText>(
        corvane::CaptureText::fromFile(nativeFilePath(path)));
    FCaptureFile = path;
    FCaptureLines = lines;
    mmoOrig->setCapture(lines);
    FitCaptureScrollBars();
    if (atEnd)
        mmoOrig->scrollToEnd();
    else
        mmoOrig->setTopLine(topLine);
    return corvane::ShownSource::file(path, std::move(lines), asRead);
}

} // namespace corvane::ui
