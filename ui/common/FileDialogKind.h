#pragma once

class QFileDialog;

namespace corvane::ui {

// Which file dialog: the system's own where Qt uses one by default (Windows), or Qt's own, whose
// widgets a test can reach and answer.
enum class DialogKind
{
    System,
    QtOwn
};

// Sets up a file dialog as `kind` says: the system's dialog where the platform has one, else
// Qt's own, sized so that its name, size, type and date columns can be read.
void useDialogKind(QFileDialog& dialog, DialogKind kind);

// Whether `dialog` shows as the system's own: Qt then builds none of its own widgets. The
// system's dialog changes a name's ending with the file type itself, and its name box takes
// what QFileDialog::selectFile hands it once open as a whole path.
bool isSystemDialog(const QFileDialog& dialog);

} // namespace corvane::ui
