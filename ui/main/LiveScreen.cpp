// The session on the port as the main window shows it.
#include "LiveScreen.h"

#include "CaptureView.h"
#include "ErrorBox.h"
#include "LabelPlacement.h"
#include "LiveLink.h"
#include "MessageArea.h"
#include "NoteTexts.h"
#include "UserFacingError.h"
#include "Windows1252.h"

#include "CaptureText.h"
#include "GrowingCaptureText.h"
#include "LiveCapture.h"
#include "ResultLabels.h"
#include "SerialSession.h"
#include "SlotTable.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTime>

namespace corvane::ui {

namespace {

using corvane::live::SerialSession;

constexpr char etx = '\x03';
constexpr char esc = '\x1b';

QPushButton* makeStripButton(MessageArea* strip, const char* name, const QString& text,
                             const QString& tip)
{
    auto* button = new QPushButton(text, strip);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(tip);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus); // the keys stay with the capture view
    button->setHidden(true);
    strip->addWidget(button);
    return button;
}

// Whether `log` read as a capture file gives the table and optical offset shown: bytes after
// them (a table half arrived, an "Optical" line cut short) may give other numbers.
bool givesTheSame(const corvane::CaptureLines& log, const corvane::LoadResult& shown)
{
    const corvane::LoadResult whole = corvane::loadCapture(log, shown.state());
    return whole.outcome == shown.outcome && whole.headerLine == shown.headerLine &&
           whole.opticalSource == shown.opticalSource && whole.opticalLine == shown.opticalLine &&
           whole.opticalOffset == shown.opticalOffset && whole.rows == shown.rows;
}

} // namespace

LiveScreen::LiveScreen(const Parts& parts, LiveScreenWindow& window)
    : QObject(parts.window), m_parts(parts), m_window(window), m_session(new SerialSession(this))
{
    m_session->setObjectName(QStringLiteral("FSession"));
    MessageArea* strip = m_parts.strip;
    m_sameTicks =
        makeStripButton(strip, "btnSameTicks", QStringLiteral("Tick the same slots as before"),
                        QStringLiteral("Tick the slots that were ticked in the table before"));
    m_toEnd = makeStripButton(strip, "btnToEnd", QStringLiteral("&Follow the end"),
                              QStringLiteral("Scroll to the end of the session and follow it"));
    m_sendEtx = makeStripButton(strip, "btnSendEtx", QStringLiteral("Send Ctrl+C"),
                                QStringLiteral("Send ETX (Ctrl+C) to the prober"));
    m_sendEsc = makeStripButton(strip, "btnSendEsc", QStringLiteral("Send Esc"),
                                QStringLiteral("Send ESC to the prober"));
    m_stopWaiting =
        makeStripButton(strip, "btnStopWaiting", QStringLiteral("Stop waiting"),
                        QStringLiteral("End the session instead of waiting for its port"));
    m_provisional = makeLabel(m_parts.resultsPanel, "lblProvisional",
                              QStringLiteral("for now: more rows may follow"), std::nullopt,
                              QColor(0x80, 0x00, 0x00));
    m_provisional->setToolTip(sentence(corvane::provisionalTableText));
    placeLabel(m_provisional, QRect(372, 68, 180, 16));
    m_provisional->hide();
    m_sendEtxAction = new QAction(QStringLiteral("Send Ctrl+C (ETX)"), this);
    m_sendEscAction = new QAction(QStringLiteral("Send Esc"), this);
    m_sendEtxAction->setVisible(false);
    m_sendEscAction->setVisible(false);
    m_parts.view->addContextActions({m_sendEtxAction, m_sendEscAction});
    m_parts.view->installEventFilter(this);

    connect(m_sameTicks, &QPushButton::clicked, this, [this] {
        runHandler(m_parts.window, [this] {
            tickSlots(m_parts.table, m_previousTicks);
            m_sameTicksTaken = true;
            m_sameTicks->hide();
        });
    });
    connect(m_toEnd, &QPushButton::clicked, this, [this] {
        m_following = true;
        m_parts.view->scrollToEnd();
        showStrip();
    });
    const auto sendEtx = [this] { send(QByteArray(1, etx)); };
    const auto sendEsc = [this] { send(QByteArray(1, esc)); };
    connect(m_sendEtx, &QPushButton::clicked, this, sendEtx);
    connect(m_sendEtxAction, &QAction::triggered, this, sendEtx);
    connect(m_sendEsc, &QPushButton::clicked, this, sendEsc);
    connect(m_stopWaiting, &QPushButton::clicked, this, [this] { stop(); });
    connect(m_sendEscAction, &QAction::triggered, this, sendEsc);
    // Scrolling up leaves the end; scrolling back down to it follows again.
    connect(m_parts.view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!active())
            return;
        const bool atEnd = m_parts.view->showsEnd();
        if (atEnd != m_following) {
            m_following = atEnd;
            showStrip();
        }
    });
    // A table complete only for now is marked beside the New Value.
    connect(&m_parts.shown, &corvane::ShownCapture::changed, this, [this] {
        m_provisional->setVisible(m_parts.shown.state() == corvane::ShownState::Provisional);
        // The offer is of the last table's ticks.
        if (m_parts.shown.showsEarlierTable())
            m_sameTicks->hide();
    });

    m_catchUp.setSingleShot(true);
    m_catchUp.setInterval(catchUpMs);
    connect(&m_catchUp, &QTimer::timeout, this,
            [this] { runHandler(m_parts.window, [this] { grew(); }); });
    connect(m_session, &SerialSession::received, this, [this] {
        if (!m_catchUp.isActive())
            m_catchUp.start();
    });
    connect(m_session, &SerialSession::tableChanged, this,
            [this](const corvane::LiveUpdate& update) {
                runHandler(m_parts.window, [this, &update] { tableChanged(update); });
            });
    connect(m_session, &SerialSession::interrupted, this, [this](const QString& message) {
        runHandler(m_parts.window, [this, &message] { interrupted(message); });
    });
    connect(m_session, &SerialSession::retryFailed, this, [this] { showStrip(); });
    connect(m_session, &SerialSession::resumed, this, [this](const QString& logPath) {
        runHandler(m_parts.window, [this, &logPath] { resumed(logPath); });
    });
    connect(m_session, &SerialSession::ended, this,
            [this](SerialSession::End reason, const QString& message) {
                runHandler(m_parts.window, [this, reason, &message] { ended(reason, message); });
            });
}

void LiveScreen::start(const ConnectSettings& settings)
{
    m_session->setQuietTime(settings.quietMs);
    m_carriedIn = m_window.readerState();
    if (!m_session->start(settings, settings.logFolder, m_carriedIn)) {
        const SerialSession::StartFailure& failure = m_session->failure();
        if (failure.logFolder)
            throw UserFacingError(failure.message.toStdString() +
                                  "\nChoose another folder for the session log in Connect.");
        throw UserFacingError(failure.message.toStdString());
    }
    m_settings = settings;
    started();
}

void LiveScreen::stop()
{
    m_session->stop();
}

bool LiveScreen::active() const
{
    return m_session->isActive();
}

void LiveScreen::started()
{
    m_window.showSessionText(m_session->capture()->sharedText());
    m_previousTicks.clear();
    m_sameTicksTaken = false;
    m_arrived.clear();
    m_echo.clear();
    m_lostMessage.clear();
    m_lastGap.clear();
    m_following = true;
    m_sameTicks->hide();
    m_sendEtxAction->setVisible(true);
    m_sendEscAction->setVisible(true);
    m_parts.link->setConnected(true);
    tell();
    showStrip();
    m_parts.view->setFocus();
}

void LiveScreen::grew()
{
    catchUp();
    tell();
}

void LiveScreen::catchUp()
{
    m_catchUp.stop();
    m_parts.view->textGrew();
    if (m_following)
        m_parts.view->scrollToEnd();
    showStrip();
}

bool LiveScreen::holdsView()
{
    if (!active())
        return false;
    if (m_following)
        m_parts.view->scrollToEnd();
    return true;
}

void LiveScreen::tell(std::optional<corvane::LoadResult> table,
                      std::optional<corvane::ShownSource> log, bool wholeLogAgrees)
{
    const corvane::LiveCapture* capture = m_session->capture();
    corvane::SessionView view;
    // The log and the text of the part the table shown came from.
    view.logPath = QDir::toNativeSeparators(m_session->logPath(capture->shownPart()));
    view.text = capture->shownText();
    view.facts = capture->facts();
    view.shownBytes = capture->shownBytes();
    view.table = std::move(table);
    view.carriedIn = m_carriedIn;
    if (log) {
        view.logReadBack = std::move(log->text);
        view.logStamp = log->stamp;
        view.wholeLogAgrees = wholeLogAgrees;
    }
    m_parts.shown.sessionShowed(std::move(view));
}

void LiveScreen::tableChanged(const corvane::LiveUpdate& update)
{
    if (!update.result)
        return;
    catchUp();
    const bool newTable = update.change == corvane::TableChange::NewTable;
    const bool earlierShown = m_parts.shown.showsEarlierTable();
    if (earlierShown && !newTable) {
        // The user reads an earlier table: the last one's rows and offset wait until it is
        // chosen again (it is then read as it stands).
        tell();
        return;
    }
    corvane::LoadResult result = *update.result;
    // The rows on screen are the whole table unless the read before failed.
    const std::optional<corvane::LoadResult>& before = m_parts.shown.table();
    const bool shownWhole = !before || before->outcome != corvane::LoadOutcome::Failed;
    // A read that failed (an "Optical" line that came to count for the table, or a row of the
    // table it reread) is taken as a new load below: the rows it got and no number, as Open Log
    // of the log shows. So is the first read that succeeds after one that failed.
    if (update.change == corvane::TableChange::OpticalOffset && shownWhole &&
        result.outcome != corvane::LoadOutcome::Failed) {
        // The same rows: only the results change; the grid keeps its rows and ticks.
        m_window.showSessionOffset(result);
        result.rows.clear();
        tell(std::move(result));
        return;
    }
    std::set<std::int32_t> ticks = tickedSlots(m_parts.table);
    // The offer stays while the table grows (a pause may have cut it before its last rows).
    const bool offered = newTable || !m_sameTicks->isHidden();
    if (newTable) {
        // The ticks of an earlier table shown are not those of the table before.
        if (earlierShown)
            m_previousTicks.clear();
        else if (m_parts.table.recordCount() > 0)
            m_previousTicks = ticks;
        m_sameTicksTaken = false;
    } else if (m_sameTicksTaken) {
        // The slots ticked before that were not on screen when the offer was taken.
        for (const std::int32_t slot : missingSlots(m_parts.table, m_previousTicks))
            ticks.insert(slot);
    }
    // The table before a new one is how the machine was found before the value just typed.
    std::optional<corvane::ShownComparison> previous;
    if (newTable) {
        std::optional<corvane::LoadResult> earlier;
        if (earlierShown) {
            earlier = lastTableReadAgain();
        } else if (before) {
            earlier = *before;
            const std::span<const corvane::SlotRecord> rows = m_parts.table.records();
            earlier->rows.assign(rows.begin(), rows.end());
        }
        if (earlier && earlier->outcome == corvane::LoadOutcome::Loaded && !m_arrived.empty()) {
            previous = corvane::ShownComparison::of({m_arrived.size(), m_arrived.size() + 1},
                                                    std::move(*earlier));
            previous->arrived = m_arrived.rbegin()->second;
        }
        m_arrived[result.headerLine] = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    }
    const bool failed = result.outcome == corvane::LoadOutcome::Failed;
    m_window.showSessionTable(result); // ticks the first slot
    if (!failed && !newTable && shownWhole)
        tickSlots(m_parts.table, ticks); // more rows under the same header: the ticks stay
    m_sameTicks->setVisible(offered && !m_previousTicks.empty() &&
                            m_previousTicks != tickedSlots(m_parts.table));
    tell(std::move(result));
    if (previous && !m_parts.shown.comparisonChosen())
        m_parts.shown.compareWith(std::move(previous));
}

std::optional<corvane::LoadResult> LiveScreen::lastTableReadAgain() const
{
    const corvane::ShownSource& source = m_parts.shown.source();
    if (!source.growing || m_arrived.empty())
        return std::nullopt;
    const std::size_t header = m_arrived.rbegin()->first;
    for (const corvane::MappingTable& table : corvane::listMappingTables(*source.growing)) {
        if (table.headerLine == header)
            return corvane::loadMappingTable(*source.growing, table, m_carriedIn);
    }
    return std::nullopt;
}

void LiveScreen::showLastTable()
{
    const std::optional<corvane::LoadResult>& last = m_session->capture()->lastComplete();
    if (!last)
        return;
    corvane::LoadResult result = *last;
    m_window.showSessionTable(result); // ticks the first slot
    m_sameTicks->hide();
    tell(std::move(result));
}

void LiveScreen::readBackTo(qint64 topLine)
{
    const corvane::LiveCapture* capture = m_session->capture();
    if (!active() || capture->shownPart() != capture->part())
        return;
    m_following = false;
    m_parts.view->setTopLine(topLine);
    showStrip();
}

QString LiveScreen::arrivedAt(std::size_t headerLine) const
{
    const auto at = m_arrived.find(headerLine);
    return at == m_arrived.end() ? QString() : at->second;
}

void LiveScreen::ended(SerialSession::End reason, const QString& message)
{
    const corvane::LiveCapture* capture = m_session->capture();
    const QString logPath = QDir::toNativeSeparators(m_session->logPath());
    catchUp();
    m_parts.link->setConnected(false);
    m_sendEtxAction->setVisible(false);
    m_sendEscAction->setVisible(false);
    // The strip's buttons belong to the session; the next capture's notes come without them.
    m_toEnd->hide();
    m_sendEtx->hide();
    m_sendEsc->hide();
    m_sameTicks->hide();
    m_stopWaiting->hide();

    QStringList status;
    if (reason != SerialSession::End::Disconnected && !message.isEmpty())
        status << message;
    status << QStringLiteral("The session has ended; its log is %1.").arg(logPath);
    m_parts.strip->setStatusMessages(status);
    // The view's source becomes the log file; the table, the ticks and the results stay as
    // they are, nothing is read again that would change them.
    try {
        corvane::ShownSource log = m_window.showSessionLog(logPath);
        if (std::optional<corvane::ShownSource> tableLog = tableLogReadBack())
            log = std::move(*tableLog);
        const std::optional<corvane::LoadResult>& shown = capture->lastComplete();
        const bool agrees = shown && givesTheSame(*log.text, *shown);
        tell(std::nullopt, std::move(log), agrees);
    } catch (const std::exception& error) {
        // The log cannot be read back (removed meanwhile): the session's text stays on screen.
        m_parts.strip->setStatusMessages(status << QString::fromStdString(error.what()));
        tell();
    }
}

void LiveScreen::showStrip()
{
    if (!active())
        return;
    const bool waiting = m_session->isWaiting();
    QStringList status;
    if (waiting) {
        status << interruptionLines();
    } else {
        const QString port = corvane::live::portDisplayName(m_session->settings().portName);
        status << QStringLiteral("Connected to %1 at %2. %3 bytes received. Log: %4")
                      .arg(port, describePortSettings(m_settings),
                           QLocale::system().toString(m_session->bytesReceived()),
                           QFileInfo(m_session->logPath()).fileName());
        if (!m_lastGap.isEmpty())
            status << m_lastGap;
    }
    if (m_settings.localEcho && !m_echo.isEmpty())
        status << QStringLiteral("Typed: %1").arg(m_echo);
    m_toEnd->setVisible(!m_following);
    m_sendEtx->setVisible(!waiting);
    m_sendEsc->setVisible(!waiting);
    m_stopWaiting->setVisible(waiting);
    m_parts.strip->setStatusMessages(status);
}

// --- typing -----------------------------------------------------------------------------------

bool LiveScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_parts.view || !active())
        return false;
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys the port takes win over window shortcuts; Ctrl+Shift+C copies.
        const bool ours = key->matches(QKeySequence::Paste) ||
                          (key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                           key->key() == Qt::Key_C);
        if (ours)
            event->accept();
        return false;
    }
    bool taken = true; // a key whose handling failed is not handled again by the view
    runHandler(m_parts.window, [this, key, &taken] { taken = typed(key); });
    return taken;
}

bool LiveScreen::typed(QKeyEvent* key)
{
    if (key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) && key->key() == Qt::Key_C) {
        m_parts.view->copy();
        return true;
    }
    if (key->matches(QKeySequence::Paste)) {
        paste();
        return true;
    }
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    // Windows gives a character typed with AltGr (@, \, { and more on many keyboards) with Ctrl
    // and Alt held: it is typed text, as in any text field.
    const bool altGr = modifiers == (Qt::ControlModifier | Qt::AltModifier) &&
                       !key->text().isEmpty() && key->text().at(0).isPrint();
    if (modifiers != Qt::NoModifier && !altGr)
        return false; // Ctrl+F, Ctrl+C (copy), Ctrl+O, Ctrl+S and the like stay the window's
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        send(lineEndingBytes(m_settings.enter));
        return true;
    case Qt::Key_Backspace:
        send(QByteArray(1, m_settings.backspace == BackspaceKey::Del ? '\x7f' : '\x08'));
        return true;
    default:
        break;
    }
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false; // Tab, Esc, the arrows and page keys move or close as before
    const std::optional<std::string> bytes = windows1252::encode(text);
    if (!bytes) {
        QApplication::beep(); // not sent changed
        return true;
    }
    send(QByteArray::fromStdString(*bytes));
    return true;
}

void LiveScreen::paste()
{
    QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    const std::optional<std::string> bytes = windows1252::encode(text);
    if (!bytes) {
        QApplication::beep();
        m_parts.strip->setStatusMessages(m_parts.strip->statusMessages()
                                         << QStringLiteral("Not sent: the pasted text holds "
                                                           "characters that the prober's code "
                                                           "page lacks."));
        return;
    }
    const qsizetype lines = text.count(u'\n') + (text.endsWith(u'\n') ? 0 : 1);
    if (lines > 1 && !m_parts.link->ask(QStringLiteral("Send %1 lines to the prober?").arg(lines)))
        return;
    QByteArray out = QByteArray::fromStdString(*bytes);
    out.replace('\n', lineEndingBytes(m_settings.enter));
    send(out);
}

void LiveScreen::send(const QByteArray& bytes)
{
    if (m_session->send(bytes) < 0)
        return;
    if (m_settings.localEcho) {
        m_echo = (m_echo + windows1252::decode(bytes)).right(60);
        for (QChar& c : m_echo)
            c = windows1252::displayChar(c);
        showStrip();
    }
}

} // namespace corvane::ui
