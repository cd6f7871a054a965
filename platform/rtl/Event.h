#pragma once
// An event of an object that its owner handles and that other objects hook,
// each through a connection it keeps: the hook ends when the connection ends
// (its holder goes, or Disconnect), in any order with the other hooks and
// with the event itself, so nothing calls a listener that went and nobody
// puts back a handler that went.
//
//     chart.OnScroll = [this](auto* sender) { ... };         // the owner's handler
//     FScrolled = chart.OnScroll.Connect([this](auto*) { Follow(); });
//
// A call runs the listeners hooked first (ConnectFirst), then the handler,
// then the other listeners, each group in the order they connected.
// One that connects or ends during a call counts from the next call; the
// object that holds the event may go during a call, which then stops. While
// a mute (Mute()) is held the event runs nothing. A copy of an event takes
// the handler only: the listeners hooked the original. One thread, the user
// interface's.
//
// A call (an event's, or a plain handler's through CallOut) counts as a call
// under way (platform/rtl/CallDepth.h): an object of the components freed by
// the handler waits until the calls are over, so the caller may go on.
#include "platform/rtl/CallDepth.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace cb::rtl {

namespace event_detail {

struct TSlot {
    virtual ~TSlot() = default;
    bool Connected = true;
    bool Mute = false;
    bool First = false;  // runs before the handler
};

struct TShared {
    std::vector<std::shared_ptr<TSlot>> Slots;
    int Mutes = 0;
    int Firsts = 0;  // listeners ever hooked before the handler
    bool Alive = true;
};

}  // namespace event_detail

// A listener's hook on one event, or a mute of it; ends with its holder.
class TConnection {
public:
    TConnection() = default;
    TConnection(TConnection&& other) noexcept
        : FShared(std::exchange(other.FShared, {})), FSlot(std::exchange(other.FSlot, {})) {}
    TConnection& operator=(TConnection&& other) noexcept {
        if (this != &other) {
            Disconnect();
            FShared = std::exchange(other.FShared, {});
            FSlot = std::exchange(other.FSlot, {});
        }
        return *this;
    }
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;
    ~TConnection() { Disconnect(); }

    // Ends the hook (nothing when it ended already or the event went).
    void Disconnect() {
        const std::shared_ptr<event_detail::TSlot> slot = FSlot.lock();
        const std::shared_ptr<event_detail::TShared> shared = FShared.lock();
        FSlot.reset();
        FShared.reset();
        if (!slot || !slot->Connected) return;
        slot->Connected = false;
        if (!shared) return;
        if (slot->Mute) --shared->Mutes;
        auto& list = shared->Slots;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (*it == slot) {
                list.erase(it);
                break;
            }
    }
    // The event is there and the hook has not ended.
    bool Connected() const {
        const std::shared_ptr<event_detail::TShared> shared = FShared.lock();
        const std::shared_ptr<event_detail::TSlot> slot = FSlot.lock();
        return shared && shared->Alive && slot && slot->Connected;
    }

private:
    template <class...>
    friend class TEvent;
    TConnection(std::weak_ptr<event_detail::TShared> shared, std::weak_ptr<event_detail::TSlot> slot)
        : FShared(std::move(shared)), FSlot(std::move(slot)) {}

    std::weak_ptr<event_detail::TShared> FShared;
    std::weak_ptr<event_detail::TSlot> FSlot;
};

template <class... Args>
class TEvent {
public:
    using THandler = std::function<void(Args...)>;

    TEvent() = default;
    TEvent(const TEvent& other) { SetHandler(other.Handler()); }
    TEvent& operator=(const TEvent& other) {
        if (this != &other) SetHandler(other.Handler());
        return *this;
    }
    // The owner's handler (nullptr: none).
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TEvent> &&
                                                std::is_constructible_v<THandler, F>>>
    TEvent& operator=(F&& handler) {
        SetHandler(THandler(std::forward<F>(handler)));
        return *this;
    }
    ~TEvent() {
        if (!FState) return;
        FState->Alive = false;
        for (const auto& slot : FState->Slots) slot->Connected = false;
        FState->Slots.clear();
    }

    THandler Handler() const { return FState && FState->Handler ? *FState->Handler : THandler(); }
    void SetHandler(THandler handler) {
        if (!handler && !FState) return;
        State().Handler = handler ? std::make_shared<const THandler>(std::move(handler)) : nullptr;
    }

    // Hooks a listener while the connection lasts.
    [[nodiscard]] TConnection Connect(THandler listener) {
        auto slot = std::make_shared<TListener>();
        slot->Fn = std::move(listener);
        State().Slots.push_back(slot);
        return TConnection(FState, slot);
    }
    // Hooks a listener that runs before the handler (a companion that must
    // be up to date when the owner's handler looks at it).
    [[nodiscard]] TConnection ConnectFirst(THandler listener) {
        auto slot = std::make_shared<TListener>();
        slot->Fn = std::move(listener);
        slot->First = true;
        State().Slots.push_back(slot);
        ++FState->Firsts;
        return TConnection(FState, slot);
    }
    // Silences the event (handler and listeners) while the connection lasts.
    [[nodiscard]] TConnection Mute() {
        auto slot = std::make_shared<event_detail::TSlot>();
        slot->Mute = true;
        State().Slots.push_back(slot);
        ++FState->Mutes;
        return TConnection(FState, slot);
    }
    int ListenerCount() const {
        int n = 0;
        if (FState)
            for (const auto& slot : FState->Slots) n += slot->Mute ? 0 : 1;
        return n;
    }
    // Something would run.
    explicit operator bool() const { return FState && FState->Mutes == 0 && (FState->Handler || ListenerCount() > 0); }

    void operator()(Args... args) const {
        if (!FState || FState->Mutes > 0) return;
        const TCallDepth call;
        // Held here: the event's holder may go while a listener runs.
        const std::shared_ptr<TState> state = FState;
        const auto runListeners = [&](bool first) {
            if (state->Slots.empty()) return true;
            const std::vector<std::shared_ptr<event_detail::TSlot>> snapshot = state->Slots;
            for (const auto& slot : snapshot) {
                if (!state->Alive || state->Mutes > 0) return false;
                if (slot->First == first && slot->Connected && !slot->Mute)
                    static_cast<const TListener&>(*slot).Fn(args...);
            }
            return state->Alive && state->Mutes == 0;
        };
        if (state->Firsts > 0 && !runListeners(true)) return;
        if (const std::shared_ptr<const THandler> handler = state->Handler) (*handler)(args...);
        runListeners(false);
    }

private:
    struct TListener : event_detail::TSlot {
        THandler Fn;
    };
    struct TState : event_detail::TShared {
        std::shared_ptr<const THandler> Handler;
    };
    TState& State() {
        if (!FState) FState = std::make_shared<TState>();
        return *FState;
    }

    std::shared_ptr<TState> FState;
};

// Calls a plain handler (a std::function member, a callback) when it is set,
// as a call under way (above), and answers what it answers.
template <class F, class... A>
decltype(auto) CallOut(const F& handler, A&&... args) {
    const TCallDepth call;
    if constexpr (std::is_void_v<decltype(handler(std::forward<A>(args)...))>) {
        if (handler) handler(std::forward<A>(args)...);
    } else {
        return handler(std::forward<A>(args)...);
    }
}

}  // namespace cb::rtl
