#pragma once

#include "ConnectSettings.h"
#include "SerialSession.h"
#include "ShownCapture.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>

class QAction;
class QKeyEvent;
class QLabel;
class QPushButton;
class QWidget;

namespace corvane {
class GrowingCaptureText;
class TSlotTable;
struct LiveUpdate;
} // namespace corvane

namespace corvane::ui {

class CaptureView;
class LiveLink;
class MessageArea;

// What the session's screen asks of the main window: the few things a load does there too.
class LiveScreenWindow
{
public:
    // Shows the session's text in the capture view as a newly opened capture: the table, the
    // results and the notes of the capture before go.
    virtual void showSessionText(std::shared_ptr<const corvane::GrowingCaptureText> text) = 0;
    // Shows a table of the session in the grid and the results, as a load shows a capture's
    // (its rows are taken).
    virtual void showSessionTable(corvane::LoadResult& table) = 0;
    // The same rows with another optical offset: only the results change.
    virtual void showSessionOffset(const corvane::LoadResult& table) = 0;
    // The session's log, read as a file, becomes the capture on the Input page; the table, the
    // ticks and the results stay. Throws when it cannot be read.
    virtual corvane::ShownSource showSessionLog(const QString& path) = 0;
    // The session's next part (after its port came back) in the capture view: the table, the
    // ticks and the results stay.
    virtual void showSessionPart(std::shared_ptr<const corvane::GrowingCaptureText> text) = 0;
    // What a load carries into the next; a session starts from it.
    virtual corvane::ReaderState readerState() const = 0;

protected:
    ~LiveScreenWindow() = default;
};

// The session on the port and what the window shows of it: its text growing in the capture
// view (followed at its end), its tables in the grid and the results, its state in the message
// strip, and the keys typed into the capture view sent to the port. What the numbers are and
// where they came from it tells the window's ShownCapture.
class LiveScreen : public QObject
{
public:
    // The window's parts the session works with.
    struct Parts
    {
        QWidget* window;       // error boxes and questions stand over it
        CaptureView* view;     // the session's text; the keys typed into it go to the port
        MessageArea* strip;    // the session's state and buttons
        QWidget* resultsPanel; // the mark beside the New Value
        LiveLink* link;        // Connect / Disconnect
        corvane::TSlotTable& table;
        corvane::ShownCapture& shown;
    };

    LiveScreen(const Parts& parts, LiveScreenWindow& window);

    void start(const ConnectSettings& settings);
    void stop();
    bool active() const;
    // The settings of the session running (or of the last one).
    const ConnectSettings& settings() const { return m_settings; }
    // While a session runs the capture view is the session's: it follows the end (scrolled
    // there now) unless the user scrolled away. True then, false when no session runs.
    bool holdsView();
    // When the session's table with its header on `headerLine` arrived ("HH:mm:ss"); empty for
    // one it did not show.
    QString arrivedAt(std::size_t headerLine) const;
    // The session's last table shown again, as when it arrived (the user chose it back).
    void showLastTable();
    // An earlier table was chosen: the view leaves the end for `topLine` when it shows the
    // part that table is in.
    void readBackTo(qint64 topLine);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void started();
    // More bytes arrived: the view and the strip catch up with them, and the notes.
    void grew();
    void catchUp();
    void tableChanged(const corvane::LiveUpdate& update);
    // The session's last table read again from its text (its rows are not on screen while the
    // user reads an earlier one); nothing before the first.
    std::optional<corvane::LoadResult> lastTableReadAgain() const;
    void ended(corvane::live::SerialSession::End reason, const QString& message);
    // Tells the window's ShownCapture how the session stands; `table` when the table shown
    // changed, `log` once the session's log was read back after its end.
    void tell(std::optional<corvane::LoadResult> table = std::nullopt,
              std::optional<corvane::ShownSource> log = std::nullopt, bool wholeLogAgrees = false);
    // The session's state in the strip: the port, the bytes received, what was typed.
    void showStrip();

    // The port went away and the session waits for it; it came back (LiveScreenWaiting.cpp).
    void interrupted(const QString& message);
    void resumed(const QString& logPath);
    // What the strip says of the loss while waiting, and of the last gap once the port is back.
    QStringList interruptionLines() const;
    // Once the session ended: the log of the table shown when it is not the last one, read
    // back for the record.
    std::optional<corvane::ShownSource> tableLogReadBack() const;

    // Typing into the capture view.
    bool typed(QKeyEvent* key);
    void paste();
    void send(const QByteArray& bytes);

    Parts m_parts;
    LiveScreenWindow& m_window;
    corvane::live::SerialSession* m_session;
    ConnectSettings m_settings;
    QPushButton* m_sameTicks;
    QPushButton* m_toEnd;
    QPushButton* m_sendEtx;
    QPushButton* m_sendEsc;
    QPushButton* m_stopWaiting;
    QString m_lostMessage; // why the port was lost last
    QString m_lastGap;     // what the strip says of the last gap once the port is back
    QLabel* m_provisional; // beside the New Value
    QAction* m_sendEtxAction;
    QAction* m_sendEscAction;
    std::set<std::int32_t> m_previousTicks;   // of the table before the one shown
    corvane::ReaderState m_carriedIn;         // what the session started from
    std::map<std::size_t, QString> m_arrived; // the session's tables by header line: when
    // "Tick the same slots as before" was taken for the table shown: rows that a pause held
    // back get those ticks when they arrive.
    bool m_sameTicksTaken = false;
    QString m_echo; // what the user typed lately (local echo)
    bool m_following = true;
    // Bytes arrive in many small reads (hundreds a second at 115200 baud): the view and the
    // strip catch up with them at most this often.
    QTimer m_catchUp;
    static constexpr int catchUpMs = 40;
};

} // namespace corvane::ui
