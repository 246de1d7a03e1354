#pragma once

// A real file system that fills up: a small tmpfs mounted for this test program alone. The
// program first takes a mount namespace of its own (enterPrivateMounts, first thing in main,
// before any thread starts), so its mounts end with it: a test that crashes leaves none
// behind. An ext4 image would not do, since root writes on into its reserved blocks.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace corvane::ui {

// Why this program has no mounts of its own (empty when it has). Set once, by
// enterPrivateMounts().
inline QString& whyNoPrivateMounts()
{
    static QString why = QStringLiteral("the program did not ask for mounts of its own");
    return why;
}

// Gives this process a mount namespace of its own, whose mounts nobody else sees and that
// ends with the process. Call before any thread starts: the namespace is the calling
// thread's.
inline void enterPrivateMounts()
{
#ifdef Q_OS_LINUX
    if (::unshare(CLONE_NEWNS) != 0)
        whyNoPrivateMounts() =
            QStringLiteral("no mount namespace of its own: ") + qt_error_string();
    else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        whyNoPrivateMounts() = QStringLiteral("mounts not private: ") + qt_error_string();
    else
        whyNoPrivateMounts().clear();
#else
    whyNoPrivateMounts() = QStringLiteral("mount namespaces are Linux's");
#endif
}

// A tmpfs of `bytes` bytes and at most `files` files and folders (its root counts as one)
// mounted on `folder`, an empty folder, until the object ends. When it cannot be mounted,
// whyNone() says why, for the test to skip with:
//     SmallFileSystem disk(folder, 256 * 1024, 16);
//     if (!disk.whyNone().isEmpty())
//         QSKIP(qPrintable(disk.whyNone()));
class SmallFileSystem
{
public:
    SmallFileSystem(const QString& folder, qint64 bytes, int files)
        : m_folder(folder), m_why(whyNoPrivateMounts())
    {
#ifdef Q_OS_LINUX
        if (!m_why.isEmpty())
            return;
        const QByteArray options =
            "size=" + QByteArray::number(bytes) + ",nr_inodes=" + QByteArray::number(files);
        if (::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", 0,
                    options.constData()) != 0)
            m_why = QStringLiteral("cannot mount a tmpfs: ") + qt_error_string();
#else
        Q_UNUSED(bytes);
        Q_UNUSED(files);
#endif
    }

    ~SmallFileSystem()
    {
#ifdef Q_OS_LINUX
        if (m_why.isEmpty())
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
#endif
    }

    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    QString whyNone() const
    {
        return m_why;
    }

    // Fills the space with one file, "filler", until the file system refuses more, then
    // frees `leaveFree` bytes of it (whole pages). False when it never filled up.
    bool fillSpace(qint64 leaveFree = 0)
    {
#ifdef Q_OS_LINUX
        const QByteArray path = QFile::encodeName(m_folder + QStringLiteral("/filler"));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        const QByteArray chunk(4096, 'f');
        qint64 size = 0;
        ssize_t written = 0;
        while ((written = ::write(fd, chunk.constData(), chunk.size())) > 0)
            size += written;
        const bool full = written < 0 && errno == ENOSPC;
        const bool freed = ::ftruncate(fd, std::max<qint64>(0, size - leaveFree)) == 0;
        ::close(fd);
        return full && freed;
#else
        Q_UNUSED(leaveFree);
        return false;
#endif
    }

    // Uses up every file entry with empty files "entry-N", so no new file can be made. False
    // when that never happened.
    bool fillEntries()
    {
        for (int n = 0; n < 100000; ++n) {
            QFile entry(m_folder + QStringLiteral("/entry-%1").arg(n));
            if (!entry.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                return true;
        }
        return false;
    }

private:
    QString m_folder;
    QString m_why;
};

} // namespace corvane::ui
