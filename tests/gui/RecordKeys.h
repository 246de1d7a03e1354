#pragma once

// Saving a record as the user does (Ctrl+S on the window, the save dialog answered by the test)
// and reading it back.

#include "WindowHarness.h"

#include "RecordChooser.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace corvane::ui {

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A text record read back, its lines ending in LF on every system (Windows writes CR LF).
inline QString recordText(const QString& path)
{
    return QString::fromUtf8(fileBytes(path).replace("\r\n", "\n"));
}

inline QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

inline bool hasPoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// The text of a PDF, page by page, through pdftotext.
inline QStringList pdfPages(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
}

// Ctrl+S on the window, the dialog answered with `target`; `suggested` gets the path the
// dialog was to start with.
inline void saveWithKeys(WindowHarness& h, const RecordTarget& target, QString* suggested = nullptr)
{
    h.window->setRecordChooser([=](QWidget*, const QString& start) {
        if (suggested)
            *suggested = start;
        return target;
    });
    // A shortcut reaches only the active window.
    TfrmCorvaneMain& w = *h.window;
    if (!w.isVisible())
        QVERIFY(h.show());
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
}

// A capture whose mapping table has `rows` rows; the row of slot `wideSlot` (0: none) measures a
// slot of many more digits than the others, which widens two of the record's columns.
inline QByteArray tableCapture(int rows, int wideSlot = 0)
{
    QByteArray capture = "A14 debug monitor V2.3\r\n> map\r\nOptical Offset (to slot 1) 120\r\n\r\n"
                         "waf#  slot#     min     mid    max    low    mid    high    thickness   "
                         "status\r\n";
    for (int i = 1; i <= rows; ++i) {
        const int calc = 1000 + (i * 7919) % 8000;
        const int meas = i == wideSlot ? 123456789 : calc + (i * 31) % 19 - 9;
        capture +=
            QStringLiteral("   %1     %1     %2    %3   %4   %5   %6   %7     25.%8     ok\r\n")
                .arg(i)
                .arg(calc - 100)
                .arg(calc)
                .arg(calc + 100)
                .arg(meas - 100)
                .arg(meas)
                .arg(meas + 100)
                .arg(i % 10)
                .toLatin1();
    }
    return capture;
}

} // namespace corvane::ui
