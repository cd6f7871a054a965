#include "app/core/query/DisplayManager.h"

#include "app/core/cube/CubeConnection.h"
#include "app/core/cube/CubeModel.h"
#include "app/core/query/GraphDisplayManager.h"
#include "chart/series/SeriesMarks.h"
#include "grid/ExtStringGrid.h"
#include "platform/rtl/ScopeGuard.h"

#include <QPointer>

#include <algorithm>
#include <limits>
#include <optional>

namespace cb::app {

using namespace cb::olap;

namespace {

// Stand-in used until the real grid layout manager is given: it keeps what
// it is told and fills nothing.
class TIdleGridLayout : public IGridLayout {
public:
    void SetGrid(cb::grid::TExtStringGrid* grid) override { FGrid = grid; }
    cb::grid::TExtStringGrid* GetGrid() const override { return FGrid; }
    void SetCellset(std::shared_ptr<Cellset> cellset) override { FCellset = std::move(cellset); }
    bool Render() override { return true; }
    std::string GetCellKey(int, int) const override { return "-1"; }
    int GridColumnToPosition(int column) const override { return std::max(column, 0); }
    int GridRowToPosition(int row) const override { return std::max(row, 0); }

private:
    QPointer<cb::grid::TExtStringGrid> FGrid;
    std::shared_ptr<Cellset> FCellset;
};

// Runs a step of the query model; false when a handler or a question the
// model called freed it, and the manager that owns it: the step ended there.
template <class F>
bool RunModel(F&& step) {
    try {
        step();
        return true;
    } catch (const TModelGone&) {
        return false;
    }
}

std::string Bracketed(const std::string& name) {
    std::string s;
    s.reserve(name.size() + 2);
    s += '[';
    s += name;
    s += ']';
    return s;
}

}  // namespace

TDisplayManager::TDisplayManager(TAppContext context, std::unique_ptr<IGridLayout> gridLayout,
                                 std::unique_ptr<IChartBuilder> chartBuilder)
    : FContext(context), FBuilder(context) {
    SetGridLayout(std::move(gridLayout));
    SetChartBuilder(std::move(chartBuilder));
    FBuilder.OnQuery = [this](const std::string& mdx) {
        if (OnQuery) OnQuery(mdx);
    };
}

TDisplayManager::~TDisplayManager() {
    if (FCubeOpen) CloseCube();
}

void TDisplayManager::SetDragSource(TDimensionObject* item) {
    FDragSource = item;
}

void TDisplayManager::SetGridLayout(std::unique_ptr<IGridLayout> gridLayout) {
    FGridLayout = gridLayout ? std::move(gridLayout) : std::make_unique<TIdleGridLayout>();
}

void TDisplayManager::SetChartBuilder(std::unique_ptr<IChartBuilder> chartBuilder) {
    FChartBuilder = chartBuilder ? std::move(chartBuilder) : std::make_unique<TGraphDisplayManager>();
}

// ---- cube and refresh -------------------------------------------------------

void TDisplayManager::PrepareCube(TMSOLAPConnection* connection) {
    // A local cube answers at once and needs no such care.
    const TCubeConnectionString* description = connection ? connection->GetDescription() : nullptr;
    if (!description || description->ConnectionType != TConnectionType::ctAnalysisServer) return;
    auto cubeDef = connection->GetCurrentCubeDef();
    auto active = connection->GetActiveConnection();
    if (!cubeDef || !active) return;
    const std::string mdx = TMDXBuilder::DefaultQueryText(*cubeDef);
    auto cellset = std::make_shared<Cellset>();
    const cb::rtl::TObjectRef<TDisplayManager> alive(this);
    if (OnQuery) OnQuery(mdx);
    if (!alive) return;
    cellset->Open(mdx, active);
    if (!alive) return;
    FBuilder.OfferResult(mdx, std::move(cellset));
}

void TDisplayManager::OpenCube(TMSOLAPConnection* connection, cb::grid::TExtStringGrid* grid,
                               cb::chart::TChart* chart) {
    const cb::rtl::TObjectRef<TDisplayManager> alive(this);
    const TGesture gesture(*this);
    const TAppContext context = FContext;
    context.SetBusy(true);
    const auto idle = cb::rtl::OnScopeExit([context] { context.SetBusy(false); });
    if (FCubeOpen) {
        CloseCube();
        if (!alive) return;
    }
    FGridLayout->SetGrid(grid);
    SetChart(chart);
    FConnection = connection;
    auto cubeDef = connection ? connection->GetCurrentCubeDef() : nullptr;
    FBuilder.ConnectionString = connection ? connection->GetConnectionString() : std::string();
    FBuilder.SetCubeName(Bracketed(cubeDef ? cubeDef->Name() : std::string()));
    if (!RunModel([&] { FBuilder.SetCubeDef(cubeDef); })) return;
    FDisplayCellset = std::make_shared<Cellset>();
    FDisplayCellset->SetActiveConnection(FBuilder.ConnectionString);
    FDisplayMDX.clear();
    if (grid) {
        // Open before the first refresh, so that it shows the default view.
        FCubeOpen = true;
        auto closeAgain = cb::rtl::OnScopeExit([this, &alive] {
            if (alive) FCubeOpen = false;
        });
        ReloadCube();
        if (!alive) return;
        closeAgain.Dismiss();
    }
    Fire(OnStateChanged);
}

void TDisplayManager::ReloadCube() {
    const TGesture gesture(*this);
    auto cubeDef = GetCubeDef();
    FBuilder.ConnectionString = FConnection ? FConnection->GetConnectionString() : std::string();
    FBuilder.SetCubeName(Bracketed(cubeDef ? cubeDef->Name() : std::string()));
    bool reset = false;
    if (!RunModel([&] {
            FBuilder.SetCubeDef(cubeDef);
            reset = FBuilder.ResetToDefaultQuery();
        }))
        return;
    if (reset) RunQueryAndDisplay();
}

void TDisplayManager::CloseCube() {
    FChartBuilder->SetEnabled(false);
    FCubeOpen = false;
    OnMeasuresChanged = nullptr;
    Fire(OnStateChanged);
}

void TDisplayManager::ResetCube() {
    const cb::rtl::TObjectRef<TDisplayManager> alive(this);
    const TGesture gesture(*this);
    // Ungrouped before the default view is charted and its menus are built.
    SetChartGroupBy(kNoGroupBy);
    ReloadCube();
    for (const TNotifyEvent* event : {&OnCubeReset, &OnAxesChanged, &OnMeasuresChanged}) {
        if (!alive) return;
        Fire(*event);
    }
}

void TDisplayManager::EmptyCube() {
    const cb::rtl::TObjectRef<TDisplayManager> alive(this);
    const TGesture gesture(*this);
    ClearAxesAndRun();
    if (!alive) return;
    FireViewChanged();
    if (alive) Fire(OnStateChanged);
}

void TDisplayManager::FireViewChanged() {
    const cb::rtl::TObjectRef<TDisplayManager> alive(this);
    Fire(OnAxesChanged);
    if (alive) Fire(OnMeasuresChanged);
}

void TDisplayManager::ClearAxesAndRun() {
    const TGesture gesture(*this);
    FBuilder.ClearRowsAndColumns();
    RunQueryAndDisplay();
}

void TDisplayManager::BeginGesture() {
    if (FGestureDepth++ == 0) ++FGestureId;
    FBuilder.BeginGesture();
}

void TDisplayManager::EndGesture() {
    FBuilder.EndGesture();
    --FGestureDepth;
}

std::shared_ptr<Cellset> TDisplayManager::DisplayResult(const std::string& mdx) {
    if (FDisplayGesture == FGestureId && mdx == FDisplayMDX && FDisplayCellset->State() == Cellset::adStateOpen)
        return FDisplayCellset;
    // Normalising may have run this very query already.
    if (auto result = FBuilder.TakeResult(mdx)) return result;
    auto cellset = std::make_shared<Cellset>();
    auto connection = FConnection ? FConnection->GetActiveConnection() : nullptr;
    if (!connection) cellset->SetActiveConnection(FBuilder.ConnectionString);
    FBuilder.OpenQuery(*cellset, mdx, std::move(connection));
    return cellset;
}

void TDisplayManager::RunQueryAndDisplay() {
    if (!FDisplayCellset || FAnsweringFailure) return;
    // A handler or a question of the refresh may free this manager: the
    // refresh ends there, and the busy cursor still goes off.
    const cb::rtl::TObjectRef<TDisplayManager> alive(this);
    const TGesture gesture(*this);
    Fire(OnBeforeRefresh);
    if (!alive) return;
    const TAppContext context = FContext;
    context.SetBusy(true);
    const auto done = cb::rtl::OnScopeExit([this, &alive, context] {
        context.SetBusy(false);
        if (alive) Fire(OnAfterRefresh);
    });
    using TFailureAnswer = TMDXBuilder::TFailureAnswer;
    std::string mdx;
    std::optional<TFailureAnswer> failure;
    if (!RunModel([&] {
            mdx = FBuilder.GetMDX();
            failure = FBuilder.LastFailure();
        }))
        return;
    std::shared_ptr<Cellset> result;
    // The view that ran last stays on show until another one has run.
    while (!result && failure != TFailureAnswer::KeptAsBefore) {
        try {
            if (!RunModel([&] { result = DisplayResult(mdx); })) return;
        } catch (const std::exception& e) {
            if (!failure) {
                if (!RunModel([&] {
                        failure = FBuilder.AnswerQueryFailure(e);
                        mdx = FBuilder.GetMDX();
                    }))
                    return;
            } else {
                // What answered the failure failed as well.
                FContext.WriteLog(std::string("The view could not be shown again: ") + e.what());
                FBuilder.RestoreGesture();
                failure = TFailureAnswer::KeptAsBefore;
            }
        }
    }
    // This gesture asks no more for what the display shows.
    FDisplayGesture = FGestureId;
    const bool shown = result != nullptr;
    if (result) {
        FDisplayCellset = std::move(result);
        FDisplayMDX = mdx;
        FollowChartGroupBy();
        if (FGridLayout->GetGrid() && FCubeOpen) {
            FGridLayout->SetCellset(FDisplayCellset);
            FGridLayout->Render();
            if (!alive) return;
            RefreshChart();
            if (!alive) return;
        }
    }
    // The ticks and menus follow the lists the failure left.
    if (failure) {
        // With nothing shown, a refresh the answers ask for fails again.
        FAnsweringFailure = !shown;
        const auto answered = cb::rtl::OnScopeExit([this, &alive] {
            if (alive) FAnsweringFailure = false;
        });
        FireViewChanged();
    }
}

void TDisplayManager::RenderToGrid(cb::grid::TExtStringGrid* grid) {
    const cb::rtl::TObjectRef<TDisplayManager> alive(this);
    auto* previous = FGridLayout->GetGrid();
    FGridLayout->SetGrid(grid);
    const auto restore = cb::rtl::OnScopeExit([&] {
        if (alive) FGridLayout->SetGrid(previous);
    });
    RunQueryAndDisplay();
}

std::string TDisplayManager::GetMDX() {
    std::string mdx;
    RunModel([&] { mdx = FBuilder.GetMDX(); });
    return mdx;
}

std::shared_ptr<CubeDef> TDisplayManager::GetCubeDef() const {
    return FConnection ? FConnection->GetCurrentCubeDef() : nullptr;
}

std::string TDisplayManager::GetCubeCaption() const {
    auto cubeDef = GetCubeDef();
    if (!cubeDef) return std::string();
    std::string caption = cubeDef->Name();
    std::replace(caption.begin(), caption.end(), '_', ' ');
    return caption;
}

// ---- view changes -----------------------------------------------------------

bool TDisplayManager::AddToAxis(const std::string& set, int axis, bool asOneStep) {
    const cb::rtl::TObjectRef<TDisplayManager> alive(this);
    const TGesture gesture(*this);
    const bool result = FBuilder.AddToAxis(set, axis, asOneStep);
    if (result && asOneStep) RunQueryAndDisplay();
    if (alive) Fire(OnStateChanged);
    return result;
}

bool TDisplayManager::AddToAxisWithUnion(const std::string& set, int axis, bool asOneStep) {
    const cb::rtl::TObjectRef<TDisplayManager> alive(this);
    const TGesture gesture(*this);
    const bool result = FBuilder.AddToAxisWithUnion(set, axis, asOneStep);
    Fire(OnAxesChanged);
    if (!alive) return result;
    if (result && asOneStep) RunQueryAndDisplay();
    if (alive) Fire(OnStateChanged);
    return result;
}

bool TDisplayManager::AppendToAxis(const TTextList& sets, int axis) {
    const TGesture gesture(*this);
    const bool result = FBuilder.AppendToAxis(sets, axis);
    Fire(OnStateChanged);
    return result;
}

void TDisplayManager::RemoveFromAxes(const std::string& set, bool asOneStep) {
    const cb::rtl::TObjectRef<TDisplayManager> alive(this);
    const TGesture gesture(*this);
    FBuilder.RemoveSet(set, asOneStep);
    const bool chart = FChartBuilder->GetEnabled();
    // Taking a dimension out of the view ends the grouping, also while the
    // chart is hidden.
    SetChartGroupBy(kNoGroupBy);
    if (chart) Fire(OnAxesChanged);
    if (!alive) return;
    if (asOneStep) RunQueryAndDisplay();
    if (alive) Fire(OnStateChanged);
}

bool TDisplayManager::RemoveMeasure(const std::string& measure, bool asOneStep) {
    const cb::rtl::TObjectRef<TDisplayManager> alive(this);
    const TGesture gesture(*this);
    const bool result = FBuilder.RemoveMeasure(measure, asOneStep);
    if (asOneStep) RunQueryAndDisplay();
    if (alive) Fire(OnStateChanged);
    return result;
}

bool TDisplayManager::ToggleDrillDown(const std::string& member) {
    const cb::rtl::TObjectRef<TDisplayManager> alive(this);
    const TGesture gesture(*this);
    const bool result = FBuilder.ToggleDrillDown(member);
    if (result)  // nothing to show again when nothing changed
        RunQueryAndDisplay();
    if (alive) Fire(OnStateChanged);
    return result;
}

bool TDisplayManager::SwapRowsAndColumns() {
    const cb::rtl::TObjectRef<TDisplayManager> alive(this);
    const TGesture gesture(*this);
    bool result = false;
    // Swapping with empty columns asks first.
    if (!RunModel([&] { result = FBuilder.SwapRowsAndColumns(); })) return false;
    if (result) {
        RunQueryAndDisplay();
        if (!alive) return result;
        SetChartGroupBy(kNoGroupBy);
        FireViewChanged();
    }
    return result;
}

bool TDisplayManager::Undo() {
    return ReplayStep(&TMDXBuilder::Undo);
}

bool TDisplayManager::Redo() {
    return ReplayStep(&TMDXBuilder::Redo);
}

bool TDisplayManager::ReplayStep(bool (TMDXBuilder::*step)()) {
    const cb::rtl::TObjectRef<TDisplayManager> alive(this);
    const TGesture gesture(*this);
    const bool result = (FBuilder.*step)();
    if (result) {
        RunQueryAndDisplay();
        if (!alive) return result;
        FireViewChanged();
    }
    if (alive) Fire(OnStateChanged);
    return result;
}

void TDisplayManager::SaveUndoState() {
    const TGesture gesture(*this);
    FBuilder.SaveUndoState();
    Fire(OnStateChanged);
}

void TDisplayManager::ClearUndoRedo() {
    FBuilder.ClearUndoRedo();
    Fire(OnStateChanged);
}

// ---- grid keys and dimensions -----------------------------------------------

bool TDisplayManager::IsDimensionKey(const std::string& key) {
    return IsDimensionNameKey(key);
}

std::string TDisplayManager::ExtractFirstBracketedName(const std::string& text) {
    auto open = text.find('[');
    auto close = text.find(']');
    if (close == std::string::npos || open == std::string::npos || close < open) return std::string();
    return text.substr(open + 1, close - open - 1);
}

std::string TDisplayManager::ExtractLastBracketedName(const std::string& text) {
    auto open = text.rfind('[');
    auto close = text.rfind(']');
    if (close == std::string::npos || open == std::string::npos || close < open) return std::string();
    return text.substr(open + 1, close - open - 1);
}

std::unique_ptr<TDimension> TDisplayManager::BuildDimension(const std::string& uniqueName) {
    auto dimension = LoadDimensionMembers(ExtractFirstBracketedName(uniqueName));
    MarkSelectedMembers(dimension.get());
    return dimension;
}

namespace {

// A level's count as the object model gives it: -1 for none (or what is no
// count), anything else as it stands.
long long LevelCount(const Level& level) {
    const long long n = level.MemberCount();
    return n < 0 ? -1 : n;
}

long long AddCounts(long long a, long long b) {
    long long sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<long long>::max() : sum;
}

}  // namespace

long long TDisplayManager::CountDimensionMembers(const std::string& uniqueName, long long readUpTo) {
    if (!FConnection) return -1;
    auto cubeDef = GetCubeDef();
    if (!cubeDef) return -1;
    const std::string name = ExtractFirstBracketedName(uniqueName);
    std::shared_ptr<Dimension> dimension;
    for (const auto& d : cubeDef->Dimensions())
        if (d->Name() == name) {
            dimension = d;
            break;
        }
    if (!dimension) return -1;
    const auto hierarchies = dimension->Hierarchies();
    // What the levels say of themselves: when that is already more than
    // readUpTo, nothing is read.
    long long said = 0;
    bool unknown = false;
    for (const auto& h : hierarchies) {
        if (h->UniqueName() != "[Measures]") said = AddCounts(said, 1);  // the entry of the top level itself
        for (const auto& level : h->Levels()) {
            const long long n = LevelCount(*level);
            unknown = unknown || n < 0;
            said = AddCounts(said, std::max(n, 0LL));
        }
    }
    if (readUpTo <= 0) return unknown ? -1 : said;
    if (said > readUpTo) return said;
    // Within readUpTo by what they say, or some say nothing: the levels are
    // read whole from the top, each while the count stays within readUpTo,
    // so that a level's count is known from its parents' children before it
    // is read (a server's own count may be missing or wrong).
    long long count = 0;
    for (const auto& h : hierarchies) {
        if (h->UniqueName() != "[Measures]") count = AddCounts(count, 1);
        const auto levels = h->Levels();
        for (int i = 0; i < levels.Count(); ++i) {
            const auto level = levels.Item(i);
            long long n = LevelCount(*level);
            if (n >= 0 && AddCounts(count, n) > readUpTo) return AddCounts(count, n);
            // The last level is read only when nothing says how large it is.
            if (n < 0 || i + 1 < levels.Count()) {
                level->Members();
                n = LevelCount(*level);
            }
            count = AddCounts(count, std::max(n, 0LL));
            if (count > readUpTo) return count;
        }
    }
    return count;
}

void TDisplayManager::LoadMembersRecursive(TDimension& dimension, const Member& member) {
    auto entry = std::make_unique<TDimensionMember>();
    entry->Caption = member.Caption();
    entry->Depth = member.LevelDepth();
    entry->UniqueName = member.UniqueName();
    dimension.AddMember(std::move(entry));
    if (member.ChildCount() > 0)
        for (const auto& child : member.Children()) LoadMembersRecursive(dimension, *child);
}

std::unique_ptr<TDimension> TDisplayManager::LoadDimensionMembers(const std::string& dimensionName) {
    if (!FConnection) return nullptr;
    auto cubeDef = GetCubeDef();
    if (!cubeDef) return nullptr;
    std::shared_ptr<Dimension> found;
    for (const auto& d : cubeDef->Dimensions()) {
        if (d->Name() == dimensionName) {
            found = d;
            break;
        }
    }
    if (!found) return nullptr;
    auto dimension = std::make_unique<TDimension>();
    dimension->Name = dimensionName;
    dimension->DimensionType = GetDimensionType(found.get());
    dimension->UniqueName = found->UniqueName();
    for (const auto& h : found->Hierarchies()) {
        auto level = h->Levels().Item(0);
        if (h->UniqueName() == "[Measures]") {
            dimension->IsMeasures = true;
            for (const auto& m : level->Members()) {
                auto entry = std::make_unique<TDimensionMember>();
                entry->Caption = m->Caption();
                entry->Depth = m->LevelDepth();
                entry->UniqueName = m->UniqueName();
                dimension->AddMember(std::move(entry));
            }
        } else {
            dimension->IsMeasures = false;
            auto entry = std::make_unique<TDimensionMember>();
            entry->Caption = level->Caption();
            entry->Depth = level->Depth();
            entry->UniqueName = level->UniqueName();
            dimension->AddMember(std::move(entry));
            for (const auto& m : level->Members()) LoadMembersRecursive(*dimension, *m);
        }
    }
    return dimension;
}

void TDisplayManager::MarkSelectedMembers(TDimension* dimension) const {
    if (!dimension) return;
    auto selection = FBuilder.GetDimensionSelection(dimension->Name);
    if (!selection) return;
    for (int i = 0; i < selection->GetMemberCount(); ++i)
        if (auto* member = dimension->FindMember(selection->GetMember(i)->UniqueName)) member->Selected = true;
}

// ---- chart ------------------------------------------------------------------

void TDisplayManager::SetChart(cb::chart::TChart* chart) {
    FChartBuilder->SetChart(chart);
    FChartBuilder->SetEnabled(chart != nullptr);
    // Built from the grid's view, never one the builder kept from before
    // (another cube's). Only a refresh asks about the point limit: a chart
    // attached while its pane is hidden asks nothing.
    if (FChartBuilder->GetEnabled()) FChartBuilder->SetCellset(FDisplayCellset);
}

std::vector<std::string> TDisplayManager::RowDimensions() const {
    std::vector<std::string> dimensions;
    if (!FDisplayCellset || FDisplayCellset->State() != Cellset::adStateOpen) return dimensions;
    try {
        const auto axes = FDisplayCellset->Axes();
        if (axes.Count() < 2) return dimensions;
        const auto positions = axes.Item(1)->Positions();
        if (positions.Count() == 0) return dimensions;
        for (const auto& member : positions.Item(0)->Members())
            dimensions.push_back(ExtractFirstBracketedName(member->UniqueName()));
    } catch (const std::exception&) {
        dimensions.clear();  // a view that cannot be read offers no grouping
    }
    return dimensions;
}

void TDisplayManager::SetChartGroupBy(int level) {
    FChartBuilder->SetGroupBy(level);
    FChartGroupByDimension.clear();
    const auto dimensions = RowDimensions();
    if (level >= 0 && level < static_cast<int>(dimensions.size())) FChartGroupByDimension = dimensions[level];
}

void TDisplayManager::FollowChartGroupBy() {
    // A level set without a view to name its dimension stays as it is.
    if (FChartGroupByDimension.empty()) return;
    const auto dimensions = RowDimensions();
    const auto found = std::find(dimensions.begin(), dimensions.end(), FChartGroupByDimension);
    // Grouping needs a second row dimension beside the grouped one.
    if (found == dimensions.end() || dimensions.size() < 2) {
        SetChartGroupBy(kNoGroupBy);
        return;
    }
    FChartBuilder->SetGroupBy(static_cast<int>(found - dimensions.begin()));
}

void TDisplayManager::SetChartMarksStyle(int style) {
    if (style < -1 || style > cb::chart::smsXY) return;
    FChartBuilder->SetMarksStyle(style);
}

void TDisplayManager::SelectChartColumn(int gridColumn) {
    FChartBuilder->SetColumn(FGridLayout->GridColumnToPosition(gridColumn));
}

void TDisplayManager::SelectChartRow(int gridRow) {
    FChartBuilder->SetRow(FGridLayout->GridRowToPosition(gridRow));
}

void TDisplayManager::RefreshChart() {
    if (!FChartBuilder->GetChart() || !FChartBuilder->GetEnabled()) return;
    // Handing over the cellset builds the chart.
    FChartBuilder->SetCellset(FDisplayCellset);
    if (!ChartHasTooManyPoints()) {
        Fire(OnAxesChanged);
        return;
    }
    // A chart over the limit is not drawn: the chart stays empty while the
    // user is asked, and shows only a build that keeps within the limit.
    FChartBuilder->ClearChart();
    // This manager, the chart and its view may go while a question is up.
    const cb::rtl::TObjectRef<TDisplayManager> alive(this);
    if (GetChartShowAllMembers()) {
        const bool yes = FContext.ConfirmYesNo(
            "You have exceeded the maximum number for displaying items in the Chart View.  In some "
            "cases displaying the Chart View without the (All) levels will reduce enough items to "
            "keep the Chart View displaying. \r\rWould you like to remove the (All) levels?");
        if (!alive) return;
        if (!yes) {
            Fire(OnToggleChartRequest);
            return;
        }
        FChartBuilder->SetShowAllMembers(false);
        Fire(OnAllMembersHidden);
        if (!alive) return;
        FChartBuilder->Render();
        if (!ChartHasTooManyPoints()) {
            // Within the limit now: the menus follow the chart as after any build.
            Fire(OnAxesChanged);
            return;
        }
        FChartBuilder->ClearChart();
        FContext.ShowInformation("You have exceeded the maximum number for displaying items in the Chart "
                                 "View the Chart View will now have to be closed.");
        if (alive) Fire(OnToggleChartRequest);
        return;
    }
    FContext.ShowInformation(
        "You have above the maximum number or display items for the chart. The chart will now be disabled.");
    if (alive) Fire(OnToggleChartRequest);
}

}  // namespace cb::app
