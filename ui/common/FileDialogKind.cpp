#include "FileDialogKind.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeView>

namespace corvane::ui {

void useDialogKind(QFileDialog& dialog, DialogKind kind)
{
#ifdef Q_OS_WIN
    // Windows users expect the system's dialog, which Qt uses there by default.
    if (kind == DialogKind::System)
        return;
#else
    Q_UNUSED(kind); // elsewhere Qt's own dialog looks the same on every desktop
#endif
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    // Its own sizes cut the Size and Date columns ("405...tes"): each column as wide as its
    // widest entry, the name taking the rest, in a dialog with room for them.
    if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = tree->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    const QFontMetrics metrics(dialog.font());
    dialog.resize(metrics.averageCharWidth() * 110, metrics.lineSpacing() * 30);
}

bool isSystemDialog(const QFileDialog& dialog)
{
    return dialog.layout() == nullptr;
}

} // namespace corvane::ui
