#pragma once

// The window of a harness connected to a pseudo-terminal that stands in for the prober's port.
// Linux only.

#include "WindowHarness.h"

#include "../live/PseudoTerminal.h"

#include "ConnectSettings.h"
#include "MessageArea.h"
#include "SerialSession.h"

#include <QTemporaryDir>

#include <optional>

namespace corvane::ui {

inline constexpr int quietMs = 40;

inline QByteArray basicTable()
{
    return "waf#  slot#     min     mid    max    low    mid    high    thickness   status\r\n"
           "   1     1     1000    1100   1200   1003   1103   1203     25.1     ok\r\n"
           "   2     2     2000    2100   2200   2005   2105   2205     25.3     ok\r\n"
           "   3     3     3000    3100   3200   2994   3094   3194     24.9     ok\r\n";
}

// A capture opened as a file in a window of its own, as an engineer opens a session log later:
// what that window shows, to hold against the session's window. Its error boxes are taken here.
struct OpenedAsFile
{
    QStringList errors;
    QString newValue;
    QString averageDelta;
    QString opticalOffset;
    int rows = 0;
    QString strip;
};

// Opens `path` so, with the rows `ticked` ticked too (the first is ticked by the load).
inline OpenedAsFile openedAsFile(const QString& path, const QList<int>& ticked = {})
{
    WindowHarness file;
    TfrmCorvaneMain& w = file.start();
    file.openLog(path);
    for (const int row : ticked) {
        if (!setTicked(w, row))
            file.errors << QStringLiteral("row %1 cannot be ticked").arg(row);
    }
    return {file.takeErrors(),      lblThru(w)->text(),
            lblAvgDelta(w)->text(), lblOptOffset(w)->text(),
            dtsData(w)->rowCount(), part<MessageArea>(w, "pnlMessage")->text()};
}

// The same for `bytes` written to a file (the first bytes of a log, say).
inline OpenedAsFile openedAsFile(const QByteArray& bytes)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("first-bytes.log"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {{QStringLiteral("%1 cannot be written").arg(path)}, {}, {}, {}, 0, {}};
    file.close();
    return openedAsFile(path);
}

// A session in the window of a harness, on a pseudo-terminal.
struct LiveHarness
{
    WindowHarness h;
    corvane::live::PseudoTerminal pty;
    TfrmCorvaneMain* w = nullptr;
    QTemporaryDir logs;
    QStringList questions;
    bool answer = true;

    ConnectSettings settings() const
    {
        ConnectSettings s;
        s.portName = pty.slavePath();
        s.logFolder = logs.path();
        s.quietMs = quietMs;
        return s;
    }

    corvane::live::SerialSession* session() const
    {
        return part<corvane::live::SerialSession>(*w, "FSession");
    }

    // Starts the window and connects through the Connect button with `s`.
    bool connect(const ConnectSettings& s)
    {
        w = &h.start();
        if (!h.showAt(TfrmCorvaneMain::minimumOuterSize))
            return false;
        w->setConnectChooser([s](QWidget*, const ConnectSettings&) { return s; });
        w->setLiveQuestion([this](QWidget*, const QString& question) {
            questions << question;
            return answer;
        });
        QTest::mouseClick(part<QPushButton>(*w, "btnConnect"), Qt::LeftButton);
        return session()->isActive();
    }

    // Connects with settings(), sends `bytes` and waits until the grid shows `rows` rows: the
    // start of most sessions. False when a step fails.
    bool connectAndShow(const QByteArray& bytes, int rows = 3)
    {
        return connect(settings()) && pty.write(bytes) &&
               QTest::qWaitFor([this, rows] { return this->rows() == rows; });
    }

    // Ends the session through the same button (Disconnect while connected).
    bool endSession()
    {
        QTest::mouseClick(part<QPushButton>(*w, "btnConnect"), Qt::LeftButton);
        return !session()->isActive();
    }

    // What Connect offers now: the button, and the dialog cancelled.
    std::optional<ConnectSettings> offeredByConnect()
    {
        std::optional<ConnectSettings> offered;
        w->setConnectChooser([&offered](QWidget*, const ConnectSettings& current) {
            offered = current;
            return std::nullopt;
        });
        QTest::mouseClick(part<QPushButton>(*w, "btnConnect"), Qt::LeftButton);
        return offered;
    }

    QString strip() const { return part<MessageArea>(*w, "pnlMessage")->text(); }
    QString newValue() const { return lblThru(*w)->text(); }
    int rows() const { return dtsData(*w)->rowCount(); }

    QByteArray log() const
    {
        QFile file(session()->logPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The session log opened as a file in a window of its own (once the session has ended: a
    // log still being written is not opened).
    OpenedAsFile logAsFile(const QList<int>& ticked = {}) const
    {
        return openedAsFile(session()->logPath(), ticked);
    }
};

} // namespace corvane::ui
