#include "extras/KitWindowHook.h"
#include "platform/desktop/FreeableWidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace cb::extras {

TKitWndProcHook& TKitWndProcHook::Instance() {
    static TKitWndProcHook* instance = new TKitWndProcHook;  // lives to the end of the program
    return *instance;
}

bool TKitWndProcHook::AddHandler(QObject* control, THookList list, const void* key, TKitHookHandler handler) {
    const int index = list;
    if (!control || index < Before || index > After || !handler) return false;
    auto it = FInfos.find(control);
    if (it == FInfos.end()) {
        it = FInfos.emplace(control, Infos{}).first;
        it->second.destroyed =
            connect(control, &QObject::destroyed, this, [this, control]() { FInfos.erase(control); });
    }
    // First of the control's filters: the ones installed before see the
    // event after the "before" handlers, as part of the control's own handling.
    control->installEventFilter(this);
    it->second.lists[index].push_back({key, std::make_shared<TKitHookHandler>(std::move(handler))});
    return true;
}

bool TKitWndProcHook::RemoveHandler(QObject* control, THookList hookList, const void* key) {
    const int index = hookList;
    if (!control || index < Before || index > After) return false;
    auto it = FInfos.find(control);
    if (it == FInfos.end()) return false;
    auto& list = it->second.lists[index];
    for (auto n = list.begin(); n != list.end(); ++n)
        if (n->key == key) {
            list.erase(n);
            break;
        }
    if (it->second.lists[0].empty() && it->second.lists[1].empty()) {
        control->removeEventFilter(this);
        disconnect(it->second.destroyed);
        FInfos.erase(it);
    }
    return true;
}

bool TKitWndProcHook::eventFilter(QObject* watched, QEvent* event) {
    // The event sent on below passes this filter.
    for (const auto& [object, sent] : FSending)
        if (object == watched && sent == event) return false;
    auto it = FInfos.find(watched);
    if (it == FInfos.end()) return false;
    // Copies: a handler may add or remove handlers.
    const std::vector<Node> before = it->second.lists[Before];
    const std::vector<Node> after = it->second.lists[After];
    // A handler removed by an earlier one (its owner may be gone) is skipped.
    auto live = [this, watched](int index, const Node& node) {
        auto at = FInfos.find(watched);
        if (at == FInfos.end()) return false;
        for (const Node& n : at->second.lists[index])
            if (n.handler == node.handler) return true;
        return false;
    };
    // A handler may free the object: the event ends with it, answered as
    // handled so that nothing reads the object again (a kit widget freed
    // while calls run reads as gone until its deletion).
    const QPointer<QObject> guard(watched);
    for (const Node& n : before) {
        if (live(Before, n) && (*n.handler)(watched, event)) return true;
        if (cb::desktop::IsGone(guard)) return true;
    }
    if (after.empty()) return false;
    // The control's own handling (the filters installed before this one,
    // then the object) runs here, so the "after" handlers follow it. The
    // event goes through the application again, past this filter; filters
    // installed since, and the application's own, see it twice.
    FSending.emplace_back(watched, event);
    try {
        QCoreApplication::instance()->notify(watched, event);
    } catch (...) {
        FSending.pop_back();
        throw;
    }
    FSending.pop_back();
    if (cb::desktop::IsGone(guard)) return true;
    for (const Node& n : after)
        if (cb::desktop::IsGone(guard) || (live(After, n) && (*n.handler)(watched, event))) break;
    return true;
}

TKitWindowHook::TKitWindowHook(QObject* owner) : QObject(owner) {}

TKitWindowHook::~TKitWindowHook() {
    unhook();
}

void TKitWindowHook::hook() {
    unhook();
    if (!FActive || !FControl) return;
    auto& service = TKitWndProcHook::Instance();
    if (FBefore)
        service.AddHandler(FControl, TKitWndProcHook::Before, this,
                           [this](QObject*, QEvent* e) { return BeforeHandler(e); });
    if (FAfter)
        service.AddHandler(FControl, TKitWndProcHook::After, this,
                           [this](QObject*, QEvent* e) { return AfterHandler(e); });
    FHooked = true;
}

void TKitWindowHook::unhook() {
    if (!FHooked) return;
    FHooked = false;
    if (!FControl) return;
    auto& service = TKitWndProcHook::Instance();
    service.RemoveHandler(FControl, TKitWndProcHook::Before, this);
    service.RemoveHandler(FControl, TKitWndProcHook::After, this);
}

void TKitWindowHook::SetActive(bool value) {
    if (value == FActive) return;
    FActive = value;
    hook();
}

void TKitWindowHook::SetControl(QObject* control) {
    if (control == FControl) return;
    unhook();
    FControl = control;
    hook();
}

void TKitWindowHook::SetBeforeMessage(TMessageEvent handler) {
    FBefore = std::move(handler);
    hook();
}

void TKitWindowHook::SetAfterMessage(TMessageEvent handler) {
    FAfter = std::move(handler);
    hook();
}

namespace {

// The owner, when it is a form (a window of its own).
QWidget* OwningForm(const QObject* hook) {
    auto* owner = qobject_cast<QWidget*>(hook->parent());
    return owner && owner->isWindow() ? owner : nullptr;
}

}  // namespace

bool TKitWindowHook::IsForm() const {
    return FControl && FControl == OwningForm(this);
}

void TKitWindowHook::ReadIsForm(bool value) {
    if (!value) return;
    if (QWidget* form = OwningForm(this)) SetControl(form);
}

// The handler runs from a copy: it may free this hook or put another
// handler in its place, and still has what it holds until it returns.
bool TKitWindowHook::BeforeHandler(QEvent* event) {
    bool handled = false;
    if (const TMessageEvent handler = FBefore) handler(*this, event, handled);
    return handled;
}

bool TKitWindowHook::AfterHandler(QEvent* event) {
    bool handled = false;
    if (const TMessageEvent handler = FAfter) handler(*this, event, handled);
    return handled;
}

}  // namespace cb::extras
