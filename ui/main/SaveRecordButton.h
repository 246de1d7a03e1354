#pragma once

#include <functional>

class QAction;
class QPushButton;
class QShortcut;
class QWidget;

namespace corvane::ui {

// `btnSaveRecord`: Save Record as a button in the bottom panel, enabled with `action`. The
// window places it left of Close, where no other control stands.
QPushButton* makeSaveRecordButton(QWidget* panel, QAction* action);

// Ctrl+S while `action` is disabled, so a press with nothing to save still gets an answer
// (`onPress`); while the action is enabled, its own shortcut takes the key.
QShortcut* makeNothingToSaveShortcut(QWidget* window, QAction* action,
                                     std::function<void()> onPress);

} // namespace corvane::ui
