#pragma once

#include "CorvaneMain.h"
#include "Data.h"
#include "ErrorBox.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// One start of the calculator in a folder of its own (for Corvane.ini and Corvane.htm), with
// the Open Log dialog and the error box answered by the test.
class WindowHarness
{
public:
    WindowHarness()
    {
        corvane::ui::setErrorBoxHandler([this](QWidget*, const QString& text) { errors << text; });
    }

    ~WindowHarness()
    {
        window.reset();
        data.reset();
        corvane::ui::setErrorBoxHandler({});
    }

    WindowHarness(const WindowHarness&) = delete;
    WindowHarness& operator=(const WindowHarness&) = delete;

    static QString fixture(const char* name)
    {
        return QDir(QStringLiteral(CORVANE_FIXTURES)).filePath(QString::fromLatin1(name));
    }

    // Starts the program: the data module, then the window.
    TfrmCorvaneMain& start()
    {
        data = std::make_unique<corvane::TdtmData>();
        window = std::make_unique<TfrmCorvaneMain>(*data, folder.path());
        window->setFileChooser([this](QWidget*, const QString& startDir) {
            chooserStarts << startDir;
            return choice;
        });
        return *window;
    }

    // Closes the window as the user does and ends the program.
    void exit()
    {
        if (window)
            window->close();
        window.reset();
        data.reset();
    }

    // Open Log, choosing `path` (an empty path cancels).
    void openLog(const QString& path)
    {
        choice = path;
        QTest::mouseClick(window->btnOpen, Qt::LeftButton);
    }

    QString iniPath() const { return folder.filePath(QStringLiteral("Corvane.ini")); }

    void writeIni(const QByteArray& text) const
    {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QByteArray readIni() const
    {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    std::unique_ptr<corvane::TdtmData> data;
    std::unique_ptr<TfrmCorvaneMain> window;
    QStringList errors;
    QStringList chooserStarts;
    QString choice;
};
