// The main window as a person meets it, round four: the chart's grouping
// follows its dimension through every change of the view; the chart pane
// shown again is unfolded for its splitter too; the smallest window keeps
// the grid and the chart both usable; the 70-point question comes before
// any oversized chart is drawn; the grid's current cell shows whether the
// grid has the keyboard focus; a chart left empty by hidden (All) members
// says why.
#include "MainWindowTestSupport.h"
#include "SmallWindowsSupport.h"
#include "app/core/cube/CubeModel.h"
#include "app/ui/dialogs/SelectMembersForDisplay.h"
#include "app/ui/main/MainBottomContainer.h"
#include "app/ui/views/GridDisplay.h"
#include "app/ui/views/MainGraphDisplay.h"
#include "extras/KitSplitter.h"
#include "extras/KitTreeView.h"
#include "tests/common/ModalSupport.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <tuple>

using namespace cb::app;
using cbtest::Ticked;
using cbtest::TProgram;

namespace {

constexpr const char* kDontGroup = "Don't group";

QAction* Item(QMenu* menu, const QString& caption) {
    for (QAction* a : menu->actions())
        if (a->text() == caption) return a;
    return nullptr;
}

std::string Trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

void DoubleClickKey(TProgram& p, const std::string& key) {
    const auto cell = p.Cell(key);
    ASSERT_NE(cell.first, -1) << key;
    QTest::mouseDClick(p.Grid(), Qt::LeftButton, {}, p.Centre(cell.first, cell.second));
}

// The program with its chart pane shown, and the steps of these tests.
struct TChartProgram : cbtest::TChartProgram {
    TfrmGridDisplay* GridView() const { return Window->HomeContainer()->GridView(); }

    // The left menu's entry of a dimension sent to an axis, as its pop-up does.
    void Send(const std::string& dimension, int axis) {
        auto* menu = LeftMenu();
        for (int i = 0; i < menu->ipDimensions->Items().Count(); ++i)
            if (menu->ipDimensions->Items()[i] == dimension && menu->DimensionItem(i)->Kind == dokDimension) {
                menu->AddToAxis(menu->DimensionItem(i), axis);
                return;
            }
        ADD_FAILURE() << "no dimension " << dimension;
    }
    void DoubleClick(const std::string& key) { DoubleClickKey(*this, key); }
    // The dimensions of the shown view's rows, level by level.
    std::vector<std::string> RowDimensions() const {
        std::vector<std::string> dimensions;
        auto cellset = DisplayManager->GetCellset();
        if (!cellset || cellset->Axes().Count() < 2) return dimensions;
        auto positions = cellset->Axes().Item(1)->Positions();
        if (positions.Count() == 0) return dimensions;
        for (const auto& m : positions.Item(0)->Members())
            dimensions.push_back(TDisplayManager::ExtractFirstBracketedName(m->UniqueName()));
        return dimensions;
    }
    // The captions of the row members at a level, each once.
    std::set<std::string> RowCaptions(int level) const {
        std::set<std::string> captions;
        for (const auto& position : DisplayManager->GetCellset()->Axes().Item(1)->Positions())
            captions.insert(position->Members().Item(level)->Caption());
        return captions;
    }
    int ChartPoints() const {
        int n = 0;
        for (int s = 0; s < Chart().NumberOfSeries(); ++s) n += Chart().SeriesAt(s)->PointCount();
        return n;
    }
};

// ---- grouping ----------------------------------------------------------------

// What a person expects of the grouping: the dimension chosen, until a
// gesture ends it or the dimension leaves the rows (or is alone on them).
struct TGroupingModel {
    std::string Dimension;

    void Check(TChartProgram& p, const std::string& step) {
        SCOPED_TRACE(step);
        const auto rows = p.RowDimensions();
        const auto found = std::find(rows.begin(), rows.end(), Dimension);
        if (found == rows.end() || rows.size() < 2) Dimension.clear();
        const int level = Dimension.empty() ? kNoGroupBy : static_cast<int>(found - rows.begin());
        EXPECT_EQ(p.DisplayManager->GetChartGroupBy(), level);
        if (!p.Window->ChartPaneShown()) return;
        EXPECT_EQ(Ticked(p.Window->mmiGroupGraphBy), Dimension.empty() ? kDontGroup : Dimension);
        // The chart is built by that dimension's members: a series each.
        cb::chart::TChart& chart = p.Chart();
        if (Dimension.empty()) {
            EXPECT_LE(chart.NumberOfSeries(), 1);
            return;
        }
        std::set<std::string> titles;
        for (int s = 0; s < chart.NumberOfSeries(); ++s) titles.insert(Trimmed(chart.SeriesAt(s)->Title()));
        EXPECT_EQ(titles, p.RowCaptions(level));
    }
};

// A gesture of the table: what it does, and whether it ends the grouping
// or chooses one (the others leave it to follow its dimension).
enum class TGroupingEffect {
    Follows,
    Ends,
    Chooses
};
struct TGesture {
    std::string Name;
    TGroupingEffect Effect;
    // How often it comes, against the others: the view has to gather row
    // dimensions and a grouping before the gestures that end one count.
    int Weight;
    // Does the gesture; false when it cannot be done on this view. A gesture
    // that chooses a grouping sets the chosen dimension.
    std::function<bool(TChartProgram&, std::mt19937& random, std::string& chosen)> Run;
};

bool AcceptMemberSelection(TChartProgram& p, const std::string& dimension) {
    if (p.Cell("[" + dimension + "]").first == -1) return false;
    cbtest::OnNextModal<TfrmSelectMembersForDisplay>(
        [](TfrmSelectMembersForDisplay* dialog) { QTest::mouseClick(dialog->btnOK, Qt::LeftButton); });
    p.DoubleClick("[" + dimension + "]");
    return true;
}

std::vector<TGesture> GroupingGestures() {
    const std::vector<std::string> dimensions{"Customer", "Product", "Time", "Channel"};
    std::vector<TGesture> gestures;
    for (const std::string& d : dimensions) {
        gestures.push_back(
            {"send " + d + " to the rows", TGroupingEffect::Follows, 8, [d](TChartProgram& p, auto&, auto&) {
                 p.Send(d, axRows);
                 return true;
             }});
        gestures.push_back(
            {"send " + d + " to the columns", TGroupingEffect::Follows, 2, [d](TChartProgram& p, auto&, auto&) {
                 p.Send(d, axColumns);
                 return true;
             }});
        gestures.push_back({"Remove From Display " + d, TGroupingEffect::Ends, 1, [d](TChartProgram& p, auto&, auto&) {
                                const auto cell = p.Cell("[" + d + "]");
                                if (cell.first == -1) return false;
                                p.Grid()->FocusCell(cell.first, cell.second, true);
                                p.GridView()->pmiRemoveFromDisplayClick();
                                return true;
                            }});
        gestures.push_back({"member selection of " + d + ", OK", TGroupingEffect::Ends, 1,
                            [d](TChartProgram& p, auto&, auto&) { return AcceptMemberSelection(p, d); }});
    }
    // Drilling the others would take the chart past its 70 points.
    for (const std::string d : {"Time", "Channel"})
        gestures.push_back({"drill or fold " + d, TGroupingEffect::Follows, 6, [d](TChartProgram& p, auto&, auto&) {
                                if (p.Cell("[" + d + "].[All]").first == -1) return false;
                                p.DoubleClick("[" + d + "].[All]");
                                return true;
                            }});
    gestures.push_back({"Chart > Group By", TGroupingEffect::Chooses, 48,
                        [](TChartProgram& p, std::mt19937& random, std::string& chosen) {
                            QMenu* menu = p.Window->mmiGroupGraphBy;
                            const auto items = menu->actions();
                            if (!p.Window->ChartPaneShown() || !menu->menuAction()->isEnabled() || items.size() < 2)
                                return false;
                            // A dimension mostly; now and then "Don't group".
                            const int at = random() % 6 == 0 ? 0 : 1 + static_cast<int>(random() % (items.size() - 1));
                            QAction* item = items[at];
                            chosen = item->text() == kDontGroup ? std::string() : item->text().toStdString();
                            item->trigger();
                            return true;
                        }});
    const std::tuple<const char*, QAction * TfrmMain::*, int> actions[] = {
        {"Ctrl+Z", &TfrmMain::acUndo, 16},
        {"Ctrl+Y", &TfrmMain::acRedo, 12},
        {"View > Empty Cube", &TfrmMain::acEmptyCube, 2}};
    for (auto [name, action, weight] : actions)
        gestures.push_back({name, TGroupingEffect::Follows, weight, [action](TChartProgram& p, auto&, auto&) {
                                if (!(p.Window.get()->*action)->isEnabled()) return false;
                                (p.Window.get()->*action)->trigger();
                                return true;
                            }});
    for (auto [name, shown, weight] : {std::tuple{"View > Hide Chart", true, 2}, {"View > Show Chart", false, 12}})
        gestures.push_back({name, TGroupingEffect::Follows, weight, [shown = shown](TChartProgram& p, auto&, auto&) {
                                if (p.Window->ChartPaneShown() != shown) return false;
                                p.Window->acShowHideGraph->trigger();
                                return true;
                            }});
    gestures.push_back({"View > Reset Cube", TGroupingEffect::Ends, 2, [](TChartProgram& p, auto&, auto&) {
                            p.Window->acResetCube->trigger();
                            return true;
                        }});
    gestures.push_back({"View > Flip Row/Column", TGroupingEffect::Ends, 2, [](TChartProgram& p, auto&, auto&) {
                            p.Window->pmiFlipGraph->trigger();
                            return true;
                        }});
    for (auto [type, effect, weight] :
         {std::tuple{"Pie", TGroupingEffect::Ends, 2}, {"Bar", TGroupingEffect::Follows, 8}})
        gestures.push_back(
            {std::string("Chart Type > ") + type, effect, weight, [type = type](TChartProgram& p, auto&, auto&) {
                 if (!p.Window->ChartPaneShown()) return false;
                 Item(p.Window->mmiGraphType, type)->trigger();
                 return true;
             }});
    return gestures;
}

}  // namespace

TEST(MainWindowRoundFour, GroupingFollowsItsDimensionThroughEveryChangeOfTheView) {
    TChartProgram p;
    TfrmMain& w = *p.Window;
    TGroupingModel model;
    // As it was met: rows Customer, Channel, Time; Channel moved to the end
    // by its member selection; grouped by Time; Ctrl+Z.
    p.Send("Channel", axRows);
    p.Send("Time", axRows);
    ASSERT_EQ(p.RowDimensions(), (std::vector<std::string>{"Customer", "Channel", "Time"}));
    ASSERT_TRUE(AcceptMemberSelection(p, "Channel"));
    ASSERT_EQ(p.RowDimensions(), (std::vector<std::string>{"Customer", "Time", "Channel"}));
    Item(w.mmiGroupGraphBy, "Time")->trigger();
    model.Dimension = "Time";
    model.Check(p, "grouped by Time");
    w.acUndo->trigger();
    ASSERT_EQ(p.RowDimensions(), (std::vector<std::string>{"Customer", "Channel", "Time"}));
    model.Check(p, "Ctrl+Z");
    p.Shot("round4-01-grouping-after-undo");
    w.acRedo->trigger();
    model.Check(p, "Ctrl+Y");

    // Then the table's gestures in an order drawn from a fixed seed.
    const auto gestures = GroupingGestures();
    std::vector<int> weights;
    for (const TGesture& g : gestures) weights.push_back(g.Weight);
    std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
    std::mt19937 random(89);
    int done = 0, grouped = 0;
    for (int step = 0; done < 150 && step < 1000; ++step) {
        const TGesture& g = gestures[pick(random)];
        std::string chosen;
        if (!g.Run(p, random, chosen)) continue;
        ++done;
        if (g.Effect == TGroupingEffect::Ends) model.Dimension.clear();
        if (g.Effect == TGroupingEffect::Chooses) model.Dimension = chosen;
        model.Check(p, std::to_string(step) + ": " + g.Name);
        if (!model.Dimension.empty()) ++grouped;

        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(done, 150);
    EXPECT_GT(grouped, done / 4);  // the walk spent its time grouped, not ungrouped

    for (const std::string& q : p.UI.Questions) EXPECT_EQ(q.find("maximum number"), std::string::npos) << q;
}

// ---- the chart pane's splitter -------------------------------------------------

namespace {

// Rows of the grip's left arrow, top to bottom, by how many arrow-coloured
// pixels each holds: an arrow pointing down is widest at the top.
std::vector<int> LeftArrowRows(cb::extras::TKitSplitter& splitter) {
    const QImage image = splitter.grab().toImage();
    const QRect grip = splitter.ButtonRect();
    const QColor arrow = cb::gfx::ToQColor(splitter.ArrowColor());
    std::vector<int> rows;
    for (int y = grip.top(); y <= grip.bottom(); ++y) {
        int n = 0;
        for (int x = grip.left(); x < grip.left() + grip.width() / 3; ++x)
            if (image.pixelColor(x, y) == arrow) ++n;
        if (n > 0) rows.push_back(n);
    }
    return rows;
}

bool ArrowPointsDown(cb::extras::TKitSplitter& splitter) {
    const auto rows = LeftArrowRows(splitter);
    return rows.size() > 1 && rows.front() > rows.back();
}

void ClickGrip(cb::extras::TKitSplitter& splitter) {
    QTest::mouseClick(&splitter, Qt::LeftButton, {}, splitter.ButtonRect().center());
    QApplication::processEvents();
}

}  // namespace

TEST(MainWindowRoundFour, TheChartPaneShownAgainIsUnfoldedForItsSplitterToo) {
    TChartProgram p;
    TfrmMain& w = *p.Window;
    cb::extras::TKitSplitter& grip = *w.splTopBottom;
    QApplication::processEvents();
    EXPECT_TRUE(ArrowPointsDown(grip));
    ClickGrip(grip);
    ASSERT_TRUE(grip.Maximized());
    EXPECT_EQ(w.panRightBottom->height(), grip.MinSize());
    EXPECT_FALSE(ArrowPointsDown(grip));

    w.acShowHideGraph->trigger();  // Hide Chart
    w.acShowHideGraph->trigger();  // Show Chart
    QApplication::processEvents();
    EXPECT_GT(w.panRightBottom->height(), 200);
    EXPECT_FALSE(grip.Maximized());
    EXPECT_TRUE(ArrowPointsDown(grip));
    p.Shot("round4-02-chart-shown-again");
    // The grip folds the pane again at the first click, and unfolds it.
    const int shown = w.panRightBottom->height();
    ClickGrip(grip);
    EXPECT_TRUE(grip.Maximized());
    EXPECT_EQ(w.panRightBottom->height(), grip.MinSize());
    ClickGrip(grip);
    EXPECT_FALSE(grip.Maximized());
    EXPECT_EQ(w.panRightBottom->height(), shown);
}

// ---- the smallest window ---------------------------------------------------------

namespace {

// Rows of data cells the grid shows whole.
int WholeDataRows(const TProgram& p) {
    cb::grid::TExtStringGrid* grid = p.Grid();
    const auto area = grid->CellArea();
    int rows = 0;
    for (int r = 0; r < grid->RowCount(); ++r) {
        bool data = false;
        for (int c = 0; c < grid->ColCount() && !data; ++c) data = p.DisplayManager->GetCellKey(c, r) == "d";
        const auto rect = grid->CellRect(0, r);
        if (data && rect.Bottom > rect.Top && rect.Top >= area.Top && rect.Bottom <= area.Bottom) ++rows;
    }
    return rows;
}

}  // namespace

TEST(MainWindowRoundFour, TheSmallestWindowKeepsTheGridAndTheChartUsable) {
    // The chart shown in the smallest window, and shown in a larger one that
    // is then made the smallest.
    for (const bool shownSmall : {true, false}) {
        SCOPED_TRACE(shownSmall ? "shown small" : "made small");
        TProgram p;
        TfrmMain& w = *p.Window;
        DoubleClickKey(p, "[Customer].[All]");
        if (shownSmall) w.resize(w.minimumSize());
        QApplication::processEvents();
        w.acShowHideGraph->trigger();
        QApplication::processEvents();
        if (!shownSmall) {
            w.resize(w.minimumSize());
            QApplication::processEvents();
        }
        EXPECT_LE(w.minimumHeight(), 600);
        EXPECT_EQ(w.height(), w.minimumHeight());
        // The grid: its header and the six regions under All, whole.
        EXPECT_GE(WholeDataRows(p), 5);
        // The chart: its tool bar, and a chart below it.
        auto* view = w.BottomContainer()->ChartView();
        ASSERT_NE(view, nullptr);
        EXPECT_GE(view->chartGraph()->height(), 120);
        const QRect bottom = w.panRightBottom->geometry();
        EXPECT_LE(bottom.bottom(), w.panRight->height() - 1);
        p.Shot(std::string("round4-03-smallest-window-") + (shownSmall ? "shown-small" : "made-small"));
    }
}

// ---- the 70-point question ----------------------------------------------------------

TEST(MainWindowRoundFour, TheSeventyPointQuestionComesBeforeAnyOversizedChartIsDrawn) {
    // Countries by the years and their total: 120 points, 90 without the
    // (All) members. Either answer draws no chart over the limit, and nothing
    // of it is on the screen while the question is asked.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        TChartProgram p;
        TfrmMain& w = *p.Window;
        std::vector<int> pointsWhenAsked;
        p.UI.OnMessage = [&](const std::string&) {
            pointsWhenAsked.push_back(p.ChartPoints());
            p.Shot(std::string("round4-04-asked-") + (yes ? "yes" : "no"));
        };
        p.UI.Answer = yes;
        p.Send("Time", axColumns);
        p.DoubleClick("[Time].[All]");
        p.DisplayManager->AddToAxisWithUnion("AddCalculatedMembers([Customer].[Country].members)", axRows, true);
        ASSERT_EQ(p.UI.Questions.size(), 1u);
        EXPECT_EQ(pointsWhenAsked, std::vector<int>(yes ? 2 : 1, 0));  // the question, and the closing word
        EXPECT_FALSE(w.ChartPaneShown());
        // Shown again: the question (or, with the (All) members already
        // hidden, the closing word) before any chart again.
        p.UI.Answer = false;
        w.acShowHideGraph->trigger();
        EXPECT_EQ(pointsWhenAsked, std::vector<int>(yes ? 3 : 2, 0));
        EXPECT_FALSE(w.ChartPaneShown());
    }
}

// ---- a repeated member drilled --------------------------------------------------------

TEST(MainWindowRoundFour, ADrilledMemberThatRepeatsStaysTheCurrentCellOfItsRow) {
    // Regions by years: drilling Asia's 2023 brings the quarters of every
    // region's 2023, most of them above Asia's; the cell double-clicked stays
    // the current one.
    TProgram p;
    DoubleClickKey(p, "[Customer].[All]");
    p.DisplayManager->AddToAxisWithUnion("[Time].levels(0).members", axRows, true);
    DoubleClickKey(p, "[Time].[All]");
    cb::grid::TExtStringGrid* grid = p.Grid();
    const auto asiaIn = [&](int row) {
        return p.DisplayManager->GetCellKey(0, row).find("[Asia]") != std::string::npos;
    };
    int row = -1;
    for (int r = 0; r < grid->RowCount() && row < 0; ++r)
        if (asiaIn(r) && p.DisplayManager->GetCellKey(1, r) == "[Time].[All].[2023]") row = r;
    ASSERT_GE(row, 0);
    grid->FocusCell(1, row, true);
    QApplication::processEvents();
    QTest::mouseDClick(grid, Qt::LeftButton, {}, p.Centre(1, row));
    ASSERT_GT(grid->RowCount(), 40) << "2023 was not drilled";
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_TRUE(asiaIn(grid->Row()));
    EXPECT_EQ(p.DisplayManager->GetCellKey(1, grid->Row()), "[Time].[All].[2023]");
    p.Shot("round4-05-repeated-member-drilled");
}

// ---- the current cell with and without the focus ------------------------------------

namespace {

QColor CellColour(TProgram& p, int col, int row) {
    QApplication::processEvents();
    const QImage image = p.Grid()->grab().toImage();
    const auto r = p.Grid()->CellRect(col, row);
    return image.pixelColor(r.Left + 3, (r.Top + r.Bottom) / 2 - 1);
}

}  // namespace

TEST(MainWindowRoundFour, TheCurrentCellShowsWhetherTheGridHasTheFocus) {
    TProgram p;
    DoubleClickKey(p, "[Customer].[All]");
    const auto cell = p.Cell("d");
    ASSERT_NE(cell.first, -1);
    QTest::mouseClick(p.Grid(), Qt::LeftButton, {}, p.Centre(cell.first, cell.second));
    ASSERT_TRUE(p.Grid()->hasFocus());
    const QColor focused = CellColour(p, cell.first, cell.second);
    p.Shot("round4-06-current-cell-focused");
    p.LeftMenu()->cblMeasures->setFocus();
    ASSERT_FALSE(p.Grid()->hasFocus());
    const QColor unfocused = CellColour(p, cell.first, cell.second);
    p.Shot("round4-06-current-cell-unfocused");
    EXPECT_NE(focused, unfocused);
    // Another cell, plain in both cases, tells them apart from neither.
    const QColor plain = CellColour(p, cell.first, cell.second + 1);
    EXPECT_NE(unfocused, plain);
    // A layout while the grid has no focus keeps the look; the focus back
    // brings the theme's colour back.
    p.DisplayManager->Refresh();
    EXPECT_EQ(CellColour(p, cell.first, cell.second), unfocused);
    p.Grid()->setFocus();
    EXPECT_EQ(CellColour(p, cell.first, cell.second), focused);
}

// ---- a chart emptied by hidden (All) members --------------------------------------------

TEST(MainWindowRoundFour, AChartEmptiedByHiddenAllMembersSaysWhy) {
    // Customers' (All) by products, channels and years: 100 points. Yes to
    // leaving out the (All) members leaves none, as every cell is one of the
    // customers' (All): the chart has nothing to show, and says why. The
    // mode is the chart's and stays on through Reset Cube: the default
    // view's one point is an (All) cell too.
    TChartProgram p;
    TfrmMain& w = *p.Window;
    auto* view = p.View();
    for (const char* d : {"Product", "Channel", "Time"}) {
        p.Send(d, axRows);
        p.DoubleClick(std::string("[") + d + "].[All]");
    }
    ASSERT_EQ(p.UI.Questions.size(), 1u);
    ASSERT_FALSE(p.DisplayManager->GetChartShowAllMembers());
    ASSERT_TRUE(w.ChartPaneShown());
    QApplication::processEvents();
    EXPECT_TRUE(p.Chart().isHidden());
    EXPECT_TRUE(view->lblGraphEmptyText->isVisible());
    p.Shot("round4-07-yes-chart-says-why");

    w.acResetCube->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(p.DisplayManager->GetChartShowAllMembers());
    EXPECT_TRUE(p.Chart().isHidden());
    EXPECT_TRUE(view->lblGraphEmptyText->isVisible());
    p.Shot("round4-07-reset-chart-says-why");
    // Drilled, the regions show; folded, the text again.
    p.DoubleClick("[Customer].[All]");
    QApplication::processEvents();
    EXPECT_FALSE(p.Chart().isHidden());
    EXPECT_FALSE(view->lblGraphEmptyText->isVisible());
    EXPECT_EQ(p.ChartPoints(), 6);
    p.DoubleClick("[Customer].[All]");
    QApplication::processEvents();
    EXPECT_TRUE(p.Chart().isHidden());
    EXPECT_TRUE(view->lblGraphEmptyText->isVisible());
}
