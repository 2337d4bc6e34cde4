#pragma once
// Where audio sources send their play requests. The window backend installs an
// output that drives the sound device; without one, the headless output
// records the requests (tests read them back).
//
// A voice is one audio source's playback: Play with a voice id that is still
// sounding restarts it from the start. The clip passed to Play stays alive as
// long as the built-in resource cache holds it (the whole run unless the cache
// is cleared); an output that keeps playing after a clear must copy or share it.

#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ph {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    virtual void Play(const AudioClip& clip, float volume, std::uint64_t voiceId) = 0;
    virtual void Stop(std::uint64_t voiceId) = 0;

    // The output in use: the one installed by Set, else the headless recorder;
    // while muted, an output that drops every request.
    static AudioOutput& Current();
    // The game's own sound switch (= not muted). Muting drops what sources
    // play from then on; a voice already sounding is theirs to stop first.
    static void SetMuted(bool muted);
    static bool Muted();
    // Installs an output (not owned; it must outlive its use); nullptr returns
    // to the headless recorder.
    static void Set(AudioOutput* output);
    // The headless recorder (always there, also while another output is installed).
    static class RecordingAudioOutput& Headless();

    // A fresh voice id (never 0).
    static std::uint64_t NewVoiceId();
};

// Records play and stop requests instead of making sound.
class RecordingAudioOutput : public AudioOutput {
public:
    struct Request {
        bool play = true; // false: a stop
        std::string clip; // clip name ("" for a stop)
        float volume = 0;
        std::uint64_t voiceId = 0;
    };

    void Play(const AudioClip& clip, float volume, std::uint64_t voiceId) override;
    void Stop(std::uint64_t voiceId) override;

    const std::vector<Request>& requests() const { return requests_; }
    // Names of the clips played, in order.
    std::vector<std::string> played() const;
    void Clear() { requests_.clear(); }

private:
    std::vector<Request> requests_;
};

} // namespace ph
