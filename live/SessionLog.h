#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <functional>

namespace corvane::live {

// The session log: every byte received, unchanged, in a new file of its own. Each chunk is
// written to the system when it arrives (no buffer of ours to lose in a crash), and sync()
// puts it on the disk. A write that fails is reported, never retried: the file keeps what was
// written before it.
class SessionLog
{
public:
    SessionLog() = default;
    SessionLog(const SessionLog&) = delete;
    SessionLog& operator=(const SessionLog&) = delete;
    ~SessionLog() { close(); }

    // Creates "capture-YYYYMMDD-HHMMSS.log" (local time `start`) in `folder`, never an existing
    // file: when the name is taken, "capture-YYYYMMDD-HHMMSS-2.log" and so on. False with
    // errorText() when the folder takes no file.
    bool create(const QString& folder, const QDateTime& start);
    // Creates the next part of the session whose first log is `firstPath`, in its folder:
    // its name with "-N" (N from `part` on: "capture-YYYYMMDD-HHMMSS-2.log"), never an
    // existing file. The part number taken, or 0 with errorText() when the folder takes no file
    // (it is gone).
    int createPart(const QString& firstPath, int part);

    // Writes the bytes; the number written, which is less than bytes.size() after an error.
    qint64 write(const QByteArray& bytes);
    // Puts what was written on the disk when anything was written since the last sync.
    // False with errorText() when that fails.
    bool sync();
    // Syncs and closes; nothing when no log is open. False when the sync failed.
    bool close();

    // True when the open log has been deleted (its folder removed): the system still takes
    // writes into it, but none of them stays on the disk.
    bool deleted() const;

    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }
    qint64 size() const { return m_written; }
    QString errorText() const { return m_error; }

private:
    // Opens the first free name that `name(n)` gives for n from `first` on; the n taken, or 0.
    int createFirstFree(const QString& folder, int first, const std::function<QString(int)>& name);

    QFile m_file;
    qint64 m_written = 0;
    bool m_unsynced = false;
    QString m_error;
};

} // namespace corvane::live
