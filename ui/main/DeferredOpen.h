#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace corvane::ui {

// A file handed over by another start of the program waits here while a modal dialog or a
// menu is open (the Open Log chooser, an error box, the About box, the context menu): a load
// then would run inside that dialog's own loop, under the user's hands. It opens once they
// are closed. Only the newest file waits: an earlier one would be replaced at once.
class DeferredOpen : public QObject
{
    Q_OBJECT

public:
    explicit DeferredOpen(std::function<void(const QString& path)> open, QObject* parent = nullptr);

    // Opens `path` as soon as no modal dialog or menu is open, never within this call.
    void request(const QString& path);
    QString pending() const { return m_pending; }

private:
    void tryOpen();

    std::function<void(const QString&)> m_open;
    QString m_pending;
    QTimer m_retry;
};

} // namespace corvane::ui
