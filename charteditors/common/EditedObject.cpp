#include "charteditors/common/EditedObject.h"

#include "chart/axis/AxisChart.h"
#include "chart/panel/ChartElement.h"
#include "chart/tools/CustomAxisPanel.h"

#include <QObject>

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
}

const void* TEditedObject::Address() const {
    return FElement ? static_cast<const void*>(FElement) : FPart;
}

// Hears of a chart element's going through the elements' own free
// notifications.
class TObjectGuard::TWatcher : public TCustomChartElement {
public:
    TWatcher(TCustomChartElement* watched, std::function<void()> gone)
        : FWatched(watched), FGoneEvent(std::move(gone)) {
        FWatched->FreeNotification(this);
    }
    ~TWatcher() override {
        if (FWatched) FWatched->RemoveFreeNotification(this);
    }

protected:
    void Notification(TCustomChartElement* gone) override {
        if (gone != FWatched) return;
        FWatched = nullptr;
        if (FGoneEvent) FGoneEvent();
    }

private:
    TCustomChartElement* FWatched;
    std::function<void()> FGoneEvent;
};

// Hears of a chart's going at its start, through the chart's own
// announcement (TPlotPanelGoing), and of an axis of it that goes
// (TChartAxisGoing).
class TObjectGuard::TPanelWatcher : public cb::chart::TPlotEventListener {
public:
    TPanelWatcher(cb::chart::TCustomPlotPanel* panel, const cb::chart::TChartAxis* axis, std::function<void()> gone)
        : FPanel(panel), FAxis(axis), FGoneEvent(std::move(gone)) {
        FPanel->Listeners().Add(this);
    }
    ~TPanelWatcher() override { Detach(); }
    // The panel went without telling (it is no more than a QObject now).
    void Forget() { FPanel = nullptr; }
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
        FPanel->RemoveListener(this);
        FPanel = nullptr;
        if (FGoneEvent) FGoneEvent();
    }

private:
    cb::chart::TCustomPlotPanel* FPanel;
    const cb::chart::TChartAxis* FAxis;
    std::function<void()> FGoneEvent;
};

TObjectGuard::TObjectGuard() = default;

TObjectGuard::~TObjectGuard() {
    OnGone = nullptr;
    FInGone = false;
    Set(TEditedObject());
}

void TObjectGuard::Set(const TEditedObject& object) {
    QObject::disconnect(FConnection);
    FConnection = {};
    // The watchers may be the caller (Gone runs inside their notification):
    // they are released only outside that call.
    if (FWatcher) FRetired.push_back(std::move(FWatcher));
    if (FPanelWatcher) {
        FPanelWatcher->Detach();
        FRetiredPanels.push_back(std::move(FPanelWatcher));
    }
    FObject = object;
    TCustomChartElement* element = object.AsElement() ? object.AsElement() : object.OwnerElement();
    if (element) FWatcher = std::make_unique<TWatcher>(element, [this] { Gone(); });
    if (QObject* owner = object.OwnerObject()) {
        if (auto* panel = dynamic_cast<cb::chart::TCustomPlotPanel*>(owner))
            FPanelWatcher = std::make_unique<TPanelWatcher>(panel, object.OwnerAxis(), [this] { Gone(); });
        FConnection = QObject::connect(owner, &QObject::destroyed, [this] {
            if (FPanelWatcher) FPanelWatcher->Forget();
            Gone();
        });
    }
    if (!FInGone) {
        FRetired.clear();
        FRetiredPanels.clear();
    }
}

void TObjectGuard::Gone() {
    if (FObject.Empty()) return;
    FObject = TEditedObject();
    QObject::disconnect(FConnection);
    FConnection = {};
    if (FPanelWatcher) FPanelWatcher->Detach();
    // The watcher stays until a later Set or the guard's end: it may be
    // running this very call.
    FInGone = true;
    if (OnGone) OnGone();
    FInGone = false;
}

// --- TElementsWatch ---

class TElementsWatch::TWatcher : public TCustomChartElement {
public:
    explicit TWatcher(TElementsWatch& owner) : FOwner(owner) {}
    ~TWatcher() override { Clear(); }
    void Watch(TCustomChartElement* element) {
        if (!element || std::find(FWatched.begin(), FWatched.end(), element) != FWatched.end()) return;
        FWatched.push_back(element);
        element->FreeNotification(this);
    }
    void Clear() {
        for (TCustomChartElement* e : std::exchange(FWatched, {})) e->RemoveFreeNotification(this);
    }

protected:
    void Notification(TCustomChartElement* gone) override {
        const auto it = std::find(FWatched.begin(), FWatched.end(), gone);
        if (it == FWatched.end()) return;
        FWatched.erase(it);
        if (FOwner.OnGone) FOwner.OnGone(gone);
    }

private:
    TElementsWatch& FOwner;
    std::vector<TCustomChartElement*> FWatched;
};

TElementsWatch::TElementsWatch() : FWatcher(std::make_unique<TWatcher>(*this)) {}

TElementsWatch::~TElementsWatch() {
    OnGone = nullptr;
}

void TElementsWatch::Watch(TCustomChartElement* element) {
    FWatcher->Watch(element);
}

void TElementsWatch::Clear() {
    FWatcher->Clear();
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
