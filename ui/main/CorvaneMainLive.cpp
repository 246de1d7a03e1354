// The main window's live port: the Connect command beside Open Log, in the context menu and on
// Ctrl+K, and connections asked for from outside.
#include "CorvaneMain.h"

#include "CaptureView.h"
#include "DeferredOpen.h"
#include "ErrorBox.h"
#include "LiveLink.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace corvane::ui {

void TfrmCorvaneMain::CreateLiveLink()
{
    FLive = new LiveLink(
        this, pnlBottom, [this] { return FIniPath; }, [this] { return FLastDir; });
    mnuHelpAbout->insertAction(mniHelp, FLive->action());
    mnuHelpAbout->insertSeparator(mniHelp);
    mmoOrig->addContextActions({FLive->action()});
    // A handed-over port waits, as a handed-over file does, while a dialog is open.
    auto* deferred = new DeferredOpen(
        [this](const QString& request) {
            const qsizetype tab = request.lastIndexOf(u'\t');
            connectToPort(request.left(tab), request.mid(tab + 1).toInt());
        },
        this);
    deferred->setObjectName(QStringLiteral("FDeferredConnect"));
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
        if (FLive->endSessionFirst(QStringLiteral("A session with the prober is running.")))
            FLive->connectTo(port, baudRate);
    });
}

void TfrmCorvaneMain::connectFromOtherInstance(const QString& port, int baudRate)
{
    activateFromOtherInstance();
    findChild<DeferredOpen*>(QStringLiteral("FDeferredConnect"))
        ->request(port + u'\t' + QString::number(baudRate));
}

} // namespace corvane::ui
