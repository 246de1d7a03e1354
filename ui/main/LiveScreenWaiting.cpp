// The session's screen while its port is away: the strip says the port was lost and that the
// calculator waits for it, and once it is back, when the session was interrupted and for how
// long.
#include "LiveScreen.h"

#include "CaptureView.h"
#include "CaptureWatch.h"
#include "NativeFilePath.h"

#include "CaptureText.h"
#include "LiveCapture.h"
#include "SerialSession.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPushButton>

namespace corvane::ui {

namespace {

QString timeOfDay(const QDateTime& at)
{
    return QLocale::system().toString(at.time(), QLocale::LongFormat);
}

// "4 s", "2 min 5 s".
QString duration(qint64 seconds)
{
    // Whole seconds come in and no unit above minutes is used: 59 gives "59 s", 60 gives "1 min 0
    // s", 3700 gives "61 min 40 s".
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
}

} // namespace

void LiveScreen::interrupted(const QString& message)
{
    // Stops the pending catch-up timer and shows the bytes that came before the loss. It also
    // draws the strip, but with the old m_lostMessage, hence the second showStrip at the end.
    catchUp();
    m_lostMessage = message;
    tell();
    showStrip();
}

void LiveScreen::resumed(const QString& logPath)
{
    const QDateTime lostAt = m_session->lostAt();
    // Has to be set before showStrip below, which appends it to the "Connected to" line once the
    // session no longer waits. It stays there until the next gap replaces it or started() clears
    // it.
    m_lastGap = QStringLiteral("The session was interrupted at %1 for %2; since then the log is "
                               "%3.")
                    .arg(timeOfDay(lostAt), duration(lostAt.secsTo(QDateTime::currentDateTime())),
                         QFileInfo(logPath).fileName());
    m_lostMessage.clear();
    // The view shows the new part, and follows its end; the table shown stays.
    m_window.showSessionPart(m_session->capture()->sharedText());
    // Set before scrolling because the scroll bar's handler compares the view's position with this
    // flag; showStrip then hides the "Follow the end" button.
    m_following = true;
    m_parts.view->scrollToEnd();
    // The log path and text told here belong to the part the shown table came from, which may
    // still be the one before the gap.
    tell();
    showStrip();
}

// Builds the strip's status afresh on each showStrip while the session waits, so a changed retry
// fault or log path appears without any state kept here.
QStringList LiveScreen::interruptionLines() const
{
    const corvane::live::SerialSession& session = *m_session;
    const QString port = corvane::live::portDisplayName(session.settings().portName);
    QStringList lines;
    lines << m_lostMessage;
    const QString adapter = session.adapterSerialNumber().isEmpty()
                                ? QStringLiteral("the port %1").arg(port)
                                : QStringLiteral("the adapter with serial number %1")
                                      .arg(session.adapterSerialNumber());
    lines << QStringLiteral("Waiting since %1 for %2 to come back; it is opened again with the "
                            "same settings, and nothing is sent to it. Keys typed now are not "
                            "sent.")
                 .arg(timeOfDay(session.lostAt()), adapter);
    if (session.capture()->facts().tableState == corvane::LiveTableState::Arriving)
        lines << QStringLiteral("The mapping table that was arriving was cut by the loss and is "
                                "not used: the grid shows the last complete one.");
    // None and Missing add no line: the "Waiting since" text above already covers a port that has
    // not come back.
    switch (session.retryFault()) {
    case corvane::live::PortFault::NoPermission:
    case corvane::live::PortFault::InUse:
        lines << QStringLiteral("%1 is back but refuses access; trying again.").arg(port);
        break;
    case corvane::live::PortFault::Other:
        lines << QStringLiteral("%1 is back but does not open yet; trying again.").arg(port);
        break;
    case corvane::live::PortFault::None:
    case corvane::live::PortFault::Missing:
        break;
    }
    lines
        << QStringLiteral("The log so far is %1.").arg(QDir::toNativeSeparators(session.logPath()));
    return lines;
}

// Called by ended() to replace the log just shown as the record's source. Nothing is returned when
// no table was completed or when the table's part is the current one, since that log is then
// already the right one. A failure to read the file reaches the catch in ended().
std::optional<corvane::ShownSource> LiveScreen::tableLogReadBack() const
{
    const corvane::LiveCapture* capture = m_session->capture();
    if (!capture->lastComplete() || capture->shownPart() == capture->part())
        return std::nullopt;
    const QString path = QDir::toNativeSeparators(m_session->logPath(capture->shownPart()));
    // Stamped before the text is read: if the file changes during the read, the stamp is the older
    // one and the change can still be noticed.
    const std::optional<corvane::FileStamp> asRead = CaptureWatch::stampOf(path);
    return corvane::ShownSource::file(path,
                                      std::make_shared<const corvane::CaptureText>(
                                          corvane::CaptureText::fromFile(nativeFilePath(path))),
                                      asRead);
}

} // namespace corvane::ui
