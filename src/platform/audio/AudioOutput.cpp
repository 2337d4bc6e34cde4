/*
 * Decides which output receives play and stop requests. Current() is asked anew for each request,
 * and muting takes precedence over an installed output, which in turn takes precedence over the
 * recorder. The muted flag and the installed pointer are process-wide atomics, held in functions
 * so that they exist on first use.
 */
#include "platform/audio/AudioOutput.h"

#include <atomic>

namespace ph {

namespace {
std::atomic<AudioOutput*>& Installed() {
    static std::atomic<AudioOutput*> output{nullptr};
    return output;
}
std::atomic<bool>& MutedFlag() {
    static std::atomic<bool> muted{false};
    return muted;
}

class DroppingOutput : public AudioOutput {
public:
    void Play(const AudioClip&, float, std::uint64_t) override {}
    void Stop(std::uint64_t) override {}
};

} // namespace

void AudioOutput::SetMuted(bool muted) {
    MutedFlag().store(muted);
}

bool AudioOutput::Muted() {
    return MutedFlag().load();
}

AudioOutput& AudioOutput::Current() {
    if (Muted()) {
        static DroppingOutput dropping;
        return dropping;
    }
    // Loaded once, so the pointer tested is the pointer used even if Set runs in between.
    AudioOutput* output = Installed().load();
    return output ? *output : Headless();
}

void AudioOutput::Set(AudioOutput* output) {
    Installed().store(output);
}

RecordingAudioOutput& AudioOutput::Headless() {
    static RecordingAudioOutput recorder;
    return recorder;
}

std::uint64_t AudioOutput::NewVoiceId() {
    static std::atomic<std::uint64_t> next{1};
    // Counting starts at 1 and fetch_add returns the old value, so concurrent callers get
    // different ids.
    return next.fetch_add(1);
}

void RecordingAudioOutput::Play(const AudioClip& clip, float volume, std::uint64_t voiceId) {
    // Copies the name, so the record does not depend on the clip staying alive.
    requests_.push_back({true, clip.name(), volume, voiceId});
}

void RecordingAudioOutput::Stop(std::uint64_t voiceId) {
    requests_.push_back({false, "", 0, voiceId});
}

std::vector<std::string> RecordingAudioOutput::played() const {
    std::vector<std::string> names;
    for (const Request& r : requests_) {
        if (r.play) {
            names.push_back(r.clip);
        }
    }
    return names;
}

} // namespace ph
