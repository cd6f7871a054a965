#pragma once
// The custom labels of an axis and the frame of its automatic labels.
#include "chart/core/PlotTypes.h"
#include "chart/panel/PlotShape.h"

#include <memory>
#include <string>
#include <vector>

namespace cb::chart {

class TCustomPlotPanel;

// One custom label: a value, its text and the box it is drawn in (no box
// at first: Transparent). Box settings repaint the parent panel.
class TAxisItem : public TPlotCustomShape {
public:
    explicit TAxisItem(TCustomPlotPanel* panel = nullptr, TChangeEvent onChange = {});
    double Value() const { return FValue; }
    void SetValue(double v);
    const std::string& Text() const { return FText; }
    void SetText(const std::string& t);
    // Value, text and box.
    void Assign(const TAxisItem& source);

private:
    TChangeEvent FOnChange;
    double FValue = 0;
    std::string FText;
};

// The frame every automatic label (and the title) of an axis is drawn in,
// and their font; made transparent, which is also its stored default.
// Visible is the axis' Labels.
class TAxisLabelFrame : public TPlotShape {
public:
    explicit TAxisLabelFrame(TCustomPlotPanel* panel = nullptr);
};

// The custom labels of an axis; with at least one item the axis shows them
// and no automatic labels.
class TAxisItems {
public:
    // panel: the axis' chart (none for an axis without one).
    TAxisItems(TCustomPlotPanel* panel, TChangeEvent onChange);
    ~TAxisItems();
    int Count() const { return int(FItems.size()); }
    TAxisItem* ItemAt(int index) const;
    // Raises ChartException past the 4096 labels a stored chart keeps.
    TAxisItem* AddLabel(double value, const std::string& text = {});
    void Delete(int index);
    void ClearItems();
    // The items of other (copies of them); other being this list keeps it.
    void CopyItems(const TAxisItems& other);
    // Whether item is one of this list's (a label handler may have deleted it).
    bool Holds(const TAxisItem* item) const;
    TAxisLabelFrame& LabelFrame() { return FFrame; }
    const TAxisLabelFrame& LabelFrame() const { return FFrame; }

private:
    TCustomPlotPanel* FPanel;  // owner
    TChangeEvent FOnChange;
    std::vector<std::unique_ptr<TAxisItem>> FItems;
    TAxisLabelFrame FFrame;
};

}  // namespace cb::chart
