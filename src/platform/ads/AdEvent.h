#pragma once
// An event of an advert (loaded, user earned reward, closed): handlers
// subscribed in order, each called once per occurrence, on the thread that
// raises it (the ad provider's own thread, not the frame thread).
//
// Clear() returns only when no handler of this event is running any more, so
// the owner of a handler may clear it and then go away safely.

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace ph {

template <class Sender, class Args> class AdEvent {
public:
    using Handler = std::function<void(Sender& sender, const Args& args)>;

    void Subscribe(Handler handler) {
        std::lock_guard lock(mutex_);
        handlers_.push_back(std::move(handler));
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        handlers_.clear();
    }
    // Provider side. The handlers run with the event held, so a Clear() from
    // another thread waits for them; a handler may raise other events.
    void Raise(Sender& sender, const Args& args) {
        std::lock_guard lock(mutex_);
        for (const Handler& handler : handlers_) {
            handler(sender, args);
        }
    }
    std::size_t handlerCount() const {
        std::lock_guard lock(mutex_);
        return handlers_.size();
    }

private:
    mutable std::recursive_mutex mutex_;
    std::vector<Handler> handlers_;
};

} // namespace ph
