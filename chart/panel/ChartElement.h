#pragma once
// Base of everything that lives in a chart's lists (series and tools): the
// Active switch, an owned pen and brush and the chart it belongs to. Whoever
// keeps an element it does not own holds it through a cb::rtl::TObjectRef,
// which reads null once the element is destroyed.
#include "chart/core/PropertyRanges.h"
#include "chart/style/ChartBrush.h"
#include "chart/style/ChartPen.h"
#include "platform/rtl/ObjectRef.h"
#include "platform/rtl/Property.h"

#include <memory>
#include <string>
#include <vector>

namespace cb::chart {

class TChartPanel;

class TCustomChartElement : public cb::rtl::TReferencedObject {
public:
    TCustomChartElement();
    TCustomChartElement(const TCustomChartElement&) = delete;
    TCustomChartElement& operator=(const TCustomChartElement&) = delete;
    virtual ~TCustomChartElement();

    bool Active() const { return FActive; }
    virtual void SetActive(bool on);
    TChartBrush& Brush() { return *FBrush; }
    TChartPen& Pen() { return *FPen; }
    virtual void SetPen(const TChartPen& pen) { FPen->Assign(pen); }
    // The chart the element is in; series and tools see it at their own
    // level (their ParentChart and SetParentChart).
    TChartPanel* ParentChart() const { return FParentChart; }
    // Made for the chart's own use; not handed out as a stored child.
    bool Internal() const { return FInternal; }
    void SetInternal(bool on) { FInternal = on; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& n) { FName = n; }
    long Tag() const { return FTag; }
    // Any int (what a stored chart keeps).
    void SetTag(long t);

    virtual void ElementChanged() { InvalidateChart(); }
    virtual std::string EditorClassName() const { return {}; }
    void InvalidateChart();

    template <class T>
    void StoreAndRepaint(T& field, const T& value) {
        cb::rtl::SetProperty(field, value, [this] { InvalidateChart(); });
    }
    void StoreBooleanAndRepaint(bool& f, bool v) { StoreAndRepaint(f, v); }
    // A number that is no colour leaves the colour as it was.
    void StoreColorAndRepaint(TColor& f, TColor v) {
        if (kColorRange.Holds(std::int64_t(v))) StoreAndRepaint(f, v);
    }
    void StoreIntegerAndRepaint(int& f, int v) { StoreAndRepaint(f, v); }
    void StoreDoubleAndRepaint(double& f, double v) { StoreAndRepaint(f, v); }
    void StoreStringAndRepaint(std::string& f, const std::string& v) { StoreAndRepaint(f, v); }

    // Active (plain), Brush, Pen and Tag.
    void Assign(const TCustomChartElement& source);

protected:
    void SetParentChartField(TChartPanel* chart) { FParentChart = chart; }
    bool FActive = true;

private:
    std::unique_ptr<TChartBrush> FBrush;
    TChartPanel* FParentChart = nullptr;  // owner
    std::unique_ptr<TChartPen> FPen;
    bool FInternal = false;
    std::string FName;
    long FTag = 0;
};

}  // namespace cb::chart
