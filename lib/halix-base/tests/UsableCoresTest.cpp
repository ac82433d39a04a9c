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
    for (const int pinned : {1, 2}) {
        int counted = 0;
        ASSERT_TRUE(HalixTest::runPinned(pinned, [&] { counted = UsableCores::get(); }));
        EXPECT_EQ(counted, std::min(pinned, allowed)) << "pinned to " << pinned;
    }
}
