/*
 * Simulates an ad network on two threads: the frame thread loads, shows and closes adverts, while
 * one worker raises their events. Events go through Post into a queue ordered by due time, and
 * Work runs each task once the network clock has reached it. The mutex guards the queue, the paced
 * clock and the queued log lines; the advert on screen belongs to the frame thread and is used
 * without it. Frame has to be called regularly, because it moves the countdown, advances the paced
 * clock and prints what the worker logged.
 */
#include "platform/ads/SimulatedAdProvider.h"

#include "platform/base/Log.h"

#include <cctype>

namespace ph {

namespace {
constexpr float kCloseAfterRewardSeconds = 0.25f; // the simulated viewer's pause
constexpr float kSkipShare = 0.5f;                // skip closes half-way through
constexpr auto kCatchUpTimeout = std::chrono::seconds(2);

const char* KindName(AdKind kind) {
    return kind == AdKind::Rewarded ? "rewarded" : "interstitial";
}
} // namespace

SimulatedAdProvider::SimulatedAdProvider(Settings settings)
    : settings_(std::move(settings)), random_(settings_.seed),
      start_(std::chrono::steady_clock::now()) {
    // Started in the body, when every member Work uses has been constructed.
    worker_ = std::thread([this] { Work(); });
}

SimulatedAdProvider::~SimulatedAdProvider() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that the worker cannot miss it between testing stop_ and going to
        // sleep. Tasks still queued are dropped; one already running is finished before join
        // returns.
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

// [SECTION] Names and identifiers

std::optional<SimulatedAdProvider::Mode> SimulatedAdProvider::ParseMode(const std::string& word) {
    // Compares with ModeName so that parsing and printing share one spelling; the match is
    // case-sensitive. A new mode has to be added to this list as well.
    for (Mode mode : {Mode::Fill, Mode::Skip, Mode::None, Mode::Fail}) {
        if (word == ModeName(mode)) {
            return mode;
        }
    }
    return std::nullopt;
}

const char* SimulatedAdProvider::ModeName(Mode mode) {
    switch (mode) {
    case Mode::Fill:
        return "fill";
    case Mode::Skip:
        return "skip";
    case Mode::None:
        return "none";
    case Mode::Fail:
        return "fail";
    }
    return "?";
}

bool SimulatedAdProvider::IsWellFormedUnitId(const std::string& id) {
    const std::string prefix = kUnitPrefix;
    // With the 11-character prefix the length must be 38 and the slash sits at index 27. Checking
    // the length first keeps the loop below to exactly the 27 characters after the prefix.
    if (id.size() != prefix.size() + 16 + 1 + 10 || id.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    for (std::size_t i = prefix.size(); i < id.size(); ++i) {
        bool slot = i == prefix.size() + 16;
        if (slot ? id[i] != '/' : !std::isdigit(static_cast<unsigned char>(id[i]))) {
            return false;
        }
    }
    return true;
}

// [SECTION] The network thread

double SimulatedAdProvider::Now() const {
    if (settings_.paced) {
        return pacedClock_;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void SimulatedAdProvider::Post(double delaySeconds, std::function<void()> run) {
    {
        std::lock_guard lock(mutex_);
        // Now() reads the paced clock, so it is called with the mutex held. The rising order
        // number makes tasks with equal due times run in the order they were posted, which keeps a
        // reward ahead of the close that follows it.
        tasks_.push(Task{Now() + delaySeconds, nextOrder_++, std::move(run)});
    }
    wake_.notify_all();
}

void SimulatedAdProvider::Work() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (!tasks_.empty() && tasks_.top().due <= Now()) {
            // Copied because top() gives only const access and pop() destroys the element.
            Task task = tasks_.top();
            tasks_.pop();
            running_ = true;
            // The task runs unlocked because it may call QueueLog or Post, which take this same
            // non-recursive mutex. Meanwhile running_ tells Frame and pendingEvents that the event
            // is still under way.
            lock.unlock();
            task.run();
            lock.lock();
            running_ = false;
            continue;
        }
        // Nothing is due now. Frame can test its condition only once the wait below releases the
        // mutex.
        idle_.notify_all();
        if (tasks_.empty() || settings_.paced) {
            wake_.wait(lock);
        } else {
            // Sleeps until the earliest task is due; a Post wakes it sooner, and the loop then
            // looks at the new top of the queue.
            wake_.wait_until(lock, start_ + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                std::chrono::duration<double>(tasks_.top().due)));
        }
    }
}

std::size_t SimulatedAdProvider::pendingEvents() const {
    std::lock_guard lock(mutex_);
    return tasks_.size() + (running_ ? 1 : 0);
}

void SimulatedAdProvider::QueueLog(std::string line, bool warning) {
    std::lock_guard lock(mutex_);
    logs_.emplace_back(std::move(line), warning);
}

void SimulatedAdProvider::FlushLogs() {
    std::vector<std::pair<std::string, bool>> lines;
    {
        std::lock_guard lock(mutex_);
        // Swapping keeps the lock short, so the worker is not held up while the lines are printed.
        lines.swap(logs_);
    }
    for (auto& [line, warning] : lines) {
        warning ? Log::Warning(line) : Log::Info(line);
    }
}

// [SECTION] The SDK's requests (frame thread)

void SimulatedAdProvider::Initialize(std::function<void()> onComplete) {
    if (onComplete) {
        Post(0, std::move(onComplete));
    }
}

void SimulatedAdProvider::Load(std::shared_ptr<Advert> advert) {
    const char* kind = KindName(advert->kind());
    if (!IsWellFormedUnitId(advert->adUnitId())) {
        advert->SetState(AdState::Failed);
        Log::Error(std::string("ads: the ") + kind + " ad unit identifier '" + advert->adUnitId() +
                   "' is malformed: expected '" + kUnitPrefix +
                   "' followed by a 16-digit publisher number, '/' and a 10-digit unit number; "
                   "the advert stays unloaded");
        return;
    }
    advert->SetState(AdState::Loading);
    switch (settings_.mode) {
    case Mode::None:
        if (!offlineLogged_) {
            offlineLogged_ = true;
            Log::Info("ads: offline (--ads none): adverts never load");
        }
        // No task is posted, so the advert stays in the Loading state.
        return;
    case Mode::Fail:
        // The captured pointer keeps the advert alive until the task has run. The message is
        // queued because this runs on the worker, while log lines are printed by the frame thread.
        Post(settings_.loadSeconds, [this, advert, kind] {
            advert->SetState(AdState::Failed);
            QueueLog(std::string("ads: loading the ") + kind + " advert failed (--ads fail)", true);
        });
        return;
    case Mode::Fill:
    case Mode::Skip:
        Post(settings_.loadSeconds, [this, advert, kind] {
            advert->NotifyLoaded();
            QueueLog(std::string("ads: ") + kind + " advert loaded", false);
        });
        return;
    }
}

void SimulatedAdProvider::Show(std::shared_ptr<Advert> advert) {
    const char* kind = KindName(advert->kind());
    if (!advert->IsLoaded()) {
        Log::Warning(std::string("ads: the ") + kind + " advert is " + ToString(advert->state()) +
                     ", not loaded; not shown");
        return;
    }
    // One advert at a time: a second loaded advert is refused and keeps its Loaded state, so it
    // can be shown later.
    if (showing_) {
        Log::Warning(std::string("ads: another advert is on screen; the ") + kind +
                     " advert is not shown");
        return;
    }
    advert->SetState(AdState::Showing);
    showing_ = advert;
    AdOnScreen screen;
    screen.kind = advert->kind();
    if (settings_.houseScenes.empty()) {
        screen.title = "Painted Herd: a new herd to paint";
        screen.picture = "FinishSprite/Finish";
    } else {
        // The bounds are inclusive, hence size - 1; the empty list was handled above, so this
        // cannot wrap around.
        std::uniform_int_distribution<std::size_t> pick(0, settings_.houseScenes.size() - 1);
        const std::string& scene = settings_.houseScenes[pick(random_)];
        std::string name = settings_.houseName ? settings_.houseName(scene) : scene;
        screen.title = "Paint " + (name.empty() ? scene : name) + " next!";
        screen.picture = "CaptureSprite/" + scene;
    }
    screen.seconds = advert->kind() == AdKind::Rewarded ? settings_.rewardedSeconds
                                                        : settings_.interstitialSeconds;
    onScreen_ = screen;
    Log::Info(std::string("ads: showing the ") + kind + " advert (" + screen.title + ")");
}

void SimulatedAdProvider::CloseOnScreen() {
    if (!showing_) {
        return;
    }
    // Moving empties showing_, so a repeated close returns at the check above. The reward flag
    // must be read before onScreen_ is reset.
    std::shared_ptr<Advert> advert = std::move(showing_);
    bool earned = onScreen_->rewardEarned;
    onScreen_.reset();
    Post(0, [advert] { advert->NotifyClosed(); });
    Log::Info(std::string("ads: the ") + KindName(advert->kind()) + " advert was closed" +
              (advert->kind() == AdKind::Rewarded
                   ? (earned ? " after its reward" : " before its reward")
                   : ""));
}

void SimulatedAdProvider::Frame(float realSeconds) {
    FlushLogs();
    if (onScreen_) {
        AdOnScreen& screen = *onScreen_;
        screen.elapsed += realSeconds;
        bool skip = settings_.mode == Mode::Skip;
        // Skip mode closes a 5-second advert at 2.5 seconds, before the reward branch can apply,
        // and does so whatever viewerCloses says.
        if (skip && screen.elapsed >= screen.seconds * kSkipShare) {
            CloseOnScreen();
        } else if (screen.kind == AdKind::Rewarded && !screen.rewardEarned &&
                   screen.elapsed >= screen.seconds) {
            // The flag makes the reward a one-time event. As the branches exclude each other, even
            // a frame that jumps from 4 to 6 seconds only earns the reward; closing waits for a
            // later frame.
            screen.rewardEarned = true;
            std::shared_ptr<Advert> advert = showing_;
            Post(0, [advert] { advert->NotifyEarnedReward(AdReward{"coins", 1}); });
            Log::Info("ads: the rewarded advert earned its reward");
        } else if (settings_.viewerCloses &&
                   screen.elapsed >=
                       screen.seconds +
                           (screen.kind == AdKind::Rewarded ? kCloseAfterRewardSeconds : 0.0f)) {
            CloseOnScreen();
        }
    }
    if (settings_.paced) {
        std::unique_lock lock(mutex_);
        // Advanced after the countdown step, so an event posted above is already due and is raised
        // within this same frame.
        pacedClock_ += realSeconds;
        wake_.notify_all();
        bool caughtUp = idle_.wait_for(lock, kCatchUpTimeout, [this] {
            // Waits until no task is running and the next one lies in the future. The timeout is
            // in wall-clock time and keeps a stuck handler from blocking the frame forever.
            return !running_ && (tasks_.empty() || tasks_.top().due > pacedClock_);
        });
        lock.unlock();
        if (!caughtUp) {
            Log::Warning("ads: the simulated network did not catch up with the frame in time");
        }
    }
    // Prints the lines queued by tasks that ran during the wait, so they appear in the frame they
    // belong to.
    FlushLogs();
}

} // namespace ph
