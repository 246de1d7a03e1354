/*
 * Turns the state of the capture watch and two flags, set by captureDamaged and
 * captureMayHaveChanged, into notes in the message area and a reload button that is shown, hidden
 * or disabled. Each new state or flag ends in showState, which rebuilds the notes from
 * m_loadNotes, so its lines never pile up. captureLoaded begins a new round and has to run once
 * the load has set its own notes, since it takes those as the base.
 */
#include "ReloadBar.h"

#include "MessageArea.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

#include <utility>

namespace corvane::ui {

ReloadBar::ReloadBar(QWidget* window, MessageArea* area, std::function<void()> onReload)
    : QObject(window), m_area(area), m_reload(std::move(onReload)),
      m_button(new QPushButton(QStringLiteral("&Reload"), area)),
      m_shortcut(new QShortcut(QKeySequence(Qt::Key_F5), window))
{
    m_button->setObjectName(QStringLiteral("btnReload"));
    m_button->setToolTip(QStringLiteral("Read the capture file again (F5)"));
    m_button->setAutoDefault(false);
    m_button->setHidden(true);
    m_area->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &ReloadBar::reload);
    m_shortcut->setContext(Qt::WindowShortcut);
    // isHidden reads the button's own flag, so the key follows the offer even while a parent of
    // the button is not shown.
    connect(m_shortcut, &QShortcut::activated, this, [this] {
        // F5 does what the button offers, and nothing while it is not offered.
        if (!m_button->isHidden() && m_button->isEnabled())
            reload();
    });
    connect(&m_watch, &CaptureWatch::stateChanged, this, &ReloadBar::showState);
}

void ReloadBar::captureLoaded(const QString& path, const std::optional<FileStamp>& asRead)
{
    // Taken before showState adds its lines; read afterwards, they would count the bar's own lines
    // as notes of the load.
    m_loadNotes = m_area->messages();
    m_damaged = false;
    m_mayHaveChanged = false;
    m_watch.watch(path, asRead);
    showState(m_watch.state());
}

void ReloadBar::captureDamaged()
{
    if (m_damaged)
        return;
    m_damaged = true;
    showState(m_watch.state());
}

void ReloadBar::captureMayHaveChanged()
{
    if (m_mayHaveChanged)
        return;
    m_mayHaveChanged = true;
    showState(m_watch.state());
}

void ReloadBar::showState(CaptureWatch::State state)
{
    QString line;
    switch (state) {
    case CaptureWatch::State::Unchanged:
        break;
    case CaptureWatch::State::Changed:
        line = QStringLiteral("The capture file has changed.");
        break;
    case CaptureWatch::State::BeingWritten:
        line = QStringLiteral("The capture is still being written; stop the capture in the "
                              "terminal program to reload.");
        break;
    case CaptureWatch::State::Gone:
        line = QStringLiteral("The capture file has been deleted or renamed.");
        break;
    }
    // A flag alone is enough to offer the reload: Unchanged with m_damaged set leaves the line
    // empty, yet the button is shown and enabled.
    m_button->setHidden(line.isEmpty() && !m_damaged && !m_mayHaveChanged);
    m_button->setEnabled(state != CaptureWatch::State::BeingWritten);
    // Each prepend goes to the top, so Changed with m_damaged gives the changed line, the cut
    // short line, then the load's notes.
    QStringList messages = m_loadNotes;
    if (m_damaged)
        messages.prepend(QStringLiteral("The capture file was cut short while it was shown: the "
                                        "part it lost shows as zeros on the Input page (the "
                                        "numbers were read before)."));
    else if (m_mayHaveChanged)
        messages.prepend(QStringLiteral("The capture file may have been changed while it was "
                                        "shown, before this program could copy it: the Input "
                                        "page may show the new bytes (the numbers were read "
                                        "before)."));
    if (!line.isEmpty())
        messages.prepend(line);
    m_area->setMessages(messages);
}

void ReloadBar::reload()
{
    m_reload();
}

} // namespace corvane::ui
