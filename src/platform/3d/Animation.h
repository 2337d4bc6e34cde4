#pragma once
// Node animation: clips of keyframed translation, rotation and scale of target
// objects (imported from glTF), and the Animation behaviour that plays one clip
// on the local transforms of its targets.

#include "platform/base/Math.h"
#include "platform/core/Behaviour.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/ObjectRef.h"

#include <string>
#include <vector>

namespace ph {

enum class AnimationPath { Translation, Rotation, Scale };
enum class AnimationInterpolation { Linear, Step, CubicSpline };

struct AnimationChannel {
    ObjectRef target; // the object whose local transform is driven
    AnimationPath path = AnimationPath::Translation;
    AnimationInterpolation interpolation = AnimationInterpolation::Linear;
    std::vector<float> times; // seconds, ascending
    // One value per key: (x, y, z, unused) or, for rotations, a quaternion
    // (x, y, z, w). CubicSpline keys hold three: in-tangent, value, out-tangent.
    std::vector<Vec4> values;

    // The value at `time`; before the first key the first value, after the last
    // the last. Rotations are slerped (shortest way) and come out normalised.
    Vec4 Sample(float time) const;
    // Writes the sampled value to the target's local transform (if it is alive).
    void Apply(float time) const;
};

struct AnimationClip {
    std::string name;
    float duration = 0; // seconds: the last key time over the channels
    std::vector<AnimationChannel> channels;

    void Apply(float time) const;
};

class Animation : public Behaviour {
    PH_COMPONENT(Animation)

public:
    std::vector<AnimationClip> clips;
    bool playAutomatically = true; // = true: plays the first clip on start
    bool loop = true;              // = true; otherwise stops on the last frame
    float speed = 1.0f;            // = 1

    void OnStart() override;
    // Advances the playing clip by the frame's game time and applies it.
    void OnUpdate() override;
    bool Animating() const override { return playing_; }

    // Plays the clip of that name (the first clip for ""), from its start; false
    // when there is no such clip.
    bool Play(const std::string& clipName = "");
    void Stop();
    bool isPlaying() const { return playing_; }
    const AnimationClip* currentClip() const;
    float time() const { return time_; }

private:
    int current_ = -1;
    float time_ = 0;
    bool playing_ = false;
};

// Clips come from models and cannot be written in screen data; the codec exists
// so that cloning an animated model points the channel targets at the clone.
template <> struct FieldCodec<AnimationClip> {
    static void Parse(const nlohmann::json&, AnimationClip&, LoadContext& ctx) {
        ctx.Fail("animation clips come from an imported model and cannot be set here");
    }
    static void Remap(AnimationClip& clip, const IdMap& map) {
        for (AnimationChannel& channel : clip.channels) {
            FieldCodec<ObjectRef>::Remap(channel.target, map);
        }
    }
};

} // namespace ph
