#include "SaveRecordButton.h"

#include <QAction>
#include <QPushButton>
#include <QShortcut>

#include <utility>

namespace corvane::ui {

QPushButton* makeSaveRecordButton(QWidget* panel, QAction* action)
{
    auto* button = new QPushButton(QStringLiteral("&Save Record..."), panel);
    button->setObjectName(QStringLiteral("btnSaveRecord"));
    button->setToolTip(QStringLiteral("Save a record of this calculation as PDF or text (Ctrl+S)"));
    button->setAutoDefault(false);
    button->setEnabled(action->isEnabled());
    QObject::connect(action, &QAction::enabledChanged, button, &QPushButton::setEnabled);
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    return button;
}

QShortcut* makeNothingToSaveShortcut(QWidget* window, QAction* action,
                                     std::function<void()> onPress)
{
    // The key is copied here, so the action needs its shortcut set before this call.
    auto* shortcut = new QShortcut(action->shortcut(), window);
    shortcut->setObjectName(QStringLiteral("scNothingToSave"));
    shortcut->setContext(Qt::WindowShortcut);
    // One of the two holds the key at any time: two enabled ones would be ambiguous.
    shortcut->setEnabled(!action->isEnabled());
    QObject::connect(action, &QAction::enabledChanged, shortcut,
                     [shortcut](bool enabled) { shortcut->setEnabled(!enabled); });
    // With the window as context, the connection ends when the window is destroyed.
    QObject::connect(shortcut, &QShortcut::activated, window, std::move(onPress));
    return shortcut;
}

} // namespace corvane::ui
