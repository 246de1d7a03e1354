/*
 * Picks a capture file for the window. chooseCaptureFile runs a dialog from makeCaptureFileDialog,
 * which first moves the start folder up to one that exists. The choice between Qt's own dialog and
 * the system's then settles where the instruction goes, and only Qt's own has its grid rebuilt to
 * make room for a label.
 */
#include "FileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

#include <vector>

namespace corvane::ui {

namespace {

// Puts `label` on a new first row of the dialog's grid, above the "Look in" row and the list.
void addInstruction(QFileDialog& dialog, QLabel* label)
{
    // The label can only be placed in a grid. With no layout, or one of another kind, it is
    // dropped and the dialog works without the instruction.
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid) {
        label->deleteLater();
        return;
    }
    struct Placed
    {
        QLayoutItem* item;
        int row, column, rowSpan, columnSpan;
    };
    std::vector<Placed> items;
    // Taking an item moves the later ones down an index, so index 0 is read until the grid is
    // empty. The position is read before takeAt, because a taken item no longer has one.
    while (grid->count() > 0) {
        Placed placed{};
        grid->getItemPosition(0, &placed.row, &placed.column, &placed.rowSpan, &placed.columnSpan);
        placed.item = grid->takeAt(0);
        items.push_back(placed);
    }
    const int columns = grid->columnCount();
    // Stretch belongs to the row and not to its items, so it has to be moved separately. The copy
    // is taken first, since writing row 1 would otherwise overwrite the value meant for row 2.
    std::vector<int> stretches;
    for (int row = 0; row < grid->rowCount(); ++row)
        stretches.push_back(grid->rowStretch(row));
    grid->addWidget(label, 0, 0, 1, columns);
    for (const Placed& placed : items)
        grid->addItem(placed.item, placed.row + 1, placed.column, placed.rowSpan,
                      placed.columnSpan);
    for (int row = 0; row < static_cast<int>(stretches.size()); ++row)
        grid->setRowStretch(row + 1, stretches[static_cast<std::size_t>(row)]);
    grid->setRowStretch(0, 0);
}

} // namespace

QString existingFolder(const QString& path)
{
    QString folder = QDir::cleanPath(QDir::fromNativeSeparators(path));
    // Climbs one level at a time: for /data/logs/old with only /data present, it tries /data/logs
    // and stops at /data. A root is its own parent, and without the test for that a missing drive
    // would loop forever.
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            return QDir::currentPath();
        folder = parent;
    }
    return folder;
}

std::unique_ptr<QFileDialog> makeCaptureFileDialog(QWidget* parent, const QString& startDir,
                                                   DialogKind kind)
{
    // Given a folder that is gone, the dialog would put its last part into the file name box.
    const QString instructionText =
        QStringLiteral("Select the file containing the data capture from the A14 pcb.");
    auto dialog = std::make_unique<QFileDialog>(parent, QStringLiteral("Open Data Capture File"),
                                                existingFolder(startDir));
    dialog->setObjectName(QStringLiteral("dlgFileOpen"));
    // The kind must be set before DontUseNativeDialog is tested below.
    useDialogKind(*dialog, kind);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!dialog->testOption(QFileDialog::DontUseNativeDialog)) {
        dialog->setWindowTitle(instructionText);
        return dialog;
    }
    auto* instruction = new QLabel(instructionText, dialog.get());
    instruction->setObjectName(QStringLiteral("lblInstruction"));
    instruction->setWordWrap(true);
    addInstruction(*dialog, instruction);
    return dialog;
}

QString chooseCaptureFile(QWidget* parent, const QString& startDir)
{
    const auto dialog = makeCaptureFileDialog(parent, startDir);
    // constFirst needs a list that is not empty, hence the second test.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().constFirst();
}

} // namespace corvane::ui
