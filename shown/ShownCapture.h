#pragma once

#include "AsFound.h"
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
    // What the reading of the capture started from (the optical offset carried into it, and
    // the capture it was read from): a table chosen later starts from it too.
    ReaderState carriedIn;
    QString carriedFrom;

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
    ReaderState carriedIn; // what the session started from
};

// Where the table shown stands among the capture's tables, once they were listed.
struct TablePlace
{
    std::size_t number = 0; // counted from 1; 0: not listed, the last table is shown
    std::size_t count = 0;

    bool last() const { return number == count; }
};

// An earlier table of the capture beside the one shown, read by the same rules: how the
// machine was found before the adjustment.
struct ShownComparison
{
    TablePlace place;
    QString arrived; // in a session, when it arrived; empty for a file
    // The reader's result, its rows kept with their Deltas set.
    LoadResult table;

    // The reader's result for the table numbered `place`, its Deltas set.
    static ShownComparison of(TablePlace place, LoadResult table);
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
// The table shown is the reader's result for one table of the source's first firstBytes bytes:
// the last table, or one chosen among the capture's tables (of a file or a session, with the
// first bytes that give it). A comparison table is a second result held here with its place. A
// session whose port came back gives the log of the part the table shown came from (a new part's
// text: as a new session, carrying the offset shown).
class ShownCapture : public QObject
{
    Q_OBJECT

public:
    // `rows` holds the rows of the table shown (with their ticks); it outlives this object.
    explicit ShownCapture(const TSlotTable& rows, QObject* parent = nullptr);

    // A capture file was read (Open Log, Reload): `table` is the reader's result for it, its
    // rows taken by the slot table.
    void captureRead(ShownSource source, LoadResult table);
    // Another table of the same capture file, or of a running session's text, was chosen
    // (`firstBytes`: the first bytes that give it as the last table, 0 for a file's last one);
    // it is read from what the capture was. A session's next table is shown as its last again.
    void tableChosen(LoadResult table, TablePlace place, std::size_t firstBytes);
    // The table the one shown is compared with; nothing: none. A newly read capture or a new
    // session has none.
    void compareWith(std::optional<ShownComparison> comparison);
    // The user chose the comparison: a new table of a session leaves it as it is.
    void setComparisonChosen(bool chosen) { m_comparisonChosen = chosen; }
    bool comparisonChosen() const { return m_comparisonChosen; }
    // A session started, grew, showed a table or ended.
    void sessionShowed(SessionView view);

    const ShownSource& source() const { return m_source; }
    // The reader's result for the table shown (its rows are the slot table's); nothing before
    // a capture was read, and in a session until its first table.
    const std::optional<LoadResult>& table() const { return m_table; }
    const TablePlace& place() const { return m_place; }
    // A table before the capture's last is shown: a session's updates of its last table wait.
    bool showsEarlierTable() const { return !m_place.last(); }
    const std::optional<ShownComparison>& comparison() const { return m_comparison; }
    // The comparison table over the slot numbers ticked now; nothing without a comparison or
    // when it could not be read.
    std::optional<AsFound> asFound() const;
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
    TablePlace m_place;
    std::optional<ShownComparison> m_comparison;
    bool m_comparisonChosen = false;
    std::optional<SessionFacts> m_session;
    std::shared_ptr<const GrowingCaptureText> m_sessionText; // of the session last shown
    QString m_opticalFrom;
    QString m_carriedIntoSession; // m_opticalFrom as the session started
};

} // namespace corvane
