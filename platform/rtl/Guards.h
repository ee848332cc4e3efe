#pragma once

// Scope guards for the paired calls of the program: what a scope begins
// (an update, disabled controls, a flag set for the time of a call) ends on
// every way out of it, an error included.
//
// The closing call's own error:
// - on a normal exit it reaches the caller, as it would from a plain call;
// - while an earlier error leaves the scope, that earlier error is the one the
//   caller sees (two cannot be in flight at once), and the closing call's is
//   written to the log instead of being dropped unseen.

#include <QtGlobal>

#include <exception>
#include <type_traits>
#include <utility>

namespace GuardsDetail {

template <typename F> void RunClosingCall(F&& call, int uncaughtAtStart) {
    if (std::uncaught_exceptions() <= uncaughtAtStart) {
        call();
        return;
    }
    try {
        call();
    } catch (const std::exception& e) {
        qWarning("Error while leaving a scope after an earlier error: %s", e.what());
    } catch (...) {
        qWarning("Error while leaving a scope after an earlier error");
    }
}

// One guard for every begin/end pair; Calls names the pair.
template <typename T, typename Calls> class TPairedCallGuard {
public:
    explicit TPairedCallGuard(T& target) : FTarget(target) { Calls::Begin(FTarget); }
    ~TPairedCallGuard() noexcept(false) {
        RunClosingCall([this] { Calls::End(FTarget); }, FUncaught);
    }
    TPairedCallGuard(const TPairedCallGuard&) = delete;
    TPairedCallGuard& operator=(const TPairedCallGuard&) = delete;

private:
    T& FTarget;
    const int FUncaught = std::uncaught_exceptions();
};

struct TUpdateCalls {
    static void Begin(auto& target) { target.BeginUpdate(); }
    static void End(auto& target) { target.EndUpdate(); }
};

struct TDisableControlsCalls {
    static void Begin(auto& target) { target.DisableControls(); }
    static void End(auto& target) { target.EnableControls(); }
};

} // namespace GuardsDetail

// Runs a call when the scope ends, unless dismissed first (the rollback of a
// step that succeeded in the end).
template <typename F> class TScopeExit {
public:
    explicit TScopeExit(F call) : FCall(std::move(call)) {}
    ~TScopeExit() noexcept(false) {
        if (FArmed)
            GuardsDetail::RunClosingCall(FCall, FUncaught);
    }
    void Dismiss() noexcept { FArmed = false; }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

private:
    F FCall;
    const int FUncaught = std::uncaught_exceptions();
    bool FArmed = true;
};

// BeginUpdate/EndUpdate: string lists, list controls.
template <typename T>
requires requires(T& t) {
    t.BeginUpdate();
    t.EndUpdate();
}
class TUpdateGuard : public GuardsDetail::TPairedCallGuard<T, GuardsDetail::TUpdateCalls> {
public:
    using GuardsDetail::TPairedCallGuard<T, GuardsDetail::TUpdateCalls>::TPairedCallGuard;
};
template <typename T> TUpdateGuard(T&) -> TUpdateGuard<T>;

// DisableControls/EnableControls on a data set.
template <typename T>
requires requires(T& t) {
    t.DisableControls();
    t.EnableControls();
}
class TDisableControlsGuard
    : public GuardsDetail::TPairedCallGuard<T, GuardsDetail::TDisableControlsCalls> {
public:
    using GuardsDetail::TPairedCallGuard<T, GuardsDetail::TDisableControlsCalls>::TPairedCallGuard;
};
template <typename T> TDisableControlsGuard(T&) -> TDisableControlsGuard<T>;

// A variable (an "updating" flag, a re-entrancy guard, a parser position)
// given back its value of the scope's start when the scope ends; Dismiss()
// keeps the value it has then. Restoring never throws.
template <typename T> class TValueRestorer {
    static_assert(std::is_nothrow_move_assignable_v<T>);

public:
    explicit TValueRestorer(T& variable) : FVariable(variable), FSaved(variable) {}
    // Sets the variable for the scope.
    TValueRestorer(T& variable, std::type_identity_t<T> value)
        : FVariable(variable), FSaved(std::exchange(variable, std::move(value))) {}
    ~TValueRestorer() {
        if (FArmed)
            FVariable = std::move(FSaved);
    }
    const T& Saved() const noexcept { return FSaved; }
    void Dismiss() noexcept { FArmed = false; }
    TValueRestorer(const TValueRestorer&) = delete;
    TValueRestorer& operator=(const TValueRestorer&) = delete;

private:
    T& FVariable;
    T FSaved;
    bool FArmed = true;
};
