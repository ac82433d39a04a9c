#pragma once

#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Math/Vector2.h>
#include <Halix/Math/Vector3.h>
#include <Halix/Tavorin/Beat/BeatState.h>

#include <algorithm>
#include <cstdint>

namespace Halix {

// The arithmetic the beat-driven parts of this production share: counting beats on the clock's
// grid, deterministic pseudo-random values per beat step, the camera dolly and the pixel-space
// projection of the full-screen parts. Header code; allocates nothing.
class BeatStep {
public:
    // The beat count since the first beat of the grid: bar x beats per bar + beat in bar, with
    // negative counters counting as 0 and a bar length below 1 as 1.
    static int32_t beatIndex(const BeatState& state)
    {
        return std::max(0, state.bar) * std::max(1, state.beatsPerBar) + std::max(0, state.beatInBar);
    }

    // The step a beat falls in when a new value is drawn every `everyBeats` beats (below 1 counts
    // as 1).
    static int32_t stepIndex(int32_t beat, int32_t everyBeats) { return beat / std::max(1, everyBeats); }

    // A well-mixing 32-bit integer hash (the "lowbias32" constants); wraps by design.
    static uint32_t hash(uint32_t n)
    {
        n ^= n >> 16;
        n *= 0x7FEB352Du;
        n ^= n >> 15;
        n *= 0x846CA68Bu;
        n ^= n >> 16;
        return n;
    }

    // A value in [-1, 1) from the low 24 bits of hash(n), in single precision.
    static float unitSigned(uint32_t n)
    {
        return static_cast<float>(hash(n) & 0xFFFFFFu) * (1.0f / 16777216.0f) * 2.0f - 1.0f;
    }

    static float clamp01(float value) { return std::min(1.0f, std::max(0.0f, value)); }

    // The camera travel from `start` to `end`: smoothstep of the progress (0..1) plus the beat
    // pulse's share, clamped so the wobble never leaves the segment.
    static Vector3f dolly(const Vector3f& start, const Vector3f& end, float progress, float wobble, float pulse)
    {
        const float p = clamp01(progress);
        const float k = clamp01(p * p * (3.0f - 2.0f * p) + wobble * pulse);
        return Vector3f(start.x + (end.x - start.x) * k, start.y + (end.y - start.y) * k,
                        start.z + (end.z - start.z) * k);
    }

    // Maps pixel x 0..w and y 0..h onto -1..1, with the depth terms of the range 0.1 to 100 (row by
    // row, as the shader upload expects).
    static Matrix4x4f pixelProjection(const Vector2f& size)
    {
        Matrix4x4f matrix = Matrix4x4f::Identity();
        matrix.m[0] = 2.0f / size.x;
        matrix.m[3] = -(size.x + 0.0f) / size.x;
        matrix.m[5] = 2.0f / size.y;
        matrix.m[7] = -(0.0f + size.y) / size.y;
        matrix.m[10] = 2.0f / (100.0f - 0.1f);
        matrix.m[11] = -(100.0f + 0.1f) / (100.0f - 0.1f);
        return matrix;
    }
};

} // namespace Halix
