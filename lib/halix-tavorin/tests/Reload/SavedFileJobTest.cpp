// A saved file's job runs at the program's priority: on a busy machine a job that gave way to every
// other program (not only to the frame) took many times as long. The class is private to the
// library: its source is compiled in here.

#include "../src/Halix/Tavorin/Reload/SavedFileJob.cpp"

#include "support/AllocationCounter.h"
#include "support/MeasuredChild.h"
#include "support/ThreadsRefused.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Halix {
namespace {

int threadNice()
{
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    EXPECT_EQ(0, errno);
    return nice;
}

TEST(SavedFileJobTest, TheTaskRunsAtThePriorityOfTheThreadThatStartedIt)
{
    int seen = -100;
    SavedFileJob job("no-such-file.ttf", [&seen](const UString&) {
        seen = threadNice();
        return true;
    }, false);
    while (!job.isDone()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(threadNice(), seen);
}

// Memory running out on the job's thread outside its task (the file's identity, say) is the job's
// failure to tell, never a job that seems to have prepared the file.
TEST(SavedFileJobTest, MemoryRunningOutOnTheJobsThreadIsItsFailure)
{
    char name[] = "/tmp/halix-saved-file-job-XXXXXX";
    const int descriptor = mkstemp(name);
    ASSERT_GE(descriptor, 0);
    close(descriptor);
    bool ran = false;
    std::exception_ptr failure;
    {
        const HalixTest::AllocationsRefused refused;
        SavedFileJob job(
            name, [&ran](const UString&) { return ran = true; }, false);
        while (!job.isDone()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        failure = job.getFailure();
    }
    std::remove(name);
    EXPECT_FALSE(ran);
    ASSERT_TRUE(failure != nullptr);
    EXPECT_THROW(std::rethrow_exception(failure), std::bad_alloc);
}

#if !defined(__SANITIZE_ADDRESS__)
// (The address sanitizer reserves terabytes of address space: a limit on it stops the sanitizer.)
// A job whose thread the system cannot start for want of memory is done, its failure the memory
// error naming the file.
TEST(SavedFileJobTest, AJobWithoutAThreadFailsNamingTheFile)
{
    const HalixTest::MeasuredRun run = HalixTest::runMeasured([]() -> std::string {
        const HalixTest::ThreadsRefused refused;
        if (!refused.isRefusing()) {
            return "no limit";
        }
        try {
            SavedFileJob job(
                "saved.png", [](const UString&) { return true; }, false);
            if (!job.isDone() || job.getFailure() == nullptr) {
                return "no failure";
            }
            std::rethrow_exception(job.getFailure());
        } catch (const MemoryAllocationFailedException& e) {
            return e.getMessage() + " | " + e.getResources();
        } catch (const std::exception& e) {
            return std::string("std::exception: ") + e.what();
        }
    });
    EXPECT_EQ(run.outcome, "Not enough memory to start the preparation of a saved file | saved.png");
}
#endif

} // namespace
} // namespace Halix
