#pragma once

#include "FileStamp.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace corvane::ui {

// Follows the capture file the window shows: whether it still is what was read, has changed,
// is still being written by another program, or is gone. It holds no handle on the file: a
// terminal program may reopen, append to or replace it at any time.
//
// The file system watcher reports most changes at once; a check of size, time stamp and file
// identity once a second catches the rest (network shares, a file replaced by a rename) and
// sees a writer close the file, which no watcher reports.
class CaptureWatch : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        Unchanged,    // as read (or nothing is watched)
        Changed,      // changed since it was read, and can be read whole now
        BeingWritten, // changed, and another program still holds it open for writing
        Gone,         // deleted or renamed away
    };
    Q_ENUM(State)

    // The file's stamp now; nothing when there is no file at `path`.
    static std::optional<FileStamp> stampOf(const QString& path);

    explicit CaptureWatch(QObject* parent = nullptr);

    // Follows `path`, whose content as read had `asRead` (taken before the read, so that a
    // change during the read is not missed).
    void watch(const QString& path, const std::optional<FileStamp>& asRead);
    void stop();

    QString path() const { return m_path; }
    State state() const { return m_state; }

    // Looks at the file now (the watcher and the timer call it).
    void check();

signals:
    void stateChanged(CaptureWatch::State state);

private:
    void watchPaths();

    QString m_path;
    std::optional<FileStamp> m_asRead;
    State m_state = State::Unchanged;
    QFileSystemWatcher m_watcher;
    QTimer m_poll;
};

} // namespace corvane::ui
