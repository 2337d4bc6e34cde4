/*
 * Samples keyframed channels at a given time and writes the results to their targets' local
 * transforms. Play picks a clip, rewinds it and shows its first pose at once; from then on
 * OnUpdate moves the clock, wraps or clamps it, and passes it through the clip to each channel
 * until playing_ is cleared.
 */
#include "platform/3d/Animation.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace ph {

namespace {

// The constructor takes w first, while the keys store it last.
Quat ToQuat(const Vec4& v) {
    return Quat(v.w, v.x, v.y, v.z);
}
Vec4 FromQuat(const Quat& q) {
    return Vec4(q.x, q.y, q.z, q.w);
}

Vec4 Hermite(const Vec4& p0, const Vec4& m0, const Vec4& p1, const Vec4& m1, float s) {
    float s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * p0 + (s3 - 2 * s2 + s) * m0 + (-2 * s3 + 3 * s2) * p1 +
           (s3 - s2) * m1;
}

} // namespace

// [SECTION] Channels and clips

Vec4 AnimationChannel::Sample(float time) const {
    const bool cubic = interpolation == AnimationInterpolation::CubicSpline;
    const std::size_t stride = cubic ? 3 : 1;
    // The shorter array decides, so neither is read past its end: 4 times with 9 cubic values make
    // 3 keys.
    const std::size_t keys = std::min(times.size(), values.size() / stride);
    if (keys == 0) {
        return Vec4(0);
    }
    auto value = [&](std::size_t k) { return values[k * stride + (cubic ? 1 : 0)]; };
    Vec4 result;
    if (keys == 1 || time <= times[0]) {
        result = value(0);
    } else if (time >= times[keys - 1]) {
        result = value(keys - 1);
    } else {
        // The branches above leave a key on both sides. With keys at 0, 1 and 2, time 1.5 finds
        // key 2, so k = 1 and s = 0.5.
        auto next = std::upper_bound(times.begin(), times.begin() + keys, time);
        std::size_t k = static_cast<std::size_t>(next - times.begin()) - 1;
        float span = times[k + 1] - times[k];
        float s = span > 0.0f ? (time - times[k]) / span : 0.0f;
        switch (interpolation) {
        case AnimationInterpolation::Step:
            result = value(k);
            break;
        case AnimationInterpolation::CubicSpline:
            // The out-tangent of key k and the in-tangent of the next; glTF gives them per second,
            // hence the scaling by the span.
            result = Hermite(value(k), values[k * 3 + 2] * span, value(k + 1),
                             values[(k + 1) * 3] * span, s);
            break;
        case AnimationInterpolation::Linear:
            if (path == AnimationPath::Rotation) {
                result = FromQuat(glm::slerp(ToQuat(value(k)), ToQuat(value(k + 1)), s));
            } else {
                result = glm::mix(value(k), value(k + 1), s);
            }
            break;
        }
    }
    // A cubic blend of quaternions is not of unit length; one of zero length becomes the identity.
    if (path == AnimationPath::Rotation) {
        float length = glm::length(result);
        result = length > 0.0f ? result / length : Vec4(0, 0, 0, 1);
    }
    return result;
}

void AnimationChannel::Apply(float time) const {
    SceneObject* object = target.get();
    if (!object) {
        return;
    }
    Vec4 v = Sample(time);
    switch (path) {
    case AnimationPath::Translation:
        object->transform.SetLocalPosition(Vec3(v));
        break;
    case AnimationPath::Rotation:
        object->transform.SetLocalRotation(ToQuat(v));
        break;
    case AnimationPath::Scale:
        object->transform.SetLocalScale(Vec3(v));
        break;
    }
}

void AnimationClip::Apply(float time) const {
    for (const AnimationChannel& channel : channels) {
        channel.Apply(time);
    }
}

// [SECTION] Player

void Animation::OnStart() {
    // A clip already started by Play is not restarted.
    if (playAutomatically && !clips.empty() && !playing_) {
        Play();
    }
}

void Animation::OnUpdate() {
    const AnimationClip* clip = currentClip();
    if (!playing_ || !clip) {
        return;
    }
    time_ += engine().time.gameSeconds * speed;
    if (clip->duration <= 0.0f) {
        time_ = 0.0f;
    } else if (loop) {
        time_ = std::fmod(time_, clip->duration);
        // fmod keeps the sign, as when speed is negative: -0.5 in a clip of 2 seconds becomes 1.5.
        if (time_ < 0.0f) {
            time_ += clip->duration;
        }
    } else if (time_ >= clip->duration || time_ < 0.0f) {
        // The clamped time is still applied below, so the end pose is shown before playing stops.
        time_ = std::clamp(time_, 0.0f, clip->duration);
        playing_ = false;
    }
    clip->Apply(time_);
}

bool Animation::Play(const std::string& clipName) {
    for (std::size_t i = 0; i < clips.size(); ++i) {
        if (clipName.empty() || clips[i].name == clipName) {
            current_ = static_cast<int>(i);
            time_ = 0.0f;
            playing_ = true;
            clips[i].Apply(0.0f);
            return true;
        }
    }
    return false;
}

// The targets keep their pose; Play starts again from 0.
void Animation::Stop() {
    playing_ = false;
}

const AnimationClip* Animation::currentClip() const {
    return current_ >= 0 && current_ < static_cast<int>(clips.size()) ? &clips[current_] : nullptr;
}

} // namespace ph
