#include "platform/storage/DataWrites.h"

#include <mutex>

namespace ph {

namespace {
struct ListenerState {
    std::mutex mutex;
    DataWrites::Listener listener;
};
ListenerState& TheListener() {
    static ListenerState state;
    return state;
}
} // namespace

void DataWrites::SetListener(Listener listener) {
    ListenerState& s = TheListener();
    std::lock_guard lock(s.mutex);
    s.listener = std::move(listener);
}

void DataWrites::Notify() {
    // Called outside the lock, so that a listener may replace itself.
    Listener listener;
    {
        ListenerState& s = TheListener();
        std::lock_guard lock(s.mutex);
        listener = s.listener;
    }
    if (listener) {
        listener();
    }
}

} // namespace ph
