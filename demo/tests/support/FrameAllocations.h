#pragma once

// Test support: the heap allocations of one render call of the harness's part (the frame's
// timestamp built and the target bound before counting). A warm-up frame runs first, so what a
// part builds once on its first frame does not count.

#include "support/AllocationCounter.h"

#include "PartHarness.h"

#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Time/Timestamp.h>
#include <Halix/Window/FrameTimestamp.h>

#include <cstddef>

namespace Halix {

inline std::size_t allocationsOfOneFrame(PartHarness& h, double seconds)
{
    h.render(seconds);
    const double dt = 1.0 / 60.0;
    const FrameTimestamp time(0, 0, Timestamp::seconds(dt), Timestamp::seconds(seconds), Timestamp::seconds(dt), dt);
    h.gl().bindTarget();
    const HalixTest::AllocationCounter counter;
    h.part().render(h.window(), time);
    return counter.count();
}

} // namespace Halix
