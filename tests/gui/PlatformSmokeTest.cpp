// The window on the platform a user has, not the offscreen one: start, Open Log through the
// injected chooser, the grid shows the rows and the results, close, the settings are written.
// The Windows build runs it under Wine with the real "windows" platform on a virtual screen.
#include "WindowHarness.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>

using namespace corvane::ui;

class PlatformSmokeTest : public QObject
{
    Q_OBJECT

private slots:
    void openLogShowsRowsAndCloseWritesSettings();
};

void PlatformSmokeTest::openLogShowsRowsAndCloseWritesSettings()
{
    const QByteArray expected = qgetenv("CORVANE_EXPECTED_PLATFORM");
    if (!expected.isEmpty())
        QCOMPARE(QGuiApplication::platformName(), QString::fromLatin1(expected));

    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    h.openLog(WindowHarness::fixture("basic.log"));
    auto* grid = w.findChild<QAbstractItemView*>(QStringLiteral("grdResults"));
    QVERIFY(grid);
    QCOMPARE(grid->model()->rowCount(), 3);
    auto* thru = w.findChild<QLabel*>(QStringLiteral("lblThru"));
    QVERIFY(thru);
    QCOMPARE(thru->text(), QStringLiteral("123"));
    QCOMPARE(h.errors, QStringList());
    // The capture's columns line up: the capture view's face is fixed-pitch here too (a
    // platform that lists no fonts, offscreen under Wine, has no face to check).
    auto* capture = w.findChild<QWidget*>(QStringLiteral("mmoOrig"));
    QVERIFY(capture);
    if (!QFontDatabase::families().isEmpty())
        QVERIFY2(QFontInfo(capture->font()).fixedPitch(),
                 qPrintable(QFontInfo(capture->font()).family()));

    w.close();
    h.exit();
    const QByteArray ini = h.readIni();
    QVERIFY2(ini.contains("[Main]"), ini.constData());
    QVERIFY2(
        ini.contains("Dir=" + QDir::toNativeSeparators(QStringLiteral(CORVANE_FIXTURES)).toUtf8()),
        ini.constData());
}

QTEST_MAIN(PlatformSmokeTest)
#include "PlatformSmokeTest.moc"
