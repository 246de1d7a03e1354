#include "DeferredOpen.h"

#include <QApplication>

#include <utility>

namespace corvane::ui {

namespace {
// Short enough that the file seems to open with the dialog's closing.
constexpr int retryMs = 100;
} // namespace

DeferredOpen::DeferredOpen(std::function<void(const QString& path)> open, QObject* parent)
    : QObject(parent), m_open(std::move(open))
{
    connect(&m_retry, &QTimer::timeout, this, &DeferredOpen::tryOpen);
}

void DeferredOpen::request(const QString& path)
{
    m_pending = path;
    // Out of the caller's handler first (a socket's), then every retryMs while blocked.
    m_retry.start(0);
}

void DeferredOpen::tryOpen()
{
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        m_retry.setInterval(retryMs);
        return;
    }
    m_retry.stop();
    const QString path = std::exchange(m_pending, QString());
    if (!path.isEmpty())
        m_open(path);
}

} // namespace corvane::ui
