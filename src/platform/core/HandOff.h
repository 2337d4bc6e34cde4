#pragma once
// Work handed to the frame thread from other threads (the ads SDK's event
// callbacks): Post may be called from any thread; the engine runs what was
// posted at the start of its next frame, on the frame thread, after input and
// before the frame passes, in the order posted. What an action throws is
// logged and the others still run.

#include <functional>
#include <mutex>
#include <vector>

namespace ph {

class HandOff {
public:
    // Any thread.
    void Post(std::function<void()> action);
    // The frame thread (Engine::Step): runs and forgets everything posted so
    // far; actions posted while it runs wait for the next call.
    void RunPosted();
    // Actions waiting for the next frame (any thread).
    std::size_t pending() const;
    // Called (on the posting thread) after each Post: a window's run that
    // sleeps between frames wakes for the work. None by default.
    void SetWake(std::function<void()> wake);

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> posted_;
    std::function<void()> wake_;
};

} // namespace ph
