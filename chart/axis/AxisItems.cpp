/*
 * Holds an axis' custom labels as owned items, each a value, a text and a transparent box, and
 * reports every change through the callback the list was built with. AddLabel is the only place
 * here that makes items, and each new item gets the list's panel and callback, so its own setters
 * notify the same way the list does.
 */
#include "chart/axis/AxisItems.h"

#include "chart/core/PlotExceptions.h"
#include "chart/core/PropertyRanges.h"
#include "platform/rtl/BoundedStep.h"
#include "platform/rtl/Property.h"

#include <algorithm>
#include <string>

namespace cb::chart {

TAxisItem::TAxisItem(TCustomPlotPanel* panel, TChangeEvent onChange)
    : TPlotCustomShape(panel), FOnChange(std::move(onChange)) {
    SetTransparent(true);
    SetDefaultTransparent(true);
}

void TAxisItem::SetValue(double v) {
    // A place on an axis is a number (one that is none reads as the lowest).
    cb::rtl::SetProperty(FValue, cb::rtl::HoldInRange(v, kValueRange.Low, kValueRange.High), FOnChange);
}

void TAxisItem::SetText(const std::string& t) {
    cb::rtl::SetProperty(FText, t, FOnChange);
}

// Goes through the setters, so the value is range-held and value and text notify like any other
// change.
void TAxisItem::Assign(const TAxisItem& s) {
    if (this == &s) return;
    SetValue(s.FValue);
    SetText(s.FText);
    TPlotCustomShape::Assign(s);
}

TAxisLabelFrame::TAxisLabelFrame(TCustomPlotPanel* panel) : TPlotShape(panel) {
    SetTransparent(true);
    SetDefaultTransparent(true);
}

TAxisItems::TAxisItems(TCustomPlotPanel* panel, TChangeEvent onChange)
    : FPanel(panel), FOnChange(std::move(onChange)), FFrame(panel) {}

TAxisItems::~TAxisItems() = default;

TAxisItem* TAxisItems::ItemAt(int index) const {
    if (index < 0 || index >= Count())
        throw ChartException("Axis label index " + std::to_string(index) + " out of bounds.");
    return FItems[std::size_t(index)].get();
}

// The new item's setters notify first, then the list notifies once more for the added item.
TAxisItem* TAxisItems::AddLabel(double value, const std::string& text) {
    // As many as a stored chart keeps.
    if (Count() >= kAxisItemCountRange.High)
        throw ChartException("An axis holds at most " + std::to_string(kAxisItemCountRange.High) + " custom labels.");
    FItems.push_back(std::make_unique<TAxisItem>(FPanel, FOnChange));
    TAxisItem* item = FItems.back().get();
    item->SetValue(value);
    item->SetText(text);
    if (FOnChange) FOnChange();
    return item;
}

void TAxisItems::Delete(int index) {
    // Called only for its bounds check, so a bad index throws before anything is erased.
    ItemAt(index);
    FItems.erase(FItems.begin() + index);
    if (FOnChange) FOnChange();
}

void TAxisItems::ClearItems() {
    // An empty list stays silent: there is no change call.
    if (FItems.empty()) return;
    FItems.clear();
    if (FOnChange) FOnChange();
}

bool TAxisItems::Holds(const TAxisItem* item) const {
    return std::any_of(FItems.begin(), FItems.end(), [item](const auto& it) { return it.get() == item; });
}

void TAxisItems::CopyItems(const TAxisItems& other) {
    if (&other == this) return;
    FItems.clear();
    // Each copy passes through AddLabel, so the count limit holds and the callback fires once per
    // copied item.
    for (const auto& it : other.FItems) AddLabel(0)->Assign(*it);
}

}  // namespace cb::chart
