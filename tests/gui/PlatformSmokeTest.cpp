// The window on the platform a user has, not the offscreen one: start, Open Log through the
// injected chooser, the grid shows the rows and the results, close, the settings are written.
// The Windows build runs it under Wine with the real "windows" platform on a virtual screen.
#include "WindowHarness.h"

#include "About.h"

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
    void everyFaceNamedIsFound();
};

namespace {

// The widgets whose face was not found: the face asked for, then the one drawn.
QStringList facesNotFound(const QWidget& top)
{
    QStringList missing;
    QList<const QWidget*> widgets{&top};
    for (const QWidget* child : top.findChildren<QWidget*>())
        widgets << child;
    for (const QWidget* widget : widgets) {
        const QString asked = widget->font().family();
        const QString drawn = QFontInfo(widget->font()).family();
        if (drawn != asked && !QFont::substitutes(asked).contains(drawn))
            missing << QStringLiteral("%1: %2 -> %3").arg(widget->objectName(), asked, drawn);
    }
    missing.removeDuplicates();
    return missing;
}

} // namespace

void PlatformSmokeTest::openLogShowsRowsAndCloseWritesSettings()
{
    const QByteArray expected = qgetenv("CORVANE_EXPECTED_PLATFORM");
    if (!expected.isEmpty())
        QCOMPARE(QGuiApplication::platformName(), QString::fromLatin1(expected));

    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.show());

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

void PlatformSmokeTest::everyFaceNamedIsFound()
{
    // Windows has every face the window and the About box name (the Wine test prefix maps them
    // to the Liberation faces); one that is missing falls back to a face of another shape,
    // which wraps and clips the fixed pixel layout. Elsewhere fontconfig answers with the
    // metric-compatible faces under their own names.
    if (QGuiApplication::platformName() != QStringLiteral("windows"))
        QSKIP("the Windows faces are only found under their own names on Windows");
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.show());
    const QStringList inWindow = facesNotFound(w);
    QVERIFY2(inWindow.isEmpty(), qPrintable(inWindow.join(QStringLiteral(", "))));
    TfrmAbout about(QStringLiteral("version 1.00"));
    const QStringList inAbout = facesNotFound(about);
    QVERIFY2(inAbout.isEmpty(), qPrintable(inAbout.join(QStringLiteral(", "))));
    w.close();
    h.exit();
}

QTEST_MAIN(PlatformSmokeTest)
#include "PlatformSmokeTest.moc"
