/*
 * Runs jobs one after another on a single background thread fed by a queue. Run wraps the work so
 * that its outcome lands in a shared Job, which stays alive for whichever of caller and queue
 * holds it longer. One mutex guards the queue and the flags; one condition wakes the worker, the
 * other those waiting for idleness.
 */
#include "database/DbThread.h"

#include "database/DbConnections.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace ph {

namespace {

// A job's work with the recording of its outcome.
using Queued = std::function<void()>;

#ifndef __EMSCRIPTEN__
// Lets WaitIdle return at once inside a job, where waiting would never end: busy_ stays true until
// that job returns.
thread_local bool onDatabaseThread = false;
#endif

#ifndef __EMSCRIPTEN__
// Started at the first job; at exit it finishes what is queued, then ends.
class Worker {
public:
    Worker() {
        // Made first, so that the kept connections outlive the thread's last job.
        DbConnections::IdleCount();
    }
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    void Push(Queued q) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(q));
            // Tested under the lock, so two first callers cannot both start a thread.
            if (!thread_.joinable()) {
                thread_ = std::thread([this] { Loop(); });
            }
        }
        wake_.notify_all();
    }
    void WaitIdle() {
        std::unique_lock lock(mutex_);
        // An empty queue is not enough: the last job may have been taken off it and still be
        // running.
        idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }

private:
    void Loop() {
        onDatabaseThread = true;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) {
                return; // stopping, and nothing left
            }
            Queued q = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            // Jobs run unlocked, so other threads can queue more meanwhile.
            lock.unlock();
            q();
            // Destroys what the work captured before the worker counts as idle.
            q = nullptr;
            lock.lock();
            busy_ = false;
            if (queue_.empty()) {
                idle_.notify_all();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Queued> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

Worker& TheWorker() {
    static Worker worker;
    return worker;
}
#endif

} // namespace

std::shared_ptr<const DbThread::Job> DbThread::Run(Work work) {
    auto job = std::make_shared<Job>();
    Queued q = [job, work = std::move(work)] {
        try {
            work();
        } catch (const std::exception& e) {
            job->error_ = e.what();
        } catch (...) {
            job->error_ = "an unknown error";
        }
        // Stored after error_ is written; the release pairs with the acquire in Done().
        job->done_.store(true, std::memory_order_release);
    };
#ifdef __EMSCRIPTEN__
    q();
#else
    TheWorker().Push(std::move(q));
#endif
    return job;
}

bool DbThread::OnDatabaseThread() {
#ifdef __EMSCRIPTEN__
    return true;
#else
    return onDatabaseThread;
#endif
}

void DbThread::WaitIdle() {
#ifndef __EMSCRIPTEN__
    if (!onDatabaseThread) {
        TheWorker().WaitIdle();
    }
#endif
}

} // namespace ph
