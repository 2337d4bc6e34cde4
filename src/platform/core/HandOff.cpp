/*
 * Queues actions under a mutex and runs them in posting order on the thread that calls RunPosted.
 * Neither the wake callback nor an action runs with the lock held, so both may call back into this
 * object without deadlock.
 */
#include "platform/core/HandOff.h"

#include "platform/base/Log.h"

#include <exception>
#include <string>
#include <utility>

namespace ph {

void HandOff::Post(std::function<void()> action) {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(action));
        // Copied under the lock, so a SetWake on another thread cannot replace the function during
        // the call.
        wake = wake_;
    }
    if (wake) {
        wake();
    }
}

void HandOff::SetWake(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

void HandOff::RunPosted() {
    std::vector<std::function<void()>> now;
    {
        std::lock_guard lock(mutex_);
        now.swap(posted_);
    }
    for (auto& action : now) {
        try {
            action();
        } catch (const std::exception& e) {
            Log::Error(std::string("an action handed to the frame thread failed: ") + e.what());
        }
    }
}

std::size_t HandOff::pending() const {
    std::lock_guard lock(mutex_);
    return posted_.size();
}

} // namespace ph
