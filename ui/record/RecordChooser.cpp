#include "RecordChooser.h"

#include <QFileDialog>
#include <QFileInfo>

namespace corvane::ui {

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
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        return RecordFormat::Pdf;
    if (suffix == QLatin1String("txt"))
        return RecordFormat::Text;
    return selectedFilter == textRecordFilter() ? RecordFormat::Text : RecordFormat::Pdf;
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
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->selectFile(suggested.fileName());
    // Choosing the other file type changes the name's ending with it.
    QFileDialog* d = dialog.get();
    QObject::connect(d, &QFileDialog::filterSelected, d, [d](const QString& filter) {
        const QString suffix =
            filter == textRecordFilter() ? QStringLiteral("txt") : QStringLiteral("pdf");
        d->setDefaultSuffix(suffix);
        const QStringList files = d->selectedFiles();
        if (!files.isEmpty())
            d->selectFile(QFileInfo(files.constFirst()).completeBaseName() + QLatin1Char('.') +
                          suffix);
    });
    return dialog;
}

RecordTarget chooseRecordFile(QWidget* parent, const QString& suggestedPath)
{
    const auto dialog = makeRecordFileDialog(parent, suggestedPath);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    const QString path = dialog->selectedFiles().constFirst();
    return {path, recordFormatFor(path, dialog->selectedNameFilter())};
}

} // namespace corvane::ui
