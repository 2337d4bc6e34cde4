#pragma once
// The thread the game's saves run on, so that a frame never waits for the
// disk: a use of the database (DbUse, its statements, its close) handed to
// Run is carried out there, in the order given, one at a time, while the frame
// thread goes on. The frame thread polls the job's outcome in a later frame
// and shows what was saved only once Done() says the commit is on the disk.
//
//     auto job = DbThread::Run([=] { DbUse use; ... });
//     ... later frames: if (job->Done()) { job->Error().empty() ? show : report; }
//
// Work must own what it uses (copy the names and numbers in): it may outlive
// the screen that made it. Whatever it throws becomes the job's Error().
//
// The browser build runs the work at once, inside Run (its storage is the
// browser's, written after the close).

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace ph {

class DbThread {
public:
    class Job {
    public:
        // True once the work has returned or thrown; from then on Error() is fixed.
        bool Done() const { return done_.load(std::memory_order_acquire); }
        // What the work threw (its what()), "" when it returned.
        const std::string& Error() const { return error_; }

    private:
        friend class DbThread;
        std::atomic<bool> done_{false};
        std::string error_;
    };
    using Work = std::function<void()>;

    // Queues work behind every job queued before it.
    static std::shared_ptr<const Job> Run(Work work);
    // Returns once every job queued so far is done (tests, the end of a run,
    // a use of the database on another thread: DbUse). At once on the
    // database thread itself.
    static void WaitIdle();
    // True on the database thread (and in the browser build, where the work
    // runs on the calling thread).
    static bool OnDatabaseThread();
};

} // namespace ph
