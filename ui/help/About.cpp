/*
 * Builds a fixed-size dialog whose badge and maker labels share one area, and swaps them on a
 * timer while the dialog is active. The constructor lays out the widgets but leaves the timer
 * stopped; window activation, seen in changeEvent, centres the box and starts the timer, and
 * deactivation stops it. Which side is showing is kept in the shadow of bvlBottom, so that frame
 * and the badge have to change together. showAboutBox runs the whole life of a box: create,
 * centre, execute, delete.
 */
#include "About.h"

#include "BevelPanel.h"
#include "Fonts.h"
#include "LabelPlacement.h"
#include "MakerInfo.h"
#include "Resources.h"
#include "WindowGeometry.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace corvane::ui {

namespace {

const QColor kTeal(0x00, 0x80, 0x80);
const QColor kMaroon(0x80, 0x00, 0x00);

// The large titles: the text with a light edge below and to the right, so it stands out of
// the picture behind it.
class TitleLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font());
        const int flags = static_cast<int>(alignment()) | Qt::TextSingleLine;
        // The light copy is drawn first, one pixel down and right, so the teal text covers all of
        // it but the edge. Both colours are set here, so changing the label's palette does not
        // change what is drawn.
        painter.setPen(QColor(255, 255, 255, 200));
        painter.drawText(rect().translated(1, 1), flags, text());
        painter.setPen(kTeal);
        painter.drawText(rect(), flags, text());
    }
};

// A maker label: sized to its text, at its row, centred across the alternating area whatever
// the text's length.
void placeMakerLabel(QLabel* label, int top)
{
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The label needs its text and font before this call, because the width comes from them. A
    // text 100 wide gets left 21 + (230 - 100) / 2 = 86 and so is centred on x = 136; one wider
    // than 230 sticks out equally on both sides.
    const QSize size = label->sizeHint();
    label->setGeometry(21 + (230 - size.width()) / 2, top, size.width(), size.height());
}

} // namespace

TfrmAbout::TfrmAbout(const QString& version, QWidget* parent) : QDialog(parent)
{
    // Resources and font substitutes come first, as the pixmaps and layoutFont calls below are
    // meant to find them in place.
    resources::init();
    corvane::ui::installFontSubstitutes();
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Corvane Calculator"));
    // CustomizeWindowHint drops the default title bar buttons, so what the bar has is what is
    // listed here: title, system menu and close.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(272, 368);
    setFont(layoutFont(QStringLiteral("MS Sans Serif"), 11));

    const QString sansSerif = QStringLiteral("MS Sans Serif");
    const QString arial = QStringLiteral("Arial");

    bvlBottom = makePanelFrame(this, "bvlBottom", QFrame::Sunken);
    bvlBottom->setGeometry(21, 147, 230, 83);

    lblCopyright = makeLabel(this, "lblCopyright", QString::fromUtf8(MakerInfo::copyright),
                             layoutFont(arial, 12, true), kMaroon);
    placeMakerLabel(lblCopyright, 149);
    lblCompany = makeLabel(this, "lblCompany", QString::fromUtf8(MakerInfo::name),
                           layoutFont(sansSerif, 16, true), Qt::black);
    placeMakerLabel(lblCompany, 169);
    lblEMail = makeLabel(this, "lblEMail",
                         QStringLiteral("email:  ") + QString::fromUtf8(MakerInfo::email),
                         layoutFont(sansSerif, 13, true), Qt::black);
    placeMakerLabel(lblEMail, 211);
    lblWebAddress = makeLabel(this, "lblWebAddress", QString::fromUtf8(MakerInfo::webAddress),
                              layoutFont(sansSerif, 11), Qt::black);
    placeMakerLabel(lblWebAddress, 189);

    // Created after the maker labels and therefore stacked above them, in the same area. Hiding it
    // uncovers them, so the labels themselves are never shown or hidden; moving this block above
    // them would break the effect.
    imgPoweredBy = new QLabel(this);
    imgPoweredBy->setObjectName(QStringLiteral("imgPoweredBy"));
    imgPoweredBy->setPixmap(QPixmap(resources::badge));
    imgPoweredBy->setScaledContents(true);
    imgPoweredBy->setGeometry(23, 147, 226, 80);

    pnlBottom = new BevelPanel(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    // Relies on setFixedSize having run: the top is 368 - 35 = 333, just below the notes panel,
    // which ends at 237 + 89 = 326.
    pnlBottom->setGeometry(0, height() - 35, width(), 35);

    btnOK = new QPushButton(QStringLiteral("O&K"), pnlBottom);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    btnOK->setDefault(true);
    btnOK->setGeometry(99, 6, 75, 25);
    connect(btnOK, &QPushButton::clicked, this, &TfrmAbout::btnOKClick);

    pnlImage = new BevelPanel(this);
    pnlImage->setObjectName(QStringLiteral("pnlImage"));
    pnlImage->setBevels(BevelPanel::Bevel::None, BevelPanel::Bevel::None);
    pnlImage->setGeometry(1, 1, 271, 143);

    // Stretched keeping its proportions, from the top left corner.
    imgAuction = new QLabel(pnlImage);
    imgAuction->setObjectName(QStringLiteral("imgAuction"));
    // The label is 148 high in a panel of 143, so the panel clips its lowest 5 pixels.
    imgAuction->setGeometry(0, 0, 271, 148);
    imgAuction->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    imgAuction->setPixmap(
        QPixmap(resources::sensorPicture)
            .scaled(imgAuction->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));

    const QFont titleFont = layoutFont(QStringLiteral("Times New Roman"), 53);
    lblCorvane = new TitleLabel(QStringLiteral("Corvane"), pnlImage);
    lblCalculator = new TitleLabel(QStringLiteral("Calculator"), pnlImage);
    // The tops are -5 and 45 with a height of 55, so the two title boxes overlap by 5 pixels; the
    // labels paint no background, and the second does not wipe out the first.
    int titleTop = -5;
    for (QLabel* title : {lblCorvane, lblCalculator}) {
        title->setObjectName(title == lblCorvane ? QStringLiteral("lblCorvane")
                                                 : QStringLiteral("lblCalculator"));
        title->setFont(titleFont);
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(false);
        QPalette pal = title->palette();
        pal.setColor(QPalette::WindowText, kTeal);
        title->setPalette(pal);
        title->setGeometry(1, titleTop, 269, 55);
        titleTop += 50;
    }

    const QColor infoBackground = palette().color(QPalette::ToolTipBase);
    pnlVersion = new BevelPanel(pnlImage);
    pnlVersion->setObjectName(QStringLiteral("pnlVersion"));
    pnlVersion->setBevels(BevelPanel::Bevel::Raised, BevelPanel::Bevel::Lowered, 2);
    pnlVersion->setFillColor(infoBackground);
    pnlVersion->setGeometry(23, 111, 225, 30);

    lblVersion =
        makeLabel(pnlVersion, "lblVersion", version, layoutFont(arial, 15, true), Qt::black);
    lblVersion->setAlignment(Qt::AlignCenter);
    lblVersion->setGeometry(12, 6, 201, 18);

    pnlNotes = new BevelPanel(this);
    pnlNotes->setObjectName(QStringLiteral("pnlNotes"));
    pnlNotes->setBevels(BevelPanel::Bevel::Raised, BevelPanel::Bevel::Lowered, 1);
    pnlNotes->setFillColor(infoBackground);
    pnlNotes->setGeometry(15, 237, 243, 89);

    const QFont noteFont = layoutFont(sansSerif, 13);
    const char* const noteNames[] = {"lblNote1", "lblNote2", "lblNote3", "lblNote4"};
    const QString noteTexts[] = {
        QStringLiteral("Analyzes data capture from prober"),
        QStringLiteral("A14 pcb and assists in calculating"),
        QStringLiteral("new value for \"SensorThruBeamOffset\""),
        QStringLiteral("parameter in \"MH.DAT\" file."),
    };
    // Addresses of the members, so that the loop can fill them in the order of the names and
    // texts. The three arrays have to stay in step; the tops come out as 8, 26, 44 and 62.
    QLabel** notes[] = {&lblNote1, &lblNote2, &lblNote3, &lblNote4};
    for (int i = 0; i < 4; ++i) {
        QLabel* note = makeLabel(pnlNotes, noteNames[i], noteTexts[i], noteFont, Qt::black);
        note->move(6, 8 + 18 * i);
        note->resize(note->sizeHint());
        *notes[i] = note;
    }

    // Not started here: FormActivate sets the first interval and starts it, so nothing alternates
    // before the box is active.
    tmrFlash = new QTimer(this);
    tmrFlash->setObjectName(QStringLiteral("tmrFlash"));
    connect(tmrFlash, &QTimer::timeout, this, &TfrmAbout::tmrFlashTimer);
}

void TfrmAbout::changeEvent(QEvent* event)
{
    // ActivationChange is sent for gaining and for losing activation alike, so the current state
    // tells which it was.
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            FormActivate();
        else
            FormDeactivate();
    }
    QDialog::changeEvent(event);
}

void TfrmAbout::centreOn(QWidget* owner)
{
    // The top-level window is taken because its frame is what the box is centred on; a child
    // widget has no frame of its own.
    FOwner = owner->window();
    CentreOnOwner();
}

void TfrmAbout::CentreOnOwner()
{
    // Qt's own placement guesses the box's frame from the window's left and top edges alone,
    // which leaves it off centre by about half a title bar. Until the window system tells the
    // box's own frame, the window's frame stands in for it; once the box is active its frame
    // is known and it is centred again, a pixel or two at most.
    if (!FOwner)
        return;
    const QRect owner = FOwner->frameGeometry();
    QSize outer = frameGeometry().size();
    // Equal sizes mean that no frame is known yet, as before the box is first shown. FOwner is
    // then kept for another try at activation.
    if (outer == size()) {
        const QRect inner = FOwner->geometry();
        // Adds the owner's four frame margins to the box's own size. With 8 pixels at the left,
        // right and bottom and 31 at the top, 272 by 368 becomes 288 by 407.
        outer = size().grownBy(QMargins(inner.left() - owner.left(), inner.top() - owner.top(),
                                        owner.right() - inner.right(),
                                        owner.bottom() - inner.bottom()));
    } else {
        FOwner = nullptr; // the real frame: once is enough, the user may move the box
    }
    move(corvane::ui::centredOn(outer, owner));
}

void TfrmAbout::FormActivate()
{
    CentreOnOwner();
    // Each activation gives the side now showing 1.2 seconds before the next swap. The side is not
    // reset, so the box resumes with whatever it showed when it was deactivated.
    tmrFlash->setInterval(1200);
    tmrFlash->start();
}

void TfrmAbout::FormDeactivate()
{
    tmrFlash->stop();
}

void TfrmAbout::btnOKClick()
{
    accept();
}

void TfrmAbout::tmrFlashTimer()
{
    // Sunken stands for the badge showing, which is how the constructor leaves it. Changing the
    // interval of a running timer restarts it, so each side gets its own time: after activation at
    // 0 ms the badge goes at 1200, returns at 4700 and goes again at 5700.
    if (bvlBottom->frameShadow() == QFrame::Sunken) {
        bvlBottom->setFrameShadow(QFrame::Raised);
        imgPoweredBy->hide();
        tmrFlash->setInterval(3500);
    } else {
        bvlBottom->setFrameShadow(QFrame::Sunken);
        imgPoweredBy->show();
        tmrFlash->setInterval(1000);
    }
}

void showAboutBox(const QString& version, QWidget* parent)
{
    // Guarded: should the parent go first, it takes the box with it.
    QPointer<TfrmAbout> frmAbout = new TfrmAbout(version, parent);
    if (parent)
        frmAbout->centreOn(parent);
    // Blocks in its own event loop until the box closes, so the parent can be destroyed meanwhile.
    // The pointer is then null and the delete below does nothing.
    frmAbout->exec();
    delete frmAbout;
}

} // namespace corvane::ui
