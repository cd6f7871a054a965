#pragma once
// The facade through which the windows change the view and re-run the
// query. It owns the query model, the grid layout manager and the chart
// builder, opens a cube on a connection the main window made, and reports
// back through its events.
#include "app/core/query/ChartBuilder.h"
#include "app/core/query/GridLayout.h"
#include "app/core/query/MDXBuilder.h"
#include "app/core/settings/AppContext.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/ObjectRef.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cb::app {

class TMSOLAPConnection;
class TDimension;
class TDimensionObject;

// Chart points above which the chart is refused.
constexpr int kMaxChartPoints = 70;

class TDisplayManager : public cb::rtl::TReferencedObject {
    // Freed, it goes at once, calls or none: its going closes the cube it shows.
    bool GoesAtOnce() const override { return true; }

public:
    using TNotifyEvent = cb::rtl::TEvent<>;

    // The context shows the busy cursor and asks the user; the query model
    // gets it too. Without a chart builder the chart is built by
    // TGraphDisplayManager; without a grid layout a stand-in that fills
    // nothing is used until one is given.
    explicit TDisplayManager(TAppContext context = {}, std::unique_ptr<IGridLayout> gridLayout = nullptr,
                             std::unique_ptr<IChartBuilder> chartBuilder = nullptr);
    ~TDisplayManager();
    TDisplayManager(const TDisplayManager&) = delete;
    TDisplayManager& operator=(const TDisplayManager&) = delete;

    void SetGridLayout(std::unique_ptr<IGridLayout> gridLayout);
    void SetChartBuilder(std::unique_ptr<IChartBuilder> chartBuilder);
    IGridLayout& GetGridLayout() { return *FGridLayout; }
    IChartBuilder& GetChartBuilder() { return *FChartBuilder; }

    // Events: a handler, and the windows' hooks (Connect), each ending with
    // its window whatever order the windows come and go in.
    TNotifyEvent OnBeforeRefresh;
    TNotifyEvent OnAfterRefresh;
    TNotifyEvent OnStateChanged;
    TNotifyEvent OnToggleChartRequest;
    TNotifyEvent OnAxesChanged;
    TNotifyEvent OnMeasuresChanged;
    TNotifyEvent OnAllMembersHidden;
    TNotifyEvent OnCubeReset;
    // Fired with the text before every query run for the view.
    std::function<void(const std::string& mdx)> OnQuery;

    // Cube and refresh.
    // Runs the default view of an analysis server's cube (the connection's
    // current one) while the cube on show still stands, so that a server
    // that fails or a wait the user stops leaves that cube, its view and its
    // history as they were; throws as the query does. OpenCube with the
    // connection then shows the result without asking the server again.
    void PrepareCube(TMSOLAPConnection* connection);
    void OpenCube(TMSOLAPConnection* connection, cb::grid::TExtStringGrid* grid, cb::chart::TChart* chart);
    void ReloadCube();
    void CloseCube();
    void ResetCube();
    void EmptyCube();
    void ClearAxesAndRun();
    void Refresh() { RunQueryAndDisplay(); }
    // Runs the query and redisplays; events and busy cursor are balanced.
    // A query that fails is told once and answered by the query model (the
    // view as the gesture found it, or the default view); the grid and the
    // chart keep showing the last view that ran.
    void RunQueryAndDisplay();
    // Fills another grid (a preview) once, then re-attaches the current one.
    void RenderToGrid(cb::grid::TExtStringGrid* grid);
    // The grid's columns sized again after its zoom changed (no query runs).
    void FitGridToZoom() { FGridLayout->FitToZoom(); }
    bool IsCubeOpen() const { return FCubeOpen; }
    std::shared_ptr<cb::olap::Cellset> GetCellset() const { return FDisplayCellset; }
    cb::grid::TExtStringGrid* GetGrid() const { return FGridLayout->GetGrid(); }
    std::shared_ptr<cb::olap::CubeDef> GetCubeDef() const;
    std::string GetCubeCaption() const;
    TMSOLAPConnection* GetConnection() const { return FConnection; }

    // One change of the view as the user made it (see TMDXBuilder's
    // gestures): every view change below is one by itself; a window that
    // makes several calls for one change holds a gesture around them. A
    // statement runs at most once in a gesture.
    // A handler the gesture runs may free the manager; the gesture then
    // ends with it.
    class TGesture {
    public:
        explicit TGesture(TDisplayManager& manager) : FManager(&manager) { manager.BeginGesture(); }
        ~TGesture() {
            if (FManager) FManager->EndGesture();
        }
        TGesture(const TGesture&) = delete;
        TGesture& operator=(const TGesture&) = delete;

    private:
        cb::rtl::TObjectRef<TDisplayManager> FManager;  // null once the manager went
    };

    // View changes; each forwards to the query model. Every handler and
    // question a call runs may free the manager: the call then ends there.
    bool AddToAxis(const std::string& set, int axis, bool asOneStep);
    bool AddToAxisWithUnion(const std::string& set, int axis, bool asOneStep);
    bool AppendToAxis(const TTextList& sets, int axis);
    void RemoveFromAxes(const std::string& set, bool asOneStep);
    bool RemoveMeasure(const std::string& measure, bool asOneStep);
    bool ToggleDrillDown(const std::string& member);
    bool SwapRowsAndColumns();
    bool Undo();
    bool Redo();
    void SaveUndoState();
    void ClearUndoRedo();
    bool CanUndo() const { return FBuilder.CanUndo(); }
    bool CanRedo() const { return FBuilder.CanRedo(); }
    std::string GetMDX();
    std::string GetCurrentViewText() const { return FBuilder.GetCurrentViewText(); }
    int CountPlainMeasures() const { return FBuilder.CountPlainMeasures(); }
    int GetAxisOfDimension(const std::string& name) const { return FBuilder.GetAxisOf("[" + name + "]"); }
    // Read access to the query model's lists.
    const TMDXBuilder& GetBuilder() const { return FBuilder; }

    // Grid keys and dimensions.
    std::string GetCellKey(int column, int row) const { return FGridLayout->GetCellKey(column, row); }
    // A dimension header's key: one bracketed name, nothing after it.
    static bool IsDimensionKey(const std::string& key);
    static std::string ExtractFirstBracketedName(const std::string& text);
    static std::string ExtractLastBracketedName(const std::string& text);
    // The dimension's members with those on an axis selected; none when the
    // dimension is unknown. The caller owns it.
    std::unique_ptr<TDimension> BuildDimension(const std::string& uniqueName);
    std::unique_ptr<TDimension> LoadDimensionMembers(const std::string& dimensionName);
    // How many members BuildDimension would list, from what is known: the
    // levels' own counts, and a level's parents' children once the level
    // above was read. With readUpTo, levels are read whole from the top
    // while the count stays within it, and never one that the count known
    // before it takes past it: an answer past readUpTo comes before that
    // level is read. -1 when the dimension is unknown, or (nothing read) a
    // level does not say; a sum past the range of long long is its largest.
    long long CountDimensionMembers(const std::string& uniqueName, long long readUpTo = 0);
    void MarkSelectedMembers(TDimension* dimension) const;
    // The item dragged; null once it goes with the list that owns it.
    void SetDragSource(TDimensionObject* item);
    TDimensionObject* GetDragSource() const { return FDragSource; }

    // Chart settings.
    void SetChart(cb::chart::TChart* chart);
    cb::chart::TChart* GetChart() const { return FChartBuilder->GetChart(); }
    void SetChartEnabled(bool enabled) { FChartBuilder->SetEnabled(enabled); }
    bool GetChartEnabled() const { return FChartBuilder->GetEnabled(); }
    void SelectChartColumn(int gridColumn);
    void SelectChartRow(int gridRow);
    // Groups by the row dimension at that level of the view on show; the
    // grouping then follows that dimension through every later view (undo
    // and redo included) and ends when it leaves the rows.
    void SetChartGroupBy(int level);
    // -1 hides the marks; a style the chart does not have changes nothing.
    void SetChartMarksStyle(int style);
    void SetChartMeasure(const std::string& uniqueName) { FChartBuilder->SetMeasureName(uniqueName); }
    void SetChartDataMode(TChartDataMode mode) { FChartBuilder->SetDataMode(mode); }
    void SetChartMeasureFilter(bool on) { FChartBuilder->SetMeasureFilter(on); }
    void SetChartShowAllMembers(bool show) { FChartBuilder->SetShowAllMembers(show); }
    void SetChartType(int type) { FChartBuilder->SetChartType(type); }
    int GetChartColumn() const { return FChartBuilder->GetColumn(); }
    int GetChartRow() const { return FChartBuilder->GetRow(); }
    std::string GetChartMeasure() const { return FChartBuilder->GetMeasureName(); }
    TChartDataMode GetChartDataMode() const { return FChartBuilder->GetDataMode(); }
    int GetChartGroupBy() const { return FChartBuilder->GetGroupBy(); }
    bool GetChartShowAllMembers() const { return FChartBuilder->GetShowAllMembers(); }
    int GetChartType() const { return FChartBuilder->GetChartType(); }
    void RefreshChart();
    bool ChartHasTooManyPoints() const { return FChartBuilder->GetTotalPointCount() > kMaxChartPoints; }

private:
    void BeginGesture();
    void EndGesture();
    // The display cellset for the text: the one that answered it already in
    // this gesture, the query model's, or a new query's.
    std::shared_ptr<cb::olap::Cellset> DisplayResult(const std::string& mdx);
    // Undo or redo on the builder; shows the result when the lists changed.
    bool ReplayStep(bool (TMDXBuilder::*step)());
    // The axes and the measures may both differ after a step replayed, a swap or an empty view.
    void FireViewChanged();
    static void Fire(const TNotifyEvent& event) { event(); }
    void LoadMembersRecursive(TDimension& dimension, const cb::olap::Member& member);
    // The dimensions of the shown view's rows, level by level.
    std::vector<std::string> RowDimensions() const;
    // The group-by level of the grouped dimension in the view on show.
    void FollowChartGroupBy();

    TAppContext FContext;
    bool FCubeOpen = false;
    std::shared_ptr<cb::olap::Cellset> FDisplayCellset;
    cb::rtl::TObjectRef<TDimensionObject> FDragSource;
    std::unique_ptr<IChartBuilder> FChartBuilder;
    std::unique_ptr<IGridLayout> FGridLayout;
    TMDXBuilder FBuilder;
    cb::rtl::TObjectRef<TMSOLAPConnection> FConnection;
    int FGestureDepth = 0;
    unsigned FGestureId = 0;
    // The text the display cellset answers, and the gesture that ran it.
    std::string FDisplayMDX;
    unsigned FDisplayGesture = 0;
    // The views answer a refresh that showed nothing: a refresh they ask
    // for would fail the same way, and be answered again without end.
    bool FAnsweringFailure = false;
    // The dimension the chart is grouped by; empty when it is not grouped.
    std::string FChartGroupByDimension;
};

}  // namespace cb::app
