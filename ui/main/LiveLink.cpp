/*
 * Turns the button, the shortcut and connections asked for from outside into connectRequested and
 * disconnectRequested. The dialog's path and connectTo both pass their settings through remember
 * before they emit, and go on when saving fails. No port is opened here: the session answers the
 * signals and reports back through setConnected, and that flag decides what the next click does.
 */
#include "LiveLink.h"

#include "ErrorBox.h"
#include "IniFile.h"
#include "PortFault.h"
#include "PortNames.h"
#include "SettingsFile.h"

#include <QAction>
#include <QMessageBox>
#include <QPushButton>

namespace corvane::ui {

namespace {

// Both texts have their mnemonic on the same letter, so Alt+N works in either state.
const QString connectText = QStringLiteral("Co&nnect...");
const QString disconnectText = QStringLiteral("Disco&nnect");

bool askWithMessageBox(QWidget* parent, const QString& question)
{
    // No is the default button, so pressing Enter without thinking does not end a session.
    return QMessageBox::question(parent, parent ? parent->windowTitle() : QString(), question,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

} // namespace

LiveLink::LiveLink(QWidget* window, QWidget* buttonPanel, corvane::SettingsFile& settings,
                   std::function<QString()> lastDir)
    : QObject(window), m_window(window), m_settings(settings), m_lastDir(std::move(lastDir)),
      m_button(new QPushButton(connectText, buttonPanel)),
      m_action(new QAction(connectText, window)), m_chooser(&askConnectSettings),
      m_question(&askWithMessageBox)
{
    // Beside Open Log (15, 5, 85, 25), in the free space before the Close button.
    m_button->setObjectName(QStringLiteral("btnConnect"));
    m_button->setToolTip(QStringLiteral("Read the prober's debug port live (Ctrl+K)"));
    m_button->setGeometry(105, 5, 85, 25);
    m_action->setObjectName(QStringLiteral("mniConnect"));
    m_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    m_action->setShortcutContext(Qt::WindowShortcut);
    // Added to the window itself, the action answers Ctrl+K without depending on a menu that shows
    // it.
    window->addAction(m_action);
    connect(m_button, &QPushButton::clicked, this, &LiveLink::connectOrDisconnect);
    connect(m_action, &QAction::triggered, this, &LiveLink::connectOrDisconnect);
}

ConnectSettings LiveLink::savedSettings() const
{
    // Kept settings are newer than those in the file, so they win. Otherwise the file is read
    // afresh at each call.
    if (m_kept)
        return *m_kept;
    return readConnectSettings(corvane::IniFile(m_settings.path()), m_lastDir());
}

corvane::SettingsWrite LiveLink::remember(const ConnectSettings& settings)
{
    corvane::SettingsWrite written = m_settings.write(
        [&settings](corvane::IniFile& ini) { writeConnectSettings(ini, settings); });
    // If port A is written and port B then cannot be, B is kept and offered next. Once port C is
    // written the kept copy must go, or it would hide C behind B.
    if (written.outcome == corvane::SettingsWrite::Outcome::Written)
        m_kept.reset();
    else
        m_kept = settings;
    return written;
}

void LiveLink::connectOrDisconnect()
{
    runHandler(m_window, [this] {
        if (m_connected) {
            emit disconnectRequested();
            return;
        }
        // The dialog opens with the saved settings; cancelling it leaves them unchanged and emits
        // nothing.
        const std::optional<ConnectSettings> chosen = m_chooser(m_window, savedSettings());
        if (!chosen)
            return;
        // The session starts whether or not the settings could be kept.
        const corvane::SettingsWrite written = remember(*chosen);
        if (written.outcome == corvane::SettingsWrite::Outcome::Failed)
            showErrorBox(m_window, written.message.toStdString());
        else if (written.untold)
            emit settingsFileNotOurs(written.message);
        emit connectRequested(*chosen);
    });
}

ConnectSettings LiveLink::settingsFor(const QString& port, int baudRate) const
{
    // With COM3 at 9600 saved, asking for COM5 at rate 0 gives COM5 at 9600 without a serial
    // number, while a rate of 115200 replaces the 9600. The port name is normalized before it is
    // compared and stored.
    ConnectSettings settings = savedSettings();
    const QString name = normalizedPortName(port);
    // The saved adapter's serial number belongs to the saved port only.
    if (name != settings.portName)
        settings.portSerialNumber.clear();
    settings.portName = name;
    if (baudRate > 0)
        settings.baudRate = baudRate;
    return settings;
}

void LiveLink::connectTo(const QString& port, int baudRate)
{
    const ConnectSettings settings = settingsFor(port, baudRate);
    // Kept as the dialog's choice is, so that Connect offers this port next. The session starts
    // whether or not they could be kept; no box interrupts a connection asked for from outside.
    const corvane::SettingsWrite written = remember(settings);
    if (written.outcome == corvane::SettingsWrite::Outcome::Failed)
        emit settingsNotRemembered(
            QStringLiteral("%1. Connect offers %2 again only until the calculator closes.")
                .arg(written.message, corvane::live::portDisplayName(settings.portName)));
    else if (written.untold)
        emit settingsFileNotOurs(written.message);
    emit connectRequested(settings);
}

void LiveLink::setConnected(bool connected)
{
    // Only records and shows the state; it neither starts nor ends a session. Button and action
    // change together because both lead to connectOrDisconnect, which acts on this flag.
    m_connected = connected;
    m_button->setText(connected ? disconnectText : connectText);
    m_action->setText(connected ? disconnectText : connectText);
    m_button->setToolTip(connected ? QStringLiteral("End the session; its log stays (Ctrl+K)")
                                   : QStringLiteral("Read the prober's debug port live (Ctrl+K)"));
}

bool LiveLink::endSessionFirst(const QString& why)
{
    if (!m_connected)
        return true;
    if (!m_question(m_window, why + QStringLiteral("\n\nEnd the session with the prober first? "
                                                   "Its log keeps every byte received.")))
        return false;
    // The flag is read straight after the signal, so the receiver has to end the session and call
    // setConnected(false) within the emit. Over a queued connection the flag would still be true
    // here, and the caller would be told that the session goes on.
    emit disconnectRequested();
    return !m_connected;
}

} // namespace corvane::ui
