#pragma once

#include "FileDialogKind.h"

#include <QString>

#include <functional>
#include <memory>

class QFileDialog;
class QWidget;

namespace corvane::ui {

enum class RecordFormat
{
    Pdf,
    Text
};

// Where the user wants the record, and in which format; an empty path means cancelled.
struct RecordTarget
{
    QString path;
    RecordFormat format = RecordFormat::Pdf;
};

// Asks where to save the record, starting with `suggestedPath`. The window takes one of these
// so tests can answer it.
using RecordChooser = std::function<RecordTarget(QWidget* parent, const QString& suggestedPath)>;

// The file types the save dialog offers, PDF first.
QString pdfRecordFilter();
QString textRecordFilter();

// The format for a chosen name: its ".pdf" or ".txt" ending when it has one, else the file
// type chosen in the dialog.
RecordFormat recordFormatFor(const QString& path, const QString& selectedFilter);

// The name as typed, from what the system's dialog returned: it adds the chosen type's ending
// to a name that ends in another type's ("W-manual.txt" under the PDF type comes back as
// "W-manual.txt.pdf"), where the ending typed is meant to choose the type.
QString typedRecordPath(const QString& returned, const QString& selectedFilter);

// The Save Record dialog: the same kind of file dialog as Open Log, saving, in the folder of
// `suggestedPath` with its name and the type of its ending.
std::unique_ptr<QFileDialog> makeRecordFileDialog(QWidget* parent, const QString& suggestedPath,
                                                  DialogKind kind = DialogKind::System);

// Runs that dialog. A name whose ending names a type is saved as that type, under that name.
RecordTarget chooseRecordFile(QWidget* parent, const QString& suggestedPath);

} // namespace corvane::ui
