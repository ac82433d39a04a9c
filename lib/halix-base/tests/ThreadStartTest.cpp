#include <Halix/System/ThreadStart.h>

#include <Halix/System/Exceptions.h>

#include "support/MeasuredChild.h"
#include "support/ThreadsRefused.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

#if !defined(__SANITIZE_ADDRESS__)
// (The address sanitizer reserves terabytes of address space: a limit on it stops the sanitizer.)
// A thread the system refuses for want of memory is the memory error naming what it was for, for a
// thread as for an asynchronous job; a thread that can start runs.
TEST(ThreadStartTest, AStartRefusedForWantOfMemoryIsTheMemoryError)
{
    struct Case
    {
        const char* name;
        std::function<void()> start;
    };
    const Case cases[] = {
        {"thread",
         [] {
             Halix::startThread(
                 "halix-base", "the test's worker", [] {}, "test.txt")
                 .join();
         }},
        {"asynchronous job",
         [] {
             Halix::startAsync(
                 "halix-base", "the test's worker", [] {}, "test.txt")
                 .get();
         }},
    };
    for (const Case& c : cases) {
        const HalixTest::MeasuredRun run = HalixTest::runMeasured([&]() -> std::string {
            c.start();
            HalixTest::ThreadsRefused refused;
            if (!refused.isRefusing()) {
                return "no limit";
            }
            try {
                c.start();
                return "started";
            } catch (const Halix::MemoryAllocationFailedException& e) {
                return e.getComponent() + " | " + e.getMessage() + " | " + e.getResources();
            } catch (const std::system_error& e) {
                return std::string("std::system_error: ") + e.what();
            }
        });
        EXPECT_EQ(run.outcome, "halix-base | Not enough memory to start the test's worker | test.txt") << c.name;
    }
}
#endif

} // namespace
