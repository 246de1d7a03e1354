#include "RecordChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace corvane::ui {

namespace {

// The ending of the record a file type writes.
QString suffixOf(const QString& filter)
{
    return filter == textRecordFilter() ? QStringLiteral("txt") : QStringLiteral("pdf");
}

// The file type whose ending `path` has, or an empty text.
QString filterOfEnding(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const QString& filter : {pdfRecordFilter(), textRecordFilter()}) {
        if (suffix == suffixOf(filter))
            return filter;
    }
    return {};
}

// Whether the record may go over the file at `path` that the dialog did not ask about.
bool mayReplace(QWidget* parent, const QString& path)
{
    return QMessageBox::warning(parent, QStringLiteral("Save Record"),
                                QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                    .arg(QDir::toNativeSeparators(path)),
                                QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::No) == QMessageBox::Yes;
}

} // namespace

QString pdfRecordFilter()
{
    return QStringLiteral("PDF record (*.pdf)");
}

QString textRecordFilter()
{
    return QStringLiteral("Text record (*.txt)");
}

RecordFormat recordFormatFor(const QString& path, const QString& selectedFilter)
{
    const QString filter = filterOfEnding(path);
    return (filter.isEmpty() ? selectedFilter : filter) == textRecordFilter() ? RecordFormat::Text
                                                                              : RecordFormat::Pdf;
}

QString typedRecordPath(const QString& returned, const QString& selectedFilter)
{
    // The system's dialog adds the type's ending unless the name ends in exactly that.
    const QString added = QLatin1Char('.') + suffixOf(selectedFilter);
    if (!returned.endsWith(added))
        return returned;
    const QString typed = returned.chopped(added.size());
    return !filterOfEnding(typed).isEmpty() && !typed.endsWith(added) ? typed : returned;
}

std::unique_ptr<QFileDialog> makeRecordFileDialog(QWidget* parent, const QString& suggestedPath,
                                                  DialogKind kind)
{
    const QFileInfo suggested(suggestedPath);
    auto dialog = std::make_unique<QFileDialog>(parent, QStringLiteral("Save Record"),
                                                suggested.absolutePath());
    dialog->setObjectName(QStringLiteral("dlgSaveRecord"));
    useDialogKind(*dialog, kind);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters({pdfRecordFilter(), textRecordFilter()});
    // The type of the name suggested, PDF unless it ends in another type's ending.
    const QString filter = filterOfEnding(suggested.fileName());
    dialog->selectNameFilter(filter.isEmpty() ? pdfRecordFilter() : filter);
    dialog->setDefaultSuffix(suffixOf(dialog->selectedNameFilter()));
    dialog->selectFile(suggested.fileName());
    if (isSystemDialog(*dialog))
        return dialog;
    // Choosing the other file type changes the ending of the name typed, or gives a name
    // without one the type's ending.
    QFileDialog* d = dialog.get();
    QObject::connect(d, &QFileDialog::filterSelected, d, [d](const QString& filter) {
        const QString suffix = suffixOf(filter);
        d->setDefaultSuffix(suffix);
        const QStringList files = d->selectedFiles();
        if (files.isEmpty() || QFileInfo(files.constFirst()).isDir())
            return;
        const QFileInfo typed(files.constFirst());
        const QString stem = filterOfEnding(typed.fileName()).isEmpty() ? typed.fileName()
                                                                        : typed.completeBaseName();
        d->selectFile(stem + QLatin1Char('.') + suffix);
    });
    return dialog;
}

RecordTarget chooseRecordFile(QWidget* parent, const QString& suggestedPath)
{
    QString start = suggestedPath;
    for (;;) {
        const auto dialog = makeRecordFileDialog(parent, start);
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            return {};
        const QString returned = dialog->selectedFiles().constFirst();
        const QString filter = dialog->selectedNameFilter();
        const QString path = isSystemDialog(*dialog) ? typedRecordPath(returned, filter) : returned;
        // The dialog asked before replacing the name it returned, not the one typed.
        if (path != returned && QFileInfo::exists(path) && !mayReplace(parent, path)) {
            start = path;
            continue;
        }
        return {path, recordFormatFor(path, filter)};
    }
}

} // namespace corvane::ui
