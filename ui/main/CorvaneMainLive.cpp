// The main window's live port: the Connect command beside Open Log, in the context menus and
// on Ctrl+K; the session on screen (its text growing in the capture view, the last complete
// mapping table in the grid and the results, its state in the message strip); the keys typed
// into the capture view sent to the port; and connections asked for from outside.
#include "CorvaneMain.h"

#include "CaptureView.h"
#include "DeferredRequest.h"
#include "DeltaChart.h"
#include "ErrorBox.h"
#include "LabelPlacement.h"
#include "LiveLink.h"
#include "MessageArea.h"
#include "NativeFilePath.h"
#include "ReloadBar.h"
#include "ResultsGrid.h"
#include "ServiceRecorder.h"
#include "SlotTableModel.h"
#include "UserFacingError.h"
#include "Windows1252.h"

#include "CaptureText.h"
#include "Data.h"
#include "LiveCapture.h"
#include "OffsetCalculation.h"
#include "ResultLabels.h"
#include "SerialSession.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>

#include <set>

namespace corvane::ui {

namespace {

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

// The sentence a text of the reader's is, in the strip.
QString sentence(const char* text)
{
    QString said = QString::fromLatin1(text);
    said[0] = said[0].toUpper();
    return said + u'.';
}

} // namespace

// The session and what the window shows of it. Nested in the window, so it reaches the
// window's parts as the window's own handlers do.
class TfrmCorvaneMain::LiveScreen : public QObject
{
public:
    explicit LiveScreen(TfrmCorvaneMain& window);

    void start(const ConnectSettings& settings);
    void stop() { m_session->stop(); }
    bool active() const { return m_session->isActive(); }
    // Scrolls the view to the session's end when it follows it.
    void keepFollowing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void started();
    void grew();
    void tableChanged(const corvane::LiveUpdate& update);
    void takeOpticalOffset(const corvane::LoadResult& result);
    void ended(corvane::live::SerialSession::End reason, const QString& message);
    void showStrip();
    QStringList tableNotes() const;
    // What became of the "Optical" lines after the table shown: held, counted for it, or the
    // next table's.
    QStringList laterOpticalNotes() const;
    // A table complete only for now is marked beside the New Value and in a record saved then.
    void markProvisional(bool provisional);

    // Typing into the capture view.
    bool typed(QKeyEvent* key);
    void paste();
    void send(const QByteArray& bytes);

    TfrmCorvaneMain& w;
    corvane::live::SerialSession* m_session;
    ConnectSettings m_settings;
    QPushButton* m_sameTicks;
    QPushButton* m_toEnd;
    QPushButton* m_sendEtx;
    QPushButton* m_sendEsc;
    QLabel* m_provisional; // beside the New Value
    QAction* m_sendEtxAction;
    QAction* m_sendEscAction;
    std::set<std::int32_t> m_previousTicks; // of the table before the one shown
    // "Tick the same slots as before" was taken for the table shown: rows that a pause held
    // back get those ticks when they arrive.
    bool m_sameTicksTaken = false;
    QString m_error; // the reader's, for the table shown
    // Where the optical offset carried into the session came from (empty: it is the 0 of the
    // start or of a capture without a mapping table).
    QString m_carriedSource;
    // The "Optical" line after the table that counts for it was applied as the session ended
    // (else when the port went quiet).
    bool m_appliedAtEnd = false;
    QString m_echo; // what the user typed lately (local echo)
    bool m_following = true;
    // Bytes arrive in many small reads (hundreds a second at 115200 baud): the view and the
    // strip catch up with them at most this often.
    QTimer m_catchUp;
    static constexpr int catchUpMs = 40;
};

TfrmCorvaneMain::LiveScreen::LiveScreen(TfrmCorvaneMain& window)
    : QObject(&window), w(window), m_session(new corvane::live::SerialSession(this))
{
    m_session->setObjectName(QStringLiteral("FSession"));
    m_sameTicks = makeStripButton(
        w.pnlMessage, "btnSameTicks", QStringLiteral("Tick the same slots as before"),
        QStringLiteral("Tick the slots that were ticked in the table before"));
    m_toEnd = makeStripButton(w.pnlMessage, "btnToEnd", QStringLiteral("&Follow the end"),
                              QStringLiteral("Scroll to the end of the session and follow it"));
    m_sendEtx = makeStripButton(w.pnlMessage, "btnSendEtx", QStringLiteral("Send Ctrl+C"),
                                QStringLiteral("Send ETX (Ctrl+C) to the prober"));
    m_sendEsc = makeStripButton(w.pnlMessage, "btnSendEsc", QStringLiteral("Send Esc"),
                                QStringLiteral("Send ESC to the prober"));
    m_provisional =
        makeLabel(w.pnlResults, "lblProvisional", QStringLiteral("for now: more rows may follow"),
                  std::nullopt, QColor(0x80, 0x00, 0x00));
    m_provisional->setToolTip(sentence(corvane::provisionalTableText));
    placeLabel(m_provisional, QRect(372, 68, 180, 16));
    m_provisional->hide();
    m_sendEtxAction = new QAction(QStringLiteral("Send Ctrl+C (ETX)"), this);
    m_sendEscAction = new QAction(QStringLiteral("Send Esc"), this);
    m_sendEtxAction->setVisible(false);
    m_sendEscAction->setVisible(false);
    w.mmoOrig->addContextActions({m_sendEtxAction, m_sendEscAction});
    w.mmoOrig->installEventFilter(this);

    connect(m_sameTicks, &QPushButton::clicked, this, [this] {
        runHandler(&w, [this] {
            tickSlots(w.dtmData.tblData, m_previousTicks);
            m_sameTicksTaken = true;
            m_sameTicks->hide();
        });
    });
    connect(m_toEnd, &QPushButton::clicked, this, [this] {
        m_following = true;
        w.mmoOrig->scrollToEnd();
        showStrip();
    });
    const auto sendEtx = [this] { send(QByteArray(1, etx)); };
    const auto sendEsc = [this] { send(QByteArray(1, esc)); };
    connect(m_sendEtx, &QPushButton::clicked, this, sendEtx);
    connect(m_sendEtxAction, &QAction::triggered, this, sendEtx);
    connect(m_sendEsc, &QPushButton::clicked, this, sendEsc);
    connect(m_sendEscAction, &QAction::triggered, this, sendEsc);
    // Scrolling up leaves the end; scrolling back down to it follows again.
    connect(w.mmoOrig->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!active())
            return;
        const bool atEnd = w.mmoOrig->showsEnd();
        if (atEnd != m_following) {
            m_following = atEnd;
            showStrip();
        }
    });

    m_catchUp.setSingleShot(true);
    m_catchUp.setInterval(catchUpMs);
    connect(&m_catchUp, &QTimer::timeout, this, [this] { runHandler(&w, [this] { grew(); }); });
    connect(m_session, &corvane::live::SerialSession::received, this, [this] {
        if (!m_catchUp.isActive())
            m_catchUp.start();
    });
    // The New Value a held "Optical" line would give follows the ticks.
    connect(w.dtsData, &QAbstractItemModel::dataChanged, this, [this] {
        if (active() && m_session->capture()->heldOptical())
            showStrip();
    });
    connect(m_session, &corvane::live::SerialSession::tableChanged, this,
            [this](const corvane::LiveUpdate& update) {
                runHandler(&w, [this, &update] { tableChanged(update); });
            });
    connect(m_session, &corvane::live::SerialSession::ended, this,
            [this](corvane::live::SerialSession::End reason, const QString& message) {
                runHandler(&w, [this, reason, &message] { ended(reason, message); });
            });
}

void TfrmCorvaneMain::LiveScreen::start(const ConnectSettings& settings)
{
    m_session->setQuietTime(settings.quietMs);
    if (!m_session->start(settings, settings.logFolder, w.readerState())) {
        const corvane::live::SerialSession::StartFailure& failure = m_session->failure();
        if (failure.logFolder)
            throw UserFacingError(failure.message.toStdString() +
                                  "\nChoose another folder for the session log in Connect.");
        throw UserFacingError(failure.message.toStdString());
    }
    m_settings = settings;
    started();
}

void TfrmCorvaneMain::LiveScreen::started()
{
    // As a newly opened capture: the table, the results and the capture replaced.
    if (w.dtmData.tblData.recordCount() > 0)
        w.dtmData.tblData.emptyTable();
    w.ClearResults();
    w.FReloadBar->watch().stop();
    w.ShowCaptureView();
    w.FHelpShown = false;
    w.FCaptureFile.clear();
    w.FCaptureLines = std::make_shared<const corvane::CaptureText>();
    w.mmoOrig->setTextColor(w.palette().color(QPalette::Text));
    w.mmoOrig->setCapture(m_session->capture()->sharedText());
    w.chtDeltas->setMessage({});
    w.FSaveNote.clear(); // said of the capture before
    w.FRecorder->sessionStarted(QDir::toNativeSeparators(m_session->logPath()),
                                m_session->capture()->sharedText());
    m_previousTicks.clear();
    m_sameTicksTaken = false;
    m_error.clear();
    m_carriedSource = w.FOpticalSource;
    m_appliedAtEnd = false;
    m_echo.clear();
    m_following = true;
    m_sameTicks->hide();
    m_sendEtxAction->setVisible(true);
    m_sendEscAction->setVisible(true);
    w.FLive->setConnected(true);
    showStrip();
    w.mmoOrig->setFocus();
}

void TfrmCorvaneMain::LiveScreen::grew()
{
    m_catchUp.stop();
    w.mmoOrig->textGrew();
    if (m_following)
        w.mmoOrig->scrollToEnd();
    showStrip();
}

void TfrmCorvaneMain::LiveScreen::keepFollowing()
{
    if (m_following)
        w.mmoOrig->scrollToEnd();
}

void TfrmCorvaneMain::LiveScreen::tableChanged(const corvane::LiveUpdate& update)
{
    if (!update.result)
        return;
    grew();
    corvane::LoadResult result = *update.result;
    // A record saved from now on describes the bytes these results were read from.
    w.FSaveNote.clear();
    w.FRecorder->sessionTableShown(m_session->capture()->shownBytes(),
                                   result.outcome != corvane::LoadOutcome::Failed,
                                   result.opticalLine);
    if (update.change == corvane::TableChange::OpticalOffset)
        m_appliedAtEnd = !active() && m_session->capture()->appliedOptical();
    // The rows on screen are the whole table unless the read before failed.
    const bool shownWhole = m_error.isEmpty();
    m_error = result.error ? QString::fromStdString(result.error->what()) : QString();
    // A read that failed (an "Optical" line that came to count for the table, or a row of the
    // table it reread) is taken as a new load below: the rows it got and no number, as Open Log
    // of the log shows. So is the first read that succeeds after one that failed.
    if (update.change == corvane::TableChange::OpticalOffset && shownWhole &&
        result.outcome != corvane::LoadOutcome::Failed) {
        // The same rows: only the results change; the grid keeps its rows and ticks.
        takeOpticalOffset(result);
        w.UpdateResults();
        showStrip();
        return;
    }
    std::set<std::int32_t> ticks = tickedSlots(w.dtmData.tblData);
    const bool newTable = update.change == corvane::TableChange::NewTable;
    // The offer stays while the table grows (a pause may have cut it before its last rows).
    const bool offered = newTable || !m_sameTicks->isHidden();
    if (newTable) {
        if (w.dtmData.tblData.recordCount() > 0)
            m_previousTicks = ticks;
        m_sameTicksTaken = false;
    } else if (m_sameTicksTaken) {
        // The slots ticked before that were not on screen when the offer was taken.
        std::set<std::int32_t> onScreen;
        for (const SlotRecord& record : w.dtmData.tblData.records())
            onScreen.insert(record.slot);
        for (const std::int32_t slot : m_previousTicks) {
            if (onScreen.count(slot) == 0)
                ticks.insert(slot);
        }
    }
    takeOpticalOffset(result);
    w.FScrollLines = result.scrollLines;
    w.dtmData.takeLoad(result.outcome, std::move(result.rows)); // ticks the first slot
    if (result.outcome == corvane::LoadOutcome::Failed)
        w.ClearResults(); // no number beside rows that could not all be read
    else if (!newTable && shownWhole)
        tickSlots(w.dtmData.tblData, ticks); // more rows under the same header: the ticks stay
    w.grdResults->fitColumnsToRows();
    m_sameTicks->setVisible(offered && !m_previousTicks.empty() &&
                            m_previousTicks != tickedSlots(w.dtmData.tblData));
    showStrip();
}

void TfrmCorvaneMain::LiveScreen::takeOpticalOffset(const corvane::LoadResult& result)
{
    // As after a capture file: an offset read from the session names its log as the source a
    // later capture without an "Optical" line carries it over from; a read that failed before
    // any offset was read leaves the offset as it was (the reader's carried value is the one of
    // the session's start, not the one shown).
    if (result.opticalSource == corvane::OpticalSource::ThisCapture) {
        w.ReadOpticalOffset(result);
        w.FOpticalSource = QDir::toNativeSeparators(m_session->logPath());
    } else if (result.outcome != corvane::LoadOutcome::Failed) {
        // Carried over from where the session's start had it, also after a line of the session
        // counted for a while and went on to the next table.
        w.ReadOpticalOffset(result);
        w.FOpticalSource = m_carriedSource;
    }
}

void TfrmCorvaneMain::LiveScreen::ended(corvane::live::SerialSession::End reason,
                                        const QString& message)
{
    const corvane::LiveCapture* capture = m_session->capture();
    const QString logPath = QDir::toNativeSeparators(m_session->logPath());
    m_catchUp.stop();
    w.mmoOrig->textGrew();
    if (m_following)
        w.mmoOrig->scrollToEnd();
    w.FLive->setConnected(false);
    m_sendEtxAction->setVisible(false);
    m_sendEscAction->setVisible(false);
    // The strip's buttons belong to the session; the next capture's notes come without them.
    m_toEnd->hide();
    m_sendEtx->hide();
    m_sendEsc->hide();
    m_sameTicks->hide();
    markProvisional(false); // nothing more arrives

    QStringList notes;
    if (reason != corvane::live::SerialSession::End::Disconnected && !message.isEmpty())
        notes << message;
    notes << QStringLiteral("The session has ended; its log is %1.").arg(logPath);
    if (capture)
        notes << laterOpticalNotes();
    if (capture && capture->tableState() == corvane::LiveTableState::Arriving)
        notes << QStringLiteral("The log ends inside a mapping table: opened later as a file, "
                                "its end would complete that table.");
    else if (capture && capture->endsInsideLine())
        notes << QStringLiteral("The log ends in the middle of a line: opened later as a file, "
                                "that line would count as complete.");
    if (!m_error.isEmpty())
        notes << m_error;

    // The view's source becomes the log file; the table, the ticks and the results stay as
    // they are, nothing is read again that would change them.
    const qint64 topLine = w.mmoOrig->topLine();
    const bool atEnd = w.mmoOrig->showsEnd();
    try {
        const std::optional<FileStamp> asRead = CaptureWatch::stampOf(logPath);
        auto lines = std::make_shared<const corvane::CaptureText>(
            corvane::CaptureText::fromFile(nativeFilePath(logPath)));
        w.FCaptureFile = logPath;
        w.FCaptureLines = lines;
        w.mmoOrig->setCapture(lines);
        w.FitCaptureScrollBars();
        if (atEnd)
            w.mmoOrig->scrollToEnd();
        else
            w.mmoOrig->setTopLine(topLine);
        w.FRecorder->captureRead(w.FCaptureFile, lines);
        const corvane::LoadResult* shown =
            capture && capture->lastComplete() ? &*capture->lastComplete() : nullptr;
        // A table shown that failed to read stays without results: nothing to save from it.
        w.FRecorder->sessionEnded(shown ? capture->shownBytes() : 0,
                                  shown && shown->outcome != corvane::LoadOutcome::Failed,
                                  shown ? shown->opticalLine : std::nullopt,
                                  shown && givesTheSame(*lines, *shown));
        w.pnlMessage->setMessages(notes);
        w.FReloadBar->captureLoaded(w.FCaptureFile, asRead);
    } catch (const std::exception& error) {
        // The log cannot be read back (removed meanwhile): the session's text stays on screen.
        notes << QString::fromStdString(error.what());
        w.pnlMessage->setMessages(notes);
    }
}

QStringList TfrmCorvaneMain::LiveScreen::tableNotes() const
{
    const corvane::LiveCapture* capture = m_session->capture();
    const std::optional<corvane::LoadResult>& shown = capture->lastComplete();
    QStringList notes;
    switch (capture->tableState()) {
    case corvane::LiveTableState::NoTable:
        notes << QStringLiteral("No mapping table yet");
        break;
    case corvane::LiveTableState::Arriving:
        notes << (shown ? QStringLiteral("A mapping table is arriving; the grid shows the last "
                                         "complete one until it is complete.")
                        : QStringLiteral("A mapping table is arriving."));
        break;
    case corvane::LiveTableState::Complete:
        break;
    }
    if (capture->provisional())
        notes << sentence(corvane::provisionalTableText);
    notes << laterOpticalNotes();
    if (!m_error.isEmpty())
        notes << m_error;
    // The optical offset alone stands as the new value: say so, as for a capture file.
    if (shown && shown->outcome == corvane::LoadOutcome::Loaded && shown->rows.empty())
        notes << NoRowsNote(*shown);
    if (shown && shown->headerLine != 0 &&
        shown->opticalSource != corvane::OpticalSource::ThisCapture)
        notes << (w.FOpticalSource.isEmpty()
                      ? QStringLiteral("No \"Optical\" line has come before the table shown: "
                                       "the optical offset is taken as 0.")
                      : QStringLiteral("No \"Optical\" line has come before the table shown: "
                                       "the optical offset %1 is carried over from %2.")
                            .arg(QString::number(w.FOpticalOffset), w.FOpticalSource));
    return notes;
}

QStringList TfrmCorvaneMain::LiveScreen::laterOpticalNotes() const
{
    const corvane::LiveCapture* capture = m_session->capture();
    const std::optional<corvane::LoadResult>& shown = capture->lastComplete();
    const bool numbers = shown && shown->outcome != corvane::LoadOutcome::Failed;
    QStringList notes;
    if (const std::optional<std::size_t> applied = capture->appliedOptical()) {
        const QString why = m_appliedAtEnd ? QStringLiteral("the session ended")
                                           : QStringLiteral("the port went quiet");
        notes << (numbers ? QStringLiteral("The optical offset changed to %1: \"Optical\" line %2 "
                                           "came after the table, and %3 before any mapping "
                                           "header followed it.")
                                .arg(QString::number(shown->opticalOffset))
                                .arg(*applied + 1)
                                .arg(why)
                          : QStringLiteral("\"Optical\" line %1 came after the table and counts "
                                           "for it: %2 before any mapping header followed it.")
                                .arg(*applied + 1)
                                .arg(why));
    }
    if (const std::optional<std::size_t> moved = capture->movedOptical()) {
        notes << QStringLiteral("A mapping header followed \"Optical\" line %1: that line "
                                "belongs to the table arriving, and the table shown is back to "
                                "its own optical offset%2.")
                     .arg(*moved + 1)
                     .arg(numbers ? u' ' + QString::number(shown->opticalOffset) : QString());
    } else if (const std::optional<std::size_t> passed = capture->passedOnOptical()) {
        notes << QStringLiteral("\"Optical\" line %1 came before the next mapping header: it "
                                "belongs to the table arriving, not to the table shown.")
                     .arg(*passed + 1);
    }
    if (const std::optional<corvane::HeldOptical>& held = capture->heldOptical()) {
        QString arrived;
        if (!held->value)
            arrived = QStringLiteral("\"Optical\" line %1 arrived after the table shown and "
                                     "cannot be read (%2).")
                          .arg(held->line + 1)
                          .arg(QString::fromStdString(held->error));
        else if (numbers)
            arrived = QStringLiteral("\"Optical\" line %1 arrived after the table shown: with "
                                     "its optical offset %2 the New Value would be %3.")
                          .arg(held->line + 1)
                          .arg(*held->value)
                          .arg(QString::fromStdString(
                              corvane::calculateOffset(w.dtmData.tblData.records(), *held->value)
                                  .newOffsetText));
        else
            arrived = QStringLiteral("\"Optical\" line %1 arrived after the table shown, with "
                                     "the optical offset %2.")
                          .arg(held->line + 1)
                          .arg(*held->value);
        notes << arrived + QStringLiteral(" It belongs to the next table if a mapping header "
                                          "follows it, else to this one once the port goes "
                                          "quiet.");
    }
    return notes;
}

void TfrmCorvaneMain::LiveScreen::markProvisional(bool provisional)
{
    m_provisional->setVisible(provisional);
    w.FRecorder->sessionTableProvisional(provisional);
}

void TfrmCorvaneMain::LiveScreen::showStrip()
{
    if (!active())
        return;
    const QString port = corvane::live::portDisplayName(m_settings.portName);
    QStringList notes;
    notes << QStringLiteral("Connected to %1 at %2. %3 bytes received. Log: %4")
                 .arg(port, describePortSettings(m_settings),
                      QLocale::system().toString(m_session->bytesReceived()),
                      QFileInfo(m_session->logPath()).fileName());
    notes << tableNotes();
    const std::optional<corvane::LoadResult>& shown = m_session->capture()->lastComplete();
    markProvisional(m_session->capture()->provisional() && shown &&
                    shown->outcome != corvane::LoadOutcome::Failed);
    if (m_settings.localEcho && !m_echo.isEmpty())
        notes << QStringLiteral("Typed: %1").arg(m_echo);
    m_toEnd->setVisible(!m_following);
    m_sendEtx->setVisible(true);
    m_sendEsc->setVisible(true);
    w.pnlMessage->setMessages(notes);
}

// --- typing -----------------------------------------------------------------------------------

bool TfrmCorvaneMain::LiveScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != w.mmoOrig || !active())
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
    runHandler(&w, [this, key, &taken] { taken = typed(key); });
    return taken;
}

bool TfrmCorvaneMain::LiveScreen::typed(QKeyEvent* key)
{
    if (key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) && key->key() == Qt::Key_C) {
        w.mmoOrig->copy();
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

void TfrmCorvaneMain::LiveScreen::paste()
{
    QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    const std::optional<std::string> bytes = windows1252::encode(text);
    if (!bytes) {
        QApplication::beep();
        w.pnlMessage->setMessages(w.pnlMessage->messages()
                                  << QStringLiteral("Not sent: the pasted text holds characters "
                                                    "that the prober's code page lacks."));
        return;
    }
    const qsizetype lines = text.count(u'\n') + (text.endsWith(u'\n') ? 0 : 1);
    if (lines > 1 && !w.FLive->ask(QStringLiteral("Send %1 lines to the prober?").arg(lines)))
        return;
    QByteArray out = QByteArray::fromStdString(*bytes);
    out.replace('\n', lineEndingBytes(m_settings.enter));
    send(out);
}

void TfrmCorvaneMain::LiveScreen::send(const QByteArray& bytes)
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

// --- the window's part ------------------------------------------------------------------------

void TfrmCorvaneMain::DestroyLiveScreen()
{
    delete FLiveScreen;
    FLiveScreen = nullptr;
}

bool TfrmCorvaneMain::SessionHoldsView()
{
    if (!FLiveScreen || !FLiveScreen->active())
        return false;
    FLiveScreen->keepFollowing();
    return true;
}

void TfrmCorvaneMain::CreateLiveLink()
{
    FLive = new LiveLink(this, pnlBottom, *FSettings, [this] { return FLastDir; });
    mnuHelpAbout->addSeparator();
    mnuHelpAbout->addAction(FLive->action());
    mmoOrig->addContextActions({FLive->action()});
    FLiveScreen = new LiveScreen(*this);
    connect(FLive, &LiveLink::connectRequested, this, [this](const ConnectSettings& settings) {
        runHandler(this, [this, settings] { FLiveScreen->start(settings); });
    });
    connect(FLive, &LiveLink::disconnectRequested, this, [this] { FLiveScreen->stop(); });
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
    // A handed-over port waits, as a handed-over file does, while a dialog is open.
    FDeferredConnect->request([this, port, baudRate] { connectToPort(port, baudRate); });
}

} // namespace corvane::ui
