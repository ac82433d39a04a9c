// The player as a user meets it: the program run as a process with no display and no SDL variable
// in its environment, from a working folder of its own. Each case names the command, the exit
// code, one line the program must print, and the files the run leaves in the working folder; no
// case may end in a crash report, and every file left must be whole.

#include "support/TestAudio.h"

#include <Halix/Image/Image.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Halix {
namespace {

namespace fs = std::filesystem;

using TestAudio::readFile;

// The folder of the program, where it reads relative demo names from; ends in "/".
std::string programFolder()
{
    return fs::path(HALIXDEMO_PROGRAM).parent_path().string() + "/";
}

// The environment of a user without a display: no DISPLAY, WAYLAND_DISPLAY, SDL_* variable or
// message-box switch (the tests' own environment sets the headless drivers).
std::vector<std::string> headlessEnvironment()
{
    std::vector<std::string> kept;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "HALIX_NO_MSGBOX" || name.rfind("SDL_", 0) == 0) {
            continue;
        }
        kept.push_back(text);
    }
    return kept;
}

struct Outcome {
    bool exited = false;
    int exitCode = -1;
    int signal = 0;
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Runs the program in `workingFolder`; its streams go to files in `streamsFolder`. A run that
// outlives `timeout` is killed (a window nobody sees would wait for ever).
Outcome runProgram(const std::vector<std::string>& args, const std::string& workingFolder,
               const std::string& streamsFolder, std::chrono::seconds timeout = std::chrono::seconds(60))
{
    const std::string outFile = streamsFolder + "/stdout.txt";
    const std::string errFile = streamsFolder + "/stderr.txt";
    std::vector<std::string> arguments = {HALIXDEMO_PROGRAM};
    arguments.insert(arguments.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : arguments) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment = headlessEnvironment();
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(workingFolder.c_str()) != 0) {
            _exit(127);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    Outcome run;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            run.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.out = readFile(outFile);
    run.err = readFile(errFile);
    return run;
}

bool hasLineStartingWith(const std::string& text, const std::string& start)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(start, 0) == 0) {
            return true;
        }
    }
    return false;
}

std::size_t countLinesContaining(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        count += line.find(part) != std::string::npos ? 1 : 0;
    }
    return count;
}

// Every regular file below `folder`, relative and sorted.
std::vector<std::string> filesBelow(const std::string& folder)
{
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files.push_back(fs::relative(entry.path(), folder).string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// "rec/frame-00000001.png" ... for frames 1..count.
std::vector<std::string> frames(const std::string& folder, int count)
{
    std::vector<std::string> names;
    for (int frame = 1; frame <= count; ++frame) {
        char name[32];
        std::snprintf(name, sizeof(name), "frame-%08d.png", frame);
        names.push_back(folder + name);
    }
    return names;
}

// A demo of three frames at 30 fps: one clear, a 0.2 s track in music/short.wav.
const char* const threeFrames = R"({ "format": "Tavorin04",
  "general": { "music": "short.wav", "targetFps": 30, "duration": 0.1 },
  "demoparts": [ { "type": "halix.clearscreen", "duration": 1 } ] })";

struct Case {
    const char* name;
    // "{dir}" is the working folder of the run, "{bin}" the program's folder (ending in "/").
    std::vector<std::string> args;
    int exitCode;
    // The start of one line of standard output or standard error ("{dir}" and "{bin}" replaced).
    std::string line;
    // Every file the run leaves in the working folder, sorted (the demo's fixture not counted).
    std::vector<std::string> files;
    // When not empty: the text of {dir}/demo.json, written beside the data it needs (the engine
    // shaders, the fallback texture, the overlay's files, music/short.wav).
    std::string demo;
    // When set: called with {dir} after the demo is written, before the program runs (a folder in
    // the way of the record folder, say).
    std::function<void(const std::string&)> arrange = nullptr;
};

class HalixdemoProgramTest : public ::testing::Test {
protected:
    TestAudio::ScratchFolder scratch;

    // The case's working folder, with the demo's fixture when it has one.
    std::string prepare(const Case& c)
    {
        const std::string dir = scratch.file(std::string("case-") + std::to_string(++caseCount));
        fs::create_directories(dir + "/streams");
        fs::create_directories(dir + "/work");
        const std::string work = dir + "/work";
        if (!c.demo.empty()) {
            const fs::path data = fs::path(programFolder()) / "data";
            fs::create_directories(work + "/shaders");
            fs::create_directories(work + "/music");
            fs::create_directory_symlink(data / "shaders" / "halix", work + "/shaders/halix");
            fs::create_directory_symlink(data / "textures", work + "/textures");
            fs::create_directory_symlink(data / "gui", work + "/gui");
            TestAudio::writeWav(work + "/music/short.wav", std::vector<float>(8820, 0.0f), 1, 44100);
            std::ofstream(work + "/demo.json") << c.demo;
        }
        if (c.arrange) {
            c.arrange(work);
        }
        return dir;
    }

    // Runs the case and checks everything it promises.
    void check(const Case& c)
    {
        SCOPED_TRACE(c.name);
        const std::string dir = prepare(c);
        const std::string work = dir + "/work";
        const std::vector<std::string> before = filesBelow(work);
        std::vector<std::string> args;
        for (const std::string& arg : c.args) {
            args.push_back(replaceAll(replaceAll(arg, "{dir}", work), "{bin}", programFolder()));
        }
        const Outcome run = runProgram(args, work, dir + "/streams");
        const std::string output = run.out + run.err;

        ASSERT_FALSE(run.timedOut) << output;
        EXPECT_TRUE(run.exited) << "signal " << run.signal << "\n" << output;
        EXPECT_EQ(run.exitCode, c.exitCode) << output;
        const std::string line = replaceAll(replaceAll(c.line, "{dir}", work), "{bin}", programFolder());
        EXPECT_TRUE(hasLineStartingWith(run.out, line) || hasLineStartingWith(run.err, line))
            << "no line \"" << line << "\" in\n"
            << output;
        for (const char* crash : {"Tavorin crashed!", "Stack trace:", "Sanitizer", "runtime error"}) {
            EXPECT_EQ(output.find(crash), std::string::npos) << crash << "\n" << output;
        }

        std::vector<std::string> left;
        for (const std::string& file : filesBelow(work)) {
            if (std::find(before.begin(), before.end(), file) == before.end()) {
                left.push_back(file);
            }
        }
        EXPECT_EQ(left, c.files);
        // Whatever was written is whole.
        for (const std::string& file : left) {
            const std::string path = work + "/" + file;
            if (file.size() > 4 && file.compare(file.size() - 4, 4, ".png") == 0) {
                Image image;
                EXPECT_TRUE(image.createFromFile(path.c_str(), false, AspectRatio())) << file;
            } else if (file.size() > 5 && file.compare(file.size() - 5, 5, ".json") == 0) {
                EXPECT_FALSE(nlohmann::json::parse(readFile(path), nullptr, false).is_discarded()) << file;
            }
        }
    }

private:
    int caseCount = 0;
};

TEST_F(HalixdemoProgramTest, CommandLineMistakesNameTheArgumentAndExit2)
{
    const std::vector<Case> cases = {
        {"help", {"--help"}, 0, "usage: Tavorin", {}, ""},
        {"display listing", {"--displays"}, 0, "INFO [halix-tavorin] Found 1 displays!", {}, ""},
        {"unknown option", {"--inptu", "demo.json"}, 2, "Error: unknown option '--inptu'", {}, ""},
        {"demo file without -i",
         {"demo.json"},
         2,
         "Error: unexpected argument 'demo.json' (a demo file is given with -i FILE)",
         {},
         ""},
        {"negative record size", {"-e", "-5", "10"}, 2, "Error: invalid --record size '-5 10'", {}, ""},
        {"record size 0", {"-e", "0", "0"}, 2, "Error: invalid --record size '0 0'", {}, ""},
        {"record side above 16384", {"-e", "16385", "90"}, 2, "Error: invalid --record size '16385 90'", {}, ""},
        {"record size with a unit", {"-e", "160px", "90"}, 2, "Error: invalid --record size '160px 90'", {}, ""},
        {"record size cut short", {"-e", "160"}, 2, "Error: missing value for --record (RESW RESH)", {}, ""},
        {"value missing", {"-k", "-i"}, 2, "Error: missing value for --input (FILE)", {}, ""},
        {"option given twice", {"-k", "--skipdialog"}, 2, "Error: option '--skipdialog' given twice", {}, ""},
        {"value not in the list",
         {"-p", "production"},
         2,
         "Error: Invalid argument for --playmode: production (use Production or Development)",
         {},
         ""},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

TEST_F(HalixdemoProgramTest, MistakesInTheDemoEndWithOneLineAndExit1)
{
    const std::vector<std::string> record = {"-k", "-e", "32", "18", "-O", "rec/", "-i"};
    const auto recordDemo = [&record](const std::string& demo) {
        std::vector<std::string> args = record;
        args.push_back(demo);
        return args;
    };
    const std::vector<Case> cases = {
        {"missing demo in the program's folder",
         recordDemo("nothing.json"),
         1,
         "Error: FileNotFoundException: Cannot find JSON file! [{bin}nothing.json]",
         {},
         ""},
        {"missing demo by absolute name",
         recordDemo("{dir}/nothing.json"),
         1,
         "Error: FileNotFoundException: Cannot find JSON file! [{dir}/nothing.json]",
         {},
         ""},
        // Nothing but a regular file is read: a FIFO blocked the open, /dev/zero filled the memory,
        // a folder was reported as malformed text.
        {"demo that is a FIFO",
         recordDemo("{dir}/fifo.json"),
         1,
         "Error: FileNotFoundException: Cannot read JSON file: it is not a regular file [{dir}/fifo.json]",
         {},
         "",
         [](const std::string& dir) { ASSERT_EQ(mkfifo((dir + "/fifo.json").c_str(), 0600), 0); }},
        {"demo linked to /dev/zero",
         recordDemo("{dir}/zero.json"),
         1,
         "Error: FileNotFoundException: Cannot read JSON file: it is not a regular file [{dir}/zero.json]",
         {},
         "",
         [](const std::string& dir) { fs::create_symlink("/dev/zero", dir + "/zero.json"); }},
        {"demo that is a folder",
         recordDemo("{dir}/folder.json"),
         1,
         "Error: FileNotFoundException: Cannot read JSON file: it is a folder [{dir}/folder.json]",
         {},
         "",
         [](const std::string& dir) { fs::create_directory(dir + "/folder.json"); }},
        {"JSON syntax error",
         recordDemo("demo.json"),
         1,
         "Error: IllegalFormatException: Failed to parse JSON structure! Check against JSON lint. "
         "[{dir}/demo.json: line 3, column 22]",
         {},
         "{\n  \"format\": \"Tavorin04\",\n  \"demoparts\": [ {}, ]\n}"},
        {"JSON of another kind (a beats file)",
         recordDemo("demo.json"),
         1,
         "Error: IllegalFormatException: Cannot read required field \"root.format\"!",
         {},
         R"({ "bpm": 120, "offset": 0, "frameRate": 100, "kick": [0.5] })"},
        {"unknown part type",
         recordDemo("demo.json"),
         1,
         "Error: ObjectNotFoundException: Cannot find DemoPart with given type! [type = \"halix.nosuchpart\"]",
         {},
         R"({ "format": "Tavorin04", "demoparts": [ { "type": "halix.nosuchpart", "duration": 1 } ] })"},
        {"missing music",
         recordDemo("demo.json"),
         1,
         "Error: FileNotFoundException: Cannot load audio file [{dir}/music/gone.wav]",
         {},
         replaceAll(threeFrames, "short.wav", "gone.wav")},
        {"music that is a FIFO",
         recordDemo("demo.json"),
         1,
         "Error: IllegalFormatException: Cannot decode audio file: it is not a regular file [{dir}/music/fifo.wav]",
         {},
         replaceAll(threeFrames, "short.wav", "fifo.wav"),
         [](const std::string& dir) { ASSERT_EQ(mkfifo((dir + "/music/fifo.wav").c_str(), 0600), 0); }},
        {"music that is no audio",
         recordDemo("demo.json"),
         1,
         "Error: IllegalFormatException: Cannot decode audio file",
         {},
         replaceAll(threeFrames, "short.wav", "../shaders/halix/render/2d/blit.330.frag")},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

TEST_F(HalixdemoProgramTest, HeadlessRunsNeedNoVariables)
{
    const std::vector<Case> cases = {
        {"record of a demo named absolutely",
         {"-k", "-e", "32", "18", "-O", "rec/", "-i", "{dir}/demo.json"},
         0,
         "INFO [halix-3d] No display (",
         frames("rec/", 3),
         threeFrames},
        {"demo found in the working folder",
         {"-k", "-e", "32", "18", "-i", "demo.json", "-O", "{dir}/frames"},
         0,
         "  Input: {dir}/demo.json",
         frames("frames/", 3),
         threeFrames},
        {"setup window skipped",
         {"-U", "-w", "-p", "Production", "-i", "demo.json"},
         0,
         "INFO [halix-tavorin] No display shows the setup window",
         {},
         threeFrames},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

// One recording's log: one pair of banners, one line for the cursors the headless driver lacks,
// no sound library chatter, the player's description on one line.
TEST_F(HalixdemoProgramTest, TheLogOfARecordingIsQuiet)
{
    const Case c{"quiet", {}, 0, "", {}, threeFrames};
    const std::string dir = prepare(c);
    const Outcome run =
        runProgram({"-k", "-e", "32", "18", "-O", "rec/", "-i", "demo.json"}, dir + "/work", dir + "/streams");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(countLinesContaining(run.out, " Logging started"), 1u) << run.out;
    EXPECT_EQ(countLinesContaining(run.out, " Logging ended"), 1u) << run.out;
    EXPECT_LE(countLinesContaining(run.out, "System cursor"), 1u) << run.out;
    EXPECT_EQ(countLinesContaining(run.out + run.err, "ALSA lib"), 0u) << run.err;
    EXPECT_TRUE(hasLineStartingWith(run.out, "INFO [halix-tavorin] Halix::DemoPlayer(==== Player model ==== playState"))
        << run.out;
}

} // namespace
} // namespace Halix
