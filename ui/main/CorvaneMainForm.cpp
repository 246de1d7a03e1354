// The main window's controls: kinds, texts, fonts, colours and places in the fixed pixel layout.
#include "CorvaneMain.h"

#include "CaptureView.h"
#include "DeltaChart.h"
#include "Fonts.h"
#include "HelpView.h"
#include "LabelPlacement.h"
#include "MessageArea.h"
#include "Resources.h"
#include "ResultLabels.h"
#include "ResultsGrid.h"
#include "SaveRecordButton.h"
#include "ServiceRecorder.h"
#include "SlotTableModel.h"
#include "TableChoosers.h"
#include "UiTexts.h"

#include "BevelPanel.h"
#include "Data.h"
#include "ErrorBox.h"
#include "ShownCapture.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStackedLayout>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// Builds the main window's widget tree. CreateControls is the entry: it makes the frame of panels,
// calls the three page builders, and then makes the buttons, menu and shortcuts. The builders hand
// results on through members, so their order counts: CreateOutputPage makes dtsData,
// CreateChartPage gives that model to the chart and to FRecorder, and CreateControls then takes
// the save action from FRecorder. FShown must be set before any of this, because CreateChartPage
// dereferences it. Signals are connected to slots that read the members only when they run.
const QColor navy(0x00, 0x00, 0x80);

QLabel* makePlacedLabel(QWidget* parent, const char* name, const QString& text,
                        const QRect& fixedRect, Qt::Alignment alignment = Qt::AlignLeft)
{
    QLabel* label = makeLabel(parent, name, text);
    // Callers pass only the horizontal alignment; the vertical centring is added here, so a
    // rectangle taller than its text still shows the text in the middle.
    label->setAlignment(alignment | Qt::AlignVCenter);
    placeLabel(label, fixedRect);
    return label;
}

// A label of the results panel: navy "MS Sans Serif", 13 pixels.
QLabel* makeResultsLabel(QWidget* parent, const char* name, const QString& text,
                         const QRect& fixedRect, Qt::Alignment alignment, bool bold)
{
    QLabel* label =
        makeLabel(parent, name, text, layoutFont(QStringLiteral("MS Sans Serif"), 13, bold), navy);
    label->setAlignment(alignment | Qt::AlignVCenter);
    placeLabel(label, fixedRect);
    return label;
}

// A value of the results panel: bold and centred, empty until the first calculation; the
// user can select and copy it.
QLabel* makeValueLabel(QWidget* parent, const char* name, const QRect& fixedRect)
{
    QLabel* label = makeResultsLabel(parent, name, QString(), fixedRect, Qt::AlignHCenter, true);
    // With these flags and no link flag, QLabel takes a click focus policy, not a Tab one. The
    // value can be clicked and copied, but FocusShownPage, which tests for Tab focus, passes over
    // it.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

} // namespace

// Runs once, with FShown already set. The panels and pages are filled from top to bottom, and
// everything that needs a page's members (the save action, the shortcuts, the page-change handler)
// comes after the page builders.
void TfrmCorvaneMain::CreateControls()
{
    setObjectName(QStringLiteral("frmCorvaneMain"));
    setWindowTitle(corvane::ui::applicationTitle());
    setWindowIcon(resources::applicationIcon());
    setFont(layoutFont(QStringLiteral("MS Sans Serif"), 11));
    setAcceptDrops(true);
    setMinimumSize(minimumOuterSize); // less the frame, once the window system tells it
    resize(minimumOuterSize);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlText = makePanelFrame(this, "pnlText", QFrame::Raised);
    pnlText->setFixedHeight(40);
    lblInstruct1 = makePlacedLabel(
        pnlText, "lblInstruct1",
        QStringLiteral("Processes capture file from the A14 pcb containing cassette mapping data."),
        QRect(4, 4, 352, 13));
    lblInstruct2 =
        makePlacedLabel(pnlText, "lblInstruct2",
                        QStringLiteral("For best results, cassette should have wafers in at "
                                       "least slots 1, 13, and 25."),
                        QRect(4, 20, 352, 13));
    layout->addWidget(pnlText);

    // Made here but given its place only after pnlBottom is in the layout: pnlText, pgeMain and
    // pnlBottom then hold indexes 0, 1 and 2, and inserting at 2 moves pnlBottom down to 3.
    pnlMessage = new MessageArea(this);
    pnlMessage->setObjectName(QStringLiteral("pnlMessage"));

    pgeMain = new QTabWidget(this);
    pgeMain->setObjectName(QStringLiteral("pgeMain"));
    // The stretch of 1 gives the pages the height left over by the fixed panels of 40 and 35
    // pixels and by the message area.
    layout->addWidget(pgeMain, 1);
    // The calls set the tab order Input, Output, Chart, which TurnPage follows. Output must
    // precede Chart, whose builder uses dtsData.
    CreateInputPage();
    CreateOutputPage();
    CreateChartPage();
    pgeMain->setCurrentWidget(tabInput);

    pnlBottom = makePanelFrame(this, "pnlBottom", QFrame::Raised);
    pnlBottom->setFixedHeight(35);
    btnOpen = new QPushButton(QStringLiteral("&Open Log"), pnlBottom);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    btnOpen->setToolTip(QStringLiteral("Open A14 data capture file"));
    btnOpen->setIcon(resources::openLogIcon());
    btnOpen->setGeometry(15, 5, 85, 25);
    btnClose = new QPushButton(QStringLiteral("&Close"), pnlBottom);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    // At the smallest width of 600 the left edge is 510 and the right edge 585, which leaves 15
    // pixels to the panel's edge, the same margin as Open Log has on the left.
    btnClose->setGeometry(minimumOuterSize.width() - 90, 5, 75, 25);
    layout->addWidget(pnlBottom);
    // Below the pages, so a note that appears after a load leaves the page tabs where they were.
    layout->insertWidget(layout->indexOf(pnlBottom), pnlMessage);

    mnuHelpAbout = new QMenu(this);
    mnuHelpAbout->setObjectName(QStringLiteral("mnuHelpAbout"));
    mniHelp = mnuHelpAbout->addAction(QStringLiteral("&Help"));
    mniHelp->setObjectName(QStringLiteral("mniHelp"));
    N1 = mnuHelpAbout->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    mniAbout = mnuHelpAbout->addAction(QStringLiteral("&About"));
    mniAbout->setObjectName(QStringLiteral("mniAbout"));
    // FRecorder exists only once CreateChartPage has run. The menu, the window and the button
    // share this one action, so its text, shortcut and enabled state are kept in one place.
    QAction* mniSaveRecord = FRecorder->saveAction();
    mnuHelpAbout->addSeparator();
    mnuHelpAbout->addAction(mniSaveRecord);
    addAction(mniSaveRecord); // Ctrl+S from any page
    connect(mniSaveRecord, &QAction::triggered, this, [this] { SaveRecord(); });
    btnSaveRecord = makeSaveRecordButton(pnlBottom, mniSaveRecord);
    // 600 - 200 puts the left edge at 400; with a width of 100 the button ends at 500, 10 pixels
    // before Close.
    btnSaveRecord->setGeometry(minimumOuterSize.width() - saveRecordFromRight, 5, 100, 25);
    makeNothingToSaveShortcut(this, mniSaveRecord, [this] { SaveRecord(); });

    CreateKeyboardShortcuts();

    connect(btnOpen, &QPushButton::clicked, this, &TfrmCorvaneMain::btnOpenClick);
    // Going through QWidget::close brings the button to closeEvent, the same path as the window
    // frame's own close button.
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    // Connected only after the pages are added and Input is selected, so building the window does
    // not run tabInputShow. The test compares widgets, not indexes, and so does not depend on the
    // tab order.
    connect(pgeMain, &QTabWidget::currentChanged, this, [this](int index) {
        if (pgeMain->widget(index) == tabInput)
            tabInputShow();
    });
    connect(mniHelp, &QAction::triggered, this, &TfrmCorvaneMain::mniHelpClick);
    connect(mniAbout, &QAction::triggered, this, &TfrmCorvaneMain::mniAboutClick);
}

void TfrmCorvaneMain::CreateKeyboardShortcuts()
{
    // Window-wide, so they work wherever the focus is: also in the grid, whose open tick box
    // would otherwise take Ctrl+Tab as a move to the next cell.
    const auto addShortcut = [this](const QList<QKeySequence>& keys, auto action) {
        auto* shortcut = new QShortcut(this);
        // One shortcut object holds all the alternative keys of a command, and any of them
        // activates it.
        shortcut->setKeys(keys);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    addShortcut({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
                [this] { TurnPage(1); });
    // Shift+Tab arrives as Backtab on most systems.
    addShortcut({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                 QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
                [this] { TurnPage(-1); });
    addShortcut({QKeySequence(Qt::CTRL | Qt::Key_O)}, [this] { btnOpenClick(); });
}

void TfrmCorvaneMain::TurnPage(int step)
{
    const int count = pgeMain->count();
    // Adding count keeps the left side of % from going negative: with three pages, -1 from page 0
    // gives (0 - 1 + 3) % 3 = 2, and 1 from page 2 gives 6 % 3 = 0. The change signal runs
    // tabInputShow before the focus is moved.
    pgeMain->setCurrentIndex((pgeMain->currentIndex() + step + count) % count);
    FocusShownPage();
}

// Searches the page's descendants at every depth and stops at the first that qualifies. It reads
// pnlTables whichever page is shown, so the Output page must have been built.
bool TfrmCorvaneMain::FocusShownPage()
{
    // The keys go on into the page shown (the capture or help, the grid, the chart), not to a
    // button of the window that happened to have the focus.
    // The table choosers above the grid are not the page's content.
    for (QWidget* child : pgeMain->currentWidget()->findChildren<QWidget*>()) {
        if (pnlTables->isAncestorOf(child))
            continue;
        // isVisible rules out the view that stkInput keeps hidden, so the focus cannot land in a
        // covered one. A widget with a focus proxy would pass the focus on to another widget, so
        // it is skipped.
        if (child->isVisible() && child->isEnabled() && !child->focusProxy() &&
            (child->focusPolicy() & Qt::TabFocus)) {
            child->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

void TfrmCorvaneMain::CreateInputPage()
{
    // Made without a parent; addTab at the end hands the page to pgeMain, which then owns it. The
    // other two pages are made the same way.
    tabInput = new QWidget;
    tabInput->setObjectName(QStringLiteral("tabInput"));
    auto* page = new QVBoxLayout(tabInput);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    stkInput = new QStackedLayout;
    stkInput->setObjectName(QStringLiteral("stkInput"));
    stkInput->setContentsMargins(0, 0, 0, 0);
    page->addLayout(stkInput);

    mmoOrig = new CaptureView(tabInput);
    mmoOrig->setObjectName(QStringLiteral("mmoOrig"));
    // The view sets its own fixed-pitch font (Courier New, 11 pixels).
    stkInput->addWidget(mmoOrig);

    webHelp = new HelpView(tabInput);
    webHelp->setObjectName(QStringLiteral("webHelp"));
    stkInput->addWidget(webHelp);
    // Agrees with FHelpShown, which starts as true; the two must change together.
    stkInput->setCurrentWidget(webHelp); // the help view lies over the capture view at start

    // Above the help view while a capture lies under it: the way back to it (Esc), which leaves
    // the help document as it is. Made after the views, so that a page turn focuses a view.
    pnlHelpBar = new QFrame(tabInput);
    pnlHelpBar->setObjectName(QStringLiteral("pnlHelpBar"));
    auto* bar = new QHBoxLayout(pnlHelpBar);
    bar->setContentsMargins(2, 2, 2, 2);
    btnBackToCapture = new QPushButton(QStringLiteral("Back to the capture"), pnlHelpBar);
    btnBackToCapture->setObjectName(QStringLiteral("btnBackToCapture"));
    btnBackToCapture->setToolTip(QStringLiteral("Show the capture as it was (Esc)"));
    btnBackToCapture->setAutoDefault(false);
    bar->addWidget(btnBackToCapture);
    bar->addStretch(1);
    // Hiding the bar hides its button too, which keeps the Esc shortcut below inactive until the
    // bar is shown.
    pnlHelpBar->hide();
    page->insertWidget(0, pnlHelpBar);
    // Only while the button is on screen: the shortcut's parent is it.
    auto* back = new QShortcut(QKeySequence(Qt::Key_Escape), btnBackToCapture);
    back->setContext(Qt::WindowShortcut);
    connect(back, &QShortcut::activated, this, &TfrmCorvaneMain::btnBackToCaptureClick);
    connect(btnBackToCapture, &QPushButton::clicked, this, &TfrmCorvaneMain::btnBackToCaptureClick);

    pgeMain->addTab(tabInput, QStringLiteral("Input"));
}

QVBoxLayout* TfrmCorvaneMain::CreatePageLayout(QWidget* page, const char* name)
{
    page->setObjectName(QString::fromLatin1(name));
    // With this policy Qt emits a signal instead of calling the page's own menu handler. A
    // right-click on a child that ignores the event reaches the page as well.
    page->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(page, &QWidget::customContextMenuRequested, this,
            [this, page](const QPoint& pos) { mnuHelpAbout->popup(page->mapToGlobal(pos)); });
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

void TfrmCorvaneMain::CreateOutputPage()
{
    tabOutput = new QWidget;
    QVBoxLayout* layout = CreatePageLayout(tabOutput, "tabOutput");

    pnlTables = new TableChoosers(tabOutput);
    layout->addWidget(pnlTables);
    connect(pnlTables, &TableChoosers::tableChosen, this, [this](std::size_t index) {
        runHandler(this, [this, index] { ShowChosenTable(index); });
    });
    connect(pnlTables, &TableChoosers::comparisonChosen, this,
            [this](std::optional<std::size_t> index) {
                runHandler(this, [this, index] {
                    // Set before the comparison changes, so CompareWith already runs with the flag
                    // on. An empty index sets it too: choosing no comparison also counts as a
                    // choice.
                    FShown->setComparisonChosen(true);
                    CompareWith(index);
                });
            });

    // The grid, the chart and the recorder all get this one model, so they work on the same rows.
    // Its parent is the window, not the Output page.
    dtsData = new SlotTableModel(dtmData.tblData, this);
    dtsData->setObjectName(QStringLiteral("dtsData"));
    grdResults = new ResultsGrid(tabOutput);
    grdResults->setObjectName(QStringLiteral("grdResults"));
    grdResults->setModel(dtsData);
    layout->addWidget(grdResults, 1);

    pnlResults = makePanelFrame(tabOutput, "pnlResults", QFrame::Sunken);
    // The lowest labels of CreateResultsPanel start at 68 and are 16 high, so they end at 84,
    // inside the 91 pixels.
    pnlResults->setFixedHeight(91);
    CreateResultsPanel();
    layout->addWidget(pnlResults);
    lblAsFound = makeLabel(tabOutput, "lblAsFound", QString(),
                           layoutFont(QStringLiteral("MS Sans Serif"), 13), navy);
    // The text may wrap to several lines, so this label has no fixed height, unlike the panel
    // above it.
    lblAsFound->setWordWrap(true);
    lblAsFound->setContentsMargins(6, 3, 6, 3);
    lblAsFound->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A hidden widget takes no room in the layout, so the grid gets the height until the label is
    // shown.
    lblAsFound->hide(); // only with a table compared with
    layout->addWidget(lblAsFound);

    pgeMain->addTab(tabOutput, QStringLiteral("Output"));
}

void TfrmCorvaneMain::CreateChartPage()
{
    tabChart = new QWidget;
    QVBoxLayout* layout = CreatePageLayout(tabChart, "tabChart");
    chtDeltas = new corvane::ui::DeltaChart(tabChart);
    chtDeltas->setObjectName(QStringLiteral("chtDeltas"));
    chtDeltas->setModel(dtsData);
    layout->addWidget(chtDeltas);
    pgeMain->addTab(tabChart, QStringLiteral("Chart"));
    // Comes last because it takes the model and the chart made before it, and a reference to what
    // FShown points to.
    FRecorder = new corvane::ui::ServiceRecorder(this, dtmData, *FShown, dtsData, chtDeltas);
}

void TfrmCorvaneMain::CreateResultsPanel()
{
    // Positions are relative to the panel. Values are centred under their headings: lblOffset
    // spans 122 to 257 and lblOptOffset 164 to 214, both with their middle near 189.
    QWidget* panel = pnlResults;
    lblOffset =
        makeResultsLabel(panel, "lblOffset", QString::fromLatin1(corvane::opticalOffsetLabel),
                         QRect(122, 7, 135, 16), Qt::AlignRight, false);
    lblOptOffset = makeValueLabel(panel, "lblOptOffset", QRect(164, 24, 50, 16));
    lblAvg = makeResultsLabel(panel, "lblAvg", QString::fromLatin1(corvane::averageDeltaLabel),
                              QRect(337, 7, 87, 16), Qt::AlignRight, false);
    lblAvgDeltaHex = makeValueLabel(panel, "lblAvgDeltaHex", QRect(323, 24, 62, 16));
    lblAvgDelta = makeValueLabel(panel, "lblAvgDelta", QRect(390, 24, 50, 16));

    bvlOutput = new QFrame(panel);
    bvlOutput->setObjectName(QStringLiteral("bvlOutput"));
    bvlOutput->setFrameStyle(QFrame::HLine | QFrame::Raised);
    bvlOutput->setLineWidth(1);
    // Lies between the upper values, which end at 24 + 16 = 40, and the lower heading, which
    // starts at 49.
    bvlOutput->setGeometry(112, 43, 345, 2);

    lblMhDat = makeResultsLabel(panel, "lblMhDat", QString::fromLatin1(corvane::newValueLabel),
                                QRect(202, 49, 193, 16), Qt::AlignLeft, false);
    lblThruHex = makeValueLabel(panel, "lblThruHex", QRect(226, 68, 62, 16));
    lblThru = makeValueLabel(panel, "lblThru", QRect(315, 68, 50, 16));
}

} // namespace corvane::ui
