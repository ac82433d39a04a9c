// A saved file's job runs at the program's priority: on a busy machine a job that gave way to every
// other program (not only to the frame) took many times as long. The class is private to the
// library: its source is compiled in here.

#include "../src/Halix/Tavorin/Reload/SavedFileJob.cpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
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

} // namespace
} // namespace Halix
