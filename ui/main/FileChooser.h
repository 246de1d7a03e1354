#pragma once

#include "FileDialogKind.h"

#include <QString>

#include <functional>
#include <memory>

class QFileDialog;
class QWidget;

namespace corvane::ui {

// Asks the user for a capture file, starting in `startDir`. An empty result means cancelled.
// The window takes one of these so tests and benchmarks can answer it.
using FileChooser = std::function<QString(QWidget* parent, const QString& startDir)>;

// `path` if it is a folder, else its nearest parent folder that exists (the current folder
// when none does).
QString existingFolder(const QString& path);

// The Open Log dialog, in the nearest existing folder of `startDir` with an empty file name. Qt's
// own dialog shows the instruction above the file list; the system's dialog has no room for it,
// so there the instruction is the dialog's title.
std::unique_ptr<QFileDialog> makeCaptureFileDialog(QWidget* parent, const QString& startDir,
                                                   DialogKind kind = DialogKind::System);

// Runs that dialog; the chosen file, or an empty text when the user cancels.
QString chooseCaptureFile(QWidget* parent, const QString& startDir);

} // namespace corvane::ui
