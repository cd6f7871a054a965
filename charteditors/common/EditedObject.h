#pragma once
// What an editor edits, and the guard through which it holds it.
//
// An edited object is a chart element (a series or a tool), or a part of
// something (a pen, brush, gradient, axis, legend...) together with the
// owner whose going takes the part along: a chart element, a chart axis (a
// custom axis is deleted on its own) or a QObject (a chart). The guard
// watches the element or the owner and clears itself the moment it goes,
// then tells the editor; an editor never reads a freed object through it.
// An edited object itself holds the element and the owner through guards:
// a part whose owner went reads as empty.
#include "chart/axis/ChartAxis.h"
#include "chart/panel/ChartElement.h"

#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace cb::chart {
class TCustomAxisPanel;
class TPlotEventListener;
}  // namespace cb::chart

namespace cb::charteditors {

class TEditedObject {
public:
    TEditedObject() = default;

    // A series or tool: freeing it clears the reference.
    static TEditedObject Element(cb::chart::TCustomChartElement* element);
    // A part of an element (its pen, marks, pointer...).
    template <class T>
    static TEditedObject Part(T* part, cb::chart::TCustomChartElement* owner) {
        TEditedObject o = Typed(part);
        o.FOwnerElement = owner;
        o.FOwned = owner != nullptr;
        return o;
    }
    // A part of a QObject (a chart's axis, legend, wall, or the chart itself).
    template <class T>
    static TEditedObject Part(T* part, QObject* owner) {
        TEditedObject o = Typed(part);
        o.FOwnerObject = owner;
        o.FOwned = owner != nullptr;
        return o;
    }
    // A part of a chart axis (its pens, fonts, title) or the axis itself:
    // gone with the axis (a custom axis deleted) or with its chart.
    template <class T>
    static TEditedObject Part(T* part, cb::chart::TChartAxis* axis) {
        TEditedObject o = Typed(part);
        o.SetOwnerAxis(axis);
        return o;
    }
    // An object whose lifetime the caller answers for (a dialog's own copy,
    // a pen of the caller's that outlives the modal dialog).
    template <class T>
    static TEditedObject Unowned(T* part) {
        return Typed(part);
    }

    // A part of what whole edits, going with whole's element or owner (a
    // shape's font, a font's shadow).
    template <class T>
    static TEditedObject PartOf(const TEditedObject& whole, T* part) {
        if (whole.FElement) return Part(part, whole.FElement);
        if (whole.FOwnerElement) return Part(part, whole.FOwnerElement);
        if (whole.FOwnerAxis) return Part(part, whole.FOwnerAxis);
        if (whole.FOwnerObject) return Part(part, whole.FOwnerObject);
        return Unowned(part);
    }

    // The object as T: for an element any class it is (dynamic_cast); for a
    // part the very type it was bound as. Null when empty or of another type.
    template <class T>
    T* As() const {
        if (FElement) return dynamic_cast<T*>(FElement.Get());
        if (FPart && !OwnerGone() && FPartType == std::type_index(typeid(T))) return static_cast<T*>(FPart);
        return nullptr;
    }
    bool Empty() const { return !FElement && (!FPart || OwnerGone()); }
    // Identity of the object, for comparisons only.
    const void* Address() const;
    cb::chart::TCustomChartElement* OwnerElement() const { return FOwnerElement; }
    QObject* OwnerObject() const { return FOwnerObject; }
    cb::chart::TChartAxis* OwnerAxis() const { return FOwnerAxis; }
    cb::chart::TCustomChartElement* AsElement() const { return FElement; }

private:
    // The axis and, as owner object, its chart.
    void SetOwnerAxis(cb::chart::TChartAxis* axis);

    template <class T>
    static TEditedObject Typed(T* part) {
        TEditedObject o;
        o.FPart = part;
        o.FPartType = std::type_index(typeid(T));
        return o;
    }

    // A part had an owner that is gone now.
    // A part of an axis goes with the axis or with its chart, whichever goes first.
    bool OwnerGone() const {
        if (FAxisBound) return !FOwnerAxis || !FOwnerObject;
        return FOwned && !FOwnerElement && !FOwnerAxis && !FOwnerObject;
    }

    cb::rtl::TObjectRef<cb::chart::TCustomChartElement> FElement;
    void* FPart = nullptr;  // guarded: valid while FElement holds its owner
    std::type_index FPartType = std::type_index(typeid(void));
    cb::rtl::TObjectRef<cb::chart::TCustomChartElement> FOwnerElement;
    QPointer<QObject> FOwnerObject;
    cb::rtl::TObjectRef<cb::chart::TChartAxis> FOwnerAxis;
    bool FOwned = false;
    bool FAxisBound = false;  // bound to an axis (SetOwnerAxis)
};

// Holds an edited object and forgets it when the object (or its owner) goes:
// a chart element through a reference that clears itself, a chart (and an
// axis of it) through the chart's going events, another QObject when it is
// destroyed. Not copyable: it is registered with what it watches.
class TObjectGuard {
public:
    TObjectGuard();
    TObjectGuard(const TObjectGuard&) = delete;
    TObjectGuard& operator=(const TObjectGuard&) = delete;
    ~TObjectGuard();

    // Watches the new object; an empty one releases.
    void Set(const TEditedObject& object);
    void Clear() { Set(TEditedObject()); }
    // Watches a chart element (a series or a tool); none releases.
    void SetElement(cb::chart::TCustomChartElement* element) { Set(TEditedObject::Element(element)); }
    const TEditedObject& Get() const { return FObject; }
    template <class T>
    T* As() const {
        return FObject.As<T>();
    }
    bool Empty() const { return FObject.Empty(); }

    // Runs once the object has gone (the reference is already cleared).
    std::function<void()> OnGone;

private:
    class TPanelWatcher;
    void Gone();

    TEditedObject FObject;
    // The element edited, or the element owning the part edited.
    cb::rtl::TObjectRef<cb::chart::TCustomChartElement> FElement;
    // A chart owner (and an axis of it) is heard of as its going starts,
    // while it is whole; other owners when they are destroyed.
    std::unique_ptr<TPanelWatcher> FPanelWatcher;
    std::vector<std::unique_ptr<TPanelWatcher>> FRetiredPanels;
    bool FInGone = false;
    bool FHolding = false;
    QMetaObject::Connection FConnection;
};

// Hears of the going of the chart elements a list or a combo box shows
// (series, tools): each one watched that is destroyed is reported once
// through OnGone, by its address only (it is being destroyed), and is no
// longer watched.
class TElementsWatch {
public:
    TElementsWatch();
    TElementsWatch(const TElementsWatch&) = delete;
    TElementsWatch& operator=(const TElementsWatch&) = delete;
    ~TElementsWatch();

    void Watch(cb::chart::TCustomChartElement* element);
    // Watches nothing (also from within OnGone).
    void Clear();
    std::function<void(const void* gone)> OnGone;

private:
    struct TWatched;
    std::vector<std::unique_ptr<TWatched>> FWatched;
};

// Moves listener to chart: it stops listening to the chart held (when that
// is another), holds chart through held (cleared when it goes) and listens
// to it; no chart leaves held empty.
void ListenToChart(TObjectGuard& held, cb::chart::TCustomAxisPanel* chart, cb::chart::TPlotEventListener* listener);

}  // namespace cb::charteditors
