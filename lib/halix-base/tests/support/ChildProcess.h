#pragma once

// Runs code in a forked child with its standard output captured: for what must happen in a fresh
// process (the logger's first use, its end at exit) or ends the process (the terminate handler).

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <regex>
#include <string>

namespace HalixTest {

struct ChildResult
{
    std::string output;
    int status = 0;

    bool exitedWith(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
    bool killedBy(int signal) const { return WIFSIGNALED(status) && WTERMSIG(status) == signal; }
};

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
        close(fds[1]);
        body();
        std::exit(0);
    }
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

// Replaces what changes from run to run in log output: the date-time stamp becomes "<now>", the
// millisecond count " [N ms]".
inline std::string normalizeLog(const std::string& text)
{
    static const std::regex stamp(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
    static const std::regex millis(R"( \[-?\d+ ms\])");
    return std::regex_replace(std::regex_replace(text, stamp, "<now>"), millis, " [N ms]");
}

} // namespace HalixTest
