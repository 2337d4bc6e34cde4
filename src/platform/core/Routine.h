#pragma once
// Frame routines: C++20 coroutines that a behaviour starts and the engine
// resumes once per frame, after the each-frame steps. A routine runs at once
// until its first wait:
//
//     Routine Blink() {
//         co_await WaitSeconds(0.5f);     // game time: follows the time scale
//         co_await WaitRealSeconds(1.0f); // real time
//         co_await NextFrame();
//     }
//     StartRoutine(Blink());
//
// A routine ends when it returns, throws (the engine logs it), or when its
// owner's object is removed or its screen closes.

#include <coroutine>
#include <exception>
#include <utility>

namespace ph {

struct RoutineWait {
    enum class Kind { None, NextFrame, GameSeconds, RealSeconds };
    Kind kind = Kind::None;
    float remaining = 0; // seconds left, for the timed kinds
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool done() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }
    void Reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }

private:
    Handle handle_;
};

namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) noexcept { handle.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
} // namespace detail

// Waits until `seconds` of game time have passed (stands still at time scale 0).
inline detail::WaitAwaiter WaitSeconds(float seconds) {
    return {{RoutineWait::Kind::GameSeconds, seconds}};
}
// Waits until `seconds` of real time have passed, whatever the time scale.
inline detail::WaitAwaiter WaitRealSeconds(float seconds) {
    return {{RoutineWait::Kind::RealSeconds, seconds}};
}
// Resumes in the next frame's routine pass.
inline detail::WaitAwaiter NextFrame() {
    return {{RoutineWait::Kind::NextFrame, 0}};
}

} // namespace ph
