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
    if (kind == DialogKind::System) {
        if (isSystemDialog(dialog)) {
            // The system's dialog keeps the window from input by itself. Were Qt to block the
            // window as well, the activation the window gets back as the dialog closes would be
            // passed on to Qt's hidden stand-in for the dialog, and under Wine no key would
            // reach the window until it is clicked. Without a parent the dialog still belongs to
            // the window (Qt hands it the active window as owner).
            dialog.setParent(nullptr, Qt::Dialog);
            dialog.setWindowModality(Qt::WindowModal);
        }
        return;
    }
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
