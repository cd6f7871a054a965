/*
 * Builds the chart view: a tool bar of buttons and tick menus over a chart, its legend pager, a
 * scroll bar and a hidden rotation slider, all wired to the display manager, which holds the
 * chart's settings and rebuilds the chart. Each menu item carries an integer tag, and the Select
 * commands first check that their menu offers the tag, then hand the setting to the display
 * manager, tick the matching item and refresh or notify. Menu changes reach OnMenusChanged through
 * MenusChanged, whose handler may free the view, so every step that can reach it checks a QPointer
 * before it touches a member again. Exports and printing switch the annotation and title for the
 * output and put them back on scope exit. The display manager may be null, and each call to it is
 * then skipped.
 */
#include "app/ui/views/MainGraphDisplay.h"

#include "app/core/cube/CubeModel.h"
#include "app/core/query/DisplayManager.h"
#include "app/ui/views/ChartAnnotation.h"
#include "app/ui/views/ChartLegendPager.h"
#include "app/ui/widgets/HelpTopics.h"
#include "app/ui/widgets/SectionHeader.h"
#include "chart/component/Chart.h"
#include "charteditors/controls/ChartScrollBar.h"
#include "chartexport/core/PlotExportFormat.h"
#include "chartexport/pdf/PDFExportFormat.h"
#include "chartexport/preview/ChartPreviewer.h"
#include "chartexport/raster/GIFExportFormat.h"
#include "chartexport/raster/JPEGExportFormat.h"
#include "chartexport/vml/VMLExportFormat.h"
#include "platform/desktop/PlainMessageBox.h"
#include "platform/desktop/SaveDialog.h"
#include "platform/rtl/ScopeGuard.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace cb::app {

namespace {

// Width in pixels from which LayOutToolBar keeps every button on one row of the tool bar.
constexpr int kWideToolBar = 749;
constexpr int kSideWallTransparency = 60;  // percent  // narrower views wrap the tool bar onto two rows
// Shown by lblGraphEmptyText in place of the chart while the chart builder keeps the chart hidden.
constexpr const char* kEmptyText =
    "The Graph will redisplay when either the current dimension is expanded or by selecting the Show All Members.";

// Adds a checkable item whose data is the tag; TickOnly, TickedTag and Offers find items by this
// tag, never by their place in the menu.
QAction* AddItem(QMenu* menu, const char* caption, int tag) {
    QAction* action = menu->addAction(caption);
    action->setCheckable(true);
    action->setData(tag);
    return action;
}

// One picture per tool-bar button; CreateToolBar pairs each button with its kind in a table.
enum TChartIcon {
    ciShowAll,
    ciData,
    ciGroup,
    ciFlip,
    ciType,
    ciBar,
    ciPie,
    ciStacked,
    ciLine,
    ciPyramid,
    ciMarks,
    ciLegend,
    ciAnnotate,
    ciBottomLabels,
    ciRotation,
    ciCopy,
    ciExport,
    ciPrint
};

// The tool bar's pictures, drawn by the program at 16 x 16.
QIcon ChartIcon(TChartIcon kind) {
    // A transparent canvas, so that only the drawn shapes show on the auto-raised button.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(0x2f, 0x5f, 0xa8), orange(0xe7, 0x9a, 0x1c), green(0x2e, 0x8b, 0x3a), dark(0x40, 0x40, 0x40);
    p.setPen(QPen(dark, 1));
    switch (kind) {
    case ciShowAll:
        p.fillRect(2, 2, 12, 3, blue);
        p.fillRect(5, 7, 9, 3, orange);
        p.fillRect(5, 12, 9, 3, orange);
        break;
    case ciData:
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) p.drawRect(1 + i * 5, 1 + j * 5, 4, 4);
        p.fillRect(6, 1, 4, 14, blue);
        break;
    case ciGroup:
        p.fillRect(1, 6, 3, 9, blue), p.fillRect(4, 3, 3, 12, orange);
        p.fillRect(9, 8, 3, 7, blue), p.fillRect(12, 5, 3, 10, orange);
        break;
    case ciFlip:
        p.setPen(QPen(blue, 2));
        p.drawLine(2, 5, 14, 5), p.drawLine(10, 2, 14, 5);
        p.setPen(QPen(orange, 2));
        p.drawLine(2, 11, 14, 11), p.drawLine(2, 11, 6, 14);
        break;
    case ciType:
        p.fillRect(2, 8, 3, 7, blue), p.fillRect(7, 4, 3, 11, blue);
        p.setPen(QPen(orange, 2));
        p.drawLine(1, 12, 7, 6), p.drawLine(7, 6, 15, 9);
        break;
    case ciBar:
        p.fillRect(1, 8, 4, 7, blue), p.fillRect(6, 3, 4, 12, orange), p.fillRect(11, 6, 4, 9, green);
        break;
    case ciPie:
        p.setBrush(blue);
        // Qt measures pie angles in sixteenths of a degree: 90 * 16 starts the slice at twelve
        // o'clock and 250 * 16 sweeps 250 degrees anticlockwise; the second slice, drawn one pixel
        // across, starts there too and sweeps the other 110 degrees clockwise.
        p.drawPie(1, 1, 14, 14, 90 * 16, 250 * 16);
        p.setBrush(orange);
        p.drawPie(2, 0, 14, 14, 90 * 16, -110 * 16);
        break;
    case ciStacked:
        p.fillRect(2, 9, 5, 6, blue), p.fillRect(2, 4, 5, 5, orange);
        p.fillRect(9, 7, 5, 8, blue), p.fillRect(9, 1, 5, 6, orange);
        break;
    case ciLine:
        p.setPen(QPen(blue, 2));
        p.drawPolyline(QPolygon({QPoint(1, 13), QPoint(5, 7), QPoint(9, 10), QPoint(15, 2)}));
        break;
    case ciPyramid:
        p.setBrush(orange);
        p.drawPolygon(QPolygon({QPoint(8, 1), QPoint(15, 15), QPoint(1, 15)}));
        p.drawLine(5, 8, 11, 8), p.drawLine(3, 12, 13, 12);
        break;
    case ciMarks:
        p.setBrush(QColor(255, 255, 210));
        p.drawRect(1, 1, 11, 7);
        p.drawLine(5, 8, 5, 12);
        p.fillRect(3, 12, 5, 3, blue);
        break;
    case ciLegend:
        p.fillRect(1, 2, 4, 3, blue), p.fillRect(1, 7, 4, 3, orange), p.fillRect(1, 12, 4, 3, green);
        p.drawLine(7, 3, 15, 3), p.drawLine(7, 8, 15, 8), p.drawLine(7, 13, 15, 13);
        break;
    case ciAnnotate:
        p.setBrush(QColor(255, 255, 210));
        p.drawRoundedRect(1, 1, 14, 9, 3, 3);
        p.drawPolygon(QPolygon({QPoint(4, 10), QPoint(4, 15), QPoint(8, 10)}));
        break;
    case ciBottomLabels:
        p.drawLine(1, 4, 15, 4);
        p.fillRect(2, 7, 3, 8, blue), p.fillRect(7, 7, 3, 8, blue), p.fillRect(12, 7, 3, 8, blue);
        break;
    case ciRotation:
        p.setPen(QPen(blue, 2));
        p.drawArc(2, 2, 12, 12, 30 * 16, 280 * 16);
        p.drawLine(13, 3, 13, 7), p.drawLine(13, 7, 9, 7);
        break;
    case ciCopy:
        p.setBrush(Qt::white);
        p.drawRect(1, 1, 9, 10);
        p.drawRect(5, 5, 9, 10);
        break;
    case ciExport:
        p.setBrush(Qt::white);
        p.drawRect(1, 4, 10, 11);
        p.setPen(QPen(green, 2));
        p.drawLine(6, 9, 14, 1), p.drawLine(9, 1, 14, 1), p.drawLine(14, 1, 14, 6);
        break;
    case ciPrint:
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 8, 5);
        p.setBrush(QColor(0xb0, 0xb0, 0xb0));
        p.drawRect(1, 6, 14, 6);
        p.setBrush(Qt::white);
        p.drawRect(4, 10, 8, 5);
        break;
    }
    return QIcon(pixmap);
}

std::string FirstBracketed(const std::string& text) {
    // Gives the caption of a group-by level from a member's unique name.
    return TDisplayManager::ExtractFirstBracketedName(text);
}

// Whether the menu offers an item with the tag: the commands take only those.
bool Offers(const QMenu* menu, int tag) {
    // A command called with a tag that no item carries, such as a group-by level gone with the
    // last cellset, then does nothing.
    for (const QAction* a : menu->actions())
        if (a->data().toInt() == tag) return true;
    return false;
}

}  // namespace

// The tool bar is built first, so that the startup calls at the end of the constructor find every
// button and menu they tick.
TfrmMainGraphDisplay::TfrmMainGraphDisplay(QWidget* parent, TDisplayManager* displayManager)
    : TContentForm(parent), FDisplayManager(displayManager) {
    setObjectName("frmMainGraphDisplay");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateToolBar();
    layout->addWidget(tbGraphOptions);

    // The chart over the text that shows when the chart is hidden.
    FChartHolder = new QWidget(this);
    // The chart, the legend pager and the empty text stack in this holder; the chart and the text
    // share its stretch.
    auto* holder = new QVBoxLayout(FChartHolder);
    holder->setContentsMargins(5, 8, 0, 3);
    lblGraphEmptyText = new QLabel(kEmptyText, FChartHolder);
    lblGraphEmptyText->setObjectName("lblGraphEmptyText");
    lblGraphEmptyText->setWordWrap(true);
    lblGraphEmptyText->setAlignment(Qt::AlignCenter);
    FChart = new cb::chart::TChart(FChartHolder);
    FChart->setObjectName("chartGraph");
    holder->addWidget(FChart, 1);
    // The pager is given the chart itself and pages the legend entries that do not fit.
    panLegendPages = new TChartLegendPager(FChartHolder, *FChart);
    holder->addWidget(panLegendPages);
    // Added last and hidden: ShowEmptyTextIfHidden shows it only while the chart is hidden.
    holder->addWidget(lblGraphEmptyText, 1);
    lblGraphEmptyText->hide();
    layout->addWidget(FChartHolder, 1);
    csbScroller = new cb::charteditors::TChartScrollBar(this);
    csbScroller->setObjectName("csbScroller");
    layout->addWidget(csbScroller);
    csbScroller->hide();

    panRotationValue = new QWidget(this);
    panRotationValue->setObjectName("panRotationValue");
    auto* rotation = new QHBoxLayout(panRotationValue);
    rotation->setContentsMargins(4, 2, 4, 2);
    auto* rotationLabel = new QLabel("   Rotation   ", panRotationValue);
    QFont bold = rotationLabel->font();
    bold.setBold(true);
    rotationLabel->setFont(bold);
    tbRotation = new QSlider(Qt::Horizontal, panRotationValue);
    tbRotation->setObjectName("tbRotation");
    // Positions 0 to 180 with 90 in the middle; RotationOfPosition turns 90 into a rotation of 0,
    // so the centre of the slider is the chart facing the front.
    tbRotation->setRange(0, 180);
    tbRotation->setValue(90);
    tbRotation->setPageStep(5);
    tbRotation->setTickInterval(6);
    tbRotation->setTickPosition(QSlider::TicksAbove);
    btnResetRotation = new QPushButton("Reset", panRotationValue);
    btnResetRotation->setToolTip("Reset Rotation");
    rotation->addWidget(rotationLabel);
    rotation->addWidget(tbRotation, 1);
    rotation->addWidget(btnResetRotation);
    panRotationValue->hide();
    layout->addWidget(panRotationValue);
    // Every change of the slider, by hand or through setValue, turns the chart at once.
    connect(tbRotation, &QSlider::valueChanged, this, [this](int p) { ApplyRotation(p); });
    // Reset goes through setValue, so the connection above turns the chart back; when the slider
    // already stands at 90 no signal fires and nothing changes.
    connect(btnResetRotation, &QPushButton::clicked, this, [this] { tbRotation->setValue(90); });

    // The chart as it starts.
    auto& chart = *FChart;
    chart.Legend().SetVisible(true);
    chart.Legend().SetAlignment(cb::chart::laBottom);
    // At most 100 rows, and no more than a third of the chart's height holds
    // (the pager sets the rows before every paint and pages the rest).
    chart.Legend().SetMaxNumRows(100);
    // Legend symbols are 40 pixels wide and square, whatever the legend's font.
    chart.Legend().Symbol().SetWidthUnits(cb::chart::lcsPixels);
    chart.Legend().Symbol().SetWidth(40);
    chart.Legend().Symbol().SetSquared(true);
    chart.Legend().SetTransparency(20);
    chart.Title().SetVisible(false);
    // Margins by index, counted in pixels by the units set below: 0 and 3 get none, 1 and 2 five
    // pixels each.
    chart.SetMargin(0, 0);
    chart.SetMargin(1, 5);
    chart.SetMargin(2, 5);
    chart.SetMargin(3, 0);
    chart.SetMarginUnits(cb::chart::muPixels);
    chart.BottomAxis().SetLabelsAngle(270);
    chart.BottomAxis().LabelsFont().SetHeight(-9);
    // The 3D look starts flat on: rotation 0 matches the slider's middle position, and
    // SelectChartType puts the elevation back to 360 on each change of type.
    chart.SetChart3DPercent(25);
    chart.View3DOptions().SetElevation(360);
    chart.View3DOptions().SetRotation(0);
    chart.View3DOptions().SetPerspective(20);
    chart.View3DOptions().SetOrthogonal(false);
    chart.SetPrintMargins(cb::gfx::TRect{15, 29, 15, 29});
    // No zoom and no panning: a drag across the chart would fix its axes
    // for every later view. The middle button is the scroll button.
    chart.SetAllowZoom(false);
    chart.SetAllowPanning(cb::chart::pmNone);
    chart.SetScrollMouseButton(cb::chart::mbMiddle);
    chart.SetView3D(false);
    // Side walls are see-through planes in the walls' colour, framed in it,
    // so that in 3D they read as walls, not as one more bar.
    for (cb::chart::TChartWall* wall : {&chart.LeftWall(), static_cast<cb::chart::TChartWall*>(&chart.RightWall())}) {
        wall->SetTransparency(kSideWallTransparency);
        wall->Pen().SetColor(wall->Color());
    }
    // The right wall's colour, brush and pen copy the left wall's, so both side walls look alike
    // until ApplyTheme gives every wall the accent colour.
    chart.RightWall().SetColor(chart.LeftWall().Color());
    chart.RightWall().Brush().SetColor(chart.LeftWall().Color());
    chart.RightWall().Pen().SetColor(chart.LeftWall().Color());
    // The annotation: a note on the point nearest the mouse, in the top right corner.
    ctAnnotator = std::make_unique<TChartAnnotation>(chart);
    // Mouse tracking makes the chart send move events without a pressed button; eventFilter uses
    // them to move the annotation.
    FChart->setMouseTracking(true);
    FChart->installEventFilter(this);
    // The tool bar's resizes move the chart (the bar is one row or two high), so the filter places
    // the annotation again then.
    tbGraphOptions->installEventFilter(this);
    FPreviewer = std::make_unique<cb::chartexport::TChartPreviewer>();
    FPreviewer->SetChart(FChart);
    // Every option but printing as a bitmap: the chart is dragged on the
    // page and printed with its panel.
    FPreviewer->Options = cb::chartexport::cpoAsBitmap - 1;

    // The measure filter starts on and grouping off before the first build; the connections are
    // kept in FDisplayHooks, which the destructor clears first.
    if (FDisplayManager) {
        FDisplayManager->SetChartMeasureFilter(true);
        FDisplayManager->SetChartGroupBy(kNoGroupBy);
        FDisplayHooks.push_back(FDisplayManager->OnAxesChanged.Connect([this] {
            // New data: the legend starts at its first item, and a chart with
            // nothing to show says so.
            panLegendPages->FirstPage();
            ShowEmptyTextIfHidden();
            // A build turns a bar chart to the builder's own angle: while the
            // slider is up the chart stands as the slider says.
            if (FChart->View3D()) ApplyRotation(tbRotation->value());
            // Group-by levels come from the new cellset's rows, so the menu is rebuilt on every
            // change of the axes.
            BuildGroupByMenu();
        }));
        // A change of measures rebuilds the measure menu, which reselects the measure ticked
        // before when it is still offered.
        FDisplayHooks.push_back(FDisplayManager->OnMeasuresChanged.Connect([this] { BuildMeasureMenu(); }));
        FDisplayHooks.push_back(FDisplayManager->OnAllMembersHidden.Connect([this] {
            // The manager hid all members itself: the button shows it and offers to show them
            // again.
            tbbShowAllMember->setChecked(false);
            tbbShowAllMember->setToolTip("Show All Members");
        }));
    }
    // Startup order: the measure menu first (it refreshes the view when a cube is open), then
    // bottom labels off, the data mode, no marks, all members shown, the annotation, the chart
    // type and the legend style.
    BuildMeasureMenu();
    SetBottomLabels(false);
    SelectDataMode(cdmAllCells);
    SelectMarksStyle(-1);
    if (FDisplayManager) FDisplayManager->SetChartShowAllMembers(true);
    tbbShowAllMember->setChecked(true);
    tbbShowAllMember->setToolTip("Hide All Members");
    SetAnnotation(true);
    // Tag 0 is the Bar item, and tag 0 of the legend menu is Label.
    SelectChartType(0);
    SelectLegendStyle(0);
}

// The connections go first; then the manager lets go of the chart only while it still holds this
// view's chart, so a chart set by another view stays.
TfrmMainGraphDisplay::~TfrmMainGraphDisplay() {
    FDisplayHooks.clear();
    if (FDisplayManager && FDisplayManager->GetChart() == FChart) FDisplayManager->SetChart(nullptr);
}

void TfrmMainGraphDisplay::CreateToolBar() {
    tbGraphOptions = new QWidget(this);
    tbGraphOptions->setObjectName("tbGraphOptions");
    // Every button starts as text only, its hint the caption unless one is given; the picture
    // table below turns them into icons.
    auto button = [this](const char* name, const char* caption, const char* hint, bool check) {
        auto* b = new QToolButton(tbGraphOptions);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolTip(hint ? hint : caption);
        b->setCheckable(check);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumSize(24, 25);
        return b;
    };
    // InstantPopup: a click anywhere on the button opens its menu and runs no command.
    auto dropDown = [this](QToolButton* b, QMenu*& menu, const char* name) {
        menu = new QMenu(this);
        menu->setObjectName(name);
        b->setMenu(menu);
        b->setPopupMode(QToolButton::InstantPopup);
    };
    imgSectionHeader = MakeSectionHeader(tbGraphOptions, TSectionIcon::ChartView, "Chart View", kHelpTopicChartView);
    tbbMeasure = button("tbbMeasure", "Current Measure", nullptr, false);
    dropDown(tbbMeasure, pmMeasure, "pmMeasure");
    tbbShowAllMember = button("tbbShowAllMember", "Show All Member", nullptr, true);
    tbbDisplayType = button("tbbDisplayType", "Chart Data", nullptr, false);
    dropDown(tbbDisplayType, pmDisplayType, "pmDisplayType");
    tbbGroupBy = button("tbbGroupBy", "Group By", "Group By ..", false);
    dropDown(tbbGroupBy, pmGroupBy, "pmGroupBy");
    tbbFlipAxis = button("tbbFlipAxis", "Flip Row/Column ", nullptr, false);
    tbbGraphTypeToDisplay = button("tbbGraphTypeToDisplay", "Graph Type", nullptr, false);
    dropDown(tbbGraphTypeToDisplay, pmGraphType, "pmGraphType");
    tbbBarGraph = button("tbbBarGraph", "Bar Graph", nullptr, true);
    tbbPie = button("tbbPie", "Pie Graph", nullptr, true);
    tbbShowStackedGraph = button("tbbShowStackedGraph", "Stacked Graph", nullptr, true);
    // The line button has no caption and is not checkable; its hint is its only text.
    tbLineGraph = button("tbLineGraph", "", "Line", false);
    tbbPyramid = button("tbbPyramid", "Pyramid Graph", nullptr, true);
    tbbShowMarks = button("tbbShowMarks", "Label Display Type", "Labels", false);
    dropDown(tbbShowMarks, pmMarkType, "pmMarkType");
    tbShowLegendStyle = button("tbShowLegendStyle", "Legend", "Legend", false);
    dropDown(tbShowLegendStyle, pmLegendDisplayText, "pmLegendDisplayText");
    tbbShowAnnotation = button("tbbShowAnnotation", "Annotate", "Show Annotation", true);
    tbShowBottomLabels = button("tbShowBottomLabels", "Show Bottom Labels", nullptr, true);
    tbbRotation = button("tbbRotation", "Rotation Slider", "Show Rotation Slider", true);
    tbbCopyToClipboard = button("tbbCopyToClipboard", "Copy to Clipboard", nullptr, false);
    tbbSaveAs = button("tbbSaveAs", "Export To", "Export Current Graph", false);
    pmExport = new QMenu(this);
    pmExport->setObjectName("pmExport");
    tbbSaveAs->setMenu(pmExport);
    // MenuButtonPopup: the face of the export button exports to PDF, its arrow opens the export
    // menu.
    tbbSaveAs->setPopupMode(QToolButton::MenuButtonPopup);
    tbbPrint = button("tbbPrint", "Print", nullptr, false);
    // Pictures with the caption as their hint; the measure button keeps its text.
    const std::pair<QToolButton*, TChartIcon> pictures[] = {{tbbShowAllMember, ciShowAll},
                                                            {tbbDisplayType, ciData},
                                                            {tbbGroupBy, ciGroup},
                                                            {tbbFlipAxis, ciFlip},
                                                            {tbbGraphTypeToDisplay, ciType},
                                                            {tbbBarGraph, ciBar},
                                                            {tbbPie, ciPie},
                                                            {tbbShowStackedGraph, ciStacked},
                                                            {tbLineGraph, ciLine},
                                                            {tbbPyramid, ciPyramid},
                                                            {tbbShowMarks, ciMarks},
                                                            {tbShowLegendStyle, ciLegend},
                                                            {tbbShowAnnotation, ciAnnotate},
                                                            {tbShowBottomLabels, ciBottomLabels},
                                                            {tbbRotation, ciRotation},
                                                            {tbbCopyToClipboard, ciCopy},
                                                            {tbbSaveAs, ciExport},
                                                            {tbbPrint, ciPrint}};
    for (auto [b, icon] : pictures) {
        b->setIcon(ChartIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // A button whose hint is still its caption, or empty, keeps the caption as its hint once
        // the caption is hidden; one with no caption gets Line.
        if (b->toolTip() == b->text() || b->toolTip().isEmpty())
            b->setToolTip(b->text().isEmpty() ? "Line" : b->text());
    }

    // Tags are the data modes given to the display manager; SelectDataMode checks them with
    // Offers.
    for (auto [caption, mode] : {std::pair{"&Chart All", 2}, {"Selected &Row", 1}, {"Selected &Col", 0}})
        connect(AddItem(pmDisplayType, caption, mode), &QAction::triggered, this,
                [this, m = mode] { SelectDataMode(m); });
    for (auto [caption, type] : {std::pair{"Bar", 0}, {"Pie", 1}, {"Stacked", 3}, {"Line", 7}, {"Pyramid", 6}})
        connect(AddItem(pmGraphType, caption, type), &QAction::triggered, this,
                [this, t = type] { SelectChartType(t); });
    // Marks tags run from -1, no marks, to 7 with 5 left out; SelectMarksStyle passes the tag
    // unchanged to the display manager.
    for (auto [caption, style] : {std::pair{"Dont show", -1},
                                  {"Value", 0},
                                  {"Percent", 1},
                                  {"Label", 2},
                                  {"Label Percent", 3},
                                  {"Label Value", 4},
                                  {"PercentTotal", 6},
                                  {"Label Percent Total", 7}})
        connect(AddItem(pmMarkType, caption, style), &QAction::triggered, this,
                [this, s = style] { SelectMarksStyle(s); });
    // Legend tag -1 hides the legend; SelectLegendStyle casts the others to the chart's legend
    // text style.
    for (auto [caption, style] : {std::pair{"Dont show", -1},
                                  {"Label", 0},
                                  {"Value Label", 1},
                                  {"Label Value", 2},
                                  {"Percent Label", 3},
                                  {"Value", 6}})
        connect(AddItem(pmLegendDisplayText, caption, style), &QAction::triggered, this,
                [this, s = style] { SelectLegendStyle(s); });
    // The Don't group item is the one item BuildGroupByMenu keeps; it starts ticked.
    QAction* none = AddItem(pmGroupBy, "Don't group", kNoGroupBy);
    none->setChecked(true);
    connect(none, &QAction::triggered, this, [this] { SelectGroupBy(kNoGroupBy); });
    connect(pmExport->addAction("PDF"), &QAction::triggered, this, [this] { ExportPDF(); });
    connect(pmExport->addAction("JPEG"), &QAction::triggered, this, [this] { ExportJPEG(); });
    connect(pmExport->addAction("GIF"), &QAction::triggered, this, [this] { ExportGIF(); });
    // The VML page is kept off the menu: its item stays hidden, reached only
    // by its action.
    mmiExportVML = pmExport->addAction("VML");
    mmiExportVML->setObjectName("mmiExportVML");
    mmiExportVML->setVisible(false);
    connect(mmiExportVML, &QAction::triggered, this, [this] { ExportVML(); });

    connect(tbbShowAllMember, &QToolButton::clicked, this, [this] { tbbShowAllMemberClick(); });
    connect(tbbFlipAxis, &QToolButton::clicked, this, [this] { tbbFlipAxisClick(); });
    connect(tbbBarGraph, &QToolButton::clicked, this, [this] { SelectChartType(0); });
    connect(tbbPie, &QToolButton::clicked, this, [this] { SelectChartType(1); });
    connect(tbbShowStackedGraph, &QToolButton::clicked, this, [this] { SelectChartType(3); });
    connect(tbLineGraph, &QToolButton::clicked, this, [this] { SelectChartType(7); });
    connect(tbbPyramid, &QToolButton::clicked, this, [this] { SelectChartType(6); });
    connect(tbbShowAnnotation, &QToolButton::clicked, this, [this] { tbbShowAnnotationClick(); });
    connect(tbShowBottomLabels, &QToolButton::clicked, this, [this] { tbShowBottomLabelsClick(); });
    connect(tbbRotation, &QToolButton::clicked, this, [this] { tbbRotationClick(); });
    connect(tbbCopyToClipboard, &QToolButton::clicked, this, [this] { tbbCopyToClipboardClick(); });
    connect(tbbSaveAs, &QToolButton::clicked, this, [this] { ExportPDF(); });
    connect(tbbPrint, &QToolButton::clicked, this, [this] { tbbPrintClick(); });
    // Laid out once here; resizeEvent and showEvent lay it out again for the view's width.
    LayOutToolBar();
}

// Buttons left to right; a view narrower than 749 pixels wraps them onto a
// second row.
void TfrmMainGraphDisplay::LayOutToolBar() {
    // Example: at 800 pixels wide the bar is 28 high and every button runs on at y 2; at 600 it is
    // 59 high and the first button that would pass 600 starts the second row at x 2, y 31. The y
    // == 2 test lets it wrap only once, and later buttons stay on the second row.
    const bool wide = width() >= kWideToolBar;
    tbGraphOptions->setFixedHeight(wide ? 28 : 59);
    // At least 1, so a view not yet sized still lays out.
    const int rowWidth = std::max(width(), 1);
    imgSectionHeader->move(2, 4);
    int x = imgSectionHeader->x() + imgSectionHeader->width() + 4, y = 2;
    // Direct children only, in the order they were made, which is the order CreateToolBar adds
    // them; the section header is placed first by hand.
    for (QToolButton* b : tbGraphOptions->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        // No button is narrower than 24 pixels, and every button is 25 high.
        const QSize size = b->sizeHint().expandedTo(QSize(24, 25));
        if (x + size.width() > rowWidth && x > 2 && !wide && y == 2) {
            x = 2;
            y += 29;
        }
        b->setGeometry(x, y, size.width(), 25);
        x += size.width();
    }
}

void TfrmMainGraphDisplay::resizeEvent(QResizeEvent* event) {
    TContentForm::resizeEvent(event);
    LayOutToolBar();
    // The chart moves when the tool bar changes rows, so the note is placed again for the mouse.
    PlaceAnnotationAtCursor();
}

void TfrmMainGraphDisplay::showEvent(QShowEvent* event) {
    TContentForm::showEvent(event);
    LayOutToolBar();
    // The measures may have changed while the view was hidden.
    if (event->spontaneous()) return;
    try {
        BuildMeasureMenu();
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void TfrmMainGraphDisplay::ApplyTheme(const TTheme* theme) {
    TContentForm::ApplyTheme(theme);
    // A null theme leaves the chart's colours as they were.
    if (!theme) return;
    FChart->SetColor(theme->BackgroundColor);
    for (QWidget* w : {static_cast<QWidget*>(FChartHolder), panRotationValue, tbGraphOptions}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, cb::gfx::ToQColor(theme->BackgroundColor));
        w->setPalette(p);
        w->setAutoFillBackground(true);
    }
    // The back wall is framed in the accent colour over the background fill; the other walls are
    // accent throughout.
    FChart->BackWall().SetColor(theme->AccentColor);
    FChart->BackWall().Brush().SetColor(theme->BackgroundColor);
    FChart->BackWall().Pen().SetColor(theme->AccentColor);
    for (auto* wall :
         {&FChart->LeftWall(), &FChart->BottomWall(), static_cast<cb::chart::TChartWall*>(&FChart->RightWall())}) {
        wall->SetColor(theme->AccentColor);
        wall->Brush().SetColor(theme->AccentColor);
        wall->Pen().SetColor(theme->AccentColor);
    }
}

// ---- menus ------------------------------------------------------------------

void TfrmMainGraphDisplay::TickOnly(QMenu* menu, int tag) {
    // Ticks the items with the tag and unticks every other checkable one; with a tag that no item
    // carries all end unticked.
    for (QAction* a : menu->actions())
        if (a->isCheckable()) a->setChecked(a->data().toInt() == tag);
}

// The first ticked item's tag, or none when nothing is ticked, an empty menu included.
int TfrmMainGraphDisplay::TickedTag(QMenu* menu, int none) {
    for (QAction* a : menu->actions())
        if (a->isCheckable() && a->isChecked()) return a->data().toInt();
    return none;
}

void TfrmMainGraphDisplay::MenusChanged() {
    // The handler may free this view (a cube closed from it): it runs from
    // a copy, and the commands that raise it stop once the view went.
    if (const auto handler = OnMenusChanged) handler(this);
}

void TfrmMainGraphDisplay::ShowEmptyTextIfHidden() {
    // The builder hides the chart when it has nothing to show.
    lblGraphEmptyText->setVisible(FChart->isHidden());
    // Only hides the pager; when the chart shows again the pager's visibility is left as the pager
    // set it.
    if (FChart->isHidden()) panLegendPages->hide();
}

void TfrmMainGraphDisplay::RefreshStep() {
    // The rebuilt chart tells this view's menus, whose handler may free it.
    const QPointer<TfrmMainGraphDisplay> alive(this);
    if (FDisplayManager) FDisplayManager->RefreshChart();
    if (!alive) return;
    // The slider back at 90 turns a 3D chart back to the front through the valueChanged
    // connection, after the rebuild.
    tbRotation->setValue(90);
    ShowEmptyTextIfHidden();
    MenusChanged();
}

void TfrmMainGraphDisplay::BuildMeasureMenu() {
    // The tag ticked before is kept, so the same measure is chosen again when it is still offered.
    const int previous = TickedTag(pmMeasure, -1);
    pmMeasure->clear();
    FMeasureNames.clear();
    std::unique_ptr<TDimension> measures;
    // The measures are built afresh each time; without a manager or a dimension the menu stays
    // empty.
    if (FDisplayManager) measures = FDisplayManager->BuildDimension("[Measures]");
    if (measures) {
        for (int i = 0; i < measures->GetMemberCount(); ++i) {
            const auto* member = measures->GetMember(i);
            if (!member->Selected) continue;
            // The tag is the member's index in the dimension, which counts the unselected members
            // too, while FMeasureNames grows in menu order. Example: members 0 and 2 selected give
            // tags 0 and 2, with their names at 0 and 1.
            QAction* item = AddItem(pmMeasure, member->Caption.c_str(), i);
            connect(item, &QAction::triggered, this, [this, i] { SelectMeasure(i); });
            FMeasureNames.push_back(member->UniqueName);
        }
    }
    // With no measures there is nothing to choose; only the menus' handler hears of the change.
    if (pmMeasure->actions().isEmpty()) {
        MenusChanged();
        return;
    }
    const QPointer<TfrmMainGraphDisplay> alive(this);
    // The measure is chosen, then the measure filter set (on only with more than one measure),
    // then chosen again; each choice rebuilds the chart, and each step may free the view.
    SelectMeasure(previous);
    if (!alive) return;
    if (FDisplayManager) FDisplayManager->SetChartMeasureFilter(pmMeasure->actions().size() > 1);
    SelectMeasure(previous);
    if (!alive) return;
    // A refresh runs only while a cube is open.
    if (FDisplayManager && FDisplayManager->IsCubeOpen()) FDisplayManager->Refresh();
    if (!alive) return;
    ShowEmptyTextIfHidden();
    MenusChanged();
}

void TfrmMainGraphDisplay::SelectMeasure(int tag) {
    const auto actions = pmMeasure->actions();
    if (actions.isEmpty()) return;
    // Falls back to the first item when no item has the tag, as with -1 when nothing was ticked
    // before.
    int index = 0;
    for (int i = 0; i < actions.size(); ++i)
        if (actions[i]->data().toInt() == tag) index = i;
    // The data mode, column and row are read before the rebuild and written back after it, so a
    // change of measure keeps them; without a manager they are all cells and -1.
    const int mode = FDisplayManager ? FDisplayManager->GetChartDataMode() : cdmAllCells;
    const int column = FDisplayManager ? FDisplayManager->GetChartColumn() : -1;
    const int row = FDisplayManager ? FDisplayManager->GetChartRow() : -1;
    for (int i = 0; i < actions.size(); ++i) actions[i]->setChecked(i == index);
    const std::string caption = actions[index]->text().toStdString();
    const QPointer<TfrmMainGraphDisplay> alive(this);
    // The measure's caption titles the left axis and the chart; the chart title shows only for a
    // pie.
    FChart->LeftAxis().Title().SetCaption(caption);
    FChart->LeftAxis().Title().SetVisible(true);
    FChart->Title().SetCaption(caption);
    if (FDisplayManager) {
        // FMeasureNames is in menu order, so the item's place, not its tag, picks the name.
        FDisplayManager->SetChartMeasure(FMeasureNames[static_cast<size_t>(index)]);
        FDisplayManager->RefreshChart();
        if (!alive) return;
        FDisplayManager->SetChartDataMode(static_cast<TChartDataMode>(mode));
        TickOnly(pmDisplayType, mode);
        FDisplayManager->GetChartBuilder().SetColumn(column);
        FDisplayManager->GetChartBuilder().SetRow(row);
    }
    ShowEmptyTextIfHidden();
    MenusChanged();
}

void TfrmMainGraphDisplay::BuildGroupByMenu() {
    // The builder's level is the one in force; the menu only mirrors it.
    const int previous = FDisplayManager ? FDisplayManager->GetChartGroupBy() : TickedTag(pmGroupBy, kNoGroupBy);
    // Every item but Don't group goes, and the levels are read again from the cellset.
    for (QAction* a : pmGroupBy->actions())
        if (a->data().toInt() != kNoGroupBy) {
            pmGroupBy->removeAction(a);
            a->deleteLater();
        }
    auto cellset = FDisplayManager ? FDisplayManager->GetCellset() : nullptr;
    try {
        // Only an open cellset with more than one dimension on its rows (axis 1) and at least one
        // position offers levels: one item per member of the first position, its tag the member's
        // index. Example: rows of two dimensions give levels 0 and 1.
        if (cellset && cellset->State() == cb::olap::Cellset::adStateOpen) {
            auto rows = cellset->Axes().Item(1);
            if (rows->DimensionCount() > 1 && rows->Positions().Count() > 0) {
                auto members = rows->Positions().Item(0)->Members();
                for (int level = 0; level < members.Count(); ++level) {
                    const std::string caption = FirstBracketed(members.Item(level)->UniqueName());
                    connect(AddItem(pmGroupBy, caption.c_str(), level), &QAction::triggered, this,
                            [this, level] { SelectGroupBy(level); });
                }
            }
        }
    } catch (const std::exception&) {
        // A cellset that cannot be read offers no grouping.
    }
    // A level still offered stays ticked; otherwise grouping falls back to none in the manager as
    // well, as when the rows lost a dimension.
    bool found = false;
    for (QAction* a : pmGroupBy->actions())
        if (a->data().toInt() == previous && previous != kNoGroupBy) found = true;
    if (found) {
        TickOnly(pmGroupBy, previous);
    } else {
        TickOnly(pmGroupBy, kNoGroupBy);
        if (FDisplayManager) FDisplayManager->SetChartGroupBy(kNoGroupBy);
    }
    // The legend's text is the user's again once the chart is not grouped.
    tbShowLegendStyle->setEnabled(!found);
    MenusChanged();
}

// ---- commands ---------------------------------------------------------------

void TfrmMainGraphDisplay::SelectDataMode(int mode) {
    // Tags not on the menu are ignored, so the manager never gets a mode the menu cannot show.
    if (!Offers(pmDisplayType, mode)) return;
    if (FDisplayManager) FDisplayManager->SetChartDataMode(static_cast<TChartDataMode>(mode));
    TickOnly(pmDisplayType, mode);
    RefreshStep();
}

void TfrmMainGraphDisplay::SelectChartType(int type) {
    if (!Offers(pmGraphType, type)) return;
    if (FDisplayManager) FDisplayManager->SetChartType(type);
    // Each picture button is ticked only for its own type; the line button is not checkable and
    // its menu item is never ticked, so a line chart shows no tick anywhere.
    tbbBarGraph->setChecked(type == ctcBar);
    tbbPie->setChecked(type == ctcPie);
    tbbShowStackedGraph->setChecked(type == ctcStackedBar);
    tbbPyramid->setChecked(type == ctcPyramid);
    for (QAction* a : pmGraphType->actions()) {
        const int tag = a->data().toInt();
        a->setChecked(tag == type && tag != ctcLine);
    }
    // The annotation turns on for bar and stacked charts and off for the rest; a line chart keeps
    // the button usable but starts without the note.
    SetAnnotation(type == ctcBar || type == ctcStackedBar);
    tbbShowAnnotation->setEnabled(type == ctcBar || type == ctcStackedBar || type == ctcLine);
    // Bottom labels go off on every change of type; only bar and line charts may show them again,
    // and the other types also hide the bottom axis.
    if (FBottomLabels) SetBottomLabels(false);
    const bool labelled = type == ctcBar || type == ctcLine;
    if (!labelled) FChart->BottomAxis().SetVisible(false);
    tbShowBottomLabels->setEnabled(labelled);
    const QPointer<TfrmMainGraphDisplay> alive(this);
    if (type == ctcPie || type == ctcPyramid) {
        if (FDisplayManager) FDisplayManager->SetChartGroupBy(kNoGroupBy);
        tbbGroupBy->setEnabled(false);
        tbbGroupBy->setDown(false);
        TickOnly(pmGroupBy, kNoGroupBy);
        // Value and name for each slice or layer; the style the user had is
        // given back when the chart turns to another type.
        const int kept = FLegendKept != kNoLegendKept ? FLegendKept : TickedTag(pmLegendDisplayText, 0);
        SelectLegendStyle(1);
        if (!alive) return;
        FLegendKept = kept;
        tbShowLegendStyle->setEnabled(true);
    } else {
        tbbGroupBy->setEnabled(true);
        if (FLegendKept != kNoLegendKept) {
            // The kept style comes back, and SelectLegendStyle clears FLegendKept again.
            SelectLegendStyle(FLegendKept);
            if (!alive) return;
        }
    }
    if (type == ctcPyramid) {
        // A pyramid shows neither marks nor bottom labels.
        SelectMarksStyle(-1);
        if (!alive) return;
        FChart->BottomAxis().SetVisible(false);
    }
    // The pie's title is the left axis caption, which SelectMeasure set to the measure's caption.
    if (type == ctcPie) {
        FChart->Title().SetCaption(FChart->LeftAxis().Title().Caption());
        FChart->Title().SetVisible(true);
    } else {
        FChart->Title().SetVisible(false);
    }
    // The elevation is reset with every type, and RefreshStep then sets the slider back to 90.
    FChart->View3DOptions().SetElevation(360);
    RefreshStep();
}

void TfrmMainGraphDisplay::SelectGroupBy(int level) {
    if (!Offers(pmGroupBy, level)) return;
    if (FDisplayManager) FDisplayManager->SetChartGroupBy(level);
    TickOnly(pmGroupBy, level);
    const QPointer<TfrmMainGraphDisplay> alive(this);
    // Grouping sets the legend to tag 1 (Value Label), and its button is locked while a level is
    // in force; choosing Don't group gives the button back.
    SelectLegendStyle(1);
    if (!alive) return;
    tbShowLegendStyle->setEnabled(level == kNoGroupBy);
    // The chart is only refreshed while a cube is open; a failure is shown if the view is still
    // there.
    if (FDisplayManager && FDisplayManager->IsCubeOpen()) {
        try {
            FDisplayManager->Refresh();
        } catch (const std::exception& e) {
            if (alive) ShowError(e.what());
        }
    }
    if (alive) ShowEmptyTextIfHidden();
}

void TfrmMainGraphDisplay::SelectMarksStyle(int style) {
    if (!Offers(pmMarkType, style)) return;
    TickOnly(pmMarkType, style);
    // The tag goes to the manager unchanged; -1 asks for no marks.
    if (FDisplayManager) FDisplayManager->SetChartMarksStyle(style);
    MenusChanged();
}

void TfrmMainGraphDisplay::SelectLegendStyle(int style) {
    if (!Offers(pmLegendDisplayText, style)) return;
    // A style chosen here clears the kept style, so a later change of chart type does not put an
    // older style back.
    FLegendKept = kNoLegendKept;
    TickOnly(pmLegendDisplayText, style);
    if (style == -1) {
        FChart->Legend().SetVisible(false);
    } else {
        FChart->Legend().SetVisible(true);
        FChart->Legend().SetTextStyle(static_cast<cb::chart::TLegendTextStyle>(style));
    }
    MenusChanged();
}

// Without a manager there is nothing to swap; a failed swap is shown and the empty text still
// follows the chart.
void TfrmMainGraphDisplay::tbbFlipAxisClick() {
    if (!FDisplayManager) return;
    const QPointer<TfrmMainGraphDisplay> alive(this);
    try {
        FDisplayManager->SwapRowsAndColumns();
    } catch (const std::exception& e) {
        if (alive) ShowError(e.what());
    }
    if (alive) ShowEmptyTextIfHidden();
}

void TfrmMainGraphDisplay::tbbShowAllMemberClick() {
    // The manager's current setting is inverted to give the new one.
    const bool show = FDisplayManager ? !FDisplayManager->GetChartShowAllMembers() : !tbbShowAllMember->isChecked();
    if (FDisplayManager) FDisplayManager->SetChartShowAllMembers(show);
    tbbShowAllMember->setChecked(show);
    tbbShowAllMember->setToolTip(show ? "Hide All Members" : "Show All Members");
    RefreshStep();
}

void TfrmMainGraphDisplay::SetAnnotation(bool on) {
    // Turning the note on places it once for the point nearest (0, 0), until the mouse moves.
    FAnnotationOn = on;
    ctAnnotator->SetActive(on);
    tbbShowAnnotation->setChecked(on);
    tbbShowAnnotation->setToolTip(on ? "Hide Annotations" : "Show Annotations");
    if (on) PlaceAnnotation(0, 0);
}

void TfrmMainGraphDisplay::PlaceAnnotation(int x, int y) {
    // With the note off, mouse moves and resizes move nothing.
    if (FAnnotationOn) ctAnnotator->PlaceNear(x, y);
}

void TfrmMainGraphDisplay::PlaceAnnotationAtCursor() {
    // The cursor's screen position in the chart's coordinates, so the note follows even when the
    // mouse is outside the chart.
    const QPoint at = FChart->mapFromGlobal(QCursor::pos());
    PlaceAnnotation(at.x(), at.y());
}

bool TfrmMainGraphDisplay::eventFilter(QObject* watched, QEvent* event) {
    // The chart builder hides the chart when it has nothing to show, after
    // whatever change of the view: the text that says why follows it.
    if (watched == FChart && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        ShowEmptyTextIfHidden();
    if (watched == FChart && event->type() == QEvent::MouseMove) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        PlaceAnnotation(at.x(), at.y());
    } else if (watched == tbGraphOptions && event->type() == QEvent::Resize) {
        PlaceAnnotationAtCursor();
    }
    return TContentForm::eventFilter(watched, event);
}

void TfrmMainGraphDisplay::tbbShowAnnotationClick() {
    if (!tbbShowAnnotation->isEnabledTo(this)) return;  // the chart type has no annotation
    SetAnnotation(!FAnnotationOn);
    MenusChanged();
}

void TfrmMainGraphDisplay::SetBottomLabels(bool on) {
    // FBottomLabels mirrors the bottom axis; SelectChartType reads it to switch the labels off.
    FBottomLabels = on;
    FChart->BottomAxis().SetVisible(on);
    tbShowBottomLabels->setChecked(on);
    tbShowBottomLabels->setToolTip(on ? "Hide Bottom Labels" : "Show Bottom Labels");
}

void TfrmMainGraphDisplay::tbShowBottomLabelsClick() {
    if (!tbShowBottomLabels->isEnabledTo(this)) return;  // the chart type has no bottom labels
    SetBottomLabels(!FBottomLabels);
    MenusChanged();
}

void TfrmMainGraphDisplay::SetRotationSlider(bool shown) {
    panRotationValue->setVisible(shown);
    // Showing the slider turns the chart to 3D, hiding it turns it back to 2D.
    FChart->SetView3D(shown);
    tbbRotation->setChecked(shown);
    tbbRotation->setToolTip(shown ? "Hide Rotation Slider" : "Show Rotation Slider");
    // The slider and the chart start again together.
    const QSignalBlocker quiet(tbRotation);
    tbRotation->setValue(90);
    ApplyRotation(90);
}

void TfrmMainGraphDisplay::tbbRotationClick() {
    SetRotationSlider(panRotationValue->isHidden());
    MenusChanged();
}

void TfrmMainGraphDisplay::SetRotationPosition(int position) {
    tbRotation->setValue(position);
}

int TfrmMainGraphDisplay::RotationOfPosition(int position) {
    // Example: position 90 gives 0, 180 gives 90, 45 gives 315 and 0 gives 270.
    return position >= 90 ? position - 90 : position + 270;
}

void TfrmMainGraphDisplay::ApplyRotation(int position) {
    FChart->View3DOptions().SetRotation(RotationOfPosition(position));
    // The side walls and their axes follow the turn.
    const bool rightAway = FChart->RightWallFacesAway();
    FChart->RightWall().SetVisible(!rightAway);
    FChart->RightAxis().SetZPosition(rightAway ? 100 : 0);
    const bool leftAway = FChart->LeftWallFacesAway();
    FChart->LeftWall().SetVisible(!leftAway);
    FChart->LeftAxis().SetZPosition(leftAway ? 100 : 0);
}

void TfrmMainGraphDisplay::tbbCopyToClipboardClick() {
    try {
        // A failed copy is shown in a message box and leaves the chart as it was.
        FChart->CopyBitmapToClipboard();
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void TfrmMainGraphDisplay::ShowError(const std::string& text) {
    // Every error of the view is shown under the view's title, as a critical message.
    cb::os::PlainMessageBox(this, QMessageBox::Critical, "Chart View", QString::fromStdString(text));
}

// Runs save with the annotation off; save returns the file written, or empty when cancelled. The
// annotation and the title's visibility come back on scope exit, also when save throws, unless the
// view went.
void TfrmMainGraphDisplay::Export(const std::function<std::string()>& save) {
    const bool annotation = FAnnotationOn;
    const bool titleVisible = FChart->Title().Visible();
    SetAnnotation(false);
    // The view, and its chart, may go while the export's dialog is up.
    const QPointer<TfrmMainGraphDisplay> alive(this);
    const auto restore = cb::rtl::OnScopeExit([&] {
        if (!alive) return;
        SetAnnotation(annotation);
        FChart->Title().SetVisible(titleVisible);
    });
    try {
        // A file written is said, as a published report is.
        const std::string file = save();
        if (!file.empty())
            cb::os::PlainMessageBox(this, QMessageBox::Information, "Chart View",
                                    QString::fromStdString("The chart was exported to " + file + "."));
    } catch (const std::exception& e) {
        if (alive) ShowError(e.what());
    }
}

void TfrmMainGraphDisplay::ExportPDF() {
    Export([this] {
        const std::string file =
            cb::os::AskSaveFileName(this, {"Export Current Graph", "PDF Document (*.pdf)", {"pdf"}});
        if (file.empty()) return std::string();
        // Zero width and height are passed through to the PDF writer.
        cb::chartexport::SaveChartToPDFFile(*FChart, file, 0, 0);
        return file;
    });
}

void TfrmMainGraphDisplay::ExportJPEG() {
    Export([this] {
        // The name SaveChartAsFormat returns decides, as for PDF, whether Export reports a file.
        return cb::chartexport::SaveChartAsFormat(
            cb::chartexport::ExportFormatClass<cb::chartexport::TJPEGExportFormat>(), FChart);
    });
}

void TfrmMainGraphDisplay::ExportGIF() {
    Export([this] {
        return cb::chartexport::SaveChartAsFormat(
            cb::chartexport::ExportFormatClass<cb::chartexport::TGIFExportFormat>(), FChart);
    });
}

void TfrmMainGraphDisplay::ExportVML() {
    Export([this] {
        const std::string file =
            cb::os::AskSaveFileName(this, {"Export Current Graph", "HTML Document (*.html)", {"html"}});
        if (file.empty()) return std::string();  // cancelled, or the view went meanwhile
        cb::chartexport::TVMLExportFormat format;
        // The exporter writes the chart given as its panel.
        format.Panel = FChart;
        format.SaveToFile(file);
        return file;
    });
}

void TfrmMainGraphDisplay::tbbPrintClick() {
    auto& chart = *FChart;
    int margins[4];
    // The margins, annotation and title are saved before the print settings change them, and
    // restore puts them back.
    for (int i = 0; i < 4; ++i) margins[i] = chart.GetMargin(i);
    const bool annotation = FAnnotationOn;
    const bool titleVisible = chart.Title().Visible();
    const auto titleText = chart.Title().Text();
    // The view, its chart and its previewer may go while the preview is up.
    const QPointer<TfrmMainGraphDisplay> alive(this);
    const auto restore = cb::rtl::OnScopeExit([&] {
        if (!alive) return;
        for (int i = 0; i < 4; ++i) chart.SetMargin(i, margins[i]);
        SetAnnotation(annotation);
        chart.Title().SetText(titleText);
        chart.Title().SetVisible(titleVisible);
        chart.Invalidate();
    });
    SetAnnotation(false);
    chart.Title().SetVisible(true);
    // The printed legend says which entries it holds when it leaves some out.
    panLegendPages->SetMarked(true);
    // Declared after restore, so it runs first on exit: scope guards end in the reverse order of
    // their making.
    const auto unmark = cb::rtl::OnScopeExit([this, &alive] {
        if (alive) panLegendPages->SetMarked(false);
    });
    std::string title;
    if (FDisplayManager) {
        // The printed title is the cube's caption, when a cube is defined.
        if (FDisplayManager->GetCubeDef()) title = FDisplayManager->GetCubeCaption();
        // A pie adds the first entry of the title's own text, which holds the measure's caption.
        if (FDisplayManager->GetChartType() == ctcPie && !titleText.empty()) title += " - " + titleText.front();
    }
    chart.Title().SetCaption(title);
    // The margins are zero while the preview is up, and the chart fills the page.
    for (int i = 0; i < 4; ++i) chart.SetMargin(i, 0);
    // Normal detail: the engine's full resolution would scale the chart to nothing.
    chart.SetPrintResolution(0);
    // The chart fills the printable page: proportional margins would put
    // back the strip of the screen's proportions (the preview offers them).
    chart.SetPrintProportional(false);
    chart.SetPrintMargins(cb::gfx::TRect{0, 0, 0, 0});
    chart.Invalidate();
    FPreviewer->WindowState = cb::chartexport::wsNormal;
    // Proportional printing is added to the previewer's options, which the constructor set; the
    // chart itself prints without it.
    FPreviewer->Options |= cb::chartexport::cpoProportional;
    FPreviewer->Title = "Print Graph";
    try {
        FPreviewer->Execute();
    } catch (const std::exception& e) {
        if (alive) ShowError(e.what());
    }
}

}  // namespace cb::app
