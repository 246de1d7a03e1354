#pragma once

#include <QObject>
#include <QThread>

namespace corvane::ui {

// Lets a mapped capture's file go as soon as another program opens it for writing (Linux). The
// terminal program's open waits while this program holds its read lease on the capture; a
// thread of its own copies the capture into private memory and releases the lease at once,
// however busy the window is (even while the window itself waits on the file). Afterwards the
// window hears of it through `released`, on its own thread: the file watch then sees the
// change as for any other. Elsewhere nothing is mapped, and this does nothing.
class LeaseBreakWatch : public QObject
{
    Q_OBJECT

public:
    explicit LeaseBreakWatch(QObject* parent = nullptr);
    ~LeaseBreakWatch() override;

signals:
    // Broken leases were answered, or a mapped capture lost pages to a writer: the window
    // looks whether its capture is damaged.
    void released();

private:
    QThread m_thread;
};

} // namespace corvane::ui
