#pragma once

#include "CaptureReader.h"
#include "FileStamp.h"
#include "LiveCapture.h"
#include "NumbersNotes.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

class CaptureText;
class GrowingCaptureText;
class TSlotTable;

// Where the numbers shown were read from: a capture file, or a session's log.
struct ShownSource
{
    enum class Kind
    {
        None,    // nothing read yet
        File,    // a capture file (a session's log too, once the session ended and it was read)
        Session, // a session's log while the port is open: its bytes still growing
    };

    Kind kind = Kind::None;
    // The file or the log as the window names it (native separators).
    QString path;
    // A file's bytes as read, its stamp taken before the read and its modification time.
    std::shared_ptr<const CaptureText> text;
    std::optional<FileStamp> stamp;
    QDateTime modified;
    // A session's bytes as they arrive.
    std::shared_ptr<const GrowingCaptureText> growing;
    // The table shown comes from the first `firstBytes` bytes (0: from all of them); a
    // session's table always names them.
    std::size_t firstBytes = 0;
    // The bytes after those would give other numbers: a record describes only the first ones.
    bool firstBytesOnly = false;

    // A capture file read whole from `path`.
    static ShownSource file(const QString& path, std::shared_ptr<const CaptureText> text,
                            const std::optional<FileStamp>& stamp);
};

// What a live session shows, as it stands (ShownCapture::sessionShowed).
struct SessionView
{
    QString logPath;
    std::shared_ptr<const GrowingCaptureText> text; // another text: another session
    SessionFacts facts;
    std::size_t shownBytes = 0; // of the log, which the table shown was read from
    // The reader's result when the table shown changed (a new table, more rows, another
    // optical offset), its rows taken by the slot table.
    std::optional<LoadResult> table;
    // Once the session ended: its log read back as a file (nothing: it could not be), and
    // whether the whole log opened as a file gives the table shown.
    std::shared_ptr<const CaptureText> logReadBack;
    std::optional<FileStamp> logStamp;
    bool wholeLogAgrees = false;
};

enum class ShownState
{
    Nothing,     // no table: nothing read yet, or a session before its first table
    NoData,      // a capture without mapping data: the results are zeros
    Failed,      // the table could not be read whole: its rows up to the failure, no numbers
    Complete,    // the numbers of a complete table
    Provisional, // a running session's table complete only for now: more rows may follow
};

// The one owner of what the window shows: the source, the reader's result for the table shown,
// where its optical offset came from, its state and the notes on its numbers. Fed by the
// capture sources' two verbs; the window, the session's screen and Save Record read it, and
// hear of every change by changed().
//
// The table shown is the reader's result for one table of the source's first firstBytes bytes;
// today always the last table. A table chosen among the capture's tables is a file source
// with the first bytes that give it; a comparison table would be a second result held here
// with its own provenance. A session whose port came back gives the log of the part the table
// shown came from (a new part's text: as a new session, carrying the offset shown).
class ShownCapture : public QObject
{
    Q_OBJECT

public:
    // `rows` holds the rows of the table shown (with their ticks); it outlives this object.
    explicit ShownCapture(const TSlotTable& rows, QObject* parent = nullptr);

    // A capture file was read (Open Log, Reload): `table` is the reader's result for it, its
    // rows taken by the slot table.
    void captureRead(ShownSource source, LoadResult table);
    // A session started, grew, showed a table or ended.
    void sessionShowed(SessionView view);

    const ShownSource& source() const { return m_source; }
    // The reader's result for the table shown (its rows are the slot table's); nothing before
    // a capture was read, and in a session until its first table.
    const std::optional<LoadResult>& table() const { return m_table; }
    ShownState state() const;
    // The session the table came from, as it last stood (ended or not); nothing for a file.
    const std::optional<SessionFacts>& session() const { return m_session; }
    bool sessionRunning() const { return m_session && !m_session->ended; }
    // The capture or log the optical offset shown was read from (at the table's optical line
    // when that is set, else carried over from it); empty while it is the 0 of the start or of
    // a capture without mapping data.
    QString opticalFrom() const { return m_opticalFrom; }

    // The notes on the numbers shown, as the ticks make them now.
    std::vector<NumbersNote> notes() const;

signals:
    void changed();

private:
    void takeTable(LoadResult table, const QString& readFrom, const QString& carriedFrom);

    const TSlotTable& m_rows;
    ShownSource m_source;
    std::optional<LoadResult> m_table;
    std::optional<SessionFacts> m_session;
    std::shared_ptr<const GrowingCaptureText> m_sessionText; // of the session last shown
    QString m_opticalFrom;
    QString m_carriedIntoSession; // m_opticalFrom as the session started
};

} // namespace corvane
