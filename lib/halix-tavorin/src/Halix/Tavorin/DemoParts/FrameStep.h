#pragma once

// Internal to libhalix-tavorin: the bounded time step of parts that simulate frame by frame.

namespace Halix::FrameStep {

// The step from `last` to `t`, limited to 0..maxStep (a jump back gives 0, a seek forwards at
// most maxStep; not-a-number gives 0); `last` becomes t.
inline float next(float t, float& last, float maxStep)
{
    const float step = t - last;
    last = t;
    if (!(step > 0.0f)) {
        return 0.0f;
    }
    return step > maxStep ? maxStep : step;
}

} // namespace Halix::FrameStep
