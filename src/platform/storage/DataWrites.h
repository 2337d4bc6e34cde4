#pragma once
// Tells whoever keeps the data directory somewhere lasting that its files
// changed: called after every key-value write and after every close of a game
// database connection. On the desktop nobody listens (the files are on disk
// already); the browser build listens and copies the directory to the
// browser's lasting storage.
//
// The listener may be called on any thread that writes the store, while the
// store's lock is held: it must not call back into the store, and should only
// note or schedule the copy. It may replace itself (it is called outside the
// lock of this class).

#include <functional>

namespace ph {

class DataWrites {
public:
    using Listener = std::function<void()>;
    // Replaces the listener; = none. An empty function removes it.
    static void SetListener(Listener listener);
    // Calls the listener, if any.
    static void Notify();
};

} // namespace ph
