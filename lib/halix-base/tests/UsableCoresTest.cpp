// The processors a program may use are those its affinity allows (taskset, a container's CPU set),
// not the machine's.

#include <Halix/System/UsableCores.h>

#include "support/PinnedThread.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Halix;

TEST(UsableCoresTest, CountsTheProcessorsTheAffinityAllows)
{
    const int allowed = HalixTest::allowedProcessorCount();
    ASSERT_GE(allowed, 1);
    EXPECT_EQ(UsableCores::get(), allowed);
    EXPECT_GE(UsableCores::getMachine(), allowed);
    EXPECT_GE(UsableCores::getRunningThreads(), 1) << "the caller runs";
    EXPECT_GE(UsableCores::getIdle(), 0);
    EXPECT_LT(UsableCores::getIdle(), allowed);
    for (const int pinned : {1, 2}) {
        int counted = 0;
        int idle = -1;
        ASSERT_TRUE(HalixTest::runPinned(pinned, [&] {
            counted = UsableCores::get();
            idle = UsableCores::getIdle();
        }));
        EXPECT_EQ(counted, std::min(pinned, allowed)) << "pinned to " << pinned;
        // The caller's own processor is never free for it.
        EXPECT_GE(idle, 0) << "pinned to " << pinned;
        EXPECT_LT(idle, counted) << "pinned to " << pinned;
    }
}
