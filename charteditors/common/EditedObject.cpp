#include "charteditors/common/EditedObject.h"

#include "chart/axis/AxisChart.h"
#include "chart/panel/ChartElement.h"
#include "chart/tools/CustomAxisPanel.h"

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace cb::charteditors {

using cb::chart::TCustomChartElement;

TEditedObject TEditedObject::Element(TCustomChartElement* element) {
    TEditedObject o;
    o.FElement = element;
    return o;
}

void TEditedObject::SetOwnerAxis(cb::chart::TChartAxis* axis) {
    FOwnerAxis = axis;
    FOwnerObject = axis ? axis->ParentChart() : nullptr;
    FOwned = axis != nullptr;
    FAxisBound = axis != nullptr;
}

const void* TEditedObject::Address() const {
    return FElement ? static_cast<const void*>(FElement.Get()) : FPart;
}

// Hears of a chart's going at its start, through the chart's own
// announcement (TPlotPanelGoing), and of an axis of it that goes
// (TChartAxisGoing).
class TObjectGuard::TPanelWatcher : public cb::chart::TPlotEventListener {
public:
    TPanelWatcher(cb::chart::TCustomPlotPanel* panel, cb::chart::TChartAxis* axis, std::function<void()> gone)
        : FPanel(panel), FAxis(axis), FGoneEvent(std::move(gone)) {
        FPanel->Listeners().Add(this);
    }
    ~TPanelWatcher() override { Detach(); }
    // Stops listening to the panel.
    void Detach() {
        if (FPanel) FPanel->RemoveListener(this);
        FPanel = nullptr;
    }

    void HandleEvent(cb::chart::TPlotEvent& event) override {
        if (!FPanel) return;
        const auto* axisGoing = dynamic_cast<cb::chart::TChartAxisGoing*>(&event);
        const bool axisGone = axisGoing && FAxis && axisGoing->Axis == FAxis;
        if (!axisGone && !dynamic_cast<cb::chart::TPlotPanelGoing*>(&event)) return;
        Detach();
        if (FGoneEvent) FGoneEvent();
    }

private:
    // Null once the panel is destroyed (it tells its going first).
    QPointer<cb::chart::TCustomPlotPanel> FPanel;
    cb::rtl::TObjectRef<cb::chart::TChartAxis> FAxis;
    std::function<void()> FGoneEvent;
};

TObjectGuard::TObjectGuard() {
    FElement.OnGone = [this] { Gone(); };
}

TObjectGuard::~TObjectGuard() {
    OnGone = nullptr;
    FInGone = false;
    Set(TEditedObject());
}

void TObjectGuard::Set(const TEditedObject& object) {
    QObject::disconnect(FConnection);
    FConnection = {};
    // The panel watcher may be the caller (Gone runs inside its event): it
    // is released only outside that call.
    if (FPanelWatcher) {
        FPanelWatcher->Detach();
        FRetiredPanels.push_back(std::move(FPanelWatcher));
    }
    FObject = object;
    TCustomChartElement* element = object.AsElement() ? object.AsElement() : object.OwnerElement();
    FElement = element;
    // An element already being destroyed takes no reference: nothing held.
    if (element && !FElement) FObject = TEditedObject();
    FHolding = !FObject.Empty();
    if (QObject* owner = FObject.OwnerObject()) {
        if (auto* panel = dynamic_cast<cb::chart::TCustomPlotPanel*>(owner))
            FPanelWatcher = std::make_unique<TPanelWatcher>(panel, object.OwnerAxis(), [this] { Gone(); });
        FConnection = QObject::connect(owner, &QObject::destroyed, [this] { Gone(); });
    }
    if (!FInGone) FRetiredPanels.clear();
}

void TObjectGuard::Gone() {
    if (!FHolding) return;
    FHolding = false;
    FObject = TEditedObject();
    FElement = nullptr;
    QObject::disconnect(FConnection);
    FConnection = {};
    if (FPanelWatcher) FPanelWatcher->Detach();
    // The panel watcher stays until a later Set or the guard's end: it may
    // be running this very call.
    FInGone = true;
    if (OnGone) OnGone();
    FInGone = false;
}

// --- TElementsWatch ---

struct TElementsWatch::TWatched {
    cb::rtl::TObjectRef<TCustomChartElement> Element;
};

TElementsWatch::TElementsWatch() = default;

TElementsWatch::~TElementsWatch() {
    OnGone = nullptr;
}

void TElementsWatch::Watch(TCustomChartElement* element) {
    if (!element) return;
    for (const auto& w : FWatched)
        if (w->Element == element) return;
    auto watched = std::make_unique<TWatched>();
    watched->Element = element;
    const void* address = element;
    TWatched* entry = watched.get();
    // Runs from the element's end, inside the reference: the entry leaves
    // the list (ending the reference) before the owner hears of it.
    // tag: entry (the holder of this reference) is compared, address handed on, neither followed
    watched->Element.OnGone = [this, entry, address] {
        const auto it =
            std::find_if(FWatched.begin(), FWatched.end(), [entry](const auto& w) { return w.get() == entry; });
        if (it == FWatched.end()) return;
        FWatched.erase(it);
        if (OnGone) OnGone(address);
    };
    FWatched.push_back(std::move(watched));
}

void TElementsWatch::Clear() {
    // Emptied before the references end: OnGone may run Watch again.
    std::vector<std::unique_ptr<TWatched>> watched = std::move(FWatched);
    FWatched.clear();
}

void ListenToChart(TObjectGuard& held, cb::chart::TCustomAxisPanel* chart, cb::chart::TPlotEventListener* listener) {
    if (auto* old = held.As<cb::chart::TCustomAxisPanel>(); old && old != chart) old->RemoveListener(listener);
    if (!chart) {
        held.Clear();
        return;
    }
    held.Set(TEditedObject::Part(chart, chart));
    chart->Listeners().Add(listener);
}

}  // namespace cb::charteditors
