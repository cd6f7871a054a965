// The query model's list operations, composing and history, without a cube.
#include "app/core/query/MDXBuilder.h"
#include "MDXTestSupport.h"
#include "app/core/cube/CubeModel.h"

#include <functional>
#include <gtest/gtest.h>

using namespace cb::app;

namespace {

// The three axis lists of a builder, in the order rows, columns, measures, which is the order the
// brace initialisers of the cases use.
struct Lists {
    TTextList rows, columns, measures;
};

// Sets the lists directly and clears Changed, so any later Changed comes from the operation under
// test alone; the undo and redo stacks are left as they are.
void Load(TMDXBuilder& b, const Lists& l) {
    b.Rows = l.rows;
    b.Columns = l.columns;
    b.Measures = l.measures;
    b.Changed = false;
}

void ExpectLists(const TMDXBuilder& b, const Lists& l) {
    EXPECT_EQ(b.Rows, l.rows);
    EXPECT_EQ(b.Columns, l.columns);
    EXPECT_EQ(b.Measures, l.measures);
}

const std::string kMeasureM = "[Measures].[m]", kMeasureN = "[Measures].[n]";

}  // namespace

// Consecutive entries of one dimension are joined with ", " in one brace group, groups are
// cross-joined with "*", and columns are cross-joined with the measures when both exist; e.g. rows
// [D].[a], [D].[b], [E].[x] give {{[D].[a], [D].[b]}*{[E].[x]}}.
TEST(MDXBuilderCompose, ComposesTheQueryText) {
    struct Case {
        Lists lists;
        std::vector<std::string> selectedCalculated;
        std::string rowsSet, columnsSet;
    } cases[] = {
        {{{}, {}, {kMeasureM}}, {}, "{}", "{[Measures].[m]}"},
        {{{}, {}, {kMeasureM, kMeasureN}}, {}, "{}", "{[Measures].[m],[Measures].[n]}"},
        {{{"[D].[a]", "[D].[b]", "[E].[x]"}, {}, {}}, {}, "{{[D].[a], [D].[b]}*{[E].[x]}}", "{}"},
        {{{"[D].[a]"}, {}, {kMeasureM}}, {}, "{[D].[a]}", "{[Measures].[m]}"},
        {{{}, {"[D].[a]"}, {kMeasureM}}, {}, "{}", "{{[D].[a]}*{[Measures].[m]}}"},
        {{{}, {"[D].[a]", "[E].[x]"}, {}}, {}, "{}", "{{[D].[a]}*{[E].[x]}}"},
        {{{}, {"[D].[a]", "[D].[b]"}, {}}, {}, "{}", "{[D].[a], [D].[b]}"},
        // a dimension that comes back after another is a group of its own
        {{{"[D].[a]", "[E].[x]", "[D].[b]"}, {}, {kMeasureM}},
         {},
         "{{[D].[a]}*{[E].[x]}*{[D].[b]}}",
         "{[Measures].[m]}"},
        {{{}, {}, {kMeasureM}}, {"c"}, "{}", "{[Measures].[m], [Measures].[c]}"},
        {{{}, {}, {kMeasureM, "[Measures].[c]"}}, {"c"}, "{}", "{[Measures].[m],[Measures].[c]}"},
        {{{}, {}, {}}, {"c"}, "{}", "{}"},
    };
    for (const auto& c : cases) {
        TMDXBuilder b;
        // The name is used as it stands in the FROM clause, so it carries its own brackets.
        b.CubeName = "[C]";
        Load(b, c.lists);
        // Selected calculated measures join the measure set as [Measures].<name> after ", " unless
        // the list already holds them; with no plain measure they add nothing, so the last case
        // stays {}.
        for (const auto& name : c.selectedCalculated) b.CalculatedMeasures().Add({name, true});
        // An unselected calculated measure is added to every builder and must never appear in any
        // composed set.
        b.CalculatedMeasures().Add({"unselected", false});
        EXPECT_EQ(b.BuildRowsSet(), c.rowsSet);
        EXPECT_EQ(b.BuildColumnsSet(), c.columnsSet);
        // Unchanged lists compose without running anything.
        EXPECT_EQ(b.GetMDX(), " SELECT " + c.rowsSet + " ON ROWS, " + c.columnsSet + " ON COLUMNS FROM [C]");
    }
}

// Every case starts from a builder whose undo stack is empty and whose redo stack holds one state,
// applies one operation, then checks its result, the lists, Changed and both stacks.
TEST(MDXBuilderLists, OperationsChangeTheListsAndPushOneStepOnlyWhenSomethingChanged) {
    using Op = std::function<bool(TMDXBuilder&)>;
    struct Case {
        const char* what;
        Lists before;
        Op op;
        Lists after;
        bool result;
        // Whether the operation must leave exactly one undo step; when false the undo stack stays
        // empty.
        bool pushed;
    } cases[] = {
        {"add moves a dimension off the other axis",
         {{"[D].[a]", "[E].[x]"}, {}, {kMeasureM}},
         [](TMDXBuilder& b) { return b.AddToAxis("[D].[b]", axColumns, true); },
         {{"[E].[x]"}, {"[D].[b]"}, {kMeasureM}},
         true,
         true},
        {"add appends at the end of the axis",
         {{"[D].[a]", "[E].[x]"}, {}, {kMeasureM}},
         [](TMDXBuilder& b) { return b.AddToAxis("[D].[b]", axRows, true); },
         {{"[D].[a]", "[E].[x]", "[D].[b]"}, {}, {kMeasureM}},
         true,
         true},
        {"add a level expression",
         {{}, {"[D].[a]"}, {kMeasureM}},
         [](TMDXBuilder& b) { return b.AddToAxis("AddCalculatedMembers([E].[L].members)", axRows, true); },
         {{"AddCalculatedMembers([E].[L].members)"}, {"[D].[a]"}, {kMeasureM}},
         true,
         true},
        {"ticking a listed measure moves it to the end",
         {{}, {}, {kMeasureM, kMeasureN}},
         [](TMDXBuilder& b) { return b.AddToAxis(kMeasureM, axMeasures, true); },
         {{}, {}, {kMeasureN, kMeasureM}},
         true,
         true},
        {"ticking the last measure again changes nothing",
         {{}, {}, {kMeasureM, kMeasureN}},
         [](TMDXBuilder& b) { return b.AddToAxis(kMeasureN, axMeasures, true); },
         {{}, {}, {kMeasureM, kMeasureN}},
         true,
         false},
        {"invalid axis",
         {{"[D].[a]"}, {}, {kMeasureM}},
         [](TMDXBuilder& b) { return b.AddToAxis("[E].[x]", 3, true); },
         {{"[D].[a]"}, {}, {kMeasureM}},
         false,
         false},
        {"union widens the dimension's set",
         {{"[D].[a]", "[E].[x]"}, {}, {kMeasureM}},
         [](TMDXBuilder& b) { return b.AddToAxisWithUnion("[D].[b]", axRows, true); },
         {{"HIERARCHIZE(UNION({[D].[a]},{[D].[b]}))", "[E].[x]"}, {}, {kMeasureM}},
         true,
         true},
        {"union takes the whole run",
         {{"[E].[x]", "[D].[a]", "[D].[b]"}, {}, {kMeasureM}},
         [](TMDXBuilder& b) { return b.AddToAxisWithUnion("[D].[c]", axRows, true); },
         {{"[E].[x]", "HIERARCHIZE(UNION({[D].[a],[D].[b]},{[D].[c]}))"}, {}, {kMeasureM}},
         true,
         true},
        {"union of a new dimension appends",
         {{"[E].[x]"}, {"[D].[a]"}, {kMeasureM}},
         [](TMDXBuilder& b) { return b.AddToAxisWithUnion("[D].[b]", axRows, true); },
         {{"[E].[x]", "[D].[b]"}, {}, {kMeasureM}},
         true,
         true},
        {"union with an invalid axis",
         {{"[E].[x]"}, {}, {kMeasureM}},
         [](TMDXBuilder& b) { return b.AddToAxisWithUnion("[D].[b]", 8, true); },
         {{"[E].[x]"}, {}, {kMeasureM}},
         false,
         false},
        {"add without a step",
         {{}, {}, {kMeasureM}},
         [](TMDXBuilder& b) { return b.AddToAxis("[D].[a]", axRows, false); },
         {{"[D].[a]"}, {}, {kMeasureM}},
         true,
         false},
        {"append",
         {{"[D].[a]"}, {}, {kMeasureM}},
         [](TMDXBuilder& b) {
             // AppendToAxis takes no step flag and, as the case expects, pushes no undo step even
             // though it changes the rows.
             return b.AppendToAxis({"[D].[b]", "[D].[c]"}, axRows);
         },
         {{"[D].[a]", "[D].[b]", "[D].[c]"}, {}, {kMeasureM}},
         true,
         false},
        {"remove a set and what was drilled below it",
         {{"[D].[a]", "[D].[a].Children", "[D].[ab]", "[E].[x]"}, {}, {kMeasureM}},
         [](TMDXBuilder& b) {
             // RemoveSet gives no result, so the case reports true; it drops [D].[a] and its
             // drilled children but keeps [D].[ab], whose name only begins with the same text.
             b.RemoveSet("[D].[a]", true);
             return true;
         },
         {{"[D].[ab]", "[E].[x]"}, {}, {kMeasureM}},
         true,
         true},
        {"remove a measure",
         {{}, {}, {kMeasureM, kMeasureN}},
         [](TMDXBuilder& b) { return b.RemoveMeasure(kMeasureM, true); },
         {{}, {}, {kMeasureN}},
         true,
         true},
        {"remove a measure that is not there",
         {{}, {}, {kMeasureM}},
         [](TMDXBuilder& b) { return b.RemoveMeasure(kMeasureN, true); },
         {{}, {}, {kMeasureM}},
         false,
         false},
        {"drill inserts the children after the member",
         {{"[D].[a]", "[D].[b]", "[E].[x]"}, {}, {kMeasureM}},
         [](TMDXBuilder& b) { return b.ToggleDrillDown("[D].[a]"); },
         {{"[D].[a]", "[D].[a].Children", "[D].[b]", "[E].[x]"}, {}, {kMeasureM}},
         true,
         true},
        {"drill on the columns",
         {{}, {"[D].[a]"}, {kMeasureM}},
         [](TMDXBuilder& b) { return b.ToggleDrillDown("[D].[a]"); },
         {{}, {"[D].[a]", "[D].[a].Children"}, {kMeasureM}},
         true,
         true},
        {"drill again collapses",
         {{"[D].[a]", "[D].[a].[p]", "[D].[a].[q]", "[D].[b]"}, {}, {kMeasureM}},
         [](TMDXBuilder& b) { return b.ToggleDrillDown("[D].[a]"); },
         {{"[D].[a]", "[D].[b]"}, {}, {kMeasureM}},
         true,
         true},
        {"drill a measure",
         {{"[D].[a]"}, {}, {kMeasureM}},
         [](TMDXBuilder& b) { return b.ToggleDrillDown(kMeasureM); },
         {{"[D].[a]"}, {}, {kMeasureM}},
         false,
         false},
        {"drill a member on no axis",
         {{"[D].[a]"}, {}, {kMeasureM}},
         [](TMDXBuilder& b) { return b.ToggleDrillDown("[E].[x]"); },
         {{"[D].[a]"}, {}, {kMeasureM}},
         false,
         false},
        {"clear keeps the measures",
         {{"[D].[a]"}, {"[E].[x]"}, {kMeasureM}},
         [](TMDXBuilder& b) {
             // ClearRowsAndColumns gives no result; the two clear cases differ only in whether the
             // axes held anything, which decides whether a step is pushed.
             b.ClearRowsAndColumns();
             return true;
         },
         {{}, {}, {kMeasureM}},
         true,
         true},
        {"clear of empty axes",
         {{}, {}, {kMeasureM}},
         [](TMDXBuilder& b) {
             b.ClearRowsAndColumns();
             return true;
         },
         {{}, {}, {kMeasureM}},
         true,
         false},
        {"swap",
         {{"[D].[a]"}, {"[E].[x]"}, {kMeasureM}},
         [](TMDXBuilder& b) { return b.SwapRowsAndColumns(); },
         {{"[E].[x]"}, {"[D].[a]"}, {kMeasureM}},
         true,
         true},
    };
    // One test context serves every case; each case makes a new builder on it.
    cbtest::TTestContext app;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMDXBuilder b(app.Context());
        // Saving [Z].[old] and then undoing from [Z].[new] empties the undo stack and fills the
        // redo stack, so each case can show whether its operation pushed a step and whether that
        // dropped the redo.
        Load(b, {{"[Z].[old]"}, {}, {kMeasureM}});
        b.SaveUndoState();
        Load(b, {{"[Z].[new]"}, {}, {kMeasureM}});
        ASSERT_TRUE(b.Undo());  // leaves one state to redo
        // The case's start lists replace [Z].[old] and Changed is cleared, while the prepared
        // stacks stay as they are.
        Load(b, c.before);
        EXPECT_EQ(c.op(b), c.result);
        ExpectLists(b, c.after);
        EXPECT_EQ(b.UndoList().Count(), c.pushed ? 1 : 0);
        // A step forgets what could be redone; no step keeps it.
        EXPECT_EQ(b.CanRedo(), !c.pushed);
        // Changed must follow whether any list differs, except for a swap, which the cases expect
        // to leave Changed false although the axes change.
        const bool changed = c.before.rows != c.after.rows || c.before.columns != c.after.columns ||
                             c.before.measures != c.after.measures;
        EXPECT_EQ(b.Changed, changed && std::string(c.what) != "swap");
        // Undoing the single pushed step must restore the lists exactly as the case began.
        if (c.pushed) {
            ASSERT_TRUE(b.Undo());
            ExpectLists(b, c.before);
        }
    }
}

// A swap onto empty columns asks the user first: a no leaves the lists and history untouched, a
// yes swaps and records a step.
TEST(MDXBuilderLists, SwapWithEmptyColumnsAsksFirst) {
    cbtest::TTestContext app;
    for (bool answer : {false, true}) {
        TMDXBuilder b(app.Context());
        Load(b, {{"[D].[a]"}, {}, {kMeasureM}});
        // The test UI answers the question with this value; questions from the previous round are
        // cleared so exactly one is counted.
        app.UI.Answer = answer;
        app.UI.Questions.clear();
        EXPECT_EQ(b.SwapRowsAndColumns(), answer);
        ASSERT_EQ(app.UI.Questions.size(), 1u);
        EXPECT_EQ(app.UI.Questions[0], "This option swaps the row and column data.  With no column data this "
                                       "request will result in an empty display.\rDo you wish to continue?");
        if (answer)
            ExpectLists(b, {{}, {"[D].[a]"}, {kMeasureM}});
        else
            ExpectLists(b, {{"[D].[a]"}, {}, {kMeasureM}});
        EXPECT_EQ(b.CanUndo(), answer);
    }
}

TEST(MDXBuilderLists, AxisOfSelectionAndViewText) {
    TMDXBuilder b;
    Load(b, {{"[D].[b]", "[E].[x]", "[D].[c]"}, {"[D].[a]"}, {kMeasureM, kMeasureN}});
    // [D] is on both axes here, the rows holding [D].[b] and [D].[c] and the columns [D].[a], and
    // the columns are reported.
    EXPECT_EQ(b.GetAxisOf("[D]"), axColumns);
    EXPECT_EQ(b.GetAxisOf("[E]"), axRows);
    EXPECT_EQ(b.GetAxisOf("[Measures]"), axMeasures);
    EXPECT_EQ(b.GetAxisOf("[F]"), axNone);

    // The selection takes the dimension name without brackets and lists the members found on the
    // axes, each marked selected; a dimension on no axis gives null.
    auto selection = b.GetDimensionSelection("E");
    ASSERT_TRUE(selection);
    ASSERT_EQ(selection->GetMemberCount(), 1);
    EXPECT_EQ(selection->GetMember(0)->UniqueName, "[E].[x]");
    EXPECT_TRUE(selection->GetMember(0)->Selected);
    EXPECT_EQ(b.GetDimensionSelection("F"), nullptr);

    Load(b, {{"[D].[b]"}, {"[E].[x]"}, {kMeasureM}});
    // Measures come first, each after " -   ", then the columns, then the rows, each section ended
    // by an empty "\r" line.
    EXPECT_EQ(b.GetCurrentViewText(), "For Measures you are currently viewing: \r -   [Measures].[m]\r"
                                      "\rIn Columns you are currently viewing:\r[E].[x]\r"
                                      "\rIn Rows you are currently viewing:\r[D].[b]\r");

    // FirstBracketedPart returns the first bracketed name with its brackets, or an empty string;
    // EntryHead returns the text up to and including that first part, so the union entry gives
    // HIERARCHIZE(UNION({[D].
    EXPECT_EQ(TMDXBuilder::FirstBracketedPart("AddCalculatedMembers([D].[L].members)"), "[D]");
    EXPECT_EQ(TMDXBuilder::FirstBracketedPart("no brackets"), "");
    EXPECT_EQ(TMDXBuilder::EntryHead("HIERARCHIZE(UNION({[D].[a]},{[D].[b]}))"), "HIERARCHIZE(UNION({[D]");
}

TEST(MDXBuilderHistory, UndoAndRedoSequences) {
    const Lists start{{"[D].[a]"}, {}, {kMeasureM}};
    const auto changeA = [](TMDXBuilder& b) { b.AddToAxis("[E].[x]", axColumns, true); };
    const Lists afterA{{"[D].[a]"}, {"[E].[x]"}, {kMeasureM}};
    const auto changeB = [](TMDXBuilder& b) { b.ToggleDrillDown("[D].[a]"); };
    const Lists afterB{{"[D].[a]", "[D].[a].Children"}, {"[E].[x]"}, {kMeasureM}};

    {  // A, B, undo, undo, redo, redo
        // Two steps and then two undos restore the start and leave both steps to redo; redoing
        // both replays them in their first order.
        TMDXBuilder b;
        Load(b, start);
        changeA(b);
        changeB(b);
        ExpectLists(b, afterB);
        b.Undo();
        ExpectLists(b, afterA);
        b.Undo();
        ExpectLists(b, start);
        EXPECT_FALSE(b.CanUndo());
        EXPECT_EQ(b.RedoList().Count(), 2);
        b.Redo();
        ExpectLists(b, afterA);
        b.Redo();
        ExpectLists(b, afterB);
        EXPECT_FALSE(b.CanRedo());
        EXPECT_EQ(b.UndoList().Count(), 2);
    }
    {  // A, undo, C: nothing to redo
        TMDXBuilder b;
        Load(b, start);
        changeA(b);
        b.Undo();
        // A new step after an undo forgets the state that could have been redone, leaving only
        // that step to undo.
        b.RemoveMeasure(kMeasureM, true);
        EXPECT_FALSE(b.CanRedo());
        EXPECT_EQ(b.UndoList().Count(), 1);
    }
    {  // undo, redo, undo keeps returning to the same lists
        // Undo and redo move the one state between the stacks, so undo, redo, undo ends with it on
        // the redo stack and nothing left to undo.
        TMDXBuilder b;
        Load(b, start);
        changeA(b);
        b.Undo();
        ExpectLists(b, start);
        b.Redo();
        ExpectLists(b, afterA);
        b.Undo();
        ExpectLists(b, start);
        EXPECT_EQ(b.RedoList().Count(), 1);
        EXPECT_EQ(b.UndoList().Count(), 0);
        EXPECT_FALSE(b.Undo());  // an empty stack does nothing
        ExpectLists(b, start);
    }
    {  // neither undo nor redo asks for normalising
        TMDXBuilder b;
        Load(b, start);
        changeA(b);
        // Changed is cleared by hand after the step; undo and redo must not set it again.
        b.Changed = false;
        b.Undo();
        b.Redo();
        EXPECT_FALSE(b.Changed);
        // ClearUndoRedo empties both stacks at once.
        b.ClearUndoRedo();
        EXPECT_FALSE(b.CanUndo());
        EXPECT_FALSE(b.CanRedo());
    }
}

TEST(MDXBuilderHistory, PlainMeasuresLeaveOutCalculatedOnes) {
    TMDXBuilder b;
    Load(b, {{}, {}, {kMeasureM, kMeasureN, "[Measures].[c]"}});
    EXPECT_EQ(b.CountPlainMeasures(), 3);
    // A measure counts as plain unless a calculated measure of that name is registered, selected
    // or not, so registering "c" lowers the count from 3 to 2.
    b.CalculatedMeasures().Add({"c", false});
    EXPECT_EQ(b.CountPlainMeasures(), 2);
    EXPECT_EQ(b.CalculatedMeasures().SelectedCount(), 0);
}

// Traced on this list: -2 when the name itself is listed ([D].[a], [D].[b]), -1 when its dimension
// is absent ([F].[z]), otherwise the index of the dimension's last entry, so [D].[c] gives 2,
// [E].[y] 1 and [Measures].[n] 3.
TEST(MDXBuilderCompose, InsertIndexKeepsDimensionsTogether) {
    const TTextList list{"[D].[a]", "[E].[x]", "[D].[b]", "[Measures].[m]"};
    struct Case {
        std::string name;
        int index;
    } cases[] = {
        {"[D].[a]", -2}, {"[D].[b]", -2}, {"[D].[c]", 2}, {"[E].[y]", 1}, {"[F].[z]", -1}, {"[Measures].[n]", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(TMDXBuilder::FindInsertIndex(c.name, list), c.index) << c.name;
}
