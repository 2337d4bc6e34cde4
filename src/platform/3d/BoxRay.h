#pragma once
// A ray set up to meet four axis-aligned boxes at once (a hierarchy node's
// children, or four colliders' world boxes), with SSE where the target has it
// and the same arithmetic one box at a time elsewhere (the browser build).
//
// The boxes are given side by side: planes[2k][i] is box i's low bound on axis
// k, planes[2k + 1][i] its high one. An inside-out box (low +inf, high -inf)
// is never met. Where the direction has no component along an axis, a large
// finite stand-in for 1 / 0 keeps 0 × it from making a NaN.

#include "platform/base/Math.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#define PH_BOX_RAY_SSE 1
#endif

namespace ph {

struct BoxRay {
    float origin[3];
    float inverse[3];
    int nearPlane[3]; // 0 where the ray runs towards +axis (it enters through the low bound)

    BoxRay(const Vec3& from, const Vec3& direction) {
        for (int k = 0; k < 3; ++k) {
            origin[k] = from[k];
            inverse[k] = std::fabs(direction[k]) > 1e-30f ? 1.0f / direction[k] : 1e30f;
            nearPlane[k] = inverse[k] >= 0.0f ? 0 : 1;
        }
    }

    // Bit i set when the ray meets box i within [0, tMax]; entry[i] is then the
    // distance at which it enters.
    int Meet(const float (&planes)[6][4], float tMax, float (&entry)[4]) const {
#ifdef PH_BOX_RAY_SSE
        __m128 tNear = _mm_setzero_ps();
        __m128 tFar = _mm_set1_ps(tMax);
        for (int k = 0; k < 3; ++k) {
            __m128 o = _mm_set1_ps(origin[k]);
            __m128 inv = _mm_set1_ps(inverse[k]);
            __m128 t0 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(planes[2 * k + nearPlane[k]]), o), inv);
            __m128 t1 =
                _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(planes[2 * k + 1 - nearPlane[k]]), o), inv);
            tNear = _mm_max_ps(tNear, t0);
            tFar = _mm_min_ps(tFar, t1);
        }
        _mm_storeu_ps(entry, tNear);
        return _mm_movemask_ps(_mm_cmple_ps(tNear, tFar));
#else
        int mask = 0;
        for (int i = 0; i < 4; ++i) {
            float tNear = 0.0f, tFar = tMax;
            for (int k = 0; k < 3; ++k) {
                float t0 = (planes[2 * k + nearPlane[k]][i] - origin[k]) * inverse[k];
                float t1 = (planes[2 * k + 1 - nearPlane[k]][i] - origin[k]) * inverse[k];
                tNear = std::max(tNear, t0);
                tFar = std::min(tFar, t1);
            }
            entry[i] = tNear;
            mask |= tNear <= tFar ? 1 << i : 0;
        }
        return mask;
#endif
    }
};

} // namespace ph
