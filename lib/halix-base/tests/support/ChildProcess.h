#pragma once

// Runs code in a child process with its standard output and standard error captured together: for what ends the
// process (the terminate handler) or must happen in a process of its own (runInChild), or in one that has done nothing
// else before (runInFreshProcess: the logger's first use and its end at exit).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

namespace HalixTest {

struct ChildResult
{
    std::string output;
    int status = 0;

    bool exitedWith(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
    bool killedBy(int signal) const { return WIFSIGNALED(status) && WTERMSIG(status) == signal; }
};

// What the child `pid` writes into the pipe `fds` until it ends, and how it ended.
inline ChildResult collectChild(pid_t pid, const int (&fds)[2])
{
    close(fds[1]);
    ChildResult result;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fds[0], buffer, sizeof(buffer))) > 0)
    {
        result.output.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    waitpid(pid, &result.status, 0);
    return result;
}

// The child runs body() and then exit(0), so exit-time clean-ups run as in a real program.
template <typename Body>
ChildResult runInChild(Body body)
{
    // Whatever the parent buffered must not be written a second time by the child.
    std::cout.flush();
    std::fflush(nullptr);
    int fds[2];
    if (pipe(fds) != 0)
    {
        std::abort();
    }
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[1]);
        body();
        std::exit(0);
    }
    return collectChild(pid, fds);
}

// The variable that tells a new run of the test program which call of runInFreshProcess runs its body: "<call> <fd>
// <test>", the output going to descriptor <fd>.
constexpr const char* freshProcessVariable = "HALIX_TEST_FRESH_PROCESS";

// The number of this call of runInFreshProcess within the current test, from 1, and the test's full name. One count
// for every body type: each lambda makes a function template of its own.
inline int countFreshProcessCall(std::string& name)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    name = std::string(test->test_suite_name()) + "." + test->name();
    static std::string countedTest;
    static int calls = 0;
    if (countedTest != name)
    {
        countedTest = name;
        calls = 0;
    }
    return ++calls;
}

// As runInChild, but body() runs in a new run of this test program that runs the current test alone: a fork of a
// program that ran other tests before carries their process-wide state (a logger already started, its banner
// written), a new run has only what this test did up to the call. That run repeats the test up to this call (its
// earlier calls of runInFreshProcess run as runInChild does), runs body() and exits with 0; what it writes before
// body() is not captured.
template <typename Body>
ChildResult runInFreshProcess(Body body)
{
    std::string name;
    const int call = countFreshProcessCall(name);

    if (const char* wanted = std::getenv(freshProcessVariable))
    {
        int wantedCall = 0;
        int fd = -1;
        int consumed = 0;
        if (std::sscanf(wanted, "%d %d %n", &wantedCall, &fd, &consumed) == 2 && name == wanted + consumed)
        {
            if (call != wantedCall)
            {
                return runInChild(body);
            }
            std::cout.flush();
            std::fflush(nullptr);
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
            close(fd);
            body();
            std::exit(0);
        }
    }

    std::cout.flush();
    std::fflush(nullptr);
    int fds[2];
    if (pipe(fds) != 0)
    {
        std::abort();
    }
    const std::string spec = std::to_string(call) + " " + std::to_string(fds[1]) + " " + name;
    const std::string filter = "--gtest_filter=" + name;
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(fds[0]);
        const int nothing = open("/dev/null", O_WRONLY);
        dup2(nothing, STDOUT_FILENO);
        dup2(nothing, STDERR_FILENO);
        setenv(freshProcessVariable, spec.c_str(), 1);
        // The new run writes no reports of its own and runs its one test once.
        unsetenv("GTEST_OUTPUT");
        unsetenv("XML_OUTPUT_FILE");
        unsetenv("TEST_PREMATURE_EXIT_FILE");
        unsetenv("GTEST_SHARD_INDEX");
        unsetenv("GTEST_TOTAL_SHARDS");
        execl("/proc/self/exe", "test-fresh-process", filter.c_str(), "--gtest_also_run_disabled_tests",
              "--gtest_repeat=1", "--gtest_shuffle=0", static_cast<char*>(nullptr));
        _exit(127);
    }
    return collectChild(pid, fds);
}

// Whether text holds, from pos on, the given shape: 'd' stands for any decimal digit, every other
// character for itself.
inline bool hasShape(const std::string& text, size_t pos, const std::string& shape)
{
    if (pos + shape.size() > text.size())
    {
        return false;
    }
    for (size_t i = 0; i < shape.size(); ++i)
    {
        const char c = text[pos + i];
        if (shape[i] == 'd' ? (c < '0' || c > '9') : c != shape[i])
        {
            return false;
        }
    }
    return true;
}

// Replaces what changes from run to run in log output: the date-time stamp becomes "<now>", the
// millisecond count " [N ms]".
inline std::string normalizeLog(const std::string& text)
{
    const std::string stamp = "dddd-dd-dd dd:dd:dd";
    std::string result;
    size_t pos = 0;
    while (pos < text.size())
    {
        if (hasShape(text, pos, stamp))
        {
            result += "<now>";
            pos += stamp.size();
            continue;
        }
        if (text.compare(pos, 2, " [") == 0)
        {
            size_t end = pos + 2;
            if (end < text.size() && text[end] == '-')
            {
                ++end;
            }
            const size_t digits = end;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            {
                ++end;
            }
            if (end > digits && text.compare(end, 4, " ms]") == 0)
            {
                result += " [N ms]";
                pos = end + 4;
                continue;
            }
        }
        result += text[pos++];
    }
    return result;
}

// The N of the first decorated line that contains marker, or nothing.
inline std::optional<int> millisecondsAfter(const std::string& output, const std::string& marker)
{
    const size_t found = output.find(marker + " [");
    if (found == std::string::npos)
    {
        return std::nullopt;
    }
    return std::stoi(output.substr(found + marker.size() + 2));
}

} // namespace HalixTest
