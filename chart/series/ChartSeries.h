#pragma once
// The data side of a series: points as parallel value lists with optional
// colours and labels, adding, deleting and clearing, the automatic colour,
// axis binding, dependent series, hold and release of updates, z order,
// and the visible and page ranges.
#include "chart/panel/ChartElement.h"
#include "chart/panel/PlotEvents.h"
#include "chart/series/ChartValueList.h"
#include "chart/series/CustomSeriesList.h"
#include "chart/series/LabelsList.h"
#include "chart/series/SeriesMarks.h"
#include "chart/series/StoredProperty.h"
#include "platform/rtl/Event.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cb::rtl {
class TStream;
}

namespace cb::chart {

class TChartAxis;
class TChartSeries;
class TSeriesChart;

enum THorizAxis {
    aTopAxis,
    aBottomAxis,
    aBothHorizAxis,
    aCustomHorizAxis
};
enum TVertAxis {
    aLeftAxis,
    aRightAxis,
    aBothVertAxis,
    aCustomVertAxis
};

// What a series tells the series that depend on it.
enum TSeriesDependencyCode {
    dcCleared = 0,
    dcAdded = 1,
    dcDeleted = 2,
    dcRefreshed = 3,
    dcModified = 4
};

// Which changes dependents follow.
enum TSeriesRefreshOption : unsigned {
    roFollowDeletes = 1,
    roFollowModifications = 2,
    roFollowInserts = 4,
    roFollowClears = 8,
};

// What a legend item of a point shows.
enum TLegendTextStyle {
    ltsPlain,
    ltsLeftValue,
    ltsRightValue,
    ltsLeftPercent,
    ltsRightPercent,
    ltsXValue,
    ltsValue,
    ltsPercent,
    ltsXAndValue,
    ltsXAndPercent
};

// Separators of mark, title and label lines and of legend columns.
constexpr char kLineSeparator = '\r';
constexpr char kColumnSeparator = '\x06';

// Which points a series shows to whoever reads it: the points it holds,
// or, inside drawing code, the points the last paint drew (a pie's other
// slice, an animation's values), for series that draw points of their own.
// Drawing code (a series' drawing, its marks, the legend, hit tests) runs
// inside a TDrawnPointsScope; anything it calls out to (handlers, events)
// runs inside a THeldPointsScope, as does every change of the points. The
// innermost scope holds. User-interface thread only.
class TDrawnPointsScope {
public:
    TDrawnPointsScope() : FWas(FShown) { FShown = true; }
    ~TDrawnPointsScope() { FShown = FWas; }
    TDrawnPointsScope(const TDrawnPointsScope&) = delete;
    TDrawnPointsScope& operator=(const TDrawnPointsScope&) = delete;
    // Drawing code runs now.
    static bool Shown() { return FShown; }

private:
    friend class THeldPointsScope;
    bool FWas;
    static inline bool FShown = false;
};

class THeldPointsScope {
public:
    THeldPointsScope() : FWas(TDrawnPointsScope::FShown) { TDrawnPointsScope::FShown = false; }
    ~THeldPointsScope() { TDrawnPointsScope::FShown = FWas; }
    THeldPointsScope(const THeldPointsScope&) = delete;
    THeldPointsScope& operator=(const THeldPointsScope&) = delete;

private:
    bool FWas;
};

class TCustomChartSeries : public TCustomChartElement {
public:
    // Every setting of its own Assign copies.
    struct TSettings {
        bool ShowInLegend = true;
        std::string Title;
        std::string Identifier;
        unsigned Style = 0;
        bool operator==(const TSettings&) const = default;
    };

    // The chart the series is in (none: in no chart).
    TSeriesChart* ParentChart() const { return FChart; }
    // Leaves the old chart's list and joins the new one.
    virtual void SetParentChart(TSeriesChart* chart);

    bool ShowInLegend() const { return FSettings.ShowInLegend; }
    void SetShowInLegend(bool on) { StoreBooleanAndRepaint(FSettings.ShowInLegend, on); }
    const std::string& Title() const { return FSettings.Title; }
    // Repaints on change; always broadcasts series event 2.
    void SetTitle(const std::string& title);
    const std::string& Identifier() const { return FSettings.Identifier; }
    void SetIdentifier(const std::string& id) { FSettings.Identifier = id; }
    unsigned Style() const { return FSettings.Style; }
    void SetStyle(unsigned style) { FSettings.Style = style & 0x3F; }

    // Extra pixels beside the axis range.
    virtual void HorizontalMargins(int& left, int& right) { left = right = 0; }
    virtual void VerticalMargins(int& top, int& bottom) { top = bottom = 0; }
    virtual void PrepareForPaint() {}
    // Broadcasts series event 5 after the store.
    void SetActive(bool on) override;
    const TSettings& Settings() const { return FSettings; }
    void Assign(const TCustomChartSeries& source);

    // True when either series is an instance of the other's class: the
    // series that stack together, share the bars' space or share the
    // multi-pie cells. None is of no class.
    bool IsSameSeriesClass(const TCustomChartSeries* other) const {
        return other && (HasInstance(other) || other->HasInstance(this));
    }
    // s is an instance of this series' class or of a class built on it. Each
    // series class answers for itself; a class that does not counts as the
    // class it is built on.
    virtual bool HasInstance(const TCustomChartSeries* s) const { return s != nullptr; }

protected:
    // The chart, seen by the element too, without leaving or joining lists.
    void SetParentChartField(TSeriesChart* chart);

private:
    TSettings FSettings;
    TSeriesChart* FChart = nullptr;  // owner
};

class TPlotSeriesSource;
class TPlotFunction;

// Where FillSampleValues puts its points: positions (X of a usual series)
// from PositionLow by PositionStep, values from ValueLow within ValueRange.
struct TSampleRanges {
    double PositionLow = 0;
    double PositionStep = 1;
    double ValueLow = 0;
    double ValueRange = 1000;
};

// Series fill themselves with sample values when they have no data of
// their own only while this is on (off unless a program turns it on).
bool& RandomSampleValuesAtRunTime();

class TChartSeries : public TCustomChartSeries {
public:
    bool HasInstance(const TCustomChartSeries* s) const override { return dynamic_cast<const TChartSeries*>(s); }
    // The settings AssignSettings copies whole; value lists, marks, axes
    // and data sources are copied beside.
    struct TSettings {
        TColor Color = clDefault;
        TColor AutoColor = clDefault;
        bool ColorEachPoint = false;
        std::string ColorSource;
        std::string XLabelsSource;
        std::string PercentFormat;
        std::string ValueFormat;
        unsigned RefreshOptions = roFollowDeletes | roFollowModifications | roFollowInserts | roFollowClears;
        int Cursor = 0;
        int Depth = -1;
        int ZOrder = -1;
        bool operator==(const TSettings&) const = default;
    };

    TChartSeries();
    ~TChartSeries() override;
    // Freed while calls are under way: it leaves its chart at once.
    void Withdraw() override { SetParentChart(nullptr); }

    // --- stored settings ---
    bool ColorEachPoint() const { return FSettings.ColorEachPoint; }
    virtual void SetColorEachPoint(bool on) { StoreBooleanAndRepaint(FSettings.ColorEachPoint, on); }
    const std::string& ColorSource() const { return FSettings.ColorSource; }
    void SetColorSource(const std::string& s);
    int Cursor() const { return FSettings.Cursor; }
    // Held to the cursor numbers there are.
    void SetCursor(int c);
    int Depth() const { return FSettings.Depth; }
    // -1 (the chart's depth per series) to the deepest a chart keeps.
    void SetDepth(int d);
    THorizAxis HorizAxis() const { return FHorizAxis; }
    void SetHorizAxis(THorizAxis a);
    TVertAxis VertAxis() const { return FVertAxis; }
    void SetVertAxis(TVertAxis a);
    const std::string& PercentFormat() const { return FSettings.PercentFormat; }
    void SetPercentFormat(const std::string& f) { StoreStringAndRepaint(FSettings.PercentFormat, f); }
    const std::string& ValueFormat() const { return FSettings.ValueFormat; }
    void SetValueFormat(const std::string& f) { StoreStringAndRepaint(FSettings.ValueFormat, f); }
    const std::string& XLabelsSource() const { return FSettings.XLabelsSource; }
    void SetXLabelsSource(const std::string& s);
    // The stored colour, or the automatic one when stored is automatic.
    TColor SeriesColor() const { return FSettings.Color == clDefault ? FSettings.AutoColor : FSettings.Color; }
    TColor StoredSeriesColor() const { return FSettings.Color; }
    TColor AutomaticColor() const { return FSettings.AutoColor; }
    virtual void SetSeriesColor(TColor c);
    int ZOrder() const { return FSettings.ZOrder; }
    // -1 (the series' place) or a depth row, held to the rows a chart keeps.
    void SetZOrder(int z);
    void SetParentChart(TSeriesChart* chart) override;

    // --- value lists ---
    TChartValueLists& ValueLists();
    TChartValueList& XValues() { return *shown(FX, FDrawnX); }
    TChartValueList& YValues() { return *shown(FY, FDrawnY); }
    // The value list (Y for usual series) and the position list.
    TChartValueList& MandatoryList() { return *shown(FMandatory, FDrawnMandatory); }
    TChartValueList& OtherList() { return *shown(FOther, FDrawnOther); }
    // One of the series' own value lists, or its drawn twin where drawing
    // code reads the drawn points (series types read their extra lists so).
    TChartValueList& ShownList(TChartValueList& held);
    bool YMandatory() const { return FYMandatory; }
    // X becomes the value list; for series drawn horizontally.
    void MakeXMandatory();
    // Y is the value list again (as a series starts).
    void MakeYMandatory();
    // Copies Order, DateTime and ValueSource into the list, then repaints.
    void SetXValues(const TChartValueList& source);
    void SetYValues(const TChartValueList& source);
    TLabelsList& Labels();
    bool HasColorList() const;
    // False for series whose position list is not data (pies).
    bool UsesOtherList() const { return FUseOtherList; }

    // --- points ---
    int PointCount() const { return shown(FX, FDrawnX)->ValueCount(); }
    // The points the series holds, wherever it is asked.
    int HeldPointCount() const { return FX->ValueCount(); }
    virtual int AddValue(double value, const std::optional<std::string>& label = std::nullopt,
                         TColor color = clDefault);
    virtual int AddNullValue(const std::optional<std::string>& label = std::nullopt);
    virtual int AddNullPoint(double x, double y, const std::optional<std::string>& label = std::nullopt);
    // -1 when OnBeforeAdd refuses.
    virtual int AddPoint(double x, double y, const std::optional<std::string>& label = std::nullopt,
                         TColor color = clDefault);
    virtual void DeletePoint(int index);
    virtual void DeletePoints(int index, int count, bool renumber = false);
    virtual void RemoveAllPoints();
    virtual void SwapPoints(int i, int j);
    // Point i becomes the point at from[i] (every index once), in every
    // list, colour and label; the dependents are told once.
    virtual void ReorderPoints(const std::vector<int>& from);
    bool IsEmptyPoint(int index) { return PointColor(index) == clNone; }
    virtual TColor PointColor(int index);
    void SetPointColor(int index, TColor color);
    TColor StoredPointColor(int index) const;
    std::string PointLabel(int index) const;
    void SortByMandatoryOrder();
    virtual double PointX(int index) { return XValues().Value(index); }
    virtual double PointY(int index) { return YValues().Value(index); }
    virtual double MandatoryValue(int index) { return MandatoryList().Value(index); }
    virtual double StackValue(int index) { return MandatoryValue(index); }
    virtual TChartValueList& ValueListByName(const std::string& name);
    virtual TChartValueList* ValueListForAxis(const TChartAxis* axis);

    // --- statistics ---
    virtual double HighestX() { return XValues().Highest(); }
    virtual double HighestY() { return YValues().Highest(); }
    virtual double HighestZ() { return EffectiveZOrder(); }
    virtual double LowestX() { return XValues().Lowest(); }
    virtual double LowestY() { return YValues().Lowest(); }
    virtual double LowestZ() { return EffectiveZOrder(); }
    // Series whose points carry their own depth.
    bool HasOwnZValues() const { return FHasOwnZValues; }

    // --- updates and dependents ---
    void HoldUpdates() { ++FHoldCount; }
    void ReleaseUpdates();
    bool UpdatesHeld() const { return FHoldCount > 0; }
    virtual void NotifyDependents(int code, int index);
    void NotifyDataChanged();
    void RequestDataRefresh();
    virtual void PointAdded(TChartSeries* sender, int index);
    unsigned RefreshOptions() const { return FSettings.RefreshOptions; }
    // The four follow flags; other bits are dropped.
    void SetRefreshOptions(unsigned o);
    TCustomSeriesList& Dependents() { return FDependents; }
    // Sources this series copies its points from (not owned).
    std::vector<TChartSeries*> DataSources() const { return FDataSources.Items(); }
    void AddDataSource(TChartSeries* source);
    void RemoveDataSource(TChartSeries* source);
    void UnlinkFromSources();
    // The first data source, or none.
    TChartSeries* DataSource() const { return FDataSources.Count() == 0 ? nullptr : FDataSources.SeriesAt(0); }
    // Replaces the data sources by source; none empties them and the series
    // keeps its points.
    void SetDataSource(TChartSeries* source);
    // Checks and links a source; returns its index in the data sources, -1
    // when it is one already. Raises ChartException without a chart, for a
    // source the chart or the function refuses, or for a cycle; the series
    // stays as it was then.
    int ConnectDataSource(TChartSeries* source, bool replace);
    // Appends without checks; manual data becomes false. -1 for none.
    int LinkSourceComponent(TChartSeries* source);
    void DropDataSource(TChartSeries* source);
    // Raises ChartException when source is this series or is fed by it.
    void ValidateSourceSeries(const TChartSeries* source) const;
    // A series this one may take its points from (through its function,
    // when it has one).
    virtual bool FunctionAcceptsSource(TChartSeries* source);
    // The function that computes the points (owned), or none.
    TPlotFunction* Function() const { return FFunction.get(); }
    // Takes the function (none frees the current one) and refills.
    void AttachFunction(std::unique_ptr<TPlotFunction> function);
    std::unique_ptr<TPlotFunction> DetachFunction();
    // Removes all points, then copies every point of source.
    void CopyPointsFrom(TChartSeries& source);
    // Points were added by hand (not by a source, function or samples).
    bool ManualData() const;
    void SetManualData(bool on);
    // Storage of the points: never, or always, whatever ManualData says.
    bool DontSaveData() const;
    void SetDontSaveData(bool on);
    bool ForceSaveData() const;
    void SetForceSaveData(bool on);
    // The stored form of the points: a flag byte (SeriesContent.h), the
    // point count, then per point the other value, the value, the colour,
    // the label (32-bit length and bytes), one double per extra list and
    // the mark position, each as the flags say. Little-endian.
    virtual void WriteData(cb::rtl::TStream& stream);
    // Replaces the points by those stored; ManualData becomes true. A bad
    // or short block raises cb::rtl::EReadError naming what was wrong and
    // leaves the series as it was.
    void ReadData(cb::rtl::TStream& stream);
    // The points are stored with the series (force-save, or manual data
    // without don't-save).
    bool StoresData() const;

    // What a stored chart keeps of the series beside its published
    // settings, in this order, each only when its rule holds: "Identifier"
    // (not empty), "Style" (not 0), "DataSources" (the names of more than
    // one source; a single one is the DataSource setting), "CustomHorizAxis"
    // and "CustomVertAxis" (the axis' index among the chart's custom axes),
    // "SeriesColor", "ValueFormat" and "PercentFormat" (not their defaults)
    // and "Data" (the points, when StoresData).
    std::vector<TStoredProperty> StoredProperties();
    // Takes one of them back; false for a name the series does not store.
    // A value of the wrong kind, a bad "Data" block or a custom axis the
    // chart does not have raises cb::rtl::EReadError naming it, and the
    // series keeps what it had. Data-source names wait for Loaded.
    bool ReadStoredProperty(const TStoredProperty& property);
    // Once the chart and all its series are read: the data sources named
    // by "DataSources" replace the series' sources (a name the chart has
    // no series of is skipped), then the series refills.
    void Loaded();
    // Stored when it is not the colour a new series of its class has.
    bool IsSeriesColorStored() const { return FSettings.Color != FNewSeriesColor; }
    bool IsValueFormatStored() const;
    bool IsPercentFormatStored() const;
    // Points added between these two come from a source, a function or the
    // sample generator and leave ManualData alone.
    void BeginFilling();
    void EndFilling();
    // The component that fills this series, if any (not owned).
    // The source that fills this series; null once it goes.
    TPlotSeriesSource* SeriesSource() const { return FSeriesSource; }
    void SetSeriesSource(TPlotSeriesSource* source);
    bool Destroying() const { return FDestroying; }
    virtual bool CanCopyFrom(const TChartSeries* source) const { return source != this; }
    virtual int CopyPointValues(TChartSeries& source, int index);
    virtual void CopyPointFrom(TChartSeries& source, int index);
    virtual void RefillFromSeries(TChartSeries& source);
    virtual void SourcePointDeleted(TChartSeries& source, int index);

    // --- sample values ---
    int SampleCount() const;
    void SetSampleCount(int n);
    virtual int DefaultSampleCount() const { return 25; }
    // Random points in place of the series' points; 0 means SampleCount,
    // or DefaultSampleCount when that is not positive. Negative raises.
    void FillSampleValues(int count = 0);
    virtual bool MayAddSampleValues() const { return RandomSampleValuesAtRunTime(); }
    // Adds count random points (values only: at the next indexes).
    virtual void AddSampleValues(int count, bool valuesOnly);
    // The ranges the chart's other series suggest (0..count-1, 0..1000
    // without them).
    TSampleRanges SampleRanges(int count);
    // Four sample values and small marks for a gallery picture.
    virtual void PrepareGallerySample(bool coloured);
    // Random integer 0..limit-1 from the series' sample generator (0 when
    // limit is not positive).
    int SampleRandom(int limit);
    // The same below limit rounded to a whole number (halves to even).
    int SampleRandomBelow(double limit);

    // --- colours ---
    void AssignAutomaticColor(TColor c);
    void AnnounceColorChange();

    // --- chart and axes ---
    virtual void JoinedChart();
    virtual void LeftChart();
    void ResolveAxes();
    TChartAxis* CustomHorizAxis() const { return FCustomHoriz; }
    TChartAxis* CustomVertAxis() const { return FCustomVert; }
    void SetCustomHorizAxis(TChartAxis* axis);
    void SetCustomVertAxis(TChartAxis* axis);
    // Called by an axis that goes away.
    void ForgetAxis(const TChartAxis* axis);
    TChartAxis* GetHorizAxis() const { return FHorizAxisObj; }
    TChartAxis* GetVertAxis() const { return FVertAxisObj; }
    TChartAxis* MandatoryAxis() const { return FYMandatory ? FVertAxisObj : FHorizAxisObj; }
    virtual bool UsesAxes() const { return true; }
    virtual bool IsLinkedToAxis(const TChartAxis* axis) const;
    int XToPixel(double x) const;
    int YToPixel(double y) const;
    int MandatoryToPixel(double v) const { return FYMandatory ? YToPixel(v) : XToPixel(v); }
    virtual int ScreenX(int index) { return XToPixel(PointX(index)); }
    virtual int ScreenY(int index) { return YToPixel(PointY(index)); }

    // --- depth, visible and page ranges ---
    int ZPosition() const { return FZPosition; }
    void SetZPosition(int z) { FZPosition = z; }
    // ZOrder when fixed, else the automatic order of the current paint.
    int EffectiveZOrder() const { return FSettings.ZOrder == -1 ? FAutoZOrder : FSettings.ZOrder; }
    virtual void AssignZOrder();
    virtual bool SharesZOrder();
    virtual void ComputeDepthRange();
    int StartZ() const { return FStartZ; }
    int MiddleZ() const { return FMiddleZ; }
    int EndZ() const { return FEndZ; }
    virtual void ComputeVisibleRange();
    int FirstVisible() const { return FFirstVisible; }
    int LastVisible() const { return FLastVisible; }
    // (-1, -1) without points or for a page past the last.
    std::pair<int, int> PageRange() const;
    bool CalculatesVisiblePoints() const { return FCalcVisiblePoints; }
    bool DrawsBetweenPoints() const { return FDrawBetweenPoints; }
    // False for series drawn as lines between points (one point is no line).
    bool AllowsSinglePoint() const { return FAllowSinglePoint; }

    // --- the points a paint draws ---
    // A paint may draw points other than those the series holds: a pie's
    // other slice, an animation's values on their way. The chart's paint
    // makes them after PrepareForPaint (BeginDrawingView) into lists of the
    // series' draw state, beside the series' own; drawing code reads them
    // (TDrawnPointsScope), everything else reads the points the series
    // holds, at every moment: handlers of the paint, functions, dependents,
    // copies, files and exports. The drawn points stay after the paint for
    // the hit tests, until the points change or the next paint. A series
    // whose points change during a paint goes on drawing the points it
    // started with; the change reaches the held points.
    struct TPointsView {
        // Per value list, one value per point.
        std::vector<std::vector<double>> Values;
        TLabelsList Labels;
        std::vector<TColor> Colors;
        bool HasColors = false;
        int Count() const { return Values.empty() ? 0 : int(Values.front().size()); }
    };
    // A copy of the held points.
    TPointsView CopyPoints() const;
    void BeginDrawingView();
    void EndDrawingView();
    // The series has drawn points of its own (whoever reads now).
    bool HasDrawingView() const { return FDrawnX != nullptr; }
    // Drawing code reads drawn points of the series' own now.
    bool DrawingViewShown() const { return FDrawnX && TDrawnPointsScope::Shown(); }
    // Drops the drawn points: drawing code reads the held ones again.
    void DropDrawingView();
    // A point the last paint drew after the held ones, which the series
    // does not hold (a pie's other slice): whoever is handed its index
    // (a handler of a mark, a value text, a click) reads it as drawn from
    // the held lists, labels and colours; the drawn twin of held, or none.
    virtual bool DrawnOnlyPoint(int index) const {
        (void)index;
        return false;
    }
    const TChartValueList* DrawnBeyondHeld(const TChartValueList& held, int index) const;
    // A change of the held points begins and ends (nested pairs count): in
    // a paint, a series drawn from its held points gets a copy of them to
    // draw for the rest of the paint; outside one the drawn points go.
    void BeginPointsChange();
    void EndPointsChange();
    // While set, a paint draws value(index, held value) for each value of
    // the mandatory list (what an animation shows); none: the held values.
    using TDrawnValue = std::function<double(int index, double value)>;
    void SetDrawnValues(TDrawnValue value);
    // The value of the mandatory list a paint draws at index.
    double DrawnValue(int index);

    // --- drawing hooks (the series types fill them) ---
    virtual void DrawVisiblePoints();
    virtual void DrawPoint(int index) { (void)index; }
    // Points from first to last visible, or from last down to first.
    virtual bool DrawsAscending();
    // Members of a z group draw point index in list order, or reversed.
    virtual bool GroupDrawsForward(int index);
    int FirstDrawnIndex() { return DrawsAscending() ? FFirstVisible : FLastVisible; }
    // First active series of the chart with this z order (3D groups).
    bool IsFirstOfZGroup();

    // --- marks ---
    TSeriesMarks& Marks() { return *FMarks; }
    virtual void DrawAllMarks();
    // The series types move the position before the marks draw it.
    virtual void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position);
    std::string BuildMarkText(int index);
    // A point's value as marks, the legend and mark labels show it: in the
    // value format, unless OnGetValueText gives the point a text of its own.
    std::string ValueText(int index);
    std::string PercentText(int index, bool withTotal);
    // Widest mark text among points whose mark is visible (0 when none).
    int WidestMarkText();
    // Texts of legend items.
    virtual std::string LegendItemText(int item, TLegendTextStyle style);
    // The legend text of the point (not of a legend item: a grouped pie's
    // items skip points).
    std::string PointLegendText(int point, TLegendTextStyle style);
    // The legend of the series' own that is drawing now (a pie's other
    // slice legend), whose texts it gives; none: the chart's legend.
    virtual TPlotCustomShapePosition* LegendInUse() { return nullptr; }
    std::function<void(TChartSeries*, int, std::string&)> OnGetMarkText;
    std::function<void(TChartSeries*, int valueIndex, std::string& text)> OnGetValueText;
    virtual void FireBeforeDrawValues();
    virtual void FireAfterDrawValues();
    virtual int PointAtPixel(int x, int y) {
        (void)x;
        (void)y;
        return -1;
    }
    // One legend item (index -1: the whole series) in r, over the legend's
    // colour and with its pen when it has one.
    virtual void DrawLegendItem(int index, const TRect& r, TColor legendColor, const TChartPen* legendPen);
    // The symbol in r with the pen and brush the item selected.
    virtual void PaintLegendSymbol(int index, const TRect& r);
    // Series types change the symbol's background and brush style.
    virtual void AdjustLegendBrush(int index, TColor& background, TBrushStyle& style) {
        (void)index;
        (void)background;
        (void)style;
    }
    virtual int LegendItemCount() { return PointCount(); }
    virtual int ValueIndexOfLegendItem(int item) { return item; }
    virtual TColor LegendItemColor(int item) { return PointColor(item); }
    // Gallery: the sub-styles a series type offers ("Normal" here) and
    // applying one of them (nothing here).
    virtual void ListSubGalleryStyles(const std::function<void(const std::string&)>& add);
    virtual void ApplySubGalleryStyle(TChartSeries* series, int style) {
        (void)series;
        (void)style;
    }
    // Sets the chart's View3D.
    virtual void ApplyGallery3D(bool on);

    // Mouse over the points: only for a series with a Cursor, OnMouseEnter
    // or OnMouseLeave. True over a point (the chart shows the Cursor).
    bool UpdateMouseHover(int x, int y);
    bool MouseInside() const { return FMouseInside; }

    // --- events ---
    std::function<bool(TChartSeries*)> OnBeforeAdd;
    std::function<void(TChartSeries*, int)> OnAfterAdd;
    std::function<void(TChartSeries*)> OnClearValues;
    // Around the drawing of the points; a clip tool hooks them (Connect).
    cb::rtl::TEvent<TChartSeries*> BeforeDrawValues;
    cb::rtl::TEvent<TChartSeries*> AfterDrawValues;
    std::function<void(TChartSeries*)> OnMouseEnter;
    std::function<void(TChartSeries*)> OnMouseLeave;
    // A click on a point: series, point index, button, shift, x, y.
    using TSeriesClick = std::function<void(TChartSeries*, int, TPlotMouseButton, unsigned, int, int)>;
    TSeriesClick OnClick, OnDblClick;

    // Settings, then a copy of the source's function (when this series has
    // none), its data sources or its points. ChartException when a data
    // source of the source is fed by this series (nothing changes then).
    void Assign(const TChartSeries& source);
    const TSettings& Settings() const { return FSettings; }
    // The settings alone; this series' data sources are dropped (given
    // itself, nothing changes).
    void AssignSettings(const TChartSeries& source);
    // Assign from any series: each class copies what it shares with the source.
    virtual void AssignSeries(const TChartSeries& source) { Assign(source); }

protected:
    virtual void ClearStorage();
    // A series type that draws points of its own (a pie's other slice)
    // says so, and makes them from the points as drawn so far.
    virtual bool WantsDrawingView() { return false; }
    virtual void ShapeDrawingView(TPointsView& view) { (void)view; }
    // The drawn points are in their lists (read them in a TDrawnPointsScope).
    virtual void DrawingViewBegun() {}
    // The drawn points went.
    virtual void DrawingViewDropped() {}
    void CreateColorList();
    int copyPointWithExtras(TChartSeries& source, int index);
    void SetAutoZOrder(int z) { FAutoZOrder = z; }
    void SetVisibleRange(int first, int last) {
        FFirstVisible = first;
        FLastVisible = last;
    }
    void SetDepthRange(int z0, int z1) {
        FStartZ = z0;
        FEndZ = z1;
    }
    bool FCalcVisiblePoints = true;
    bool FDrawBetweenPoints = false;
    bool FAllowSinglePoint = true;
    bool FHasOwnZValues = false;
    bool FUseSeriesColor = true;
    bool FUseOtherList = true;
    // The colour a new series of the class has (a class that sets one of
    // its own says so here).
    TColor FNewSeriesColor = clDefault;
    // The legend colour while an item draws.
    TColor FLegendColor = clDefault;
    // While an item draws: the legend's symbol pen is selected (the legend
    // asked for its own pen rather than the series' default one).
    bool FLegendPenSelected = false;

private:
    // The points and their storage: the value lists, labels and colours,
    // whether the points are stored, and the sample generator's state
    // (ChartSeriesImpl.h). Declared before the other private fields, so
    // that it goes after them.
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    TSettings FSettings;
    // The series this one takes its values from, and those that take theirs
    // from it: a series that goes leaves both lists.
    TCustomSeriesList FDataSources;
    // The axes drawn against (the chart's, or custom ones that go on their
    // own) and the custom axes chosen: null once an axis goes.
    cb::rtl::TObjectRef<TChartAxis> FHorizAxisObj;
    cb::rtl::TObjectRef<TChartAxis> FVertAxisObj;
    TCustomSeriesList FDependents;
    // The X, Y, value and position lists of FImpl's value lists, kept here
    // for the inline accessors.
    TChartValueList* FX = nullptr;  // part: one of FImpl's value lists
    TChartValueList* FY = nullptr;  // part: one of FImpl's value lists
    THorizAxis FHorizAxis = aBottomAxis;
    cb::rtl::TObjectRef<TChartAxis> FCustomHoriz;
    cb::rtl::TObjectRef<TChartAxis> FCustomVert;
    TVertAxis FVertAxis = aLeftAxis;
    int FFirstVisible = -1;
    int FLastVisible = -1;
    int FHoldCount = 0;
    int FZPosition = 0;
    int FAutoZOrder = 0;
    int FStartZ = 0, FMiddleZ = 0, FEndZ = 0;
    TChartValueList* FMandatory = nullptr;  // part: one of FImpl's value lists
    TChartValueList* FOther = nullptr;      // part: one of FImpl's value lists
    // Their twins among the drawn points while the series has them, else
    // null.
    TChartValueList* FDrawnX = nullptr;          // part: one of FImpl's drawn lists
    TChartValueList* FDrawnY = nullptr;          // part: one of FImpl's drawn lists
    TChartValueList* FDrawnMandatory = nullptr;  // part: one of FImpl's drawn lists
    TChartValueList* FDrawnOther = nullptr;      // part: one of FImpl's drawn lists
    // The drawn points take the view's values.
    void Show(TPointsView& view);
    TChartValueList* shown(TChartValueList* held, TChartValueList* drawn) const {
        return drawn && TDrawnPointsScope::Shown() ? drawn : held;
    }
    bool FYMandatory = true;
    bool FDestroying = false;
    cb::rtl::TObjectRef<TPlotSeriesSource> FSeriesSource;
    std::unique_ptr<TPlotFunction> FFunction;
    bool FMouseInside = false;
    std::unique_ptr<TSeriesMarks> FMarks;
};

// One change of a series' points, from construction to destruction
// (BeginPointsChange, EndPointsChange); it meets the held points, whoever
// makes it. Without a series only the held points are shown meanwhile.
class TPointsChange {
public:
    explicit TPointsChange(TChartSeries* series) : FSeries(series) {
        if (FSeries) FSeries->BeginPointsChange();
    }
    ~TPointsChange() {
        if (FSeries) FSeries->EndPointsChange();
    }
    TPointsChange(const TPointsChange&) = delete;
    TPointsChange& operator=(const TPointsChange&) = delete;

private:
    THeldPointsScope FHeld;
    TChartSeries* FSeries;  // local
};

// Title; else the Name; else "Series" and the 1-based position in its
// chart; else empty.
std::string GetSeriesDisplayTitle(const TChartSeries& series);

}  // namespace cb::chart
