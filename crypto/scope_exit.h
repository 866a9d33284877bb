// The one way to run an action on every way out of a scope: restoring a
// flag, ending what was begun, wiping what was shown.
#pragma once

#include <exception>
#include <type_traits>
#include <utility>

namespace morvel {

// Runs cleanup after a failure without letting a second error hide the first.
template <class F>
void CleanupQuietly(F&& cleanup) noexcept
{
    try {
        cleanup();
    } catch (...) {}
}

// Runs its action when it goes out of scope. Left by an exception, an error
// of the action is dropped (the first error is the one that counts); left
// normally, an error of the action reaches the caller as if it were called
// there.
template <class F>
class TScopeExit {
public:
    explicit TScopeExit(F action) noexcept(std::is_nothrow_move_constructible_v<F>) : action_(std::move(action)) {}
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;
    ~TScopeExit() noexcept(false)
    {
        if (std::uncaught_exceptions() > unwinding_)
            CleanupQuietly(action_);
        else
            action_();
    }

private:
    F action_;
    int unwinding_ = std::uncaught_exceptions();
};

} // namespace morvel
