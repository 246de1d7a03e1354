/*
 * Waits for lease break notices on a separate thread and, for each wake-up, releases the broken
 * leases and emits released. Without a notice descriptor the thread is never started, and the
 * destructor's quit and wait then return at once.
 */
#include "LeaseBreakWatch.h"

#include "FileMapping.h"
#include "LeaseBreakNotice.h"

#include <QSocketNotifier>

namespace corvane::ui {

LeaseBreakWatch::LeaseBreakWatch(QObject* parent) : QObject(parent)
{
#if defined(Q_OS_LINUX)
    const int notices = corvane::leaseBreakNotifier();
    if (notices < 0)
        return;
    m_thread.setObjectName(QStringLiteral("lease breaks"));
    // Made on the thread that watches it, and gone with that thread's event loop.
    connect(&m_thread, &QThread::started, [this, notices] {
        auto* notifier = new QSocketNotifier(notices, QSocketNotifier::Read);
        connect(&m_thread, &QThread::finished, notifier, &QObject::deleteLater);
        // The notifier is the context object, so this runs on the watching thread; with this as
        // context it would wait for the window's.
        connect(notifier, &QSocketNotifier::activated, notifier, [this, notices] {
            corvane::drainLeaseBreakNotices(notices);
            // Drained first, so that a notice arriving during the release wakes the notifier
            // again.
            corvane::FileMapping::releaseBrokenLeases();
            emit released();
        });
    });
    m_thread.start();
#endif
}

LeaseBreakWatch::~LeaseBreakWatch()
{
    m_thread.quit();
    m_thread.wait();
}

} // namespace corvane::ui
