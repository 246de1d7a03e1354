#include "DeferredRequest.h"

#include <QApplication>

#include <utility>

namespace corvane::ui {

namespace {
// Short enough that the file seems to open with the dialog's closing.
constexpr int retryMs = 100;
} // namespace

DeferredRequest::DeferredRequest(QObject* parent) : QObject(parent)
{
    connect(&m_retry, &QTimer::timeout, this, &DeferredRequest::tryRun);
}

void DeferredRequest::request(std::function<void()> action)
{
    m_pending = std::move(action);
    // Out of the caller's handler first (a socket's), then every retryMs while blocked.
    m_retry.start(0);
}

void DeferredRequest::tryRun()
{
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        m_retry.setInterval(retryMs);
        return;
    }
    m_retry.stop();
    if (const std::function<void()> action = std::exchange(m_pending, nullptr))
        action();
}

} // namespace corvane::ui
