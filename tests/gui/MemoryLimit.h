#pragma once

// A machine out of memory, for a moment: the address space this process may take is limited to
// what it holds now and `moreBytes` more, until the object ends. An allocation beyond that
// fails as it would on a full machine (Qt and the standard library throw std::bad_alloc).
// Linux only, and not under the address sanitizer, which maps far more than it uses; whyNone()
// says why there is no limit, for the test to skip with:
//     MemoryLimit limit(16 << 20);
//     if (!limit.whyNone().isEmpty())
//         QSKIP(qPrintable(limit.whyNone()));

#include <QByteArray>
#include <QFile>
#include <QString>

#ifdef Q_OS_LINUX
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_ADDRESS_SANITIZER 1
#endif
#endif

namespace corvane::ui {

class MemoryLimit
{
public:
    explicit MemoryLimit(qint64 moreBytes)
    {
#if defined(CORVANE_ADDRESS_SANITIZER)
        Q_UNUSED(moreBytes);
        m_why = QStringLiteral("the address sanitizer maps more than a limit leaves");
#elif defined(Q_OS_LINUX)
        QFile status(QStringLiteral("/proc/self/statm"));
        bool ok = status.open(QIODevice::ReadOnly);
        const qint64 pages = ok ? status.readAll().split(' ').value(0).toLongLong(&ok) : 0;
        if (!ok || ::getrlimit(RLIMIT_AS, &m_old) != 0) {
            m_why = QStringLiteral("the address space in use is not known");
            return;
        }
        // Large blocks come from new mappings, never from the free space that earlier tests
        // left in the heap, so they meet the limit whatever ran before.
        ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        rlimit limited = m_old;
        limited.rlim_cur = static_cast<rlim_t>(pages * ::sysconf(_SC_PAGESIZE) + moreBytes);
        if (::setrlimit(RLIMIT_AS, &limited) != 0)
            m_why = QStringLiteral("cannot limit the address space: ") + qt_error_string();
        else
            m_limited = true;
#else
        Q_UNUSED(moreBytes);
        m_why = QStringLiteral("the address space is limited on Linux only");
#endif
    }

    ~MemoryLimit()
    {
        lift();
    }
    MemoryLimit(const MemoryLimit&) = delete;
    MemoryLimit& operator=(const MemoryLimit&) = delete;

    // Ends the limit before the object does.
    void lift()
    {
#ifdef Q_OS_LINUX
        if (m_limited)
            ::setrlimit(RLIMIT_AS, &m_old);
#endif
        m_limited = false;
    }

    QString whyNone() const
    {
        return m_why;
    }

private:
#ifdef Q_OS_LINUX
    rlimit m_old = {};
#endif
    QString m_why;
    bool m_limited = false;
};

} // namespace corvane::ui
