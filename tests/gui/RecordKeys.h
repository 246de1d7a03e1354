#pragma once

// Saving a record as the user does: Ctrl+S on the window, the save dialog answered by the test.

#include "WindowHarness.h"

#include "RecordChooser.h"

namespace corvane::ui {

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
    if (!w.isVisible()) {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
}

} // namespace corvane::ui
