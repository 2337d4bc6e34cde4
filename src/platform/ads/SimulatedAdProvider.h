#pragma once
// The ad network this desktop build ships: a simulation that behaves like a
// real one. Loads complete after a latency, on a thread of its own, and the
// advert events are raised on that thread. A shown advert covers the game
// (AdOverlay.h hides the game's input, the window's renderer draws it): a
// "house advert" for a scene of the game with a countdown and a close button.
// A rewarded advert earns its reward when its countdown ends; closing it
// earlier earns nothing.
//
// Modes (`--ads`): fill, every load succeeds; skip, loads succeed but every
// advert is closed before its reward; none, loads never complete (offline);
// fail, loads fail (no event; the advert stays unloaded).
//
// Time: paced, the network's clock is the engine's frames (Frame() advances it
// and waits until the network thread has raised everything due), so a
// headless run plays out exactly alike every time; free-running, the clock is
// the wall clock and events arrive whenever the thread gets to them.
//
// Ad unit identifiers have the form kUnitPrefix + 16 digits + "/" + 10
// digits; a load for any other is refused with a logged error.

#include "platform/ads/AdProvider.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <queue>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace ph {

class SimulatedAdProvider : public AdProvider {
public:
    enum class Mode { Fill, Skip, None, Fail };
    static constexpr const char* kUnitPrefix = "ph-app-pub-";

    struct Settings {
        Mode mode = Mode::Fill;               // = Fill
        bool paced = true;                    // = true: the clock is the frames (see above)
        bool viewerCloses = true;             // = true: nobody is watching (headless), the
                                              //   advert closes itself once it may
        float loadSeconds = 0.5f;             // = 0.5; latency of a load
        float rewardedSeconds = 5.0f;         // = 5; countdown of a rewarded advert
        float interstitialSeconds = 3.0f;     // = 3; an interstitial's
        std::vector<std::string> houseScenes; // scenes the house adverts show; = none
        // The name a house advert gives its scene ("Farmyard" for "Scene28"),
        // asked when it shows; = none: the scene's own name.
        std::function<std::string(const std::string& scene)> houseName;
        std::uint32_t seed = 1; // = 1; picks the house advert
    };

    explicit SimulatedAdProvider(Settings settings);
    ~SimulatedAdProvider() override;

    // "fill", "skip", "none", "fail"; nothing for any other word.
    static std::optional<Mode> ParseMode(const std::string& word);
    static const char* ModeName(Mode mode);
    // Whether `id` has the form of an ad unit identifier.
    static bool IsWellFormedUnitId(const std::string& id);

    void Initialize(std::function<void()> onComplete) override;
    void Load(std::shared_ptr<Advert> advert) override;
    void Show(std::shared_ptr<Advert> advert) override;
    void Frame(float realSeconds) override;
    std::optional<AdOnScreen> OnScreen() const override { return onScreen_; }
    bool Showing() const override { return onScreen_.has_value(); }
    bool ReadOnScreen(AdOnScreen& out) const override {
        if (onScreen_) {
            out = *onScreen_;
        }
        return onScreen_.has_value();
    }
    void CloseOnScreen() override;

    const Settings& settings() const { return settings_; }
    // Network events not yet raised (any thread).
    std::size_t pendingEvents() const;

private:
    struct Task {
        double due; // network clock seconds
        std::uint64_t order;
        std::function<void()> run;
        bool operator>(const Task& other) const {
            return due != other.due ? due > other.due : order > other.order;
        }
    };
    double Now() const; // the network clock (mutex held)
    void Post(double delaySeconds, std::function<void()> run);
    void Work();
    void FlushLogs();
    void QueueLog(std::string line, bool warning);

    Settings settings_;
    std::mt19937 random_;
    // Frame thread only.
    std::optional<AdOnScreen> onScreen_;
    std::shared_ptr<Advert> showing_;
    bool offlineLogged_ = false;

    // Shared with the network thread (mutex_).
    mutable std::mutex mutex_;
    std::condition_variable wake_; // the worker: a task, the clock, stop
    std::condition_variable idle_; // Frame(): the worker has caught up
    std::priority_queue<Task, std::vector<Task>, std::greater<Task>> tasks_;
    std::uint64_t nextOrder_ = 0;
    double pacedClock_ = 0;
    bool running_ = false; // the worker is running a task
    bool stop_ = false;
    std::vector<std::pair<std::string, bool>> logs_; // written on the frame thread
    std::chrono::steady_clock::time_point start_;
    std::thread worker_;
};

} // namespace ph
