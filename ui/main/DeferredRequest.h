#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace corvane::ui {

// A file or a port handed over by another start of the program waits here while a modal dialog
// or a menu is open (the Open Log chooser, an error box, the About box, the context menu): a
// load or a connect then would run inside that dialog's own loop, under the user's hands. It
// runs once they are closed. Only the newest request waits: an earlier one would be replaced
// at once.
class DeferredRequest : public QObject
{
    Q_OBJECT

public:
    explicit DeferredRequest(QObject* parent = nullptr);

    // Runs `action` as soon as no modal dialog or menu is open, never within this call.
    void request(std::function<void()> action);

private:
    void tryRun();

    std::function<void()> m_pending;
    QTimer m_retry;
};

} // namespace corvane::ui
