#pragma once

// The window of a harness connected to a pseudo-terminal that stands in for the prober's port.
// Linux only.

#include "WindowHarness.h"

#include "../live/PseudoTerminal.h"

#include "ConnectSettings.h"
#include "MessageArea.h"
#include "SerialSession.h"

#include <QTemporaryDir>

namespace corvane::ui {

inline constexpr int quietMs = 40;

inline QByteArray basicTable()
{
    return "waf#  slot#     min     mid    max    low    mid    high    thickness   status\r\n"
           "   1     1     1000    1100   1200   1003   1103   1203     25.1     ok\r\n"
           "   2     2     2000    2100   2200   2005   2105   2205     25.3     ok\r\n"
           "   3     3     3000    3100   3200   2994   3094   3194     24.9     ok\r\n";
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

    // Ends the session through the same button (Disconnect while connected).
    bool endSession()
    {
        QTest::mouseClick(part<QPushButton>(*w, "btnConnect"), Qt::LeftButton);
        return !session()->isActive();
    }

    QString strip() const { return part<MessageArea>(*w, "pnlMessage")->text(); }
    QString newValue() const { return lblThru(*w)->text(); }
    int rows() const { return dtsData(*w)->rowCount(); }

    QByteArray log() const
    {
        QFile file(session()->logPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace corvane::ui
