// The calculator's entry: the command line, one copy per user session, then the data module
// and the main window.
#include "CommandLine.h"
#include "CorvaneMain.h"
#include "CorvaneVersion.h"
#include "Data.h"
#include "PortNames.h"
#include "Resources.h"
#include "SignalHandlers.h"
#include "SingleInstance.h"
#include "UiTexts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shellapi.h>
#endif

using namespace corvane::ui;

namespace {

// The arguments after the program name, as UTF-8. Windows hands a window program its command
// line in the ANSI code page, which loses characters: it is read again in UTF-16.
std::vector<std::string> programArguments(int argc, char* argv[])
{
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    std::vector<std::string> args;
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i)
            args.push_back(QString::fromWCharArray(wide[i]).toStdString());
        LocalFree(wide);
    }
    return args;
#else
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
#endif
}

// A message for a program started from a terminal: on stdout or stderr, and in a message box
// on Windows, where a window program has no console.
void tell(const QString& text, bool isError)
{
    std::fputs(text.toLocal8Bit().constData(), isError ? stderr : stdout);
    std::fflush(isError ? stderr : stdout);
#ifdef Q_OS_WIN
    if (isError)
        QMessageBox::warning(nullptr, corvane::ui::applicationTitle(), text.trimmed());
    else
        QMessageBox::information(nullptr, corvane::ui::applicationTitle(), text.trimmed());
#else
    Q_UNUSED(isError);
#endif
}

// --help, --version and a wrong command line answer without a window; on Linux without even
// a display.
int answerWithoutWindow(const corvane::CommandLine& command, int argc, char* argv[])
{
#ifdef Q_OS_WIN
    QApplication app(argc, argv);
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
#endif
    using Action = corvane::CommandLine::Action;
    const QString usage = QString::fromStdString(corvane::usageText());
    switch (command.action) {
    case Action::Help:
        tell(usage, false);
        return 0;
    case Action::Version:
        tell(corvane::ui::applicationTitle() + QStringLiteral(" " CORVANE_VERSION_TEXT "\n"),
             false);
        return 0;
    case Action::Usage:
    case Action::Run:
        break;
    }
    tell(QString::fromStdString(command.error) + u'\n' + usage, true);
    return 2;
}

// A copy holds the lock but did not come to the front when asked: it is stopped or hung.
void reportUnansweringCopy(const QString& file, const QString& port)
{
    const QString notOpened =
        !port.isEmpty() ? QStringLiteral("%1 was not connected. ").arg(port)
        : file.isEmpty()
            ? QString()
            : QStringLiteral("%1 was not opened. ").arg(QDir::toNativeSeparators(file));
    tell(QStringLiteral("Corvane Calculator is already running but does not answer. %1Close it "
                        "(or end its process) and start the calculator again.\n")
             .arg(notOpened),
         true);
}

} // namespace

int main(int argc, char* argv[])
{
    // Before any thread starts: lets a capture be mapped rather than read (the handlers it
    // names).
    corvane::installCaptureSignalHandlers();
    const corvane::CommandLine command = corvane::parseCommandLine(programArguments(argc, argv));
    if (command.action != corvane::CommandLine::Action::Run)
        return answerWithoutWindow(command, argc, argv);

    // The command line is the calculator's own: Qt reads no options from it, so a file name
    // such as "-style" is never taken for one.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);

    // Relative to the folder this start was made in, which the first copy does not share.
    const QString file = command.file.empty()
                             ? QString()
                             : QFileInfo(QString::fromStdString(command.file)).absoluteFilePath();

    // A port named by its path (./pty) likewise; a device name stays one.
    const QString port = command.connectPort.empty()
                             ? QString()
                             : normalizedPortName(QString::fromStdString(command.connectPort));

    corvane::SingleInstance instance(
        corvane::SingleInstance::lockNameFor(QCoreApplication::applicationFilePath()));
    if (!instance.claim()) {
        const bool answered = !port.isEmpty()   ? instance.connectInFirst(port, command.baudRate)
                              : !file.isEmpty() ? instance.openInFirst(file)
                                                : instance.activateFirst();
        if (answered)
            return 0;
        reportUnansweringCopy(file, port);
        return 1;
    }

    QApplication::setApplicationName(corvane::ui::applicationTitle());
    QApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION_TEXT));
    QApplication::setWindowIcon(corvane::ui::resources::applicationIcon());
    corvane::TdtmData dtmData;
    TfrmCorvaneMain frmCorvaneMain(dtmData);
    if (const QString note = instance.uncheckedNote(); !note.isEmpty())
        frmCorvaneMain.addStartNote(note);
    QObject::connect(&instance, &corvane::SingleInstance::activationRequested, &frmCorvaneMain,
                     &TfrmCorvaneMain::activateFromOtherInstance);
    QObject::connect(&instance, &corvane::SingleInstance::openRequested, &frmCorvaneMain,
                     &TfrmCorvaneMain::openFromOtherInstance);
    QObject::connect(&instance, &corvane::SingleInstance::connectRequested, &frmCorvaneMain,
                     &TfrmCorvaneMain::connectFromOtherInstance);
    frmCorvaneMain.show();
    if (!file.isEmpty())
        QTimer::singleShot(0, &frmCorvaneMain,
                           [&frmCorvaneMain, file] { frmCorvaneMain.openFile(file); });
    if (!port.isEmpty())
        QTimer::singleShot(0, &frmCorvaneMain, [&frmCorvaneMain, port, &command] {
            frmCorvaneMain.connectToPort(port, command.baudRate);
        });
    return QApplication::exec();
}
