#pragma once
// Plays an audio clip through AudioOutput::Current(). Playback time runs in
// real time (a time scale of 0 does not hold a sound), advanced each frame
// while the source's object is active; a clip that has played to its end
// stops by itself unless `loop` is set, in which case it starts again.
//
// In screen data the clip is a built-in resource path, {"type": "AudioSource",
// "clip": "Sounds/DM-CGS-32"}; it is loaded while the screen loads, and a path
// that names no readable clip fails the load naming file, object and field.

#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"
#include "platform/core/FieldCodec.h"

#include <cstdint>
#include <memory>

namespace ph {

// A clip field: a built-in resource path (see BuiltInResources), or null for none.
template <> struct FieldCodec<std::shared_ptr<const AudioClip>> {
    static void Parse(const nlohmann::json& v, std::shared_ptr<const AudioClip>& out,
                      LoadContext& ctx);
    static void Remap(std::shared_ptr<const AudioClip>&, const IdMap&) {}
};

class AudioSource : public Behaviour {
    PH_COMPONENT(AudioSource)
public:
    AudioSource() = default;
    // A copy starts stopped on a voice of its own (and plays on load like any source).
    AudioSource(const AudioSource&) = default;
    ~AudioSource() override;

    std::shared_ptr<const AudioClip> clip; // = none
    bool playOnLoad = true;                // = true; plays `clip` when the object is loaded
    float volume = 1;                      // = 1; 0..1
    bool loop = false;                     // = false

    // Plays the clip from its start (restarting it when it is playing). A source
    // without a clip, disabled, or on an inactive object does not play (logged
    // as a warning); the call is counted all the same.
    void Play();
    void Stop();
    bool isPlaying() const { return run_.playing; }
    // Number of Play calls so far.
    int playCount() const { return run_.playCount; }
    // Seconds played of the clip (0 when stopped).
    double time() const { return run_.time; }
    // The id under which this source's playback reaches the output.
    std::uint64_t voiceId() const { return run_.voice; }

    void OnLoad() override;
    void OnUpdate() override;
    bool Animating() const override { return isPlaying(); }

private:
    // Playback state; a copy starts afresh (silent, new voice).
    struct Playback {
        Playback();
        Playback(const Playback&) : Playback() {}
        Playback& operator=(const Playback&) = delete;
        std::uint64_t voice;
        bool playing = false;
        double time = 0;
        int playCount = 0;
    };
    Playback run_;
};

} // namespace ph
