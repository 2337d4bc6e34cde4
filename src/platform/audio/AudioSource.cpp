/*
 * Reads clip fields from screen data and runs the playback of audio sources. Each source keeps its
 * own clock, advanced by OnUpdate, and works out from the clip's length when a sound has ended;
 * the output is not asked. Play, Stop and looping send requests to the current output under the
 * source's voice id.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioOutput.h"
#include "platform/base/Log.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/storage/BuiltInResources.h"

#include <cmath>

namespace ph {

// [SECTION] Screen data: clips by path

void FieldCodec<std::shared_ptr<const AudioClip>>::Parse(const nlohmann::json& v,
                                                         std::shared_ptr<const AudioClip>& out,
                                                         LoadContext& ctx) {
    if (v.is_null()) {
        out = nullptr;
        return;
    }
    if (!v.is_string()) {
        ctx.Fail("expected a built-in audio clip path such as \"Sounds/Name\", or null");
    }
    std::string path = v.get<std::string>();
    out = BuiltInResources::Load<AudioClip>(path);
    if (!out) {
        ctx.Fail("no readable built-in audio clip \"" + path + "\" (resources/" + path + ".wav)");
    }
}

// [SECTION] Playback

AudioSource::Playback::Playback() : voice(AudioOutput::NewVoiceId()) {}

AudioSource::~AudioSource() {
    // Without this the output could go on sounding a voice that no source can stop any more.
    if (run_.playing) {
        AudioOutput::Current().Stop(run_.voice);
    }
}

void AudioSource::Play() {
    ++run_.playCount;
    // The first reason that applies is the one logged. A refused call leaves a playback already
    // under way as it was.
    const char* refusal = !clip                           ? "has no clip"
                          : !enabled                      ? "is disabled"
                          : !object().activeWithParents() ? "is on an inactive object"
                                                          : nullptr;
    if (refusal) {
        Log::Warning("AudioSource on '" + object().Path() + "' " + refusal + "; nothing plays");
        return;
    }
    run_.playing = true;
    run_.time = 0;
    AudioOutput::Current().Play(*clip, volume, run_.voice);
}

void AudioSource::Stop() {
    if (run_.playing) {
        run_.playing = false;
        run_.time = 0;
        AudioOutput::Current().Stop(run_.voice);
    }
}

void AudioSource::OnLoad() {
    // A source without a clip is passed over here, so it neither logs a warning nor counts a call.
    if (playOnLoad && clip) {
        Play();
    }
}

void AudioSource::OnUpdate() {
    if (!run_.playing || !clip) {
        return;
    }
    run_.time += engine().time.realSeconds;
    double length = clip->duration();
    if (run_.time < length) {
        return;
    }
    if (loop && length > 0) {
        // Keeps the overshoot: a 2-second clip at 2.1 seconds continues at 0.1, so the clock does
        // not drift over many rounds. The length test guards against an empty clip, for which fmod
        // would give NaN. Repeats go straight to the output and do not raise playCount.
        run_.time = std::fmod(run_.time, length);
        AudioOutput::Current().Play(*clip, volume, run_.voice);
    } else {
        run_.playing = false; // played to its end: the voice has ended by itself
        run_.time = 0;
    }
}

} // namespace ph
