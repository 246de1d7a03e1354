// The calculator's entry: one copy per user session, then the data module and the main window.
#include "CorvaneMain.h"
#include "Data.h"
#include "SingleInstance.h"
#include "UiTexts.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);

    corvane::SingleInstance instance(
        corvane::SingleInstance::lockNameFor(QCoreApplication::applicationFilePath()));
    if (!instance.claim())
        return instance.activateFirst() ? 0 : 1;

    QApplication::setApplicationName(corvane::ui::applicationTitle());
    corvane::TdtmData dtmData;
    TfrmCorvaneMain frmCorvaneMain(dtmData);
    QObject::connect(&instance, &corvane::SingleInstance::activationRequested, &frmCorvaneMain,
                     &TfrmCorvaneMain::activateFromOtherInstance);
    frmCorvaneMain.show();
    return QApplication::exec();
}
