#include "extras/KitTimer.h"

#include "extras/KitErrors.h"

#include <QTimer>

#include <algorithm>
#include <climits>

namespace cb::extras {

TKitTimer::TKitTimer() : FTimer(std::make_unique<QTimer>()) {
    FTimer->setSingleShot(true);
    QObject::connect(FTimer.get(), &QTimer::timeout, [this]() { onTimeout(); });
}

TKitTimer::~TKitTimer() {
    *FAlive = false;
    FDestroying = true;
    FEnabled = false;
    FOnTimer = nullptr;
    FTimer->stop();
    FTimer->disconnect();
    // Freed from its own event: the Qt timer is still delivering it.
    if (FFiring) FTimer.release()->deleteLater();
}

void TKitTimer::SetEnabled(bool v) {
    if (v == FEnabled) return;
    FEnabled = v;
    Rearm();
}

void TKitTimer::SetInterval(std::uint32_t ms) {
    if (ms == FInterval) return;
    FInterval = ms;
    if (!FFiring) Rearm();
}

void TKitTimer::SetOnTimer(std::function<void()> handler) {
    const bool changed = bool(handler) != bool(FOnTimer);
    FOnTimer = std::move(handler);
    if (changed) Rearm();
}

bool TKitTimer::Active() const {
    return FTimer->isActive();
}

void TKitTimer::Rearm() {
    FTimer->stop();
    // Qt waits at most INT_MAX ms (some 24 days); a longer interval waits that long.
    if (!FDestroying && FInterval != 0 && FEnabled && FOnTimer)
        FTimer->start(int(std::min<std::uint32_t>(FInterval, INT_MAX)));
}

void TKitTimer::Fire() {
    if (!FEnabled || !FOnTimer || FDestroying) return;
    const std::function<void()> handler = FOnTimer;  // the event may replace it, or free the timer
    handler();
}

void TKitTimer::onTimeout() {
    const std::shared_ptr<bool> alive = FAlive;
    FFiring = true;
    std::exception_ptr failure;
    try {
        Fire();
    } catch (const EKitAbort&) {
        // silent
    } catch (const std::exception& e) {
        if (*alive && OnException)
            OnException(e);
        else
            failure = std::current_exception();
    }
    if (*alive) {
        FFiring = false;
        // An event's failure stops nothing; the next event comes as usual.
        if (!FDestroying) Rearm();
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace cb::extras
