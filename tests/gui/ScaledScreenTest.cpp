// The window on a 1600 by 1100 screen at 150%, as many Windows laptops have: the platform and
// the scale are set before the application starts (Wine hands no QT_* variable of the build
// machine to a Windows program, so the test sets them itself).
#include "WindowHarness.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

using namespace corvane::ui;

class ScaledScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void screenIsScaled();
    void firstStartKeepsTheButtonsOnTheScreen();
};

void ScaledScreenTest::screenIsScaled()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    QCOMPARE(screen->devicePixelRatio(), 1.5);
    QVERIFY2(qAbs(screen->availableGeometry().height() - 733) <= 1,
             qPrintable(QString::number(screen->availableGeometry().height())));
}

void ScaledScreenTest::firstStartKeepsTheButtonsOnTheScreen()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.show());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QTRY_VERIFY2(screen.contains(w.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(w.frameGeometry().x())
                                .arg(w.frameGeometry().y())
                                .arg(w.frameGeometry().width())
                                .arg(w.frameGeometry().height())));
    QCOMPARE(w.frameGeometry().left(), 196);
    for (const char* name : {"btnOpen", "btnClose"}) {
        auto* button = part<QPushButton>(w, name);
        const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
        QVERIFY2(screen.contains(onScreen), name);
    }
    h.exit();
}

int main(int argc, char* argv[])
{
    // The offscreen platform's screen from a file, named relative to the current folder: a
    // drive letter's colon would end the platform option.
    QTemporaryDir folder;
    if (!folder.isValid() || !QDir::setCurrent(folder.path()))
        return 1;
    QFile config(QStringLiteral("screen.json"));
    if (!config.open(QIODevice::WriteOnly) ||
        config.write(R"({"screens": [{"name": "Laptop", "x": 0, "y": 0, "width": 1600,
                         "height": 1100, "logicalDpi": 96, "logicalBaseDpi": 96,
                         "dpr": 1}]})") < 0)
        return 1;
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=screen.json");
    qputenv("QT_SCALE_FACTOR", "1.5");
    QApplication app(argc, argv);
    ScaledScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ScaledScreenTest.moc"
