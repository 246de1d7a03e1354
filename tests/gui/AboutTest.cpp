// The About box: its controls, the alternation of badge and maker's texts, and its lifetime
// (also when the calculator's About command opens it).
#include "About.h"
#include "BevelPanel.h"
#include "MakerInfo.h"
#include "WindowHarness.h"

#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace corvane::ui;

namespace {

// Opens the About box and checks what its user sees: placement, fonts, texts and pictures, then
// the timed switch between badge and maker's texts, and last that each opening makes a new box.
// The static tests build a box and read its child widgets by object name. The timed tests first
// make the box the active window, since activation is what starts the timer, and then fire the
// timer by hand, so no test waits out an interval. The last test opens the box through the
// program's own calls and works on it from inside the modal event loop.
const QString kVersion = QStringLiteral("version 1.00");

// Shows the box and makes it the active window, as opening it does.
void activate(QWidget& window)
{
    // The order matters: a window must be shown before it can become active, and the wait lets the
    // platform deliver the activation that starts the box's timer.
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// One tick of the alternation timer, without waiting for it.
void tick(QTimer* timer)
{
    // Emitting the signal by name runs whatever is connected to it, but does not touch the timer
    // itself. A changed interval after a tick is therefore the work of the box's own handler.
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
}

// Frame and picture must agree: a sunken frame with the badge visible. isVisible() also needs the
// box itself to be shown, so this is false for a box that was never opened.
bool badgeShowing(const TfrmAbout& box)
{
    return part<QFrame>(box, "bvlBottom")->frameShadow() == QFrame::Sunken &&
           part<QWidget>(box, "imgPoweredBy")->isVisible();
}

// Not simply the negation of badgeShowing(): a box that switched its frame but not its picture
// satisfies neither. isHidden() asks whether the picture itself was hidden, not whether its window
// is on screen.
bool makerShowing(const TfrmAbout& box)
{
    return part<QFrame>(box, "bvlBottom")->frameShadow() == QFrame::Raised &&
           part<QWidget>(box, "imgPoweredBy")->isHidden();
}

} // namespace

// Each test builds its own box, so none depends on the state another leaves behind. QTest calls a
// slot ending in _data first and then runs its partner once for each row.
class AboutTest : public QObject
{
    Q_OBJECT

private slots:
    void window();
    void placements_data();
    void placements();
    void fonts_data();
    void fonts();
    void texts();
    void badgeCoversMakerTexts();
    void panels();
    void pictures();
    void alternates();
    void deactivationStopsAndActivationRestarts();
    void okAndCloseButtonClose();
    void freshBoxAfterEachClose_data();
    void freshBoxAfterEachClose();
};

void AboutTest::window()
{
    TfrmAbout box(kVersion);
    QCOMPARE(box.windowTitle(), QStringLiteral("About Corvane Calculator"));
    QCOMPARE(box.size(), QSize(272, 368));
    // Equal minimum and maximum sizes are what keep the user from resizing the box.
    QCOMPARE(box.minimumSize(), box.maximumSize());
    const Qt::WindowFlags flags = box.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
    // pixelSize() gives -1 for a font set in points, so this also checks that the size was set in
    // pixels.
    QCOMPARE(box.font().pixelSize(), 11);
}

void AboutTest::placements_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    // The object name of the box itself, expected as the parent of the controls that lie directly
    // on it.
    const QString box = QStringLiteral("frmAbout");
    QTest::newRow("bvlBottom") << "bvlBottom" << box << QRect(21, 147, 230, 83);
    // Two pixels inside the frame on either side: the frame covers x 21 to 250, the badge 23 to
    // 248.
    QTest::newRow("imgPoweredBy") << "imgPoweredBy" << box << QRect(23, 147, 226, 80);
    QTest::newRow("pnlBottom") << "pnlBottom" << box << QRect(0, 333, 272, 35);
    // Geometry is relative to the parent, so this button lies at (99, 339) in the box: the panel's
    // top of 333 plus 6.
    QTest::newRow("btnOK") << "btnOK"
                           << "pnlBottom" << QRect(99, 6, 75, 25);
    QTest::newRow("pnlImage") << "pnlImage" << box << QRect(1, 1, 271, 143);
    // Five pixels taller than its panel of 143, which clips the rest. The picture is 107 high and
    // aligned to the top, so only empty label is cut off.
    QTest::newRow("imgAuction") << "imgAuction"
                                << "pnlImage" << QRect(0, 0, 271, 148);
    QTest::newRow("lblCorvane") << "lblCorvane"
                                << "pnlImage" << QRect(1, -5, 269, 55);
    QTest::newRow("lblCalculator") << "lblCalculator"
                                   << "pnlImage" << QRect(1, 45, 269, 55);
    QTest::newRow("pnlVersion") << "pnlVersion"
                                << "pnlImage" << QRect(23, 111, 225, 30);
    QTest::newRow("lblVersion") << "lblVersion"
                                << "pnlVersion" << QRect(12, 6, 201, 18);
    QTest::newRow("pnlNotes") << "pnlNotes" << box << QRect(15, 237, 243, 89);
}

void AboutTest::placements()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    TfrmAbout box(kVersion);
    const QWidget* widget = box.findChild<QWidget*>(name);
    QVERIFY(widget);
    // The parent is checked along with the rectangle, since the same numbers under another parent
    // would mean another place on screen.
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->geometry(), geometry);
}

void AboutTest::fonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("color");
    // The label's y within its parent: the box for the four maker's texts, a panel for the others.
    // Widths are left out because they depend on the fonts installed; texts() checks those.
    QTest::addColumn<int>("top");
    const QColor black = Qt::black;
    const QString sans = QStringLiteral("MS Sans Serif");
    QTest::newRow("lblCopyright") << "lblCopyright"
                                  << "Arial" << 12 << true << QColor(0x80, 0, 0) << 149;
    QTest::newRow("lblCompany") << "lblCompany" << sans << 16 << true << black << 169;
    QTest::newRow("lblWebAddress") << "lblWebAddress" << sans << 11 << false << black << 189;
    QTest::newRow("lblEMail") << "lblEMail" << sans << 13 << true << black << 211;
    QTest::newRow("lblCorvane") << "lblCorvane"
                                << "Times New Roman" << 53 << false << QColor(0, 0x80, 0x80) << -5;
    QTest::newRow("lblCalculator")
        << "lblCalculator"
        << "Times New Roman" << 53 << false << QColor(0, 0x80, 0x80) << 45;
    QTest::newRow("lblVersion") << "lblVersion"
                                << "Arial" << 15 << true << black << 6;
    QTest::newRow("lblNote1") << "lblNote1" << sans << 13 << false << black << 8;
    QTest::newRow("lblNote2") << "lblNote2" << sans << 13 << false << black << 26;
    QTest::newRow("lblNote3") << "lblNote3" << sans << 13 << false << black << 44;
    QTest::newRow("lblNote4") << "lblNote4" << sans << 13 << false << black << 62;
}

void AboutTest::fonts()
{
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFETCH(QColor, color);
    QFETCH(int, top);
    TfrmAbout box(kVersion);
    const QLabel* label = box.findChild<QLabel*>(name);
    QVERIFY(label);
    // family() returns the name that was asked for, not the font the system put in its place, so
    // this holds on machines without these fonts.
    QCOMPARE(label->font().family(), family);
    QCOMPARE(label->font().pixelSize(), pixels);
    QCOMPARE(label->font().bold(), bold);
    // WindowText is the palette role in which QLabel draws its text.
    QCOMPARE(label->palette().color(QPalette::WindowText), color);
    QCOMPARE(label->y(), top);
    // A label that filled its background would paint a box over the picture, frame or panel colour
    // beneath it.
    QVERIFY(!label->autoFillBackground());
    if (name.startsWith(QLatin1String("lblNote")))
        QCOMPARE(label->x(), 6);
}

void AboutTest::texts()
{
    if (QFontDatabase::families().isEmpty())
        QSKIP("this platform lists no fonts (offscreen under Wine): text widths mean nothing");
    TfrmAbout box(kVersion);
    QCOMPARE(part<QLabel>(box, "lblVersion")->text(), kVersion);
    QCOMPARE(part<QLabel>(box, "lblCorvane")->text(), QStringLiteral("Corvane"));
    QCOMPARE(part<QLabel>(box, "lblCalculator")->text(), QStringLiteral("Calculator"));
    QCOMPARE(part<QLabel>(box, "lblNote1")->text(),
             QStringLiteral("Analyzes data capture from prober"));
    QCOMPARE(part<QLabel>(box, "lblNote2")->text(),
             QStringLiteral("A14 pcb and assists in calculating"));
    QCOMPARE(part<QLabel>(box, "lblNote3")->text(),
             QStringLiteral("new value for \"SensorThruBeamOffset\""));
    QCOMPARE(part<QLabel>(box, "lblNote4")->text(),
             QStringLiteral("parameter in \"MH.DAT\" file."));
    // The ampersand makes K the shortcut letter; the button shows OK.
    QCOMPARE(part<QPushButton>(box, "btnOK")->text(), QStringLiteral("O&K"));

    QCOMPARE(part<QLabel>(box, "lblCopyright")->text(), QString::fromUtf8(MakerInfo::copyright));
    QCOMPARE(part<QLabel>(box, "lblCompany")->text(), QString::fromUtf8(MakerInfo::name));
    QCOMPARE(part<QLabel>(box, "lblWebAddress")->text(), QString::fromUtf8(MakerInfo::webAddress));
    QCOMPARE(part<QLabel>(box, "lblEMail")->text(),
             QStringLiteral("email:  ") + QString::fromUtf8(MakerInfo::email));

    // Each text fits its place: centred across the framed area, under the badge.
    box.show();
    // The limit of 226 is the badge's width. The frame's centre is (21 + 250) / 2, cut to 135, and
    // a label of the full 226 would start at 23 and have the same centre.
    for (const char* name : {"lblCopyright", "lblCompany", "lblWebAddress", "lblEMail"}) {
        const QLabel* label = part<QLabel>(box, name);
        QVERIFY2(label->width() <= 226, name);
        QCOMPARE(label->geometry().center().x(),
                 part<QWidget>(box, "bvlBottom")->geometry().center().x());
    }
    for (const char* name : {"lblNote1", "lblNote2", "lblNote3", "lblNote4"}) {
        const QLabel* label = part<QLabel>(box, name);
        // right() is the last pixel inside the label. With the panel 243 wide it may be 240 at
        // most, so a note starting at x 6 can be 235 wide and still clear the two pixels at the
        // edge.
        QVERIFY2(label->geometry().right() < part<QWidget>(box, "pnlNotes")->width() - 2, name);
    }
}

void AboutTest::badgeCoversMakerTexts()
{
    if (QFontDatabase::families().isEmpty())
        QSKIP("this platform lists no fonts (offscreen under Wine): text widths mean nothing");
    TfrmAbout box(kVersion);
    const QObjectList children = box.children();
    // The position among the box's direct children, which is also the drawing order. A label
    // placed inside some panel would give -1 and fail the first comparison below.
    const auto order = [&children, &box](const char* name) {
        return children.indexOf(part<QWidget>(box, name));
    };
    // Later children are drawn over earlier ones.
    for (const char* label : {"lblCopyright", "lblCompany", "lblEMail", "lblWebAddress"}) {
        QVERIFY(order(label) > order("bvlBottom"));
        QVERIFY(order(label) < order("imgPoweredBy"));
        // Being drawn later is not enough: text reaching past the badge would still show beside
        // it. The rectangles can be compared directly because badge and labels share a parent.
        QVERIFY(part<QWidget>(box, "imgPoweredBy")
                    ->geometry()
                    .contains(part<QWidget>(box, label)->geometry()));
    }
}

void AboutTest::panels()
{
    TfrmAbout box(kVersion);
    // Taken from the box's palette rather than written as a number, because the tooltip colour
    // differs between platforms and themes.
    const QColor info = box.palette().color(QPalette::ToolTipBase);
    for (const char* name : {"pnlVersion", "pnlNotes"}) {
        const BevelPanel* panel = part<BevelPanel>(box, name);
        QCOMPARE(panel->innerBevel(), BevelPanel::Bevel::Lowered);
        // Qt fills a child widget with its Window colour only when this is set, so it belongs
        // together with the colour check below.
        QVERIFY(panel->autoFillBackground());
        QCOMPARE(panel->palette().color(QPalette::Window), info);
    }
    QCOMPARE(part<BevelPanel>(box, "pnlVersion")->bevelWidth(), 2);
    QCOMPARE(part<BevelPanel>(box, "pnlImage")->outerBevel(), BevelPanel::Bevel::None);
    QCOMPARE(part<BevelPanel>(box, "pnlImage")->innerBevel(), BevelPanel::Bevel::None);
    // The default button is the one that Enter presses in a dialog.
    QVERIFY(part<QPushButton>(box, "btnOK")->isDefault());
}

void AboutTest::pictures()
{
    TfrmAbout box(kVersion);
    const QLabel* badge = part<QLabel>(box, "imgPoweredBy");
    // The pixmap keeps its own size; scaled contents stretch it to the label's 226 by 80 when it
    // is drawn.
    QCOMPARE(badge->pixmap().size(), QSize(190, 71));
    QVERIFY(badge->hasScaledContents());
    // 604 by 240 stretched into 271 by 148 keeping its proportions.
    const QLabel* sensor = part<QLabel>(box, "imgAuction");
    // The width is the limit: 271 * 240 / 604 is 107.68, cut to 107. Filling the height of 148
    // would need a width of 372.
    QCOMPARE(sensor->pixmap().size(), QSize(271, 107));
    QCOMPARE(sensor->alignment(), Qt::AlignLeft | Qt::AlignTop);
}

// Follows the full cycle: 1200 ms of badge after activation, 3500 of maker's texts, then 1000 of
// badge, and so on. Only the first badge period is 1200, so the third tick is needed to see the
// cycle repeat.
void AboutTest::alternates()
{
    TfrmAbout box(kVersion);
    auto* timer = part<QTimer>(box, "tmrFlash");
    // Building the box must not start the timer; only activation does.
    QVERIFY(!timer->isActive());
    activate(box);
    QVERIFY(badgeShowing(box));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1200);

    tick(timer);
    QVERIFY(makerShowing(box));
    QCOMPARE(timer->interval(), 3500);
    QVERIFY(timer->isActive());

    tick(timer);
    QVERIFY(badgeShowing(box));
    QCOMPARE(timer->interval(), 1000);

    tick(timer);
    QVERIFY(makerShowing(box));
    QCOMPARE(timer->interval(), 3500);
}

void AboutTest::deactivationStopsAndActivationRestarts()
{
    TfrmAbout box(kVersion);
    auto* timer = part<QTimer>(box, "tmrFlash");
    activate(box);
    tick(timer);
    QVERIFY(makerShowing(box));

    QWidget other;
    // Activating another window is what deactivates the box, which stays open behind it.
    activate(other);
    QVERIFY(!timer->isActive());
    QVERIFY(makerShowing(box));

    activate(box);
    QVERIFY(timer->isActive());
    // Activation sets 1200 whatever is showing, even though the maker's texts otherwise stay for
    // 3500.
    QCOMPARE(timer->interval(), 1200);
    // It goes on from where it stopped.
    QVERIFY(makerShowing(box));
    tick(timer);
    QVERIFY(badgeShowing(box));
}

// The blocks destroy the first box before the second is built. In both, the timer must stop
// although the box object still exists, or it would go on switching a hidden box.
void AboutTest::okAndCloseButtonClose()
{
    {
        TfrmAbout box(kVersion);
        activate(box);
        QTest::mouseClick(part<QPushButton>(box, "btnOK"), Qt::LeftButton);
        QVERIFY(!box.isVisible());
        QCOMPARE(box.result(), int(QDialog::Accepted));
        QVERIFY(!part<QTimer>(box, "tmrFlash")->isActive());
    }
    {
        TfrmAbout box(kVersion);
        activate(box);
        QVERIFY(box.close());
        QVERIFY(!box.isVisible());
        QVERIFY(!part<QTimer>(box, "tmrFlash")->isActive());
    }
}

void AboutTest::freshBoxAfterEachClose_data()
{
    QTest::addColumn<bool>("fromWindow");
    // One entry for each opening: true closes the box with OK, false with its close button.
    QTest::addColumn<QList<bool>>("closedByOk");
    QTest::newRow("showAboutBox over a window: OK, close button")
        << false << QList<bool>{true, false};
    QTest::newRow("the calculator's About command: OK, close button, OK")
        << true << QList<bool>{true, false, true};
}

void AboutTest::freshBoxAfterEachClose()
{
    QFETCH(bool, fromWindow);
    QFETCH(QList<bool>, closedByOk);
    WindowHarness h;
    QWidget plainWindow;
    QWidget* owner = &plainWindow;
    QString version = kVersion;
    // Both ways of opening are put behind one callable, so the loop below is the same for both.
    // This one is replaced when the row goes through the calculator's window.
    std::function<void()> open = [&plainWindow] { showAboutBox(kVersion, &plainWindow); };
    if (fromWindow) {
        TfrmCorvaneMain& w = h.start();
        owner = &w;
        version = w.version();
        open = [&w] { mniAbout(w)->trigger(); };
        QVERIFY(h.show());
    } else {
        plainWindow.resize(600, 392);
        activate(plainWindow);
    }
    // The calculator must report the same version text, so both rows expect the same label in the
    // box.
    QCOMPARE(version, kVersion);

    // Each opening: a new box, showing the badge, left in the other state and closed (by OK or
    // by the close button); it must be gone once the opening call returns.
    QList<QPointer<TfrmAbout>> boxes;
    for (const bool byOk : closedByOk) {
        // Starts false, so an opening in which the code below never reached the box fails
        // afterwards.
        bool freshState = false;
        QString shownVersion;
        // Queued before open() because that call does not return until the box is closed; the zero
        // timer fires inside the box's own event loop. The captured locals are still alive then,
        // as open() is running within the same pass.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<TfrmAbout*>(QApplication::activeModalWidget());
            QVERIFY(box);
            boxes << box;
            shownVersion = part<QLabel>(*box, "lblVersion")->text();
            // Read before the tick, which then leaves the maker's texts showing. A box kept and
            // shown again would bring that state to the next opening and fail here.
            freshState = badgeShowing(*box);
            tick(part<QTimer>(*box, "tmrFlash"));
            if (byOk)
                QTest::mouseClick(part<QPushButton>(*box, "btnOK"), Qt::LeftButton);
            else
                box->close();
        });
        open();
        QVERIFY(freshState);
        QCOMPARE(shownVersion, version);
        // QPointer becomes null when its object is destroyed, so this tells a deleted box from one
        // merely hidden. The check for an empty list keeps last() from being called without an
        // entry.
        QVERIFY(!boxes.isEmpty() && boxes.last().isNull());
        // Also finds a box that was left under the owner without being the one recorded above.
        QVERIFY(owner->findChildren<TfrmAbout*>().isEmpty());
    }
    QCOMPARE(boxes.size(), closedByOk.size());
    QVERIFY(h.errors.isEmpty());
}

// Supplies main() with a QApplication. The class is declared in this source file, so its moc
// output has to be included here too.
QTEST_MAIN(AboutTest)
#include "AboutTest.moc"
