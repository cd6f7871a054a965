// Every value the query model, its history, the cube connection, the cube
// model and the display manager take, at the ends of its type and range,
// through each door that takes it, then used: the view is shown again, the
// chart drawn, the history walked. A value the component cannot work with
// is refused or held, never trusted.
#include "MainWindowTestSupport.h"
#include "app/core/cube/CubeConnection.h"
#include "app/core/cube/CubeModel.h"
#include "app/core/query/DisplayManager.h"
#include "app/core/query/MDXBuilder.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <stdexcept>

using namespace cb::app;

namespace {

const int kInts[] = {INT_MIN, -2, -1, 0, 1, 3, 5, 8, 1000000, INT_MAX};
const long long kCounts[] = {LLONG_MIN, -1, 0, 1, 2500, LLONG_MAX};

// Texts a caller may hand in as a set, a name or a key.
const std::vector<std::string>& Texts() {
    static const std::vector<std::string> texts = {"",
                                                   "[",
                                                   "]",
                                                   "][",
                                                   "[]",
                                                   ".",
                                                   "[D",
                                                   "D]",
                                                   "[Customer].[All].",
                                                   std::string("[Customer]\0.[x]", 15),
                                                   std::string(1 << 20, '[')};
    return texts;
}

}  // namespace

// The query model's lists: an axis code names rows, columns or measures, or
// no axis; texts of any shape are held as they are and composed; the
// history goes as deep as the changes go and back.
TEST(QueryModelDoors, AxisCodesTextsAndTheHistoryAtTheirEnds) {
    cbtest::TTestContext app;
    TMDXBuilder b(app.Context());
    b.CubeName = "[C]";
    const auto reset = [&] {
        b.Rows = {"[D].[a]"};
        b.Columns = {"[E].[x]"};
        b.Measures = {"[Measures].[m]"};
        b.ClearUndoRedo();
    };
    for (const int axis : kInts) {
        SCOPED_TRACE(axis);
        reset();
        const bool known = axis == axRows || axis == axColumns || axis == axMeasures;
        EXPECT_EQ(b.AddToAxis("[F].[y]", axis, true), known);
        reset();
        EXPECT_EQ(b.AddToAxisWithUnion("[D].[b]", axis, true), known);
        reset();
        EXPECT_EQ(b.AppendToAxis({"[F].[y]"}, axis), known);
        if (!known) {
            EXPECT_EQ(b.Rows, TTextList{"[D].[a]"});
            EXPECT_EQ(b.Columns, TTextList{"[E].[x]"});
            EXPECT_EQ(b.Measures, TTextList{"[Measures].[m]"});
            EXPECT_FALSE(b.CanUndo());
        }
    }
    for (const std::string& text : Texts()) {
        SCOPED_TRACE(text.substr(0, 20));
        reset();
        for (int axis : {axRows, axColumns, axMeasures}) {
            b.AddToAxis(text, axis, true);
            b.AddToAxisWithUnion(text, axis, true);
        }
        b.ToggleDrillDown(text);
        b.RemoveSet(text, true);
        b.RemoveMeasure(text, true);
        b.GetAxisOf(text);
        b.GetDimensionSelection(text);
        TMDXBuilder::FirstBracketedPart(text);
        TMDXBuilder::EntryHead(text);
        TMDXBuilder::FindInsertIndex(text, b.Rows);
        TDisplayManager::ExtractFirstBracketedName(text);
        TDisplayManager::ExtractLastBracketedName(text);
        TDisplayManager::IsDimensionKey(text);
        EXPECT_EQ(b.Compose().rfind(" SELECT ", 0), 0u);
        while (b.CanUndo()) b.Undo();
        EXPECT_EQ(b.Rows, TTextList{"[D].[a]"});
        EXPECT_EQ(b.Columns, TTextList{"[E].[x]"});
    }

    // A deep history, walked down and up again: a drill and its fold, over and over.
    reset();
    const int depth = 20000;
    for (int i = 0; i < depth; ++i) ASSERT_TRUE(b.ToggleDrillDown("[D].[a]"));
    EXPECT_EQ(b.UndoList().Count(), depth);
    EXPECT_EQ(b.Rows, TTextList{"[D].[a]"});
    for (int i = 0; i < depth; ++i) ASSERT_TRUE(b.Undo());
    EXPECT_FALSE(b.Undo());
    EXPECT_EQ(b.Rows, TTextList{"[D].[a]"});
    EXPECT_EQ(b.RedoList().Count(), depth);
    for (int i = 0; i < depth; ++i) ASSERT_TRUE(b.Redo());
    EXPECT_FALSE(b.Redo());
    EXPECT_EQ(b.UndoList().Count(), depth);

    // Indexes into the history and the lists of the model: out of range is an error, never a read.
    b.CalculatedMeasures().Add({"c", true});
    TDimension dimension;
    dimension.AddMember(std::make_unique<TDimensionMember>());
    dimension.GetLevels().Add({"[D].[L]", false});
    const auto checked = [](int index, int count, const std::function<void()>& read) {
        if (index >= 0 && index < count)
            EXPECT_NO_THROW(read());
        else
            EXPECT_THROW(read(), std::out_of_range);
    };
    for (const int index : kInts) {
        SCOPED_TRACE(index);
        checked(index, b.UndoList().Count(), [&] { b.UndoList().GetState(index); });
        checked(index, b.RedoList().Count(), [&] { b.RedoList().GetState(index); });
        checked(index, 1, [&] { b.CalculatedMeasures().GetMeasure(index); });
        checked(index, 1, [&] { dimension.GetMember(index); });
        checked(index, 1, [&] { dimension.GetLevels().GetLevel(index); });
    }
}

// A description of each connection type (the settings store it as a
// number 0 to 255) builds its string and says what it is; one that
// describes nothing connects to nothing, saying so. A cube index outside
// the catalog is no cube, and a display manager on it shows nothing.
TEST(QueryModelDoors, ConnectionTypesAndCubeIndexesAtTheirEnds) {
    cbtest::TTestContext app;
    for (int type = 0; type <= 255; ++type) {
        SCOPED_TRACE(type);
        auto description = std::make_unique<TCubeConnectionString>();
        description->ConnectionType = static_cast<TConnectionType>(type);
        description->FileName = cbtest::SampleCubePath();
        description->ServerName = "http://127.0.0.1:1/xmla";
        description->Catalog = "Shop";
        const bool known = type == 1 || type == 2;
        EXPECT_EQ(description->GetConnectionString().empty(), !known);
        EXPECT_EQ(description->GetDescription() == "Unknown connection information", !known);
        if (type == 2) continue;  // a server: its own tests
        app.UI.Errors.clear();
        TMSOLAPConnection connection(std::move(description), app.Context());
        EXPECT_EQ(connection.Active, known);
        EXPECT_EQ(app.UI.Errors.size(), known ? 0u : 1u);
    }

    auto connection = cbtest::OpenLocalCube(cbtest::SampleCubePath(), app.Context());
    ASSERT_TRUE(connection->Active);
    for (const int index : kInts) {
        SCOPED_TRACE(index);
        connection->CubeIndex = index;
        EXPECT_EQ(connection->GetCurrentCubeDef() != nullptr, index == 0);
        if (index == 0) continue;
        TDisplayManager dm(app.Context());
        dm.OpenCube(connection.get(), nullptr, nullptr);
        EXPECT_EQ(dm.GetCubeCaption(), "");
        EXPECT_EQ(dm.CountDimensionMembers("[Customer]", 2500), -1);
        EXPECT_EQ(dm.BuildDimension("[Customer]"), nullptr);
        dm.Refresh();
    }
    connection->CubeIndex = 0;
    // Names: the very spelling, then any case; an unknown one keeps the cube.
    for (const std::string& name : Texts()) EXPECT_FALSE(connection->SelectCubeByName(name));
    EXPECT_TRUE(connection->SelectCubeByName("TAVO_SAMPLE"));
    EXPECT_EQ(connection->CubeIndex, 0);
}

// The display manager's doors on the program with its chart: chart
// columns, rows, group-by levels, types, marks and data modes, grid cells,
// dimension keys and count limits at their ends; then the view runs,
// draws and walks its history as before.
TEST(QueryModelDoors, TheDisplayManagersDoorsAtTheirEnds) {
    cbtest::TChartProgram p;
    TDisplayManager& dm = *p.DisplayManager;
    const auto before = cbtest::Seen(p);
    for (const int value : kInts) {
        SCOPED_TRACE(value);
        dm.SelectChartColumn(value);
        dm.SelectChartRow(value);
        dm.SetChartGroupBy(value);
        dm.SetChartMarksStyle(value);
        dm.SetChartType(value);
        dm.SetChartDataMode(static_cast<TChartDataMode>(value));
        dm.GetCellKey(value, value);
        dm.GetCellKey(0, value);
        dm.GetCellKey(value, 0);
        dm.RefreshChart();
    }
    for (const long long limit : kCounts) {
        SCOPED_TRACE(limit);
        for (const char* key : {"[Customer]", "[Product]", "[Measures]", "[Nowhere]", ""}) {
            const long long n = dm.CountDimensionMembers(key, limit);
            if (std::string(key) == "[Nowhere]" || std::string(key).empty()) {
                EXPECT_EQ(n, -1);
            } else {
                EXPECT_GT(n, 0);
            }
        }
    }
    // A local cube's levels say their counts: the same count however far it may read.
    EXPECT_EQ(dm.CountDimensionMembers("[Product]", 0), dm.CountDimensionMembers("[Product]", LLONG_MAX));
    EXPECT_EQ(dm.CountDimensionMembers("[Product]", LLONG_MAX), dm.BuildDimension("[Product]")->GetMemberCount());
    for (const std::string& text : Texts()) {
        SCOPED_TRACE(text.substr(0, 20));
        // A key names its dimension by its first bracketed name, whatever follows.
        const bool names = TDisplayManager::ExtractFirstBracketedName(text) == "Customer";
        EXPECT_EQ(dm.BuildDimension(text) != nullptr, names);
        dm.GetAxisOfDimension(text);
    }
    dm.SetChartDataMode(cdmAllCells);
    dm.SetChartType(0);
    dm.SetChartGroupBy(kNoGroupBy);
    dm.Refresh();
    EXPECT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
    EXPECT_EQ(cbtest::Seen(p).Grid, before.Grid);
    const auto all = p.Cell(p.Builder().Rows.front());
    ASSERT_NE(all.first, -1);
    QTest::mouseDClick(p.Grid(), Qt::LeftButton, {}, p.Centre(all.first, all.second));
    EXPECT_TRUE(dm.Undo());
    EXPECT_TRUE(dm.Redo());
    EXPECT_TRUE(p.UI.Errors.empty()) << p.UI.Errors[0];
}
