#pragma once

#include "CaptureHasher.h"
#include "CaptureReader.h"
#include "RecordChooser.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

class QAbstractItemModel;
class QAction;
class QTimer;
class QWidget;

namespace corvane {
class CaptureText;
class GrowingCaptureText;
class TdtmData;
} // namespace corvane

namespace corvane::ui {

class CaptureHasher;
class DeltaChart;
struct RecordContent;

// "Save Record...": keeps what a record needs to know about the loaded capture (its size,
// time and SHA-256, where the optical offset came from) and writes the record the user asks
// for, atomically, as PDF or text. The window tells it when a load starts and ends, and during
// a session on the port, which of the session's first bytes the table shown was read from:
// a record saved then describes those bytes of the session log and their SHA-256.
class ServiceRecorder : public QObject
{
    Q_OBJECT

public:
    // `reader` tells the window's optical offset and scroll count when a record is made.
    ServiceRecorder(QWidget* window, TdtmData& data, std::function<ReaderState()> reader,
                    QAbstractItemModel* rows, DeltaChart* chart);
    ~ServiceRecorder() override;

    // `mniSaveRecord`, Ctrl+S: enabled while a loaded table has rows.
    QAction* saveAction() const { return m_saveAction; }
    void setChooser(RecordChooser chooser) { m_chooser = std::move(chooser); }

    // A capture's bytes were read from `path` and a load starts.
    void captureRead(const QString& path, std::shared_ptr<const CaptureText> text);
    // The load ended: `loaded` when it got through, `noData` when the capture held no mapping
    // table (the optical offset is then 0), `opticalLine` the line of the capture the reader
    // read the optical offset from (nothing: none).
    void loadEnded(bool loaded, bool noData, std::optional<std::size_t> opticalLine);

    // A session ended and its log was read back as the capture: the table shown was read from
    // its first `shownBytes` bytes (0: the session showed no table); the other two as in
    // loadEnded. Without a table the optical offset stays as it was before the session, with
    // its source: nothing set it to 0. Unless `wholeLogAgrees` (the whole log, opened as a
    // file, gives the same table and offset), the record goes on describing those first bytes,
    // as during the session.
    void sessionEnded(std::size_t shownBytes, bool loaded, std::optional<std::size_t> opticalLine,
                      bool wholeLogAgrees);

    // A session starts: its log at `logPath` receives the bytes that `text` holds as they
    // arrive. Nothing to save until it shows a table.
    void sessionStarted(const QString& logPath, std::shared_ptr<const GrowingCaptureText> text);
    // The session shows a table read from the first `bytes` bytes of its log: `loaded` unless a
    // row could not be read, `opticalLine` the session's line the optical offset was read from
    // (nothing: none). Their SHA-256 is computed on the hashing thread.
    void sessionTableShown(std::size_t bytes, bool loaded, std::optional<std::size_t> opticalLine);
    // Whether the table shown is complete only for now (the port went quiet after its last row;
    // more rows may follow): a record saved then says so.
    void sessionTableProvisional(bool provisional) { m_provisional = provisional; }

    // The path the dialog suggests: the folder of the last record saved (the capture's folder
    // before the first, or when that folder is gone), the capture's name and today's date.
    QString suggestedPath(const QDate& today) const;

    // The folder of the last record saved (empty: none yet); kept in the settings.
    QString recordDir() const { return m_recordDir; }
    void setRecordDir(const QString& folder) { m_recordDir = folder; }

    // Why Save Record has nothing to save now, for the user; empty when it has.
    QString whyNothingToSave() const;

    // Asks where, then writes the record; a failure throws with the reason.
    void save();

signals:
    // The capture's SHA-256 is known (during a session: of the bytes the table shown came from).
    void captureHashed(const QString& digest);

private:
    void updateAction();
    void newCapture(const QString& path);
    void describeFile(RecordContent& content);
    void describeSession(RecordContent& content);
    void describePart(RecordContent& content);
    // The bytes the record hashes: the whole capture, or its first m_readBytes (m_partOnly).
    HashInput hashedPart() const;
    // The SHA-256 of those bytes (a session's: of its first m_sessionBytes), from the hashing
    // thread, or computed now when it has not started or finished.
    QString digestNow();
    QString diskState() const;
    QString opticalSource() const;

    QWidget* m_window;
    TdtmData& m_data;
    std::function<ReaderState()> m_reader;
    QAbstractItemModel* m_rows;
    DeltaChart* m_chart;
    QAction* m_saveAction;
    CaptureHasher* m_hasher;
    QTimer* m_hashDelay;
    RecordChooser m_chooser;

    QString m_capturePath;
    std::shared_ptr<const CaptureText> m_text; // null during a session
    // The results came from the capture's first this many bytes (0: from all of them): a
    // session's log read back may end in a line or a table that the session did not read.
    std::size_t m_readBytes = 0;
    // The record describes and hashes only the first m_readBytes bytes: the rest of a session's
    // log would give other numbers.
    bool m_partOnly = false;
    // During a session: its text, and how many of its first bytes the table shown came from.
    std::shared_ptr<const GrowingCaptureText> m_session;
    std::size_t m_sessionBytes = 0;
    QString m_sessionCarriedFile; // m_opticalFile as the session started
    QDateTime m_modified;         // of the file when it was read
    bool m_loaded = false;
    bool m_noData = false; // the last load found no mapping table
    QString m_recordDir;
    QString m_digest;
    // The file the optical offset was last read from (empty: none since it was last reset),
    // and the line of the capture now loaded it was read from, when it was.
    QString m_opticalFile;
    std::optional<std::size_t> m_opticalLine;
    bool m_provisional = false; // the session's table shown is complete only for now
};

} // namespace corvane::ui
