#pragma once

// Runs code in a forked child with its standard output and standard error captured together: for what must happen in a
// fresh process (the logger's first use, its end at exit) or ends the process (the terminate handler).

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
