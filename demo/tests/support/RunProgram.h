#pragma once

// Runs halixdemo as a separate process, exactly as a user runs it, and collects what it wrote.

#include "support/TestAudio.h"

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace Halix::TestAudio {

struct RunResult {
    // False when the program ended through a signal (the shell reports 128 + the signal).
    bool exited = false;
    int exitCode = -1;
    int signal = 0;
    std::string out;
    std::string err;
};

// Each argument is quoted for the shell; the streams go through files in `folder`.
inline RunResult runProgram(const std::vector<std::string>& args, const ScratchFolder& folder)
{
    std::string command = std::string("'") + HALIXDEMO_PROGRAM + "'";
    for (const std::string& arg : args) {
        command += " '" + arg + "'";
    }
    const std::string outFile = folder.file("stdout.txt");
    const std::string errFile = folder.file("stderr.txt");
    command += " >'" + outFile + "' 2>'" + errFile + "'";
    const int status = std::system(command.c_str());
    RunResult result;
    result.exited = WIFEXITED(status) && WEXITSTATUS(status) < 128;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFEXITED(status) && WEXITSTATUS(status) > 128 ? WEXITSTATUS(status) - 128 : 0;
    result.out = readFile(outFile);
    result.err = readFile(errFile);
    return result;
}

} // namespace Halix::TestAudio
