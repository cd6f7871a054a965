// The display manager over the sample cube, with recording stand-ins for the
// grid layout manager and the chart builder.
#include "app/core/query/DisplayManager.h"
#include "MDXTestSupport.h"
#include "app/core/cube/CubeModel.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace cb::app;
using cbtest::AxisTuples;
using Tuples = std::vector<std::vector<std::string>>;

namespace {

// Stand-in pointers: the display manager only hands them on.
alignas(16) char gGridTag, gOtherGridTag, gChartTag;
// Each tag is a separate char, so the three addresses differ and a test can tell which grid or
// chart was handed on by comparing pointers; alignas gives each tag an alignment a pointer to a
// class object can carry.
auto* const kGrid = reinterpret_cast<cb::grid::TExtStringGrid*>(&gGridTag);
auto* const kOtherGrid = reinterpret_cast<cb::grid::TExtStringGrid*>(&gOtherGridTag);
auto* const kChart = reinterpret_cast<cb::chart::TChart*>(&gChartTag);

struct LayoutLog {
    std::vector<cb::grid::TExtStringGrid*> rendered;  // grid at each Render
    std::shared_ptr<cb::olap::Cellset> cellset;
    // Keys the test plants by (column, row); GetCellKey answers "-1" for any cell not planted
    // here.
    std::map<std::pair<int, int>, std::string> keys;
    // Empty by default; the freeing tests set it to destroy the display manager in the middle of a
    // render.
    std::function<void()> onRender;  // runs in each Render
};

class TRecordingGridLayout : public IGridLayout {
public:
    explicit TRecordingGridLayout(LayoutLog& log) : FLog(log) {}
    void SetGrid(cb::grid::TExtStringGrid* grid) override { FGrid = grid; }
    cb::grid::TExtStringGrid* GetGrid() const override { return FGrid; }
    void SetCellset(std::shared_ptr<cb::olap::Cellset> cellset) override { FLog.cellset = std::move(cellset); }
    // Records the grid set at the moment of the call, so rendering into a preview grid shows up as
    // that grid's tag, then runs the hook; it never reports a failed render.
    bool Render() override {
        FLog.rendered.push_back(FGrid);
        if (FLog.onRender) FLog.onRender();
        return true;
    }
    std::string GetCellKey(int column, int row) const override {
        auto it = FLog.keys.find({column, row});
        return it == FLog.keys.end() ? "-1" : it->second;
    }
    // Grid column 5 maps to position 3 and grid row 7 to position 4, which the chart selection
    // checks rely on.
    int GridColumnToPosition(int column) const override { return column - 2; }
    int GridRowToPosition(int row) const override { return row - 3; }

private:
    LayoutLog& FLog;
    cb::grid::TExtStringGrid* FGrid = nullptr;
};

struct ChartLog {
    int renders = 0;
    // Set by ClearChart and reset by each Render, so true means the chart was cleared after it was
    // last drawn.
    bool cleared = false;      // emptied since its last build
    int points = 0;            // total points of a build
    int pointsWithoutAll = 0;  // after the (All) members are hidden
    // -1 means nothing is chosen; a new cellset resets column and row to it.
    int column = -1, row = -1, groupBy = -1;
    bool enabled = false, showAll = true;
    cb::chart::TChart* chart = nullptr;
};

class TRecordingChartBuilder : public IChartBuilder {
public:
    explicit TRecordingChartBuilder(ChartLog& log) : FLog(log) {}
    void SetChart(cb::chart::TChart* chart) override { FLog.chart = chart; }
    cb::chart::TChart* GetChart() const override { return FLog.chart; }
    void SetEnabled(bool enabled) override { FLog.enabled = enabled; }
    bool GetEnabled() const override { return FLog.enabled; }
    // A new cellset drops the chosen column and row and counts as one render, so attaching a chart
    // is seen as a rise in the render count.
    void SetCellset(std::shared_ptr<cb::olap::Cellset>) override {
        FLog.column = FLog.row = -1;
        Render();
    }
    bool Render() override {
        ++FLog.renders;
        FLog.cleared = false;
        return true;
    }
    // Which count the manager sees depends on showAll: with points 71 and pointsWithoutAll 70 it
    // reads 71, and 70 once SetShowAllMembers(false) has run.
    int GetTotalPointCount() const override { return FLog.showAll ? FLog.points : FLog.pointsWithoutAll; }
    void ClearChart() override { FLog.cleared = true; }
    void SetColumn(int position) override { FLog.column = position; }
    int GetColumn() const override { return FLog.column; }
    void SetRow(int position) override { FLog.row = position; }
    int GetRow() const override { return FLog.row; }
    void SetGroupBy(int level) override { FLog.groupBy = level; }
    int GetGroupBy() const override { return FLog.groupBy; }
    void SetMarksStyle(int) override {}
    int GetMarksStyle() const override { return -1; }
    void SetDataMode(TChartDataMode) override {}
    TChartDataMode GetDataMode() const override { return cdmAllCells; }
    void SetShowAllMembers(bool show) override { FLog.showAll = show; }
    bool GetShowAllMembers() const override { return FLog.showAll; }
    void SetChartType(int) override {}
    int GetChartType() const override { return 0; }
    void SetMeasureName(const std::string&) override {}
    std::string GetMeasureName() const override { return {}; }
    void SetMeasureFilter(bool) override {}
    bool GetMeasureFilter() const override { return false; }

private:
    ChartLog& FLog;
};

class DisplayManagerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // If the cube doesn't open, the ASSERT stops SetUp and gtest skips the test body.
        connection = cbtest::OpenLocalCube(cbtest::SampleCubePath(), app.Context());
        ASSERT_TRUE(connection->Active);
        dm = std::make_unique<TDisplayManager>(app.Context(), std::make_unique<TRecordingGridLayout>(layout),
                                               std::make_unique<TRecordingChartBuilder>(chart));
        dm->OnQuery = [this](const std::string& mdx) { queries.push_back(mdx); };
        // Each event appends its short name, so a test checks both which events fired and their
        // order as a plain vector; the name is copied into the lambda as a std::string.
        for (auto [event, name] : {std::pair{&dm->OnBeforeRefresh, "before"},
                                   {&dm->OnAfterRefresh, "after"},
                                   {&dm->OnStateChanged, "state"},
                                   {&dm->OnToggleChartRequest, "toggle"},
                                   {&dm->OnAxesChanged, "axes"},
                                   {&dm->OnMeasuresChanged, "measures"},
                                   {&dm->OnAllMembersHidden, "hidden"},
                                   {&dm->OnCubeReset, "reset"}})
            *event = [this, name = std::string(name)] { events.push_back(name); };
    }

    // Children of a member from the cube's metadata.
    std::vector<std::string> Level(const std::string& dimension, int depth) {
        // Looks up the dimension by exact name and returns the unique names of the members of the
        // level at the given depth in its first hierarchy; an unknown dimension gives an empty
        // list.
        std::vector<std::string> names;
        for (const auto& d : connection->GetCurrentCubeDef()->Dimensions())
            if (d->Name() == dimension)
                for (const auto& m : d->Hierarchies().Item(0)->Levels().Item(depth)->Members())
                    names.push_back(m->UniqueName());
        return names;
    }

    // Runs one user action and checks it ran exactly one query and one layout.
    template <class F>
    void Action(const char* what, F&& f) {
        // Labels any failure inside f with the action's name.
        SCOPED_TRACE(what);
        // Both logs are cleared first, so the counts below cover only this action.
        queries.clear();
        layout.rendered.clear();
        f();
        EXPECT_EQ(queries.size(), 1u) << what;
        EXPECT_EQ(layout.rendered.size(), 1u) << what;
        // What was laid out is the display cellset.
        EXPECT_EQ(layout.cellset, dm->GetCellset());
    }

    // Checks the MDX text, then the tuples on axis 0 (columns) and axis 1 (rows) of what was last
    // laid out; the ASSERT stops before a null cellset is dereferenced.
    void ExpectView(const std::string& mdx, const Tuples& columns, const Tuples& rows) {
        EXPECT_EQ(dm->GetMDX(), mdx);
        ASSERT_TRUE(layout.cellset);
        EXPECT_EQ(AxisTuples(*layout.cellset, 0), columns);
        EXPECT_EQ(AxisTuples(*layout.cellset, 1), rows);
    }

    cbtest::TTestContext app;
    std::unique_ptr<TMSOLAPConnection> connection;
    LayoutLog layout;
    ChartLog chart;
    std::vector<std::string> queries, events;  // outlive the display manager's last events
    std::unique_ptr<TDisplayManager> dm;
};

// Every expected MDX ends with the measures set, then this suffix.
const std::string kFrom = " ON COLUMNS FROM [Tavo_sample]";
const std::string kRevenue = "[Measures].[Revenue]";

}  // namespace

TEST_F(DisplayManagerFixture, ViewChangesEndToEnd) {
    // The years under [Time].[All]; at least two are needed so the drill visibly adds rows.
    const auto years = Level("Time", 1);
    ASSERT_GE(years.size(), 2u);
    std::string yearList;
    // With two years y1 and y2 this gives ", y1, y2", appended after [Time].[All] in the drilled
    // set.
    for (const auto& y : years) yearList += ", " + y;

    // Opening with no chart; the action check expects exactly one query and one render, into
    // kGrid.
    Action("open", [&] { dm->OpenCube(connection.get(), kGrid, nullptr); });
    EXPECT_TRUE(dm->IsCubeOpen());
    EXPECT_EQ(layout.rendered, std::vector<cb::grid::TExtStringGrid*>{kGrid});
    ExpectView(" SELECT {[Customer].[All]} ON ROWS, {" + kRevenue + "}" + kFrom, {{kRevenue}}, {{"[Customer].[All]"}});
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after", "state"}));
    // Opening is not itself an undoable step.
    EXPECT_FALSE(dm->CanUndo());

    // Sending Time to the rows crossjoins it with the Customer set already there.
    const std::string afterSend = " SELECT {{[Customer].[All]}*{[Time].[All]}} ON ROWS, {" + kRevenue + "}" + kFrom;
    const Tuples sendRows{{"[Customer].[All]", "[Time].[All]"}};
    Action("send a dimension to the rows",
           [&] { EXPECT_TRUE(dm->AddToAxis("[Time].Levels(0).members", axRows, true)); });
    ExpectView(afterSend, {{kRevenue}}, sendRows);

    const std::string afterDrill =
        " SELECT {{[Customer].[All]}*{[Time].[All]" + yearList + "}} ON ROWS, {" + kRevenue + "}" + kFrom;
    Tuples drillRows{{"[Customer].[All]", "[Time].[All]"}};
    // One row for (All) and then one per year, each paired with the customer total.
    for (const auto& y : years) drillRows.push_back({"[Customer].[All]", y});
    Action("drill", [&] { EXPECT_TRUE(dm->ToggleDrillDown("[Time].[All]")); });
    ExpectView(afterDrill, {{kRevenue}}, drillRows);

    // The swap asks a question first, and this answer lets it go ahead.
    app.UI.Answer = true;
    Action("swap", [&] { EXPECT_TRUE(dm->SwapRowsAndColumns()); });
    EXPECT_EQ(app.UI.Questions.size(), 1u);  // no columns: asked first
    Tuples swapColumns;
    // After the swap the measure joins the crossjoin on the columns, so each former row gains
    // Revenue as a third member.
    for (const auto& r : drillRows) swapColumns.push_back({r[0], r[1], kRevenue});
    ExpectView(" SELECT {} ON ROWS, {{[Customer].[All]}*{[Time].[All]" + yearList + "}*{" + kRevenue + "}}" + kFrom,
               swapColumns, {});

    // Two undos step back through the swap and the drill, and the redo brings the drill back, each
    // with a single query.
    Action("undo", [&] { EXPECT_TRUE(dm->Undo()); });
    ExpectView(afterDrill, {{kRevenue}}, drillRows);
    Action("undo again", [&] { EXPECT_TRUE(dm->Undo()); });
    ExpectView(afterSend, {{kRevenue}}, sendRows);
    Action("redo", [&] { EXPECT_TRUE(dm->Redo()); });
    ExpectView(afterDrill, {{kRevenue}}, drillRows);
    EXPECT_TRUE(dm->CanUndo());
    EXPECT_TRUE(dm->CanRedo());

    // A new change after a redo empties the redo list.
    Action("tick a measure", [&] { dm->AddToAxis("[Measures].[Units]", axMeasures, true); });
    EXPECT_EQ(AxisTuples(*layout.cellset, 0), (Tuples{{kRevenue}, {"[Measures].[Units]"}}));
    EXPECT_FALSE(dm->CanRedo());

    // Toggling the drilled member again collapses it back to the single (All) row for Time.
    Action("collapse", [&] { EXPECT_TRUE(dm->ToggleDrillDown("[Time].[All]")); });
    EXPECT_EQ(AxisTuples(*layout.cellset, 1), sendRows);

    // Removing the Time member leaves only Customer on the rows.
    Action("remove", [&] { dm->RemoveFromAxes("[Time].[All]", true); });
    EXPECT_EQ(AxisTuples(*layout.cellset, 1), (Tuples{{"[Customer].[All]"}}));

    Action("empty", [&] { dm->EmptyCube(); });
    // Emptying clears the rows but keeps both measures.
    EXPECT_EQ(dm->GetMDX(), " SELECT {} ON ROWS, {" + kRevenue + ",[Measures].[Units]}" + kFrom);

    // Only the reset's own events are compared.
    events.clear();
    Action("reset", [&] { dm->ResetCube(); });
    ExpectView(" SELECT {[Customer].[All]} ON ROWS, {" + kRevenue + "}" + kFrom, {{kRevenue}}, {{"[Customer].[All]"}});
    // A reset fires the refresh pair, then reset, axes and measures in that order.
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after", "reset", "axes", "measures"}));

    // Nothing changes, nothing runs: drilling a measure.
    queries.clear();
    // A measure can't be drilled: the call returns false and runs no query.
    EXPECT_FALSE(dm->ToggleDrillDown(kRevenue));
    EXPECT_TRUE(queries.empty());
}

// The lists, the history and the display as one gesture found them.
struct TViewRecord {
    TTextList Rows, Columns, Measures;
    int Undo = 0, Redo = 0;
    std::shared_ptr<cb::olap::Cellset> Shown;
    bool operator==(const TViewRecord&) const = default;
};

// Snapshot of the builder's lists and history sizes, with the cellset last laid out.
TViewRecord Record(const TDisplayManager& dm, const LayoutLog& layout) {
    const TMDXBuilder& b = dm.GetBuilder();
    return {b.Rows, b.Columns, b.Measures, b.UndoList().Count(), b.RedoList().Count(), layout.cellset};
}

TEST_F(DisplayManagerFixture, AFailingChangeIsToldOnceAndAnsweredByTheDefaultView) {
    dm->OpenCube(connection.get(), kGrid, nullptr);
    dm->AddToAxis("[Time].Levels(0).members", axRows, true);
    // The view after one good change, used to check where the undo after the failure leads.
    const TViewRecord good = Record(*dm, layout);
    events.clear();
    queries.clear();
    // A member of a dimension the cube doesn't have, so its query fails.
    dm->AddToAxis("[Nowhere].[x]", axRows, true);
    // The failure is reported once as information, not as an error.
    EXPECT_EQ(app.UI.Informations.size(), 1u);
    EXPECT_TRUE(app.UI.Errors.empty());
    // The failing query, then the default query, whose result is shown.
    EXPECT_EQ(queries.size(), 2u);
    EXPECT_EQ(AxisTuples(*layout.cellset, 1), (Tuples{{"[Customer].[All]"}}));
    // Every "before" has a matching "after", even across the failing query.
    EXPECT_EQ(std::count(events.begin(), events.end(), "before"), std::count(events.begin(), events.end(), "after"));
    // The reset is one step back to the view before the failing change,
    // which is nowhere in the history.
    ASSERT_TRUE(dm->CanUndo());
    EXPECT_FALSE(dm->CanRedo());
    // The reset adds one undo step on top of the good view's history.
    EXPECT_EQ(dm->GetBuilder().UndoList().Count(), good.Undo + 1);
    // Undoing that step brings back the good view's rows and its Customer by Time tuples.
    dm->Undo();
    EXPECT_EQ(dm->GetBuilder().Rows, good.Rows);
    EXPECT_EQ(AxisTuples(*layout.cellset, 1), (Tuples{{"[Customer].[All]", "[Time].[All]"}}));
    // The undo shows no further message.
    EXPECT_EQ(app.UI.Informations.size(), 1u);
}

TEST_F(DisplayManagerFixture, AChangeWhoseQueriesAllFailLeavesEverythingAsItWas) {
    // A cube file that goes away: every new query fails, the default one too.
    cbtest::TempDir dir;
    const std::string file = dir.file("cube.cub");
    std::filesystem::copy_file(cbtest::SampleCubePath(), file);
    auto own = cbtest::OpenLocalCube(file, app.Context());
    dm->OpenCube(own.get(), kGrid, nullptr);
    dm->AddToAxis("[Time].Levels(0).members", axRows, true);
    // The drill then undo leave one redo step, so the test can see the redo list survive the
    // failed gestures.
    dm->ToggleDrillDown("[Time].[All]");
    dm->Undo();
    const TViewRecord before = Record(*dm, layout);
    ASSERT_EQ(before.Redo, 1);
    // With the file renamed, every new query on this connection fails.
    std::filesystem::rename(file, file + ".away");

    // Four gestures of different kinds; each one must fail without any trace.
    const std::function<void()> gestures[] = {
        [&] { dm->ToggleDrillDown("[Time].[All]"); },
        [&] { dm->AddToAxis("[Measures].[Units]", axMeasures, true); },
        [&] { dm->RemoveFromAxes("[Time].[All]", true); },
        [&] { dm->ResetCube(); },
    };
    for (const auto& gesture : gestures) {
        app.UI.Informations.clear();
        events.clear();
        layout.rendered.clear();
        gesture();
        // Lists, history sizes and the shown cellset object all equal the snapshot.
        EXPECT_EQ(Record(*dm, layout), before);
        // No layout ran, so the grid still shows the old cellset.
        EXPECT_TRUE(layout.rendered.empty());
        EXPECT_EQ(app.UI.Informations.size(), 1u);
        ASSERT_FALSE(app.UI.Informations.empty());
        // rfind with position 0 matches only at the start, so this checks the message's prefix.
        EXPECT_EQ(app.UI.Informations[0].rfind("Error building requested data display with error:", 0), 0u);
        EXPECT_EQ(std::count(events.begin(), events.end(), "before"),
                  std::count(events.begin(), events.end(), "after"));
    }

    // Once the cube is back, the next gesture works from the view as it was.
    std::filesystem::rename(file + ".away", file);
    app.UI.Informations.clear();
    dm->AddToAxis("[Measures].[Units]", axMeasures, true);
    EXPECT_TRUE(app.UI.Informations.empty());
    EXPECT_EQ(dm->GetBuilder().Measures, (TTextList{kRevenue, "[Measures].[Units]"}));
    EXPECT_EQ(dm->GetBuilder().Rows, before.Rows);
    // One new undo step on top of the old history, and undoing it restores the old measures.
    EXPECT_EQ(dm->GetBuilder().UndoList().Count(), before.Undo + 1);
    dm->Undo();
    EXPECT_EQ(dm->GetBuilder().Measures, before.Measures);
}

TEST_F(DisplayManagerFixture, OpeningWithoutAGridShowsNothing) {
    // Without a grid the cube doesn't count as open and nothing is laid out, yet its caption is
    // already readable.
    dm->OpenCube(connection.get(), nullptr, nullptr);
    EXPECT_FALSE(dm->IsCubeOpen());
    EXPECT_TRUE(layout.rendered.empty());
    EXPECT_EQ(dm->GetCubeCaption(), "Tavo sample");

    // A preview grid is filled once and the attached one comes back.
    dm->OpenCube(connection.get(), kGrid, nullptr);
    layout.rendered.clear();
    // Rendering into another grid lays out into that grid once, and the attached grid stays kGrid
    // afterwards.
    dm->RenderToGrid(kOtherGrid);
    EXPECT_EQ(layout.rendered, std::vector<cb::grid::TExtStringGrid*>{kOtherGrid});
    EXPECT_EQ(dm->GetGrid(), kGrid);

    dm->CloseCube();
    EXPECT_FALSE(dm->IsCubeOpen());
    // After closing, OnMeasuresChanged holds no handler, although SetUp had set one.
    EXPECT_FALSE(dm->OnMeasuresChanged);
}

// Per the cases, 70 points pass without a question and 71 don't; which events fire and which
// question or message is shown depend on the count without (All) members, on whether those members
// were already hidden and on the answer.
TEST_F(DisplayManagerFixture, ChartPointLimit) {
    struct Case {
        int points, pointsWithoutAll;
        bool showAll, answer;
        std::vector<std::string> events;
        // The expected question and information counts, in that order.
        size_t questions, informations;
    } cases[] = {
        {70, 70, true, true, {"axes"}, 0, 0},           {71, 10, true, false, {"toggle"}, 1, 0},
        {71, 70, true, true, {"hidden", "axes"}, 1, 0}, {71, 71, true, true, {"hidden", "toggle"}, 1, 1},
        {71, 71, false, true, {"toggle"}, 0, 1},
    };
    dm->OpenCube(connection.get(), kGrid, nullptr);
    // No chart over the limit is drawn behind a question or a message.
    app.UI.OnMessage = [this](const std::string&) { EXPECT_TRUE(chart.cleared); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        // Attaching the chart builds it from the view at once.
        chart.points = chart.pointsWithoutAll = 0;
        const int renders = chart.renders;
        // Attaching a chart turns it on and builds it from the current view.
        dm->SetChart(kChart);
        EXPECT_TRUE(dm->GetChartEnabled());
        EXPECT_GT(chart.renders, renders);
        chart.points = c.points;
        chart.pointsWithoutAll = c.pointsWithoutAll;
        chart.showAll = c.showAll;
        app.UI.Answer = c.answer;
        app.UI.Questions.clear();
        app.UI.Informations.clear();
        events.clear();
        // Counts are set only after the attach, so only this refresh meets them.
        dm->RefreshChart();
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(app.UI.Questions.size(), c.questions);
        EXPECT_EQ(app.UI.Informations.size(), c.informations);
    }
    // A chart switched off is not built.
    dm->SetChartEnabled(false);
    const int renders = chart.renders;
    dm->RefreshChart();
    EXPECT_EQ(chart.renders, renders);
}

// The events each view change fires, in their order, with the chart off
// and on (a chart within its point limit fires the axes change of its own
// refresh between "before" and "after").
TEST_F(DisplayManagerFixture, EventsOfEachViewChangeInTheirOrder) {
    using V = std::vector<std::string>;
    // Each case: a label, the change to run, and the events expected with the chart off and with
    // it on.
    const struct {
        const char* What;
        std::function<void()> Change;
        V ChartOff, ChartOn;
    } cases[] = {
        {"AddToAxis at once", [&] { dm->AddToAxis("[Product].Levels(0).members", axColumns, true); },
         V{"before", "after", "state"}, V{"before", "axes", "after", "state"}},
        {"AddToAxis as a part", [&] { dm->AddToAxis("[Product].Levels(0).members", axColumns, false); }, V{"state"},
         V{"state"}},
        {"AddToAxisWithUnion", [&] { dm->AddToAxisWithUnion("[Product].Levels(0).members", axColumns, true); },
         V{"axes", "before", "after", "state"}, V{"axes", "before", "axes", "after", "state"}},
        {"AppendToAxis", [&] { dm->AppendToAxis({"[Product].[All]"}, axColumns); }, V{"state"}, V{"state"}},
        {"RemoveFromAxes", [&] { dm->RemoveFromAxes("[Time].[All]", true); }, V{"before", "after", "state"},
         V{"axes", "before", "axes", "after", "state"}},
        {"RemoveFromAxes as a part", [&] { dm->RemoveFromAxes("[Time].[All]", false); }, V{"state"},
         V{"axes", "state"}},
        {"RemoveMeasure as a part", [&] { dm->RemoveMeasure(kRevenue, false); }, V{"state"}, V{"state"}},
        {"ToggleDrillDown", [&] { dm->ToggleDrillDown("[Time].[All]"); }, V{"before", "after", "state"},
         V{"before", "axes", "after", "state"}},
        {"SaveUndoState", [&] { dm->SaveUndoState(); }, V{"state"}, V{"state"}},
        {"ClearUndoRedo", [&] { dm->ClearUndoRedo(); }, V{"state"}, V{"state"}},
        {"CloseCube", [&] { dm->CloseCube(); }, V{"state"}, V{"state"}},
    };
    for (const bool chartOn : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.What) + (chartOn ? ", chart on" : ", chart off"));
            // Every case starts fresh by opening the cube again, with Time's level on the rows.
            dm->OpenCube(connection.get(), kGrid, chartOn ? kChart : nullptr);
            dm->AddToAxis("[Time].Levels(0).members", axRows, true);
            // Group-by set to 0, so the RemoveFromAxes cases can show it reset to -1.
            dm->SetChartGroupBy(0);
            // One point keeps the chart within its limit, so no question or message enters the
            // event list.
            chart.points = 1;
            events.clear();
            c.Change();
            EXPECT_EQ(events, chartOn ? c.ChartOn : c.ChartOff);
            // Closing the cube also turns the chart off.
            if (std::string(c.What) == "CloseCube") EXPECT_FALSE(dm->GetChartEnabled());
            if (std::string(c.What).rfind("RemoveFromAxes", 0) == 0) EXPECT_EQ(dm->GetChartGroupBy(), -1);
        }
    // Freed with a cube open, the manager closes it: its state changes once more.
    dm->OpenCube(connection.get(), kGrid, nullptr);
    events.clear();
    // Destroying the manager while the cube is open fires one more state change, logged into
    // events, which the fixture keeps alive past dm.
    dm.reset();
    EXPECT_EQ(events, V{"state"});
}

// The members of a dimension as the member selection lists them: the first
// level's entry, then each member followed at once by its descendants.
TEST_F(DisplayManagerFixture, DimensionMembersComeDepthFirst) {
    // The expected list comes from the cube metadata, independent of the display manager.
    dm->OpenCube(connection.get(), kGrid, nullptr);
    const auto cube = connection->GetCurrentCubeDef();
    std::shared_ptr<cb::olap::Dimension> customer;
    for (const auto& d : cube->Dimensions())
        if (d->Name() == "Customer") customer = d;
    ASSERT_TRUE(customer);
    const auto first = customer->Hierarchies().Item(0)->Levels().Item(0);
    std::vector<std::string> expected{first->UniqueName()};
    // Pre-order walk: each member goes in before its children, recursing only when it has any.
    std::function<void(const cb::olap::Member&)> walk = [&](const cb::olap::Member& m) {
        expected.push_back(m.UniqueName());
        if (m.ChildCount() > 0)
            for (const auto& c : m.Children()) walk(*c);
    };
    for (const auto& m : first->Members()) walk(*m);
    // More than three entries, so the order check covers real nesting and not just one level.
    ASSERT_GT(expected.size(), 3u);
    const auto dimension = dm->LoadDimensionMembers("Customer");
    ASSERT_TRUE(dimension);
    std::vector<std::string> names;
    for (int i = 0; i < dimension->GetMemberCount(); ++i) names.push_back(dimension->GetMember(i)->UniqueName);
    EXPECT_EQ(names, expected);
    // The first entry carries the first level's depth.
    EXPECT_EQ(dimension->GetMember(0)->Depth, first->Depth());
    // The name is matched as it is written.
    EXPECT_EQ(dm->LoadDimensionMembers("customer"), nullptr);
    EXPECT_EQ(dm->LoadDimensionMembers(""), nullptr);
}

TEST_F(DisplayManagerFixture, GridKeysChartSelectionAndDimensions) {
    dm->OpenCube(connection.get(), kGrid, nullptr);
    // Two planted keys: a dimension header and a member cell.
    layout.keys[{0, 2}] = "[Customer]";
    layout.keys[{0, 3}] = "[Customer].[All]";
    EXPECT_EQ(dm->GetCellKey(0, 2), "[Customer]");
    EXPECT_EQ(dm->GetCellKey(9, 9), "-1");
    // A dimension's name is the whole key, a server's name with a dot in it
    // too; a member's key, a data cell, a cell without a role or outside the
    // table is none.
    for (auto [key, isDimension] : {std::pair{"[D]", true},
                                    {"[Store.Type]", true},
                                    {"[D].[a]", false},
                                    {"[Store.Type].[Deluxe]", false},
                                    {"d", false},
                                    {"", false},
                                    {"-1", false},
                                    {"[", false},
                                    {"[]", false}})
        EXPECT_EQ(TDisplayManager::IsDimensionKey(key), isDimension) << key;
    // First and last bracketed names of a dotted path; an unclosed bracket gives an empty name.
    EXPECT_EQ(TDisplayManager::ExtractFirstBracketedName("[D].[a].[b]"), "D");
    EXPECT_EQ(TDisplayManager::ExtractLastBracketedName("[D].[a].[b]"), "b");
    EXPECT_EQ(TDisplayManager::ExtractFirstBracketedName("[D"), "");

    dm->SelectChartColumn(5);
    dm->SelectChartRow(7);
    EXPECT_EQ(dm->GetChartColumn(), 3);
    EXPECT_EQ(dm->GetChartRow(), 4);

    // The channels on the rows come back selected in the dimension's members.
    dm->AddToAxis("[Channel].[All].Children", axRows, true);
    const auto channels = Level("Channel", 1);
    EXPECT_EQ(dm->GetAxisOfDimension("Channel"), axRows);
    // A member's unique name is enough to find its dimension, reported as "[Channel]".
    auto dimension = dm->BuildDimension("[Channel].[All]");
    ASSERT_TRUE(dimension);
    EXPECT_EQ(dimension->UniqueName, "[Channel]");
    EXPECT_EQ(dimension->DimensionType, 3);
    EXPECT_FALSE(dimension->IsMeasures);
    ASSERT_EQ(dimension->GetMemberCount(), static_cast<int>(channels.size()) + 2);  // level, (All), channels
    EXPECT_EQ(dimension->GetMember(1)->UniqueName, "[Channel].[All]");
    // (All) itself is not on the rows, only its children, so it stays unselected.
    EXPECT_FALSE(dimension->GetMember(1)->Selected);
    for (size_t i = 0; i < channels.size(); ++i) {
        EXPECT_EQ(dimension->GetMember(static_cast<int>(i) + 2)->UniqueName, channels[i]);
        EXPECT_TRUE(dimension->GetMember(static_cast<int>(i) + 2)->Selected);
    }
    // For the measures, only those on the measures axis are selected: Revenue yes, Cost no.
    auto measures = dm->BuildDimension("[Measures]");
    ASSERT_TRUE(measures);
    EXPECT_TRUE(measures->IsMeasures);
    EXPECT_TRUE(measures->FindMember(kRevenue)->Selected);
    EXPECT_FALSE(measures->FindMember("[Measures].[Cost]")->Selected);
    // An unknown dimension gives no result.
    EXPECT_EQ(dm->BuildDimension("[Nowhere]"), nullptr);
}

// Every door through which the display manager calls out may free it: each
// of its events, the message or question it shows, the layout it renders
// and the query text it hands on. The call that ran it ends there without
// touching it again, the busy cursor goes off, and the program goes on: a
// new manager opens the cube and shows it.
namespace {

// One test case: the callout that frees the manager and the operation that should reach it.
struct TFreeRow {
    const char* Door;
    const char* Operation;
};

// Eight events of the manager, the user-interface message, the layout's render and the query hook.
const char* const kDoors[] = {"OnBeforeRefresh",
                              "OnAfterRefresh",
                              "OnStateChanged",
                              "OnToggleChartRequest",
                              "OnAxesChanged",
                              "OnMeasuresChanged",
                              "OnAllMembersHidden",
                              "OnCubeReset",
                              "Message",
                              "Render",
                              "OnQuery"};

using TOperation = std::function<void(TDisplayManager&, TMSOLAPConnection&, ChartLog&, cbtest::TRecordingUI&)>;

// Built once and shared by FreeRows, the freeing test and the table check; each entry gets the
// manager, the connection, the chart log and the UI, and most use only the manager.
const std::vector<std::pair<const char*, TOperation>>& Operations() {
    static const std::vector<std::pair<const char*, TOperation>> operations = {
        {"AddToAxis", [](auto& m, auto&, auto&, auto&) { m.AddToAxis("[Product].Levels(0).members", axRows, true); }},
        {"AddToAxisWithUnion",
         [](auto& m, auto&, auto&, auto&) { m.AddToAxisWithUnion("[Product].Levels(0).members", axColumns, true); }},
        {"AppendToAxis", [](auto& m, auto&, auto&, auto&) { m.AppendToAxis({"[Product].[All]"}, axRows); }},
        {"RemoveFromAxes", [](auto& m, auto&, auto&, auto&) { m.RemoveFromAxes("[Time].[All]", true); }},
        {"RemoveMeasure", [](auto& m, auto&, auto&, auto&) { m.RemoveMeasure(kRevenue, true); }},
        {"ToggleDrillDown", [](auto& m, auto&, auto&, auto&) { m.ToggleDrillDown("[Customer].[All]"); }},
        {"SwapRowsAndColumns", [](auto& m, auto&, auto&, auto&) { m.SwapRowsAndColumns(); }},
        {"Undo", [](auto& m, auto&, auto&, auto&) { m.Undo(); }},
        {"Redo", [](auto& m, auto&, auto&, auto&) { m.Redo(); }},
        {"SaveUndoState", [](auto& m, auto&, auto&, auto&) { m.SaveUndoState(); }},
        {"ClearUndoRedo", [](auto& m, auto&, auto&, auto&) { m.ClearUndoRedo(); }},
        {"ResetCube", [](auto& m, auto&, auto&, auto&) { m.ResetCube(); }},
        {"EmptyCube", [](auto& m, auto&, auto&, auto&) { m.EmptyCube(); }},
        {"ClearAxesAndRun", [](auto& m, auto&, auto&, auto&) { m.ClearAxesAndRun(); }},
        {"Refresh", [](auto& m, auto&, auto&, auto&) { m.Refresh(); }},
        {"ReloadCube", [](auto& m, auto&, auto&, auto&) { m.ReloadCube(); }},
        {"CloseCube", [](auto& m, auto&, auto&, auto&) { m.CloseCube(); }},
        {"OpenCube", [](auto& m, auto& c, auto&, auto&) { m.OpenCube(&c, kGrid, kChart); }},
        {"RenderToGrid", [](auto& m, auto&, auto&, auto&) { m.RenderToGrid(kOtherGrid); }},
        {"AFailingChange", [](auto& m, auto&, auto&, auto&) { m.AddToAxis("[Nowhere].[x]", axRows, true); }},
        {"RefreshChartOverTheLimitAnsweredYes",
         [](auto& m, auto&, auto& chart, auto& ui) {
             // Both counts over the limit and a yes answer, so the (All) members are hidden and
             // the chart is still too large.
             chart.points = chart.pointsWithoutAll = 71;
             ui.Answer = true;
             m.RefreshChart();
         }},
        {"RefreshChartOverTheLimitAnsweredNo",
         [](auto& m, auto&, auto& chart, auto& ui) {
             // Only the total is over the limit, and the no answer refuses the offer.
             chart.points = 71;
             ui.Answer = false;
             m.RefreshChart();
         }},
        {"RefreshChartWithoutTheAllMembers",
         [](auto& m, auto&, auto& chart, auto&) {
             // The (All) members are already hidden and the chart is still over the limit, so a
             // message follows with no question.
             chart.points = chart.pointsWithoutAll = 71;
             chart.showAll = false;
             m.RefreshChart();
         }},
    };
    return operations;
}

// Every door paired with every operation: 11 doors and 23 operations give 253 cases.
std::vector<TFreeRow> FreeRows() {
    std::vector<TFreeRow> rows;
    for (const char* door : kDoors)
        for (const auto& [name, op] : Operations()) rows.push_back({door, name});
    return rows;
}

// Counts busy calls: +1 for on and -1 for off, so 0 means each busy-on was matched by a busy-off.
class TBusyUI : public cbtest::TRecordingUI {
public:
    int Busy = 0;
    void SetBusy(bool busy) override { Busy += busy ? 1 : -1; }
};

class DisplayManagerFreed : public ::testing::TestWithParam<TFreeRow> {};

}  // namespace

// Each case opens the cube on a fresh manager, hooks only its door to a callout that frees the
// manager, runs its operation, and checks that the manager is gone only if it was freed and that
// the busy cursor is off.
TEST_P(DisplayManagerFreed, TheCallThatRanTheDoorEndsThere) {
    const TFreeRow row = GetParam();
    // ui is declared before dm and so outlives it; the context points at it in place of the test
    // context's UI.
    TBusyUI ui;
    cbtest::TTestContext app;
    cb::app::TAppContext context = app.Context();
    context.UserInterface = &ui;
    auto connection = cbtest::OpenLocalCube(cbtest::SampleCubePath(), context);
    ASSERT_TRUE(connection->Active);
    LayoutLog layout;
    ChartLog chart;
    auto dm = std::make_unique<TDisplayManager>(context, std::make_unique<TRecordingGridLayout>(layout),
                                                std::make_unique<TRecordingChartBuilder>(chart));
    // Revenue then Units, with the last undone, so both undo and redo have a step to take.
    dm->OpenCube(connection.get(), kGrid, kChart);
    dm->AddToAxis("[Time].Levels(0).members", axRows, true);
    dm->AddToAxis("[Measures].[Units]", axMeasures, true);
    dm->Undo();
    ASSERT_TRUE(dm->CanUndo());
    ASSERT_TRUE(dm->CanRedo());
    ASSERT_EQ(ui.Busy, 0);

    // armed stops any freeing once the operation is done, freed keeps it to one time, and the dm
    // check skips an empty pointer.
    bool freed = false, armed = true;
    // Resetting dm from inside a callout destroys the manager while the call that ran the callout
    // is still on the stack.
    const std::function<void()> free = [&] {
        if (armed && !freed && dm) {
            freed = true;
            dm.reset();
        }
    };
    const std::string door = row.Door;
    // The event addresses are taken while dm is alive; only the one named by the door is given the
    // freeing handler.
    const std::pair<const char*, cb::rtl::TEvent<>*> events[] = {
        {"OnBeforeRefresh", &dm->OnBeforeRefresh},       {"OnAfterRefresh", &dm->OnAfterRefresh},
        {"OnStateChanged", &dm->OnStateChanged},         {"OnToggleChartRequest", &dm->OnToggleChartRequest},
        {"OnAxesChanged", &dm->OnAxesChanged},           {"OnMeasuresChanged", &dm->OnMeasuresChanged},
        {"OnAllMembersHidden", &dm->OnAllMembersHidden}, {"OnCubeReset", &dm->OnCubeReset}};
    for (const auto& [name, event] : events)
        if (door == name) *event = free;
    // The other three doors are the message shown, the layout's render and the query text handed
    // on.
    if (door == "Message") ui.OnMessage = [&](const std::string&) { free(); };
    if (door == "Render") layout.onRender = free;
    if (door == "OnQuery") dm->OnQuery = [&](const std::string&) { free(); };

    const auto& operations = Operations();
    const auto op = std::find_if(operations.begin(), operations.end(),
                                 [&](const auto& o) { return std::string(o.first) == row.Operation; });
    ASSERT_NE(op, operations.end());
    // The operation runs through a reference to the manager, which the door may destroy partway
    // through.
    op->second(*dm, *connection, chart, ui);
    // From here on, callouts no longer free anything.
    armed = false;
    // dm is empty exactly when the door was reached and freed it.
    EXPECT_EQ(freed, dm == nullptr);
    // Even a call cut short by the freeing leaves the cursor off.
    EXPECT_EQ(ui.Busy, 0);

    // The program goes on.
    ui.OnMessage = nullptr;
    layout.onRender = nullptr;
    // A new manager writing into the same logs must open the cube, render once and leave the
    // cursor off.
    dm = std::make_unique<TDisplayManager>(context, std::make_unique<TRecordingGridLayout>(layout),
                                           std::make_unique<TRecordingChartBuilder>(chart));
    layout.rendered.clear();
    dm->OpenCube(connection.get(), kGrid, nullptr);
    EXPECT_TRUE(dm->IsCubeOpen());
    EXPECT_EQ(layout.rendered.size(), 1u);
    EXPECT_EQ(ui.Busy, 0);
}

// Case names are the door and the operation joined by an underscore, such as "Render_Undo".
INSTANTIATE_TEST_SUITE_P(EveryDoorAndOperation, DisplayManagerFreed, ::testing::ValuesIn(FreeRows()),
                         [](const ::testing::TestParamInfo<TFreeRow>& info) {
                             return std::string(info.param.Door) + "_" + info.param.Operation;
                         });

// The table above is no empty one: every door is reached by an operation.
TEST(DisplayManagerFreedTable, EveryDoorIsReached) {
    cbtest::TTestContext app;
    auto connection = cbtest::OpenLocalCube(cbtest::SampleCubePath(), app.Context());
    std::set<std::string> reached;
    for (const auto& [name, op] : Operations()) {
        LayoutLog layout;
        ChartLog chart;
        auto dm = std::make_unique<TDisplayManager>(app.Context(), std::make_unique<TRecordingGridLayout>(layout),
                                                    std::make_unique<TRecordingChartBuilder>(chart));
        dm->OpenCube(connection.get(), kGrid, kChart);
        dm->AddToAxis("[Time].Levels(0).members", axRows, true);
        dm->AddToAxis("[Measures].[Units]", axMeasures, true);
        dm->Undo();
        const std::pair<const char*, cb::rtl::TEvent<>*> events[] = {
            {"OnBeforeRefresh", &dm->OnBeforeRefresh},       {"OnAfterRefresh", &dm->OnAfterRefresh},
            {"OnStateChanged", &dm->OnStateChanged},         {"OnToggleChartRequest", &dm->OnToggleChartRequest},
            {"OnAxesChanged", &dm->OnAxesChanged},           {"OnMeasuresChanged", &dm->OnMeasuresChanged},
            {"OnAllMembersHidden", &dm->OnAllMembersHidden}, {"OnCubeReset", &dm->OnCubeReset}};
        for (const auto& [door, event] : events)
            *event = [&reached, door = std::string(door)] { reached.insert(door); };
        app.UI.OnMessage = [&](const std::string&) { reached.insert("Message"); };
        layout.onRender = [&] { reached.insert("Render"); };
        dm->OnQuery = [&](const std::string&) { reached.insert("OnQuery"); };
        op(*dm, *connection, chart, app.UI);
        // The message hook captures reached and outlives this pass, so it is cleared before the
        // next manager is built.
        app.UI.OnMessage = nullptr;
    }
    for (const char* door : kDoors) EXPECT_TRUE(reached.count(door)) << door;
}
