#pragma once
// A scroll bar that scrolls a chart along its horizontal or vertical axes,
// or pages through it in paging mode. Moving the bar sets the axes' ranges;
// scrolling, zooming or paging the chart moves the bar.
//
// Attaching hooks the chart's OnPageChange, OnScroll, OnZoom and
// OnUndoZoom: the bar re-synchronises before the chart's own handlers run,
// so they find it where the axes are. The
// hooks end when the bar detaches (another chart, none, or the bar's end),
// whatever other bars or companions hooked the chart before or after; a
// chart that goes first detaches the bar.
//
// The bar runs from Min to Max; PageSize is the thumb's size in those
// units, so Position runs from Min to Max - PageSize + 1 (the toolkit
// bar's range and page step). LargeChange, the step of a click beside the
// thumb or of Page Up and Page Down, is kept apart from the thumb's size.
// A vertical bar, or an inverted horizontal one, runs against the data:
// its top (or left) end shows the end of the data.
//
// A kit widget (platform/desktop/FreeableWidget.h): a slot of its signals
// may free it, or the window around it, while its own code still runs.
#include "charteditors/common/EditedObject.h"
#include "platform/desktop/FreeableWidget.h"
#include "platform/rtl/Event.h"

#include <QScrollBar>

#include <array>
#include <vector>

namespace cb::chart {
class TChartAxis;
class TCustomAxisPanel;
}  // namespace cb::chart

namespace cb::charteditors {

enum class TScrollBarAxis {
    sbDefault,
    sbOther,
    sbBoth
};

class TChartScrollBar : public QScrollBar, public cb::desktop::TFreeableWidget {
public:
    explicit TChartScrollBar(QWidget* parent = nullptr);
    ~TChartScrollBar() override;

    TScrollBarAxis Axis() const { return FAxis; }
    void SetAxis(TScrollBarAxis axis) { FAxis = axis; }
    cb::chart::TCustomAxisPanel* Chart() const;
    void SetChart(cb::chart::TCustomAxisPanel* chart);
    bool Inverted() const { return FInverted; }
    void SetInverted(bool on);
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    void SetMinMax(int min, int max);
    int Position() const { return value(); }
    void SetPosition(int position) { setValue(position); }
    int PageSize() const { return FPageSize; }
    void SetPageSize(int size);
    int SmallChange() const { return singleStep(); }
    void SetSmallChange(int step) { setSingleStep(step); }
    int LargeChange() const { return FLargeChange; }
    void SetLargeChange(int step) { FLargeChange = step; }

    // The bar follows the axes (the chart scrolled, zoomed or paged).
    void RecalcPosition();

protected:
    bool event(QEvent* e) override;
    void connectNotify(const QMetaMethod& signal) override;

private:
    // Connects the axes to the bar's change, after the handlers already there.
    void FollowBar();
    void Detach(bool chartGoing);
    void Changed(int position);
    void applyRange();
    // The bar runs against the data.
    bool flipped() const;
    std::vector<cb::chart::TChartAxis*> SelectedAxes() const;
    bool AxisHasSeries(cb::chart::TChartAxis* axis) const;

    TObjectGuard FChart;
    TScrollBarAxis FAxis = TScrollBarAxis::sbBoth;
    bool FInverted = false;
    int FMin = 0, FMax = 30000;
    int FPageSize = 0;
    int FLargeChange = 3000;
    bool FSetting = false;
    bool FConnecting = false;
    QMetaObject::Connection FFollow;
    // The bar's hooks on the chart's page, scroll, zoom and undo-zoom events.
    std::array<cb::rtl::TConnection, 4> FHooks;
};

}  // namespace cb::charteditors
