// The calculator's entry: one copy per user session, then the data module and the main window.
#include "CorvaneMain.h"
#include "CorvaneVersion.h"
#include "Data.h"
#include "Resources.h"
#include "SingleInstance.h"
#include "UiTexts.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

using namespace corvane::ui;

namespace {

// A copy holds the lock but did not come to the front when asked: it is stopped or hung.
// Windows programs have no console, so there the message comes in a box as well.
void reportUnansweringCopy()
{
    const QString text = QStringLiteral(
        "Corvane Calculator is already running but does not answer. Close it (or end its "
        "process) and start the calculator again.");
    std::fprintf(stderr, "%s\n", qPrintable(text));
#ifdef Q_OS_WIN
    QMessageBox::warning(nullptr, corvane::ui::applicationTitle(), text);
#endif
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);

    corvane::SingleInstance instance(
        corvane::SingleInstance::lockNameFor(QCoreApplication::applicationFilePath()));
    if (!instance.claim()) {
        if (instance.activateFirst())
            return 0;
        reportUnansweringCopy();
        return 1;
    }

    QApplication::setApplicationName(corvane::ui::applicationTitle());
    QApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION_TEXT));
    QApplication::setWindowIcon(corvane::ui::resources::applicationIcon());
    corvane::TdtmData dtmData;
    TfrmCorvaneMain frmCorvaneMain(dtmData);
    QObject::connect(&instance, &corvane::SingleInstance::activationRequested, &frmCorvaneMain,
                     &TfrmCorvaneMain::activateFromOtherInstance);
    frmCorvaneMain.show();
    return QApplication::exec();
}
