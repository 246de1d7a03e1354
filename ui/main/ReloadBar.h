#pragma once

#include "CaptureWatch.h"

#include <QObject>
#include <QStringList>

#include <functional>

class QPushButton;
class QShortcut;
class QWidget;

namespace corvane::ui {

class MessageArea;

// Tells the user in the message area when the capture on screen no longer matches its file,
// and offers the reload (the Reload button, `btnReload`, and F5). Nothing on screen changes
// until the user reloads. While another program still writes the file, the reload waits: the
// button stays disabled until the writer closes the file.
class ReloadBar : public QObject
{
    Q_OBJECT

public:
    ReloadBar(QWidget* window, MessageArea* area, std::function<void()> reload);

    // After every load that replaced the capture: follow `path` from now on; the notes the
    // load left in the message area stay beside the bar's line.
    void captureLoaded(const QString& path, const std::optional<FileStamp>& asRead);

    // The capture on screen lost pages to a writer (the lease on its file ran out before the
    // window let it go): say so until the next load.
    void captureDamaged();

    // The capture on screen was made private only after the lease on its file had run out: a
    // writer may have changed what the Input page shows. Said until the next load.
    void captureMayHaveChanged();

    CaptureWatch& watch() { return m_watch; }

private:
    void showState(CaptureWatch::State state);
    void reload();

    MessageArea* m_area;
    std::function<void()> m_reload;
    QPushButton* m_button;
    QShortcut* m_shortcut;
    CaptureWatch m_watch;
    QStringList m_loadNotes;
    bool m_damaged = false;
    bool m_mayHaveChanged = false;
};

} // namespace corvane::ui
