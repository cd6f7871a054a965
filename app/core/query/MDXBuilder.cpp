// The list operations and the history of the query model.
#include "app/core/query/MDXBuilder.h"

#include "app/core/cube/CubeModel.h"

#include <algorithm>

namespace cb::app {

namespace {

// An empty prefix always matches; a string shorter than the prefix never does.
bool BeginsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// The entries kept stay in their order.
template <class Pred>
void EraseIf(TTextList& list, Pred pred) {
    list.erase(std::remove_if(list.begin(), list.end(), pred), list.end());
}

// The index is clamped, so -1 inserts at the front and anything past the end appends.
void InsertAt(TTextList& list, int index, const std::string& entry) {
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, entry);
}

}  // namespace

TMDXBuilder::TMDXBuilder(TAppContext context) : FContext(context) {}
TMDXBuilder::~TMDXBuilder() = default;

// The brackets are kept: "[Time].[2020]" gives "[Time]". A missing or misordered bracket gives "".
std::string TMDXBuilder::FirstBracketedPart(const std::string& entry) {
    auto open = entry.find('[');
    auto close = entry.find(']');
    if (open == std::string::npos || close == std::string::npos || close < open) return std::string();
    return entry.substr(open, close - open + 1);
}

// Cuts after the first "]"; an entry without one is returned whole.
std::string TMDXBuilder::EntryHead(const std::string& entry) {
    auto close = entry.find(']');
    return close == std::string::npos ? entry : entry.substr(0, close + 1);
}

// Null for any other code; callers use the null to reject the axis.
TTextList* TMDXBuilder::AxisList(int axis) {
    switch (axis) {
    case axRows:
        return &Rows;
    case axColumns:
        return &Columns;
    case axMeasures:
        return &Measures;
    default:
        return nullptr;
    }
}

// Matches by prefix, so "[Time]" finds every entry of that dimension. The empty check matters
// because an empty prefix would match everything.
bool TMDXBuilder::IsOnOtherAxis(const std::string& key, int axis) const {
    if (key.empty()) return false;
    const std::pair<int, const TTextList*> lists[] = {{axColumns, &Columns}, {axRows, &Rows}, {axMeasures, &Measures}};
    for (const auto& [code, list] : lists) {
        if (code == axis) continue;
        for (const auto& e : *list)
            if (BeginsWith(e, key)) return true;
    }
    return false;
}

// Descendants are entries that start with the text plus ".", such as "[Time].[2020].Children"
// under "[Time].[2020]". This covers all three lists.
bool TMDXBuilder::HasDescendants(const std::string& text) const {
    const std::string prefix = text + ".";
    for (const TTextList* list : {&Columns, &Rows, &Measures})
        for (const auto& e : *list)
            if (BeginsWith(e, prefix)) return true;
    return false;
}

void TMDXBuilder::RemoveDescendants(const std::string& text) {
    const std::string prefix = text + ".";
    for (TTextList* list : {&Columns, &Rows, &Measures})
        EraseIf(*list, [&](const std::string& e) { return BeginsWith(e, prefix); });
}

void TMDXBuilder::RemoveExact(const std::string& text) {
    for (TTextList* list : {&Columns, &Rows, &Measures})
        EraseIf(*list, [&](const std::string& e) { return e == text; });
}

// Drops the entry itself and everything opened under it, in all three lists.
void TMDXBuilder::RemoveSetEntries(const std::string& text) {
    RemoveDescendants(text);
    RemoveExact(text);
}

void TMDXBuilder::RemoveFromMeasures(const std::string& text) {
    EraseIf(Measures, [&](const std::string& e) { return e == text; });
}

// Scans backwards for the last entry found inside the text. With no such entry it returns the last
// index, so the insert goes at the end; for an empty list this is -1, which inserts at 0. For
// example, list {"[Time]", "[Geo]"} and text "[Time].[X]" give 0, so the insert lands at 1.
int TMDXBuilder::LastIndexWithin(const std::string& text, int axis) {
    const TTextList* list = AxisList(axis);
    if (!list) return -1;
    for (int i = static_cast<int>(list->size()) - 1; i >= 0; --i)
        if (text.find((*list)[static_cast<size_t>(i)]) != std::string::npos) return i;
    return static_cast<int>(list->size()) - 1;
}

bool TMDXBuilder::AxisHasDimension(const std::string& key, const TTextList& list) {
    return std::any_of(list.begin(), list.end(), [&](const std::string& e) { return FirstBracketedPart(e) == key; });
}

// Takes only the first unbroken run of entries with this dimension; later entries of the same
// dimension after a gap stay. The run is joined with commas and erased, and start receives its old
// index. When nothing matches, start is 0 and the text is "{}".
std::string TMDXBuilder::TakeDimensionRun(TTextList& list, const std::string& key, int& start) {
    auto first =
        std::find_if(list.begin(), list.end(), [&](const std::string& e) { return FirstBracketedPart(e) == key; });
    if (first == list.end()) {
        start = 0;
        return "{}";
    }
    auto last = std::find_if(first, list.end(), [&](const std::string& e) { return FirstBracketedPart(e) != key; });
    std::string joined;
    for (auto it = first; it != last; ++it) {
        if (it != first) joined += ",";
        joined += *it;
    }
    start = static_cast<int>(first - list.begin());
    list.erase(first, last);
    return joined;
}

// Snapshots the three lists, runs the change, and compares. Only a real change sets Changed and,
// when push is set, clears redo and pushes the old lists onto undo. Returns whether anything
// changed.
template <class F>
bool TMDXBuilder::Step(bool push, F&& change) {
    TMDXAxisState before;
    before.RowMembers = Rows;
    before.ColMembers = Columns;
    before.MeasuresMembers = Measures;
    change();
    const bool changed =
        Rows != before.RowMembers || Columns != before.ColMembers || Measures != before.MeasuresMembers;
    if (changed) {
        Changed = true;
        if (push) {
            FRedo.Clear();
            FUndo.Push(before.RowMembers, before.ColMembers, before.MeasuresMembers);
        }
    }
    return changed;
}

// An unknown axis fails before any history step. The dimension is first taken off every other
// axis. Returns true even when nothing changed.
template <class F>
bool TMDXBuilder::PlaceOnAxis(const std::string& set, int axis, bool asOneStep, F&& place) {
    if (!AxisList(axis)) return false;
    Step(asOneStep, [&] {
        const std::string key = FirstBracketedPart(set);
        if (IsOnOtherAxis(key, axis)) RemoveSetEntries(key);
        place(key, *AxisList(axis));
    });
    return true;
}

// Runs after the other-axis removal: the exact set leaves Measures, then goes in after the last
// entry found inside its head.
bool TMDXBuilder::AddToAxis(const std::string& set, int axis, bool asOneStep) {
    return PlaceOnAxis(set, axis, asOneStep, [&](const std::string&, TTextList& list) {
        RemoveFromMeasures(set);
        InsertAt(list, LastIndexWithin(EntryHead(set), axis) + 1, set);
    });
}

// An existing run of the dimension becomes one entry at the run's place. For example, Rows
// {"[Time].[2020]","[Time].[2021]"} plus "[Time].[2022]" give
// "HIERARCHIZE(UNION({[Time].[2020],[Time].[2021]},{[Time].[2022]}))" at index 0.
bool TMDXBuilder::AddToAxisWithUnion(const std::string& set, int axis, bool asOneStep) {
    return PlaceOnAxis(set, axis, asOneStep, [&](const std::string& key, TTextList& list) {
        if (!key.empty() && AxisHasDimension(key, list)) {
            int start = 0;
            std::string run = TakeDimensionRun(list, key, start);
            InsertAt(list, start, "HIERARCHIZE(UNION({" + run + "},{" + set + "}))");
        } else {
            InsertAt(list, LastIndexWithin(EntryHead(set), axis) + 1, set);
        }
    });
}

// Records no history and takes nothing off other axes. Only a non-empty append marks the model
// changed.
bool TMDXBuilder::AppendToAxis(const TTextList& sets, int axis) {
    TTextList* list = AxisList(axis);
    if (!list) return false;
    list->insert(list->end(), sets.begin(), sets.end());
    if (!sets.empty()) Changed = true;
    return true;
}

void TMDXBuilder::RemoveSet(const std::string& set, bool asOneStep) {
    Step(asOneStep, [&] { RemoveSetEntries(set); });
}

bool TMDXBuilder::RemoveMeasure(const std::string& measure, bool asOneStep) {
    return Step(asOneStep, [&] { RemoveFromMeasures(measure); });
}

// True only when the cube definition is present, the member is found under its dimension, and it
// has no children. A missing definition, a member not found, or a read error all give false.
bool TMDXBuilder::IsLeafMember(const std::string& uniqueName) const {
    if (!FCubeDef) return false;
    try {
        const std::string key = FirstBracketedPart(uniqueName);
        for (const auto& dim : FCubeDef->Dimensions()) {
            if (dim->UniqueName() != key) continue;
            for (const auto& h : dim->Hierarchies())
                for (const auto& level : h->Levels())
                    for (const auto& m : level->Members())
                        if (m->UniqueName() == uniqueName) return m->ChildCount() == 0;
        }
    } catch (const std::exception&) {}
    return false;
}

// An expanded member collapses. Otherwise only a row or column member that is not a leaf opens,
// with ".Children" placed after the last entry found inside the member. Both paths are undoable
// steps.
bool TMDXBuilder::ToggleDrillDown(const std::string& member) {
    try {
        if (HasDescendants(member)) return Step(true, [&] { RemoveDescendants(member); });
        const int axis = GetAxisOf(member);
        if (axis != axRows && axis != axColumns) return false;
        if (IsLeafMember(member)) return false;
        return Step(true, [&] { InsertAt(*AxisList(axis), LastIndexWithin(member, axis) + 1, member + ".Children"); });
    } catch (const std::exception&) {
        return false;
    }
}

void TMDXBuilder::ClearRowsAndColumns() {
    Step(true, [&] {
        Rows.clear();
        Columns.clear();
    });
}

bool TMDXBuilder::SwapRowsAndColumns() {
    try {
        if (Columns.empty()) {
            // Checks that the builder itself still exists after the modal question. If it was
            // destroyed meanwhile, TModelGone is thrown before any member is touched.
            const cb::rtl::TObjectRef<TMDXBuilder> alive(this);
            const bool yes = FContext.ConfirmYesNo("This option swaps the row and column data.  With no column data "
                                                   "this request will result in an empty display.\rDo you wish to "
                                                   "continue?");
            if (!alive) throw TModelGone{};
            if (!yes) return false;
        }
        // Step would set Changed; the saved value is put back after it, while the undo entry
        // stays.
        const bool changed = Changed;
        Step(true, [&] { std::swap(Rows, Columns); });
        Changed = changed;  // swapped lists need no normalising
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A view counts as default only when a default state was built, all three lists equal it, and no
// calculated measures exist.
bool TMDXBuilder::IsDefaultView() const {
    return FDefaultState && FDefaultState->RowMembers == Rows && FDefaultState->ColMembers == Columns &&
           FDefaultState->MeasuresMembers == Measures && FCalculated.Count() == 0;
}

bool TMDXBuilder::ResetToDefaultQuery() {
    if (IsDefaultView()) return true;
    bool ok = false;
    // The step records undo only if building the default changed the lists.
    Step(true, [&] { ok = BuildDefaultQuery(); });
    // The default query normalised the lists (or failed doing so): either
    // way composing need not run it again.
    Changed = false;
    // A reset that failed is no step of the gesture.
    if (!ok) RestoreGesture();
    return ok;
}

// Gestures nest by depth, and only the outermost one snapshots. The snapshot includes the undo and
// redo stacks, so a restore also drops the history written during the gesture.
void TMDXBuilder::BeginGesture() {
    if (FGestureDepth++ > 0) return;
    FGesture = TSnapshot{Rows, Columns, Measures, Changed, FCalculated, FUndo, FRedo};
    FToldInGesture = false;
}

void TMDXBuilder::EndGesture() {
    // An unmatched end at depth 0 does nothing; the outermost end drops the snapshot.
    if (FGestureDepth == 0 || --FGestureDepth > 0) return;
    FGesture.reset();
}

// Keeps the snapshot and the depth, so a later restore in the same gesture returns to the same
// point. The cached result is dropped as well.
void TMDXBuilder::RestoreGesture() {
    if (!FGesture) return;
    Rows = FGesture->Rows;
    Columns = FGesture->Columns;
    Measures = FGesture->Measures;
    Changed = FGesture->Changed;
    FCalculated = FGesture->Calculated;
    FUndo = FGesture->Undo;
    FRedo = FGesture->Redo;
    FResult.reset();
}

// The same definition does nothing. A new one rebuilds the default query and starts with no change
// mark and no history.
void TMDXBuilder::SetCubeDef(std::shared_ptr<cb::olap::CubeDef> cubeDef) {
    if (cubeDef == FCubeDef) return;
    FCubeDef = std::move(cubeDef);
    FResult.reset();
    FDefaultState.reset();
    BuildDefaultQuery();
    Changed = false;
    ClearUndoRedo();
}

void TMDXBuilder::SetCubeName(const std::string& name) {
    if (name != CubeName) {
        CubeName = name;
        FResult.reset();
    }
}

// Prefix match in the order columns, rows, measures; the first hit wins.
int TMDXBuilder::GetAxisOf(const std::string& text) const {
    const std::pair<int, const TTextList*> lists[] = {{axColumns, &Columns}, {axRows, &Rows}, {axMeasures, &Measures}};
    for (const auto& [code, list] : lists)
        for (const auto& e : *list)
            if (BeginsWith(e, text)) return code;
    return axNone;
}

// The key is "[" + name + "]". Entries are collected only from the axis GetAxisOf found, each
// marked selected.
std::unique_ptr<TDimension> TMDXBuilder::GetDimensionSelection(const std::string& dimensionName) const {
    const std::string key = "[" + dimensionName + "]";
    const int axis = GetAxisOf(key);
    if (axis == axNone) return nullptr;
    const TTextList& list = axis == axColumns ? Columns : axis == axRows ? Rows : Measures;
    auto dimension = std::make_unique<TDimension>();
    for (const auto& e : list) {
        if (FirstBracketedPart(e) != key) continue;
        auto member = std::make_unique<TDimensionMember>();
        member->UniqueName = e;
        member->Selected = true;
        dimension->AddMember(std::move(member));
    }
    return dimension;
}

// Lines are separated by "\r".
std::string TMDXBuilder::GetCurrentViewText() const {
    std::string s = "For Measures you are currently viewing: \r";
    for (const auto& m : Measures) s += " -   " + m + "\r";
    if (!Columns.empty()) {
        s += "\rIn Columns you are currently viewing:\r";
        for (const auto& c : Columns) s += c + "\r";
    }
    if (!Rows.empty()) {
        s += "\rIn Rows you are currently viewing:\r";
        for (const auto& r : Rows) s += r + "\r";
    }
    return s;
}

// A calculated measure's entry has the form "[Measures].[" + name + "]".
bool TMDXBuilder::IsCalculatedMeasure(const std::string& entry) const {
    for (int i = 0; i < FCalculated.Count(); ++i)
        if (entry == "[Measures].[" + FCalculated.GetMeasure(i).Name + "]") return true;
    return false;
}

int TMDXBuilder::CountPlainMeasures() const {
    return static_cast<int>(
        std::count_if(Measures.begin(), Measures.end(), [&](const std::string& m) { return !IsCalculatedMeasure(m); }));
}

// Clears redo the same way Step does.
void TMDXBuilder::PushUndoState() {
    if (FRedo.HasStates()) FRedo.Clear();
    FUndo.Push(Rows, Columns, Measures);
}

void TMDXBuilder::PushRedoState() {
    FRedo.Push(Rows, Columns, Measures);
}

void TMDXBuilder::Restore(const TMDXAxisState& state) {
    Rows = state.RowMembers;
    Measures = state.MeasuresMembers;
    Columns = state.ColMembers;
}

// The current lists go onto redo before the undo state is popped. Changed is not touched.
bool TMDXBuilder::Undo() {
    if (!FUndo.HasStates()) return false;
    PushRedoState();
    Restore(*FUndo.Pop());
    return true;
}

// Pushes onto undo without clearing redo, so further redos stay available.
bool TMDXBuilder::Redo() {
    if (!FRedo.HasStates()) return false;
    FUndo.Push(Rows, Columns, Measures);
    Restore(*FRedo.Pop());
    return true;
}

void TMDXBuilder::ClearUndoRedo() {
    FRedo.Clear();
    FUndo.Clear();
}

}  // namespace cb::app
