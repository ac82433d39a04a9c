// The player as a user meets it: the program run as a process with no display and no SDL variable
// in its environment, from a working folder of its own. Each case names the command, the exit
// code, one line the program must print, and the files the run leaves in the working folder; no
// case may end in a crash report, and every file left must be whole.

#include "support/FramePixels.h"
#include "support/TestAudio.h"
#include "support/VideoReadBack.h"

#include <Halix/Image/Image.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>
#include <Halix/Tavorin/Record/InterruptSignals.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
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
    // From the signal sent (RunOptions) to the end of the program, and the longest time one of its
    // threads spent meanwhile ready to run but waiting for a processor (a busy machine's share).
    std::chrono::milliseconds afterSignal{0};
    std::chrono::milliseconds waitedForAProcessor{0};
    std::string out;
    std::string err;
    // The program's peak resident memory.
    long peakResidentKb = 0;
};

struct RunOptions {
    // The program and its first arguments.
    std::vector<std::string> program = {HALIXDEMO_PROGRAM};
    // Added to the headless environment ("NAME=value").
    std::vector<std::string> environment = {};
    // When not 0: sent `signalAfter` after the start, once `signalWhen` (when set) holds.
    int signal = 0;
    std::chrono::milliseconds signalAfter{0};
    std::function<bool()> signalWhen = nullptr;
    // When set: called with the program's process id at every look at the running program.
    std::function<void(pid_t)> whileRunning = nullptr;
    std::chrono::seconds timeout{300};
};

// Per thread of `process`, the nanoseconds it has spent ready to run but waiting for a processor
// (the second field of its schedstat), kept at the largest value seen in `waits`.
void readProcessorWaits(pid_t process, std::map<std::string, long long>& waits)
{
    std::error_code error;
    const std::string tasks = "/proc/" + std::to_string(process) + "/task";
    for (fs::directory_iterator task(tasks, error), end; !error && task != end; task.increment(error)) {
        std::ifstream stats(task->path() / "schedstat");
        long long running = 0;
        long long waiting = 0;
        if (stats >> running >> waiting) {
            long long& kept = waits[task->path().filename().string()];
            kept = std::max(kept, waiting);
        }
    }
}

// Runs the program in `workingFolder`; its streams go to files in `streamsFolder`. A run that
// outlives `timeout` is killed (a window nobody sees would wait for ever): the timeout only catches a
// hang, so it is minutes, which a run that still makes progress never needs even on a busy machine.
Outcome runProgram(const std::vector<std::string>& args, const std::string& workingFolder,
                   const std::string& streamsFolder, const RunOptions& options = RunOptions())
{
    const std::string outFile = streamsFolder + "/stdout.txt";
    const std::string errFile = streamsFolder + "/stderr.txt";
    std::vector<std::string> arguments = options.program;
    arguments.insert(arguments.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : arguments) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment = headlessEnvironment();
    environment.insert(environment.end(), options.environment.begin(), options.environment.end());
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    // A test program started as a shell's background job ignores SIGINT, and the program keeps a
    // signal ignored that it finds ignored: the run gets the default actions. The two are blocked
    // across the fork, so that a signal sent at once waits until the child has reset them.
    sigset_t stopSignals;
    sigset_t previousMask;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, &previousMask);
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(workingFolder.c_str()) != 0) {
            _exit(127);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    Outcome run;
    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + options.timeout;
    std::chrono::steady_clock::time_point signalled{};
    // Per thread: the processor waits when the signal was sent, and the latest seen since.
    std::map<std::string, long long> waitsAtSignal;
    std::map<std::string, long long> waits;
    rusage usage{};
    while (wait4(child, &status, WNOHANG, &usage) == 0) {
        const auto now = std::chrono::steady_clock::now();
        if (options.signal != 0 && signalled == std::chrono::steady_clock::time_point{} &&
            now >= start + options.signalAfter && (!options.signalWhen || options.signalWhen())) {
            readProcessorWaits(child, waitsAtSignal);
            waits = waitsAtSignal;
            kill(child, options.signal);
            signalled = now;
        } else if (signalled != std::chrono::steady_clock::time_point{}) {
            readProcessorWaits(child, waits);
        }
        if (options.whileRunning) {
            options.whileRunning(child);
        }
        if (now > deadline) {
            kill(child, SIGKILL);
            wait4(child, &status, 0, &usage);
            run.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(options.signal != 0 ? 1 : 20));
    }
    if (signalled != std::chrono::steady_clock::time_point{}) {
        run.afterSignal =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
        long long longest = 0;
        for (const auto& [thread, waited] : waits) {
            const auto before = waitsAtSignal.find(thread);
            longest = std::max(longest, waited - (before == waitsAtSignal.end() ? 0 : before->second));
        }
        run.waitedForAProcessor =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(longest));
    }
    run.peakResidentKb = usage.ru_maxrss;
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
    // shaders, the fallback texture, the overlay's files, the default TrueType font,
    // music/short.wav).
    std::string demo;
    // When set: called with {dir} after the demo is written, before the program runs (a folder in
    // the way of the record folder, say).
    std::function<void(const std::string&)> arrange = nullptr;
    // Added to the environment ("NAME=value").
    std::vector<std::string> environment = {};
    // When set: called with {dir} after the run, for what `files` cannot say (files replaced).
    std::function<void(const std::string&)> verify = nullptr;
    // When not empty: the program run in place of halixdemo (a probe).
    std::string program = {};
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
            fs::create_directory_symlink(data / "fonts", work + "/fonts");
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
        RunOptions options;
        options.environment = c.environment;
        if (!c.program.empty()) {
            options.program = {c.program};
        }
        const Outcome run = runProgram(args, work, dir + "/streams", options);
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
        if (c.exitCode == 1) {
            // A mistake is told once, in one line, without the program's own source locations.
            EXPECT_EQ(countLinesContaining(run.err, "Error:"), 1u) << run.err;
            EXPECT_FALSE(hasLineStartingWith(run.err, "  in ")) << run.err;
        }
        // What went wrong is told where people and scripts look for it.
        for (const char* problem : {"Error:", "ERROR ", "WARNING ", "usage: "}) {
            if (c.exitCode == 0 && std::string(problem) == "usage: ") {
                continue; // --help's own text
            }
            EXPECT_FALSE(hasLineStartingWith(run.out, problem)) << problem << " on standard output\n" << run.out;
        }
        if (c.verify) {
            c.verify(work);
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
        {"check and record", {"--check", "-e", "16", "16"}, 2,
         "Error: --check and --record exclude each other (a check records nothing)", {}, ""},
        {"verbose without a check", {"-k", "-v"}, 2, "Error: --verbose applies to --check only", {}, ""},
        {"negative playback range", {"-k", "-r", "-1:0.5"}, 2,
         "Error: Invalid argument for --playbackrange: -1:0.5 (use START or START:END in seconds)", {}, ""},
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

// The three-frame demo with `part` as its one part entry.
std::string withPart(const std::string& part)
{
    return replaceAll(threeFrames, R"({ "type": "halix.clearscreen", "duration": 1 })", part);
}

// The three-frame demo drawn by the EgaJs script js/`source`.
std::string withScript(const std::string& source)
{
    return withPart(R"({ "type": "frostane311.egajs", "duration": 1,
                         "params": { "source": ")" +
                    source + R"(", "resolution": [16, 9] } })");
}

// The three-frame demo drawn by the shader shaders/broken.330.frag, and a text of it that does not compile.
std::string withShader()
{
    return withPart(R"({ "type": "halix.shadertoy", "duration": 1,
                         "params": { "shader": { "fragment": "broken.330.frag" }, "channel": [] } })");
}
const char* const shaderSyntaxError = "#version 330 core\nout vec4 fragColor;\nvoid main() { oops }\n";
const char* const throwingScript = "function (t, fb, first) { throw new Error('boom'); }";

// Writes `text` into {dir}/`name`, its folders made.
std::function<void(const std::string&)> writing(const std::string& name, const std::string& text)
{
    return [name, text](const std::string& dir) {
        fs::create_directories(fs::path(dir + "/" + name).parent_path());
        std::ofstream(dir + "/" + name) << text;
    };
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
        {"missing demo in both folders",
         recordDemo("nothing.json"),
         1,
         "Error: FileNotFoundException: Cannot find the demo file in the program's folder ({bin}nothing.json) or "
         "the working folder ({dir}/nothing.json)! [nothing.json]",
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
         "Error: ObjectNotFoundException: Cannot find DemoPart with given type \"halix.nosuchpart\" in field "
         "\"root.demoparts[0].type\"! [{dir}/demo.json]",
         {},
         R"({ "format": "Tavorin04", "demoparts": [ { "type": "halix.nosuchpart", "duration": 1 } ] })"},
        {"missing music",
         recordDemo("demo.json"),
         1,
         "Error: FileNotFoundException: Cannot load audio file [{dir}/music/gone.wav] (field \"root.general.music\") "
         "[{dir}/demo.json]",
         {},
         replaceAll(threeFrames, "short.wav", "gone.wav")},
        {"music that is a FIFO",
         recordDemo("demo.json"),
         1,
         "Error: IllegalFormatException: Cannot decode audio file: it is not a regular file [{dir}/music/fifo.wav]",
         {},
         replaceAll(threeFrames, "short.wav", "fifo.wav"),
         [](const std::string& dir) { ASSERT_EQ(mkfifo((dir + "/music/fifo.wav").c_str(), 0600), 0); }},
        {"negative duration",
         recordDemo("demo.json"),
         1,
         "Error: IllegalFormatException: Invalid value (-5) in field \"root.general.duration\"! Must be from 0 to 1e9 "
         "seconds. [{dir}/demo.json]",
         {},
         replaceAll(threeFrames, "\"duration\": 0.1", "\"duration\": -5")},
        {"music that is no audio",
         recordDemo("demo.json"),
         1,
         "Error: IllegalFormatException: Cannot decode audio file",
         {},
         replaceAll(threeFrames, "short.wav", "../shaders/halix/render/2d/blit.330.frag")},
        // The author's shaders and scripts are the demo's files too: their mistakes are not crashes.
        {"shader with a syntax error",
         recordDemo("demo.json"),
         1,
         "Error: IllegalFormatException: Shader compilation failed [{dir}/shaders/broken.330.frag (fragment "
         "shader): 0:3(",
         {},
         withShader(),
         writing("shaders/broken.330.frag", shaderSyntaxError)},
        {"shader with a syntax error, played in production",
         {"-k", "-p", "Production", "-i", "demo.json"},
         1,
         "Error: IllegalFormatException: Shader compilation failed [{dir}/shaders/broken.330.frag (fragment "
         "shader): 0:3(",
         {},
         withShader(),
         writing("shaders/broken.330.frag", shaderSyntaxError)},
        {"script that throws",
         recordDemo("demo.json"),
         1,
         "Error: IllegalFormatException: Duktape JavaScript error [{dir}/js/throws.js: Error: boom] (field "
         "\"root.demoparts[0].params.source\") [{dir}/demo.json]",
         {},
         withScript("throws.js"),
         writing("js/throws.js", throwingScript)},
        {"script that throws, played in production",
         {"-k", "-p", "Production", "-i", "demo.json"},
         1,
         "Error: IllegalFormatException: Duktape JavaScript error [{dir}/js/throws.js: Error: boom] (field "
         "\"root.demoparts[0].params.source\") [{dir}/demo.json]",
         {},
         withScript("throws.js"),
         writing("js/throws.js", throwingScript)},
        {"script whose error runs out of time when told",
         recordDemo("demo.json"),
         1,
         "Error: IllegalFormatException: Duktape JavaScript error [{dir}/js/endless.js: RangeError: execution "
         "timeout (the call ran longer than 2 s)] (field \"root.demoparts[0].params.source\") [{dir}/demo.json]",
         {},
         withScript("endless.js"),
         writing("js/endless.js", "function (t, fb, first) { throw { toString: function () { for (;;) {} } }; }")},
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

// The "Input:" line names the file that plays, absolute, however -i named it. A relative name
// both the program's folder and the working folder hold plays from the program's folder, with one
// WARNING naming that file and how to name the other; "./" names the working folder's. A demo
// named relatively with ".." lies outside the program's folder as its absolute name does, so the
// engine's own shaders and textures come from the program's data folder.
TEST_F(HalixdemoProgramTest, TheInputLineNamesTheFileThatPlays)
{
    const std::string bundled = programFolder() + "data/tavorin.json";
    ASSERT_TRUE(fs::exists(bundled));
    // The working folder gets data/tavorin.json of its own (a demo that brings no engine data),
    // and the same demo as demo.json.
    const auto ownDemos = [](const std::string& work) {
        fs::create_directories(work + "/data/music");
        fs::create_directories(work + "/music");
        TestAudio::writeWav(work + "/data/music/short.wav", std::vector<float>(8820, 0.0f), 1, 44100);
        TestAudio::writeWav(work + "/music/short.wav", std::vector<float>(8820, 0.0f), 1, 44100);
        std::ofstream(work + "/data/tavorin.json") << threeFrames;
        std::ofstream(work + "/demo.json") << threeFrames;
    };
    const std::string warning = "WARNING [halix-tavorin] data/tavorin.json is in the program's folder and in the "
                                "working folder: playing " +
                                bundled + " (the program's folder comes first); name the other ./data/tavorin.json";
    struct InputCase {
        const char* name;
        // "{dir}" is the working folder; "{up}" the way from the program's folder up to "/".
        std::string input;
        // The line's file ("{dir}" replaced).
        std::string plays;
        bool warned;
    };
    const std::vector<InputCase> cases = {
        {"in both folders", "data/tavorin.json", bundled, true},
        {"the working folder's named with ./", "./data/tavorin.json", "{dir}/data/tavorin.json", false},
        {"in the working folder only", "demo.json", "{dir}/demo.json", false},
        {"with .. in the working folder", "data/../demo.json", "{dir}/demo.json", false},
        {"with .. from the program's folder", "{up}{dir}/demo.json", "{dir}/demo.json", false},
        {"absolute with ..", "{dir}/data/../demo.json", "{dir}/demo.json", false},
    };
    std::string up;
    for (const fs::path& part : fs::path(programFolder()).parent_path().relative_path()) {
        (void)part;
        up += "../";
    }
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Case setup{c.name, {}, 0, "", {}, "", ownDemos};
        const std::string dir = prepare(setup);
        const std::string work = dir + "/work";
        const std::string input =
            replaceAll(replaceAll(c.input, "{up}{dir}/", up + work.substr(1) + "/"), "{dir}", work);
        // -v: a check prints its INFO lines, the "Input:" line among them, only when asked.
        const Outcome run = runProgram({"--check", "-v", "-i", input}, work, dir + "/streams");
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        const std::string line = "  Input: " + replaceAll(c.plays, "{dir}", work);
        EXPECT_NE(("\n" + run.out).find("\n" + line + "\n"), std::string::npos) << line << "\n" << run.out;
        EXPECT_EQ(countLinesContaining(run.err, "WARNING "), c.warned ? 1u : 0u) << run.err;
        if (c.warned) {
            EXPECT_TRUE(hasLineStartingWith(run.err, warning)) << run.err;
        }
    }
}

// A demo kept in a folder of the program's data/ brings no engine data: the guide's first example
// copied there with its music plays from its name relative to the program's folder, the engine's
// shaders and the overlay's data taken from the program's data/ as for a demo kept anywhere else.
TEST_F(HalixdemoProgramTest, ADemoInAFolderOfTheProgramsDataFindsTheEnginesData)
{
    const std::string name = "check-" + std::to_string(getpid());
    const std::string folder = programFolder() + "data/" + name;
    struct Removed
    {
        std::string folder;
        ~Removed() { fs::remove_all(folder); }
    } removed{folder};
    fs::create_directories(folder + "/music");
    fs::copy_file(std::string(HALIX_DOCS_DIR) + "/examples/01-first.json", folder + "/01-first.json");
    TestAudio::writeWav(folder + "/music/song.wav", std::vector<float>(8820, 0.0f), 1, 44100);
    const std::string work = scratch.file("in-program-data");
    fs::create_directories(work + "/streams");
    const Outcome check = runProgram({"--check", "-i", "data/" + name + "/01-first.json"}, work, work + "/streams");
    ASSERT_FALSE(check.timedOut);
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_EQ(countLinesContaining(check.err, "Error:"), 0u) << check.err;
    EXPECT_EQ(filesBelow(folder), std::vector<std::string>({"01-first.json", "music/song.wav"}));
}

// Every effect type plays from an author's own folder that holds only the demo file and its music:
// the files an effect reads by names of its own, and those its members name by default, come from
// the program's data/. A check says "no mistakes"; a recording of three small frames has no line.
TEST_F(HalixdemoProgramTest, EveryEffectTypePlaysFromAnAuthorsOwnFolder)
{
    struct Row
    {
        const char* type;
        // Names a music file of the demo's own; else the default music is the program's.
        bool ownMusic = true;
    };
    const std::vector<Row> rows = {
        {"corvodrift.tunnel"},
        {"druvo.obj"},
        {"experiments.draw2dtest"},
        {"experiments.gltftest"},
        {"experiments.somecubes"},
        {"experiments.somelines"},
        {"halix.clearscreen", false},
        {"halix.gpuparticles"},
        {"halix.heightmap"},
        {"halix.imguitest"},
        {"halix.object3d"},
        {"halix.particles"},
        {"halix.simplescroller"},
        {"halix.text"},
        {"halix.truetype"},
        {"kostrel.brigga"},
        {"lumbrix.snake"},
        {"plintor.quennetpyramid"},
        {"tellvik.beatsync"},
        {"tellvik.eye"},
        {"tellvik.head"},
        {"tellvik.pyramid"},
        {"zarimo.zarimo"},
    };
    // Types whose "params" must name something of the author's (their check says which member), and
    // the background that picks from the demo's own textures folder.
    const std::vector<std::string> others = {"experiments.testuniforms", "frostane311.egajs", "halix.imageviewer",
                                             "halix.randombackground",   "halix.shadertoy",   "halix.sprites3d"};

    const std::string listFolder = scratch.file("own-folder-list");
    fs::create_directories(listFolder);
    const Outcome listed = runProgram({"--describe"}, listFolder, listFolder);
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    std::istringstream lines(listed.out + listed.err);
    for (std::string line; std::getline(lines, line);) {
        const std::string type = line.substr(0, line.find(':'));
        if (type.find('.') == std::string::npos || type.find(' ') != std::string::npos) {
            continue;
        }
        const bool inRows = std::any_of(rows.begin(), rows.end(), [&](const Row& row) { return type == row.type; });
        EXPECT_TRUE(inRows || std::find(others.begin(), others.end(), type) != others.end()) << type << " has no row";
    }

    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        const std::string dir = scratch.file(std::string("own-folder-") + row.type);
        const std::string work = dir + "/work";
        fs::create_directories(dir + "/streams");
        fs::create_directories(work);
        std::string general = R"("targetFps": 30, "duration": 0.1)";
        if (row.ownMusic) {
            general += R"(, "music": "short.wav")";
            fs::create_directories(work + "/music");
            TestAudio::writeWav(work + "/music/short.wav", std::vector<float>(8820, 0.0f), 1, 44100);
        }
        std::ofstream(work + "/demo.json")
            << R"({ "format": "Tavorin04", "general": { )" << general << R"( }, "demoparts": [ { "type": ")" << row.type
            << R"(", "duration": 1, "params": {} } ] })";

        const Outcome checked = runProgram({"--check", "-i", "demo.json"}, work, dir + "/streams");
        ASSERT_FALSE(checked.timedOut);
        EXPECT_EQ(checked.exitCode, 0) << checked.err;
        EXPECT_EQ(checked.err, "demo.json: no mistakes\n");

        const Outcome recorded =
            runProgram({"-k", "-e", "160", "90", "-O", "rec/", "-i", "demo.json"}, work, dir + "/streams");
        ASSERT_FALSE(recorded.timedOut);
        EXPECT_EQ(recorded.exitCode, 0) << recorded.err;
        for (const char* problem : {"Error:", "ERROR ", "WARNING "}) {
            EXPECT_EQ(countLinesContaining(recorded.out + recorded.err, problem), 0u) << recorded.err;
        }
        EXPECT_EQ(filesBelow(work + "/rec"), frames("", 3));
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
    EXPECT_LE(countLinesContaining(run.out + run.err, "System cursor"), 1u) << run.out << run.err;
    EXPECT_EQ(countLinesContaining(run.out + run.err, "ALSA lib"), 0u) << run.err;
    EXPECT_TRUE(hasLineStartingWith(run.out, "INFO [halix-tavorin] Halix::DemoPlayer(==== Player model ==== playState"))
        << run.out;
}

// The same demo for ten seconds (300 frames): long enough to be stopped.
std::string tenSeconds()
{
    return replaceAll(threeFrames, "\"duration\": 0.1", "\"duration\": 10");
}

// Writes empty files named `names` into {dir}/`folder`.
std::function<void(const std::string&)> filesIn(const std::string& folder, const std::vector<std::string>& names)
{
    return [folder, names](const std::string& dir) {
        fs::create_directories(dir + "/" + folder);
        for (const std::string& name : names) {
            std::ofstream(dir + "/" + folder + name) << "earlier";
        }
    };
}

// Frames of two runs never mix: a folder with earlier frames of the format is refused before
// anything is loaded; --overwrite removes exactly those files, and only the new frames are left.
TEST_F(HalixdemoProgramTest, ARecordFolderWithEarlierFramesIsRefusedOrCleared)
{
    const std::vector<std::string> earlier = {"frame-00000001.png", "frame-00000099.png", "frame-123456789.png"};
    const std::vector<std::string> others = {"frame-00000001.bmp", "frame-1.png", "notes.txt"};
    std::vector<std::string> both = earlier;
    both.insert(both.end(), others.begin(), others.end());
    const std::vector<Case> cases = {
        {"refused",
         {"-k", "-e", "32", "18", "-O", "rec/", "-i", "demo.json"},
         1,
         "Error: record folder \"rec/\" already holds 3 frame files (frame-########.png)",
         {},
         threeFrames,
         filesIn("rec/", both),
         {},
         [both](const std::string& dir) {
             std::vector<std::string> expected = both;
             std::sort(expected.begin(), expected.end());
             EXPECT_EQ(filesBelow(dir + "/rec"), expected);
             EXPECT_EQ(readFile(dir + "/rec/frame-00000099.png"), "earlier");
         }},
        {"overwritten",
         {"-k", "-e", "32", "18", "-O", "rec/", "-y", "-i", "demo.json"},
         0,
         "INFO [demo] Removed 3 earlier frame files from \"rec/\"",
         // New names only; frame 1 replaced an earlier file of that name.
         {"rec/frame-00000002.png", "rec/frame-00000003.png"},
         threeFrames,
         filesIn("rec/", both),
         {},
         [others](const std::string& dir) {
             std::vector<std::string> expected = others;
             for (const std::string& frame : frames("", 3)) {
                 expected.push_back(frame);
             }
             std::sort(expected.begin(), expected.end());
             EXPECT_EQ(filesBelow(dir + "/rec"), expected);
             EXPECT_NE(readFile(dir + "/rec/frame-00000001.png"), "earlier");
         }},
        {"other formats and names are no earlier frames",
         {"-k", "-e", "32", "18", "-O", "rec/", "-i", "demo.json"},
         0,
         "Recorded 3 frames of 32x18 at 30 fps to ",
         {"rec/frame-00000002.png", "rec/frame-00000003.png", "rec/frame-00000001.png"},
         threeFrames,
         filesIn("rec/", others)},
    };
    for (Case c : cases) {
        std::sort(c.files.begin(), c.files.end());
        check(c);
    }
}

// A video recording is one file named after the demo: an earlier file of that name is refused
// before anything is rendered; --overwrite removes exactly it (never a folder of that name), and
// nothing else in the folder is touched.
TEST_F(HalixdemoProgramTest, AnEarlierVideoOfTheDemoIsRefusedOrReplaced)
{
    const std::vector<std::string> mp4 = {"-k", "-e", "64", "36", "-E", "Mp4", "-O", "rec/", "-i", "demo.json"};
    const auto with = [](std::vector<std::string> args, const std::string& more) {
        args.push_back(more);
        return args;
    };
    const std::vector<std::string> others = {"demo.mkv", "frame-00000001.png", "other.mp4"};
    const auto earlierVideoKept = [](const std::string& dir) {
        EXPECT_EQ(readFile(dir + "/rec/demo.mp4"), "earlier");
    };
    const auto othersKept = [others](const std::string& dir) {
        for (const std::string& name : others) {
            EXPECT_EQ(readFile(dir + "/rec/" + name), "earlier") << name;
        }
    };
    std::vector<std::string> withVideo = others;
    withVideo.push_back("demo.mp4");
    const std::vector<Case> cases = {
        {"refused",
         mp4,
         1,
         "Error: record folder \"rec/\" already holds the video file \"demo.mp4\"",
         {},
         threeFrames,
         filesIn("rec/", withVideo),
         {},
         [&](const std::string& dir) {
             earlierVideoKept(dir);
             othersKept(dir);
         }},
        {"overwritten",
         with(mp4, "-y"),
         0,
         "INFO [demo] Removed the earlier video file \"rec/demo.mp4\"",
         {},
         threeFrames,
         filesIn("rec/", withVideo),
         {},
         [&](const std::string& dir) {
             EXPECT_NE(readFile(dir + "/rec/demo.mp4"), "earlier");
             othersKept(dir);
         }},
        {"other videos and frames are no earlier video",
         mp4,
         0,
         "Recorded 3 frames of 64x36 at 30 fps to ",
         {"rec/demo.mp4"},
         threeFrames,
         filesIn("rec/", others),
         {},
         othersKept},
        {"a folder of that name stays",
         with(mp4, "-y"),
         1,
         "Error: cannot remove earlier video file \"rec/demo.mp4\": Is a directory",
         {},
         threeFrames,
         [](const std::string& dir) { fs::create_directories(dir + "/rec/demo.mp4"); }},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

// With --record a playback range that records nothing or not what was asked is a mistake on the
// command line; without it the range is ignored with a WARNING and the demo plays.
TEST_F(HalixdemoProgramTest, PlaybackRangesThatRecordNothingAreMistakes)
{
    const std::vector<std::string> record = {"-k", "-e", "32", "18", "-O", "rec/", "-i", "demo.json", "-r"};
    const auto withRange = [](std::vector<std::string> args, const std::string& range) {
        args.push_back(range);
        return args;
    };
    const std::vector<std::string> play = {"-U", "-w", "-p", "Production", "-i", "demo.json", "-r"};
    const auto noRecordFolder = [](const std::string& dir) { EXPECT_FALSE(fs::exists(dir + "/rec")); };
    const std::vector<Case> cases = {
        {"reversed",
         withRange(record, "5:3"),
         2,
         "Error: Invalid argument for --playbackrange: 5:3 (the end is before the start)",
         {},
         threeFrames},
        {"empty",
         withRange(record, "0:0"),
         2,
         "Error: Invalid argument for --playbackrange: 0:0 (the range is empty)",
         {},
         threeFrames},
        // Checked before anything is made: no record folder is left.
        {"past the end",
         withRange(record, "100"),
         2,
         "Error: Invalid argument for --playbackrange: 100 (starts at or after the demo's end, 0.1 s)",
         {},
         threeFrames,
         nullptr,
         {},
         noRecordFolder},
        {"ending past the end",
         withRange(record, "0:5"),
         2,
         "Error: Invalid argument for --playbackrange: 0:5 (ends after the demo's end, 0.1 s)",
         {},
         threeFrames,
         nullptr,
         {},
         noRecordFolder},
        {"at the end",
         withRange(record, "0.1:5"),
         2,
         "Error: Invalid argument for --playbackrange: 0.1:5 (starts at or after the demo's end, 0.1 s)",
         {},
         threeFrames},
        {"reversed while playing",
         withRange(play, "5:3"),
         0,
         "WARNING [halix-tavorin] --playbackrange 5:3 ignored (the end is before the start)",
         {},
         threeFrames},
        {"past the end while playing",
         withRange(play, "100"),
         0,
         "WARNING [halix-tavorin] --playbackrange 100 ignored (starts at or after the demo's end, 0.1 s)",
         {},
         threeFrames},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

// A member of the wrong kind keeps its default, said in one WARNING line; a member that is not
// there stays silent.
TEST_F(HalixdemoProgramTest, AMemberOfTheWrongKindIsReported)
{
    const std::string demo = replaceAll(threeFrames, "\"duration\": 0.1", "\"duration\": \"long\"");
    const Case c{"duration as text",
                 {"-k", "-e", "32", "18", "-O", "rec/", "-i", "demo.json", "-r", "0:0.1"},
                 0,
                 "WARNING [halix-base] \"{dir}/demo.json\": root.general.duration is a string, expected a number; "
                 "using the default 180",
                 frames("rec/", 3),
                 demo};
    check(c);
    const std::string dir = prepare(c);
    const Outcome run = runProgram(c.args, dir + "/work", dir + "/streams");
    EXPECT_EQ(countLinesContaining(run.err, "WARNING"), 1u) << run.err;
}

// The three-frame demo whose post-processing is the node "v" drawn by shaders/v.330.frag;
// `node` is the node's members after "frag".
std::string withPass(const std::string& node, const std::string& output = "v")
{
    return replaceAll(threeFrames, R"("demoparts")",
                      R"("postfx": { "output": ")" + output + R"(", "nodes": { "v": { "frag": "v.330.frag")" + node +
                          R"( } } }, "demoparts")");
}

// A pass shader declaring `declarations` and drawing `colour`.
std::function<void(const std::string&)> passShader(const std::string& declarations, const std::string& colour)
{
    return writing("shaders/v.330.frag", "#version 330 core\nin vec2 vUv;\nuniform sampler2D iChannel0;\n" +
                                             declarations + "\nout vec4 fragColor;\nvoid main() { fragColor = " +
                                             colour + "; }\n");
}

// A colour track of the clear, as halix.clearscreen reads it, with `members` before its keys.
std::string clearTrack(const std::string& members, const std::string& keys)
{
    return withPart(R"({ "type": "halix.clearscreen", "duration": 1, "params": { "clear": { "color": { )" + members +
                    R"("keyframes": )" + keys + " } } } }");
}
const char* const twoKeys = R"([ { "time": 0, "value": [1, 0, 0, 1] }, { "time": 1, "value": [0, 1, 0, 1] } ])";

// Every mistake of a demo file that used to crash, to pass unseen or to give no place: one line
// naming the file and the member's path, exit 1 (a member the program does not read: one WARNING,
// and the demo plays).
TEST_F(HalixdemoProgramTest, MistakesInTheDemoFileNameTheirFileAndPath)
{
    const std::vector<std::string> record = {"-k", "-e", "32", "18", "-O", "rec/", "-i", "demo.json"};
    const std::string unsupported = "Error: IllegalFormatException: Unsupported InterpolationType ";
    const std::string tracksPlay = "\"! A track plays \"Constant\", \"Linear\" or \"QuadraticBezier\". [{dir}/demo.json]";
    const std::string strength = "uniform float strength;";
    const std::vector<Case> cases = {
        {"cubic Bezier colour track", record, 1,
         unsupported + "\"CubicBezier\" in field \"root.demoparts[0].params.clear.color.interpolationType" + tracksPlay,
         {}, clearTrack(R"("interpolationType": "CubicBezier", )", twoKeys)},
        {"cubic Hermite number track", record, 1,
         unsupported + "\"CubicHermiteSpline\" in field \"root.demoparts[0].params.alpha.interpolationType" +
             tracksPlay,
         {}, withPart(R"({ "type": "halix.shadertoy", "duration": 1, "params": { "channel": [], "alpha": {
               "interpolationType": "CubicHermiteSpline", "keyframes": [ { "time": 0, "value": 0 },
               { "time": 1, "value": 1 } ] } } })")},
        {"quintic Bezier vector track", record, 1,
         unsupported + "\"QuinticBezier\" in field \"root.demoparts[0].params.relativePosition.interpolationType" +
             tracksPlay,
         {}, withPart(R"({ "type": "halix.text", "duration": 1, "params": { "relativePosition": {
               "interpolationType": "QuinticBezier", "keyframes": [ { "time": 0, "value": [0, 0] },
               { "time": 1, "value": [1, 1] } ] } } })")},
        {"keys out of time order", record, 1,
         "Error: IllegalFormatException: Invalid value (0.5) in field "
         "\"root.demoparts[0].params.clear.color.keyframes[1].time\"! A key's time must be later than the time of "
         "the key before it (1). [{dir}/demo.json]",
         {},
         clearTrack("", R"([ { "time": 1, "value": [1, 0, 0, 1] }, { "time": 0.5, "value": [0, 1, 0, 1] } ])")},
        {"required member missing",
         record,
         1,
         "Error: IllegalFormatException: Cannot read required field \"root.demoparts[0].params.channel\"! "
         "[{dir}/demo.json]",
         {},
         withPart(R"({ "type": "halix.shadertoy", "duration": 1, "params": {} })")},
        {"pass input naming no node",
         record,
         1,
         "Error: IllegalFormatException: Unknown buffer \"dmeo\" in field \"root.postfx.nodes.v.in[0]\"! The buffers "
         "are \"demo\", \"feedback\", \"v\". [{dir}/demo.json]",
         {}, withPass(R"(, "in": ["dmeo"])"), passShader("", "texture(iChannel0, vUv)")},
        {"output naming no node", record, 1,
         "Error: IllegalFormatException: Unknown buffer \"vignette\" in field \"root.postfx.output\"! The buffers "
         "are \"demo\", \"feedback\", \"v\". [{dir}/demo.json]",
         {}, withPass(R"(, "in": ["demo"])", "vignette"), passShader("", "texture(iChannel0, vUv)")},
        {"pass uniform the shader does not declare", record, 1,
         "Error: IllegalFormatException: Uniform \"strenght\" in field \"root.postfx.nodes.v.uniforms.strenght\" is "
         "not declared by the shader {dir}/shaders/v.330.frag! It declares \"strength\". [{dir}/demo.json]",
         {}, withPass(R"(, "uniforms": { "strenght": 0.5 })"),
         passShader(strength, "texture(iChannel0, vUv) * strength")},
        {"pass uniform of another type", record, 1,
         "Error: IllegalFormatException: Uniform \"strength\" in field \"root.postfx.nodes.v.uniforms.strength\" is "
         "declared float by the shader {dir}/shaders/v.330.frag, but the field gives vec2 (2 numbers)! "
         "[{dir}/demo.json]",
         {}, withPass(R"(, "uniforms": { "strength": [0.5, 1] })"),
         passShader(strength, "texture(iChannel0, vUv) * strength")},
        {"pass iResolution the pass cannot set", record, 1,
         "Error: IllegalFormatException: Uniform \"iResolution\" of post-processing node \"v\" (field "
         "\"root.postfx.nodes.v.frag\") is declared ivec2 by the shader {dir}/shaders/v.330.frag! It is set as vec2, "
         "or as vec3 with z = 1. [{dir}/demo.json]",
         {}, withPass(""), passShader("uniform ivec2 iResolution;", "vec4(float(iResolution.x))")},
        // A shader part's declaration: x and y the frame's size, z 1.
        {"pass iResolution declared vec3", record, 0, "Recorded 3 frames of 32x18", frames("rec/", 3),
         withPass(""), passShader("uniform vec3 iResolution;",
                                  "vec4(iResolution.x / 32.0, iResolution.y / 18.0, iResolution.z, 1.0)"),
         {}, [](const std::string& dir) {
             Image image;
             ASSERT_TRUE(image.createFromFile((dir + "/rec/frame-00000002.png").c_str(), false, AspectRatio()));
             const Rgb centre = pixelAt(image, 16, 9);
             EXPECT_EQ(centre.r, 255);
             EXPECT_EQ(centre.g, 255);
             EXPECT_EQ(centre.b, 255);
         }},
        // Found only while drawing: the line names the member that names the shader.
        {"a part's uniform of another type", record, 0,
         "ERROR [halix-3d] Uniform \"testVec2\" of shader program "
         "{dir}/shaders/halix/tavorin/layers/shadertoy.default.330.vert + {dir}/shaders/u.330.frag has another type "
         "or fewer elements than the value set (declared float size 1, set as vec2 count 1) (field "
         "\"root.demoparts[0].params.shader.fragment\") [{dir}/demo.json]",
         frames("rec/", 3), withPart(R"({ "type": "experiments.testuniforms", "duration": 1,
                       "params": { "shader": { "fragment": "u.330.frag" }, "channel": [] } })"),
         writing("shaders/u.330.frag", "#version 330 core\nuniform float testVec2;\nout vec4 fragColor;\n"
                                       "void main() { fragColor = vec4(testVec2); }\n")},
        {"unknown member of a part's params", record, 0,
         "WARNING [halix-tavorin] \"{dir}/demo.json\": root.demoparts[0].params.clear.colour is not read by the "
         "program; the nearest known name is \"color\"",
         frames("rec/", 3),
         withPart(R"({ "type": "halix.clearscreen", "duration": 1,
                       "params": { "_note": "red", "clear": { "colour": [1, 0, 0, 1] } } })")},
        {"unknown member of a scene", record, 0,
         "WARNING [halix-tavorin] \"{dir}/demo.json\": root.scenes.main.lihgts is not read by the program; the "
         "nearest known name is \"lights\"",
         frames("rec/", 3), replaceAll(threeFrames, R"("demoparts")", R"("scenes": { "main": { "lihgts": [] } },
                                                                        "demoparts")")},
        {"unknown member of a pass", record, 0,
         "WARNING [halix-tavorin] \"{dir}/demo.json\": root.postfx.nodes.v.inputs is not read by the program; the "
         "nearest known name is \"in\"",
         frames("rec/", 3), withPass(R"(, "inputs": ["demo"])"), passShader("", "texture(iChannel0, vUv)")},
    };
    for (const Case& c : cases) {
        check(c);
        if (c.exitCode == 0) {
            // One warning, and none for the notes.
            const std::string dir = prepare(c);
            const Outcome run = runProgram(c.args, dir + "/work", dir + "/streams");
            EXPECT_EQ(countLinesContaining(run.err, "WARNING"), c.line.rfind("WARNING", 0) == 0 ? 1u : 0u)
                << c.name << "\n" << run.err;
        }
    }
}

// A check lists every mistake of the demo file and of the files it names, records nothing and
// plays nothing.
TEST_F(HalixdemoProgramTest, ACheckListsEveryMistake)
{
    const std::string demo = replaceAll(
        withPass(R"(, "in": ["dmeo"], "uniforms": { "strenght": 0.5 })"), R"("demoparts": [)",
        R"("demoparts": [ { "type": "halix.shadertoy", "duration": 1, "params": {} },
                          { "type": "halix.shadertoy", "duration": 1,
                            "params": { "shader": { "fragment": "broken.330.frag" }, "channel": [] } },)");
    const Case c{"three mistakes", {"--check", "-i", "demo.json"}, 1, "Error: IllegalFormatException: ", {}, demo,
                 [](const std::string& dir) {
                     passShader("uniform float strength;", "texture(iChannel0, vUv) * strength")(dir);
                     writing("shaders/broken.330.frag", shaderSyntaxError)(dir);
                 }};
    const std::string dir = prepare(c);
    const std::string work = dir + "/work";
    const Outcome run = runProgram(c.args, work, dir + "/streams");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    for (const std::string& line : std::vector<std::string>{
             "Error: IllegalFormatException: Cannot read required field \"root.demoparts[0].params.channel\"",
             "Error: IllegalFormatException: Shader compilation failed [" + work + "/shaders/broken.330.frag",
             std::string(
                 "Error: IllegalFormatException: Unknown buffer \"dmeo\" in field \"root.postfx.nodes.v.in[0]\""),
             std::string("Error: IllegalFormatException: Uniform \"strenght\" in field "
                         "\"root.postfx.nodes.v.uniforms.strenght\"")}) {
        EXPECT_TRUE(hasLineStartingWith(run.err, line)) << line << "\n" << run.err;
    }
    EXPECT_EQ(countLinesContaining(run.err, "Error:"), 4u) << run.err;
    EXPECT_EQ(run.err.find("crashed"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(work + "/rec"));

    const Case sound{"no mistake", {"--check", "-i", "demo.json"}, 0, "demo.json: no mistakes", {}, threeFrames};
    check(sound);
}

// The last line of `text` (without its line feed).
std::string lastLine(const std::string& text)
{
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n') {
        trimmed.pop_back();
    }
    const std::size_t start = trimmed.rfind('\n');
    return start == std::string::npos ? trimmed : trimmed.substr(start + 1);
}

// A mistake of a demo, as a check and a recording of it tell it.
struct Mistake {
    const char* name;
    std::string demo;
    // Each the start of one line of standard error of the check; the first also of the recording's.
    // None for a sound demo: the recording has no error line either.
    std::vector<std::string> lines;
    // The check's last line, after "demo.json: ".
    std::string summary;
    int checkExit;
    // Or pickDecides: the recording shows one picture of a folder picked at random, and stops
    // (exit 1, the first line) only when it picks the broken one.
    int recordExit;
    std::function<void(const std::string&)> arrange = nullptr;
};

constexpr int pickDecides = -1;

// The three-frame demo drawn by a TrueType text part whose "font" is `font`.
std::string withFont(const std::string& font)
{
    return withPart(R"({ "type": "halix.truetype", "duration": 1, "params": { "font": )" + font + " } }");
}

// In place of the program's textures, a textures folder of the demo's own holding `good` (each a
// copy of the program's fallback picture) and `broken` (text, when given).
std::function<void(const std::string&)> ownTextures(const std::vector<std::string>& good,
                                                    const std::string& broken = "")
{
    return [good, broken](const std::string& dir) {
        fs::remove(dir + "/textures");
        fs::create_directories(dir + "/textures");
        for (const std::string& name : good) {
            fs::create_directories(fs::path(dir + "/textures/" + name).parent_path());
            fs::copy_file(programFolder() + "data/textures/fallback.png", dir + "/textures/" + name);
        }
        if (!broken.empty()) {
            writing("textures/" + broken, "not a picture\n")(dir);
        }
    };
}

// The error of `member` (below "root.") holding `found` where an object is read.
std::string notAnObject(const std::string& member, const std::string& found)
{
    return "Error: IllegalFormatException: Cannot read field \"root." + member + "\": " + found +
           " where an object is needed! [{dir}/demo.json]";
}

// The warning of `member` (below "root."), which is not read, `nearest` the name read there.
std::string notRead(const std::string& member, const std::string& nearest)
{
    return "WARNING [halix-tavorin] \"{dir}/demo.json\": root." + member +
           " is not read by the program; the nearest known name is \"" + nearest + "\"";
}

// The three-frame demo with the beats file music/edited.beats.json.
std::string withBeats()
{
    return replaceAll(threeFrames, "\"duration\": 0.1", "\"duration\": 0.1, \"beats\": \"edited.beats.json\"");
}

// Writes music/edited.beats.json: two frames of envelopes, `members` added.
std::function<void(const std::string&)> writingBeats(const std::string& members)
{
    return writing("music/edited.beats.json", R"({ "bpm": 120, "beatOffset": 0, "kick": [0.5, 0.2], )"
                                              R"("mid": [0.1, 0.1], "high": [0.2, 0.2], )" +
                                                  members + " }");
}

// Writes music/edited.beats.json: three frames of envelopes, the kick's two.
std::function<void(const std::string&)> shortKick()
{
    return writing("music/edited.beats.json", R"({ "bpm": 120, "beatOffset": 0, "frameRate": 10, "frameCount": 3, )"
                                              R"("kick": [0.5, 0.2], "mid": [0.1, 0.1, 0.1], "high": [0.2, 0.2, 0.2] })");
}

// The error of `member` (below "root.") given as `found` where the reader takes `needed`.
std::string refusedKind(const std::string& member, const std::string& found, const std::string& needed)
{
    return "Error: IllegalFormatException: Cannot read field \"root." + member + "\": " + found + " where " + needed +
           " is needed! [{dir}/demo.json]";
}

// The three-frame demo with `members` before its parts.
std::string withTopLevel(const std::string& members)
{
    return replaceAll(threeFrames, "\"demoparts\"", members + ", \"demoparts\"");
}

// The three-frame demo drawn by halix.object3d with `params`, its model the triangle models/tri.obj.
std::string withModelPart(const std::string& params)
{
    return withPart(R"({ "type": "halix.object3d", "duration": 1, "params": { "model": "tri.obj", )" + params + " } }");
}

// The mistake of the part's member `member` (below "params") naming a file by "", `after` told
// after it; an error line without "ERROR [...] " before it.
std::string emptyName(const std::string& member, const std::string& after = "")
{
    return "Invalid file name in field \"root.demoparts[0].params." + member +
           "\"! It is empty; a file name is needed. " + (after.empty() ? "" : after + " ") + "[{dir}/demo.json]";
}

// What a recording would find, a check finds too, with the file and the member's path; a check
// lists every mistake (one part's too) once and ends with one summary line, nothing else on its
// output; a recording refuses the same demo before it makes a frame.
TEST_F(HalixdemoProgramTest, ACheckFindsWhatARecordingWouldFind)
{
    const std::string demoFile = " [{dir}/demo.json]";
    const std::string general = "Error: IllegalFormatException: Invalid value (";
    const std::vector<Mistake> mistakes = {
        {"a TrueType font that is not there",
         withFont(R"({ "source": "nosuch.ttf" })"),
         {"Error: IoErrorException: Cannot read font file \"{dir}/fonts/nosuch.ttf\": not found (field "
          "\"root.demoparts[0].params.font.source\")" +
          demoFile},
         "1 mistake",
         1,
         1},
        {"a TrueType font that is a folder",
         withFont(R"({ "source": "." })"),
         {"Error: IoErrorException: Cannot read font file \"{dir}/fonts/.\": it is a folder (field "
          "\"root.demoparts[0].params.font.source\")" +
          demoFile},
         "1 mistake",
         1,
         1,
         [](const std::string& dir) { fs::create_directories(dir + "/fonts"); }},
        {"a font height of 0 and a code point count beyond Unicode",
         withFont(R"({ "pixelHeight": 0, "firstCodepoint": 32, "codepointCount": 1114111 })"),
         {general + "0) in field \"root.demoparts[0].params.font.pixelHeight\"! Must be from 1 to 512 pixels." +
              demoFile,
          general + "1.11411e+06) in field \"root.demoparts[0].params.font.codepointCount\"! Must be from 1 to "
                    "65536 characters"},
         "2 mistakes",
         1,
         1},
        {"a negative font padding",
         withFont(R"({ "sdfPadding": -8 })"),
         {general + "-8) in field \"root.demoparts[0].params.font.sdfPadding\"! Must be from 0 to 64 pixels." +
          demoFile},
         "1 mistake",
         1,
         1},
        {"every unknown name of one part",
         withPart(R"({ "type": "halix.truetype", "duration": 1, "params": { "blend": "Transparent",
                       "clear": { "flag": "none" }, "refScale": "Viewport" } })"),
         {"Error: IllegalFormatException: Unknown value \"none\" at \"root.demoparts[0].params.clear.flag\"!",
          "Error: IllegalFormatException: Unknown value \"Transparent\" at \"root.demoparts[0].params.blend\"!",
          "Error: IllegalFormatException: Unknown value (Viewport) in field \"root.demoparts[0].params.refScale\"!"},
         "3 mistakes",
         1,
         1},
        {"a mistake in \"general\" and one in a part",
         replaceAll(withPart(R"({ "type": "halix.truetype", "duration": 1, "params": { "blend": "Transparent" } })"),
                    "\"targetFps\": 30", "\"targetFps\": 30, \"contentAspectRatio\": \"16/9\""),
         {"Error: IllegalFormatException: Invalid aspect ratio \"16/9\" in field \"root.general.contentAspectRatio\"! "
          "It is \"w:h\", as \"16:9\"." +
              demoFile,
          "Error: IllegalFormatException: Unknown value \"Transparent\" at \"root.demoparts[0].params.blend\"!"},
         "2 mistakes",
         1,
         1},
        {"a frame rate of 0",
         replaceAll(threeFrames, "\"targetFps\": 30", "\"targetFps\": 0"),
         {general + "0) in field \"root.general.targetFps\"! Must be from 1 to 1000 frames per second." + demoFile},
         "1 mistake",
         1,
         1},
        {"a frame rate of 1e9",
         replaceAll(threeFrames, "\"targetFps\": 30", "\"targetFps\": 1e9"),
         {general + "1e+09) in field \"root.general.targetFps\"! Must be from 1 to 1000 frames per second." + demoFile},
         "1 mistake",
         1,
         1},
        // Anywhere in the file, a number beyond the range of doubles is refused as it is read.
        {"a length that overflows",
         replaceAll(threeFrames, "\"duration\": 0.1", "\"duration\": 1e400"),
         {"Error: IllegalFormatException: Number out of range in field \"root.general.duration\"! A number's size "
          "is at most about 1.8e308." +
          demoFile},
         "1 mistake",
         1,
         1},
        {"a part's number that overflows",
         withPart(
             R"({ "type": "halix.clearscreen", "duration": 1, "params": { "clear": { "color": [-1e400, 0, 0] } } })"),
         {"Error: IllegalFormatException: Number out of range in field \"root.demoparts[0].params.clear.color[0]\"! "
          "A number's size is at most about 1.8e308." +
          demoFile},
         "1 mistake",
         1,
         1},
        {"groups nested too deep",
         withPart(R"({ "type": "halix.clearscreen", "duration": 1, "params": { "_deep": )" + std::string(3000, '[') +
                  std::string(3000, ']') + " } }"),
         {"Error: IllegalFormatException: Failed to parse JSON structure: arrays and objects are nested more than "
          "512 deep! [{dir}/demo.json: line "},
         "1 mistake",
         1,
         1},
        {"a key's value of another kind",
         clearTrack("", R"([ { "time": 0, "value": "#ff0000" }, { "time": 1, "value": [0, 1, 0, 1] } ])"),
         {"Error: IllegalFormatException: Cannot read required field "
          "\"root.demoparts[0].params.clear.color.keyframes[0].value\": a string where an array is needed!" +
          demoFile},
         "1 mistake",
         1,
         1},
        {"a track of one key",
         clearTrack("", R"([ { "time": 0, "value": [1, 0, 0, 1] } ])"),
         {"Error: IllegalFormatException: Invalid data in field \"root.demoparts[0].params.clear.color.keyframes\"! "
          "It holds one key; a track needs two or more, or a plain value instead of an object." +
          demoFile},
         "1 mistake",
         1,
         1},
        {"a shader part's uniform that nothing sets",
         withShader(),
         {"WARNING [halix-tavorin] \"{dir}/demo.json\": uniform \"iTme\" of the shader "
          "{dir}/shaders/broken.330.frag (field \"root.demoparts[0].params.shader.fragment\") is set by nothing and "
          "stays 0; the nearest name the part sets is \"iTime\""},
         "no mistakes, 1 warning",
         0,
         0,
         writing("shaders/broken.330.frag", "#version 330 core\nuniform float iTme;\nuniform float iFrame0;\n"
                                            "out vec4 fragColor;\nvoid main() { fragColor = vec4(iTme); }\n")},
        {"a pass uniform that nothing sets",
         withPass(R"(, "in": ["demo"], "uniforms": { "strength": 0.5 })"),
         {"WARNING [halix-tavorin] \"{dir}/demo.json\": uniform \"uBeatPluse\" of the shader "
          "{dir}/shaders/v.330.frag (post-processing node \"v\" (field \"root.postfx.nodes.v.frag\")) is set by "
          "nothing and stays 0; the nearest name the pass sets is \"uBeatPulse\""},
         "no mistakes, 1 warning",
         0,
         0,
         passShader("uniform float strength;\nuniform float uBeatPluse;",
                    "texture(iChannel0, vUv) * strength * uBeatPluse")},
        {"an output naming no node beside nodes of another kind",
         replaceAll(withPass(""), R"("nodes": { "v": { "frag": "v.330.frag" } })", R"("nodes": [])"),
         {"WARNING [halix-tavorin] \"{dir}/demo.json\": root.postfx.nodes is an array",
          "Error: IllegalFormatException: Unknown buffer \"v\" in field \"root.postfx.output\"! The buffers are "
          "\"demo\", \"feedback\"." +
              demoFile},
         "1 mistake, 1 warning",
         1,
         1},
        {"a model clip the model does not have",
         withPart(R"({ "type": "halix.object3d", "duration": 1, "params": { "model": "tri.obj", "clip": "walk" } })"),
         {"Error: IllegalFormatException: Unknown clip \"walk\" in field \"root.demoparts[0].params.clip\"! The "
          "model {dir}/models/tri.obj has no clips." +
          demoFile},
         "1 mistake",
         1,
         1,
         writing("models/tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")},
        // Told once: the track that could not be loaded is not "unknown" afterwards.
        {"music that is not there",
         replaceAll(threeFrames, "short.wav", "gone.wav"),
         {"Error: FileNotFoundException: Cannot load audio file [{dir}/music/gone.wav] (field \"root.general.music\")" +
          demoFile},
         "1 mistake",
         1,
         1},
        // Every file the demo names is told with the member that names it.
        {"a picture that is not there",
         withPart(
             R"({ "type": "halix.imageviewer", "duration": 1, "params": { "texture": { "source": "nosuch.png" } } })"),
         {"Error: FileNotFoundException: Cannot load texture file [{dir}/textures/nosuch.png] (field "
          "\"root.demoparts[0].params.texture.source\")" +
          demoFile},
         "1 mistake",
         1,
         1},
        {"a bitmap font that is not there",
         withPart(
             R"({ "type": "halix.text", "duration": 1, "params": { "fontFixedWidth": { "source": "nosuch.png" } } })"),
         {"Error: FileNotFoundException: Cannot load texture file [{dir}/textures/nosuch.png] (field "
          "\"root.demoparts[0].params.fontFixedWidth.source\")" +
          demoFile},
         "1 mistake",
         1,
         1},
        {"a shader part's channel picture that is not there",
         withPart(R"({ "type": "halix.shadertoy", "duration": 1, "params": { "channel": ["nosuch.png"] } })"),
         {"Error: FileNotFoundException: Cannot load texture file [{dir}/textures/nosuch.png] (field "
          "\"root.demoparts[0].params.channel[0]\")" +
          demoFile},
         "1 mistake",
         1,
         1},
        {"a shader part's shader that is not there",
         withShader(),
         {"Error: FileNotFoundException: Cannot load shader file [{dir}/shaders/broken.330.frag] (field "
          "\"root.demoparts[0].params.shader.fragment\")" +
          demoFile},
         "1 mistake",
         1,
         1},
        {"a pass shader that is not there",
         withPass(R"(, "in": ["demo"])"),
         {"Error: FileNotFoundException: Cannot load shader file [{dir}/shaders/v.330.frag] (field "
          "\"root.postfx.nodes.v.frag\")" +
          demoFile},
         "1 mistake",
         1,
         1},
        {"a script that is not there",
         withScript("nosuch.js"),
         {"Error: FileNotFoundException: Cannot load JavaScript. File not found! [{dir}/js/nosuch.js] (field "
          "\"root.demoparts[0].params.source\")" +
          demoFile},
         "1 mistake",
         1,
         1},
        {"a beats file that is not there",
         replaceAll(threeFrames, "\"duration\": 0.1", "\"duration\": 0.1, \"beats\": \"nosuch.beats.json\""),
         {"Error: FileNotFoundException: Cannot find JSON file! [{dir}/music/nosuch.beats.json] (field "
          "\"root.general.beats\")" +
          demoFile},
         "1 mistake",
         1,
         1},
        // The beat analysis never writes a tempo of 0: the file loads, its envelopes play, the beat stands still.
        {"a beats file whose tempo is 0",
         replaceAll(threeFrames, "\"duration\": 0.1", "\"duration\": 0.1, \"beats\": \"still.beats.json\""),
         {"WARNING [halix-tavorin] \"{dir}/music/still.beats.json\": root.bpm is 0: the beat clock's beat, phase, "
          "bar and pulse stay 0 (a tempo is above 0)"},
         "no mistakes, 1 warning",
         0,
         0,
         writing("music/still.beats.json",
                 R"({ "bpm": 0, "beatOffset": 0, "frameRate": 10, "kick": [0.5], "mid": [0.1], "high": [0.2] })")},
        // The refusal does not hide the file's other mistakes from a check; a stand-in number is
        // not told again (a frame rate out of its range).
        {"numbers that overflow beside other mistakes",
         replaceAll(withPart(R"({ "type": "halix.truetype", "duration": 1, "params": { "blend": "Transparent" } })"),
                    "\"targetFps\": 30, \"duration\": 0.1",
                    "\"targetFps\": 1e400, \"duration\": 1e400, \"contentAspectRatio\": \"16/9\""),
         {"Error: IllegalFormatException: Number out of range in field \"root.general.duration\"! A number's size "
          "is at most about 1.8e308." +
              demoFile,
          "Error: IllegalFormatException: Number out of range in field \"root.general.targetFps\"! A number's size "
          "is at most about 1.8e308." +
              demoFile,
          "Error: IllegalFormatException: Invalid aspect ratio \"16/9\" in field \"root.general.contentAspectRatio\"",
          "Error: IllegalFormatException: Unknown value \"Transparent\" at \"root.demoparts[0].params.blend\"!"},
         "4 mistakes",
         1,
         1},
        {"a part of negative length",
         replaceAll(threeFrames, "\"duration\": 1 }", "\"duration\": -1 }"),
         {general + "-1) in field \"root.demoparts[0].duration\"! Must be 0 or more seconds." + demoFile},
         "1 mistake",
         1,
         1},
        {"a scene that names nothing",
         replaceAll(withPart(R"({ "type": "halix.object3d", "duration": 1, "params": { "scene": "stag" } })"),
                    "\"demoparts\"", "\"scenes\": { \"stage\": {} }, \"demoparts\""),
         {"Error: IllegalFormatException: Unknown scene \"stag\" in field \"root.demoparts[0].params.scene\"! The "
          "scenes are \"stage\"." +
          demoFile},
         "1 mistake",
         1,
         1},
        {"a camera that names nothing",
         withPart(R"({ "type": "halix.object3d", "duration": 1, "params": { "camera": "orbitt" } })"),
         {"Error: IllegalFormatException: Unknown camera \"orbitt\" in field \"root.demoparts[0].params.camera\"! "
          "The demo file has no cameras." +
          demoFile},
         "1 mistake",
         1,
         1},
        {"a shader part's uniforms of other types",
         withShader(),
         {"Error: IllegalFormatException: Uniform \"iFrame\" is declared float by the shader "
          "{dir}/shaders/broken.330.frag (field \"root.demoparts[0].params.shader.fragment\"), but the part sets it "
          "as int!" +
              demoFile,
          "Error: IllegalFormatException: Uniform \"iResolution\" is declared vec2 by the shader "
          "{dir}/shaders/broken.330.frag (field \"root.demoparts[0].params.shader.fragment\"), but the part sets it "
          "as vec3!" +
              demoFile},
         "2 mistakes",
         1,
         1,
         writing("shaders/broken.330.frag", "#version 330 core\nuniform float iFrame;\nuniform vec2 iResolution;\n"
                                            "out vec4 fragColor;\nvoid main() { fragColor = vec4(iFrame, "
                                            "iResolution, 1.0); }\n")},
        // The built-in shape or the fallback texture stands in (a recording goes on), but the check
        // counts it as a mistake; the line names the member as an error does.
        {"a model that is not there",
         withPart(R"({ "type": "halix.object3d", "duration": 1, "params": { "model": "nosuch.obj" } })"),
         {"ERROR [halix-3d] Cannot load model \"{dir}/models/nosuch.obj\": Cannot load model file (field "
          "\"root.demoparts[0].params.model\")" +
          demoFile},
         "1 mistake",
         1,
         0},
        {"a model that is text",
         withPart(R"({ "type": "halix.object3d", "duration": 1, "params": { "model": "text.glb" } })"),
         {"ERROR [halix-3d] Cannot load model \"{dir}/models/text.glb\": Cannot load model file: it holds no mesh "
          "(field \"root.demoparts[0].params.model\")" +
          demoFile},
         "1 mistake",
         1,
         0,
         writing("models/text.glb", "hello\n")},
        {"a sprite picture that is not there",
         withPart(R"({ "type": "halix.sprites3d", "duration": 1, "params": { "sprites3d": [{ "texture": )"
                  R"({ "source": "nosuch.png" } }] } })"),
         {"ERROR [halix-3d] Cannot load texture \"{dir}/textures/nosuch.png\", using the fallback texture: Cannot "
          "load texture file (field \"root.demoparts[0].params.sprites3d[0].texture.source\")" +
          demoFile},
         "1 mistake",
         1,
         0},
        // Called once by the check, within the call's time limit.
        {"a script that throws",
         withScript("throws.js"),
         {"Error: IllegalFormatException: Duktape JavaScript error [{dir}/js/throws.js: Error: boom] (field "
          "\"root.demoparts[0].params.source\")" +
          demoFile},
         "1 mistake",
         1,
         1,
         writing("js/throws.js", throwingScript)},
        {"a script that calls what is not there",
         withScript("undefined.js"),
         {"Error: IllegalFormatException: Duktape JavaScript error [{dir}/js/undefined.js: ReferenceError: "
          "identifier 'nosuch' undefined] (field \"root.demoparts[0].params.source\")" +
          demoFile},
         "1 mistake",
         1,
         1,
         writing("js/undefined.js", "function (t, fb, first) { nosuch(); }")},
        {"a colour of two numbers",
         withPart(R"({ "type": "halix.clearscreen", "duration": 1, "params": { "clear": { "color": [0.1, 0.2] } } })"),
         {"Error: IllegalFormatException: Invalid value in field \"root.demoparts[0].params.clear.color\"! A "
          "colour track is [r, g, b] or [r, g, b, a], or an object with \"keyframes\"." +
          demoFile},
         "1 mistake",
         1,
         1},
        {"a track without keys",
         clearTrack("", "[]"),
         {"Error: IllegalFormatException: Invalid data in field \"root.demoparts[0].params.clear.color.keyframes\". "
          "Cannot be empty!" +
          demoFile},
         "1 mistake",
         1,
         1},
        {"a colour as text",
         withPart(R"({ "type": "halix.clearscreen", "duration": 1, "params": { "clear": { "color": "#1a3366" } } })"),
         {"WARNING [halix-base] \"{dir}/demo.json\": root.demoparts[0].params.clear.color is a string, expected a "
          "colour track; using the default [0, 0, 0, 1]"},
         "no mistakes, 1 warning",
         0,
         0},
        // Warned wherever they are: a frame rate spelled otherwise, a part's length and start.
        {"members not read outside params",
         replaceAll(replaceAll(threeFrames, "\"targetFps\": 30", "\"targetFps\": 30, \"targetFPS\": 60"),
                    "\"duration\": 1 }", "\"duration\": 1, \"strat\": 0, \"_note\": \"kept\" }"),
         {"WARNING [halix-tavorin] \"{dir}/demo.json\": root.general.targetFPS is not read by the program; the "
          "nearest known name is \"targetFps\"",
          "WARNING [halix-tavorin] \"{dir}/demo.json\": root.demoparts[0].strat is not read by the program; the "
          "nearest known name is \"start\""},
         "no mistakes, 2 warnings",
         0,
         0},
        {"a member the program does not read",
         withPart(
             R"({ "type": "halix.clearscreen", "duration": 1, "params": { "clear": { "colour": [1, 0, 0, 1] } } })"),
         {"WARNING [halix-tavorin] \"{dir}/demo.json\": root.demoparts[0].params.clear.colour is not read"},
         "no mistakes, 1 warning",
         0,
         0},
        // What a part reads, a check reads: its own pictures, every picture of its folder, the
        // pictures it swaps in later; every mistake of a part and of every scene is listed once.
        {"a terrain part in a demo whose textures folder has none of its pictures",
         withPart(R"({ "type": "halix.heightmap", "duration": 1, "params": { "gridSize": { "x": 10, "y": 10 } } })"),
         {},
         "no mistakes",
         0,
         0,
         ownTextures({})},
        {"a play mode that is not one",
         replaceAll(threeFrames, "\"demoparts\"", "\"debug\": { \"playMode\": \"production\" }, \"demoparts\""),
         {"Error: IllegalFormatException: Unknown value (production) in field \"root.debug.playMode\"! Must be one "
          "of: \"Production\", \"Development\"." +
          demoFile},
         "1 mistake",
         1,
         1},
        {"an overlay font that is not there",
         replaceAll(threeFrames, "\"demoparts\"", "\"debug\": { \"font\": \"nosuch.ttf\" }, \"demoparts\""),
         {"ERROR [halix-tavorin] Cannot load overlay font \"{dir}/gui/fonts/nosuch.ttf\" (field \"root.debug.font\")" +
          demoFile},
         "1 mistake", 1, 0},
        // The check finds it whichever picture is picked: four good ones beside the broken one.
        {"a background folder with a picture that is not one",
         withPart(R"({ "type": "halix.randombackground", "duration": 1, "params": { "sourcePath": "bg" } })"),
         {"Error: IllegalFormatException: Cannot decode texture file. Reason: unknown image type "
          "[{dir}/textures/bg/broken.png] (field "
          "\"root.demoparts[0].params.sourcePath\")" + demoFile},
         "1 mistake", 1, pickDecides,
         ownTextures({"bg/a.png", "bg/b.png", "bg/c.png", "bg/d.png"}, "bg/broken.png")},
        {"a model's swapped picture that is not there",
         withPart(R"({ "type": "halix.object3d", "duration": 1, "params": { "model": "tri.obj",
                       "textureSwaps": [{ "time": 0.05, "source": "nosuch.png" }] } })"),
         {"ERROR [halix-3d] Cannot load texture \"{dir}/textures/nosuch.png\", using the fallback texture: Cannot "
          "load texture file (field \"root.demoparts[0].params.textureSwaps[0].source\")" +
          demoFile},
         "1 mistake",
         1,
         0,
         writing("models/tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")},
        {"every mistake inside a part's texture object and after it",
         withPart(R"({ "type": "halix.imageviewer", "duration": 1, "params": { "texture": { "source": "fallback.png",
                       "wrapS": "REPEAT", "wrapT": "CLAMP" }, "refScale": "Viewport", "alhpa": 0.5 } })"),
         {"Error: IllegalFormatException: Unknown value \"REPEAT\" at \"root.demoparts[0].params.texture.wrapS\"!",
          "Error: IllegalFormatException: Unknown value \"CLAMP\" at \"root.demoparts[0].params.texture.wrapT\"!",
          "Error: IllegalFormatException: Unknown value (Viewport) in field \"root.demoparts[0].params.refScale\"!",
          "WARNING [halix-tavorin] \"{dir}/demo.json\": root.demoparts[0].params.alhpa is not read by the program; "
          "the nearest known name is \"alpha\""},
         "3 mistakes, 1 warning",
         1,
         1},
        {"a picture that is not there beside a wrong blend",
         withPart(R"({ "type": "halix.imageviewer", "duration": 1, "params": { "blend": "Transparent",
                       "texture": { "source": "nosuch.png" } } })"),
         {"Error: IllegalFormatException: Unknown value \"Transparent\" at \"root.demoparts[0].params.blend\"!",
          "Error: FileNotFoundException: Cannot load texture file [{dir}/textures/nosuch.png] (field "
          "\"root.demoparts[0].params.texture.source\")" +
              demoFile},
         "2 mistakes",
         1,
         1},
        {"a camera that names nothing in a scene no part uses",
         replaceAll(threeFrames, "\"demoparts\"",
                    "\"scenes\": { \"stage\": { \"camera\": \"orbitt\" } }, \"demoparts\""),
         {"Error: IllegalFormatException: Unknown camera \"orbitt\" in field \"root.scenes.stage.camera\"! The demo "
          "file has no cameras." +
          demoFile},
         "1 mistake",
         1,
         1},
        {"a shader part's sample rate of another type",
         withShader(),
         {"Error: IllegalFormatException: Uniform \"iSampleRate\" is declared int by the shader "
          "{dir}/shaders/broken.330.frag (field \"root.demoparts[0].params.shader.fragment\"), but the part sets it "
          "as float!" +
          demoFile},
         "1 mistake",
         1,
         1,
         writing("shaders/broken.330.frag", "#version 330 core\nuniform int iSampleRate;\nout vec4 fragColor;\n"
                                            "void main() { fragColor = vec4(float(iSampleRate)); }\n")},

        // Nothing the author wrote is dropped without a word: a member read as an object that is
        // of another kind, a member not read inside a camera, track, key or alignment, a beats file
        // edited by hand, a value beyond what the member takes.
        {"a shader given as a file name",
         withPart(R"({ "type": "halix.shadertoy", "duration": 1, "params": { "shader": "x.frag", "channel": [] } })"),
         {notAnObject("demoparts[0].params.shader", "a string")},
         "1 mistake",
         1,
         1},
        {"a clear given as a name",
         withPart(R"({ "type": "halix.clearscreen", "duration": 1, "params": { "clear": "None" } })"),
         {notAnObject("demoparts[0].params.clear", "a string")},
         "1 mistake",
         1,
         1},
        {"a texture given as a file name",
         withPart(R"({ "type": "halix.imageviewer", "duration": 1, "params": { "texture": "picture.jpg" } })"),
         {notAnObject("demoparts[0].params.texture", "a string")},
         "1 mistake",
         1,
         1},
        {"a part's camera given as a name",
         withPart(R"({ "type": "halix.imageviewer", "duration": 1,
                       "params": { "texture": { "source": "fallback.png" }, "camera": "orbit" } })"),
         {notAnObject("demoparts[0].params.camera", "a string")},
         "1 mistake",
         1,
         1},
        {"post-processing given as a name",
         replaceAll(threeFrames, "\"demoparts\"", "\"postfx\": \"vignette\", \"demoparts\""),
         {notAnObject("postfx", "a string")},
         "1 mistake",
         1,
         1},
        {"post-processing given as a list of nodes",
         replaceAll(threeFrames, "\"demoparts\"", "\"postfx\": [ { \"frag\": \"v.330.frag\" } ], \"demoparts\""),
         {notAnObject("postfx", "an array")},
         "1 mistake",
         1,
         1},
        {"paths given as a folder",
         replaceAll(threeFrames, "\"demoparts\"", "\"paths\": \"assets\", \"demoparts\""),
         {notAnObject("paths", "a string")},
         "1 mistake",
         1,
         1},
        {"debug given as a play mode",
         replaceAll(threeFrames, "\"demoparts\"", "\"debug\": \"Production\", \"demoparts\""),
         {notAnObject("debug", "a string")},
         "1 mistake",
         1,
         1},
        {"params given as a colour name",
         withPart(R"({ "type": "halix.clearscreen", "duration": 1, "params": "red" })"),
         {notAnObject("demoparts[0].params", "a string")},
         "1 mistake",
         1,
         1},
        {"a TrueType font given as a file name",
         withFont(R"("X.ttf")"),
         {notAnObject("demoparts[0].params.font", "a string")},
         "1 mistake",
         1,
         1},
        {"a TrueType font given as a number",
         withFont("5"),
         {notAnObject("demoparts[0].params.font", "a number")},
         "1 mistake",
         1,
         1},
        {"a TrueType font given as a list",
         withFont(R"(["a.ttf"])"),
         {notAnObject("demoparts[0].params.font", "an array")},
         "1 mistake",
         1,
         1},
        {"a camera member the program does not read",
         replaceAll(threeFrames, "\"demoparts\"", R"("cameras": { "orbit": { "postion": [0, 0, 5] } }, "demoparts")"),
         {notRead("cameras.orbit.postion", "position")},
         "no mistakes, 1 warning",
         0,
         0},
        {"track members the program does not read",
         clearTrack(R"("easingTyp": "EaseIn", "loopng": true, "interpolaton": "Constant", )", twoKeys),
         {notRead("demoparts[0].params.clear.color.easingTyp", "easingType"),
          notRead("demoparts[0].params.clear.color.loopng", "looping"),
          notRead("demoparts[0].params.clear.color.interpolaton", "interpolationType")},
         "no mistakes, 3 warnings",
         0,
         0},
        {"a key member the program does not read",
         clearTrack(
             "", R"([ { "time": 0, "value": [1, 0, 0, 1], "contol1": 0.5 }, { "time": 1, "value": [0, 1, 0, 1] } ])"),
         {notRead("demoparts[0].params.clear.color.keyframes[0].contol1", "control1")},
         "no mistakes, 1 warning",
         0,
         0},
        {"an alignment member the program does not read",
         withPart(R"({ "type": "halix.imageviewer", "duration": 1, "params": { "texture": { "source": "fallback.png" },
                       "alignFromPosition": { "horizonal": "Left" } } })"),
         {notRead("demoparts[0].params.alignFromPosition.horizonal", "horizontal")},
         "no mistakes, 1 warning",
         0,
         0},
        {"a beats file whose frame rate is 0",
         withBeats(),
         {general + "0) in field \"root.frameRate\"! Must be above 0 envelope frames per second. "
                    "[{dir}/music/edited.beats.json]"},
         "1 mistake",
         1,
         1,
         writingBeats(R"("frameRate": 0, "frameCount": 2)")},
        {"a beats file whose kick is shorter than its frames",
         withBeats(),
         {"Error: IllegalFormatException: Invalid data in field \"root.kick\"! It holds 2 frames, fewer than "
          "\"frameCount\" (3). [{dir}/music/edited.beats.json]"},
         "1 mistake",
         1,
         1,
         shortKick()},
        {"a beats file with no beats in a bar",
         withBeats(),
         {general + "0) in field \"root.beatsPerBar\"! Must be 1 or more beats. [{dir}/music/edited.beats.json]"},
         "1 mistake",
         1,
         1,
         writingBeats(R"("frameRate": 10, "frameCount": 2, "beatsPerBar": 0)")},
        {"five channel pictures",
         withPart(R"({ "type": "halix.shadertoy", "duration": 1,
                       "params": { "channel": ["fallback.png", "fallback.png", "fallback.png",
                                               "fallback.png", "fallback.png"] } })"),
         {"WARNING [halix-tavorin] \"{dir}/demo.json\": root.demoparts[0].params.channel names 5 pictures; each is "
          "bound (iChannel0 to iChannel4), but iChannelResolution and iChannelTime cover the first 4"},
         "no mistakes, 1 warning", 0, 0},
        {"a text line that is a number",
         withPart(R"({ "type": "halix.text", "duration": 1, "params": { "text": ["HI", 5] } })"),
         {"WARNING [halix-base] \"{dir}/demo.json\": root.demoparts[0].params.text[1] is a number, expected a "
          "string; using the default \"\" (left out)"},
         "no mistakes, 1 warning",
         0,
         0},
        {"a font tab of 1e9 spaces",
         withFont(R"({ "tabSize": 1e9 })"),
         {general + "1e+09) in field \"root.demoparts[0].params.font.tabSize\"! Must be from 0 to 1024 spaces." +
          demoFile},
         "1 mistake",
         1,
         1},
        {"a priority beyond whole numbers",
         replaceAll(threeFrames, "\"duration\": 1 }", "\"duration\": 1, \"priority\": 1e10 }"),
         {general +
          "1e+10) in field \"root.demoparts[0].priority\"! Must be a whole number from -2147483648 to "
          "2147483647." +
          demoFile},
         "1 mistake",
         1,
         1},
        {"a negative emitter seed",
         withPart(R"({ "type": "halix.particles", "duration": 1, "params": { "emitter": { "seed": -1 } } })"),
         {"Error: IllegalFormatException: Invalid value in field \"root.demoparts[0].params.emitter.seed\"! Must be a "
          "whole number from 0 to 4294967295" +
          demoFile},
         "1 mistake",
         1,
         1},
        {"an emitter seed beyond 32 bits",
         withPart(R"({ "type": "halix.particles", "duration": 1, "params": { "emitter": { "seed": 1e20 } } })"),
         {"Error: IllegalFormatException: Invalid value in field \"root.demoparts[0].params.emitter.seed\"!"},
         "1 mistake",
         1,
         1},
        {"a border colour as text",
         replaceAll(threeFrames, "\"targetFps\": 30", "\"targetFps\": 30, \"borderColor\": \"#000000\""),
         {"WARNING [halix-base] \"{dir}/demo.json\": root.general.borderColor is a string, expected a colour [r, g, "
          "b] or [r, g, b, a]; using the default "},
         "no mistakes, 1 warning",
         0,
         0},
        // Every line names the file and the member.
        {"a negative GPU particle count",
         withPart(R"({ "type": "halix.gpuparticles", "duration": 1, "params": { "maxParticles": -5 } })"),
         {general + "-5) in field \"root.demoparts[0].params.maxParticles\"! Must be from 1 to 1048576 particles." +
          demoFile},
         "1 mistake",
         1,
         1},
        {"a background folder that is not there",
         withPart(R"({ "type": "halix.randombackground", "duration": 1, "params": { "sourcePath": "nosuch" } })"),
         {"Error: FileNotFoundException: Cannot open directory [{dir}/textures/nosuch/] (field "
          "\"root.demoparts[0].params.sourcePath\")" +
          demoFile},
         "1 mistake",
         1,
         1},
        {"an empty background folder",
         withPart(R"({ "type": "halix.randombackground", "duration": 1, "params": { "sourcePath": "empty" } })"),
         {"Error: FileNotFoundException: Cannot find any files in the given path [{dir}/textures/empty/] (field "
          "\"root.demoparts[0].params.sourcePath\")" +
          demoFile},
         "1 mistake",
         1,
         1,
         [](const std::string& dir) {
             fs::remove(dir + "/textures");
             fs::create_directories(dir + "/textures/empty");
         }},
        {"a height map grid without cells",
         withPart(R"({ "type": "halix.heightmap", "duration": 1, "params": { "gridSize": { "x": 0, "y": 10 } } })"),
         {general + "0) in field \"root.demoparts[0].params.gridSize.x\"! Must be from 1 to 4096 cells." + demoFile},
         "1 mistake",
         1,
         1},
        // A file read by a member's default is the demo's own when its folder holds one (else the
        // program's): what is wrong with it is told with the defaulted member, once.
        {"a default bitmap font of the demo's own that is not a picture",
         withPart(R"({ "type": "halix.text", "duration": 1, "params": { "text": "HI" } })"),
         {"Error: IllegalFormatException: Cannot decode texture file. Reason: unknown image type "
          "[{dir}/textures/font-fixed-16x16.png] (field \"root.demoparts[0].params.fontFixedWidth.source\")" +
          demoFile},
         "1 mistake",
         1,
         1,
         ownTextures({}, "font-fixed-16x16.png")},
        {"a default shader of the demo's own that does not compile",
         withPart(R"({ "type": "tellvik.eye", "duration": 1, "params": {} })"),
         {"Error: IllegalFormatException: Shader compilation failed [{dir}/shaders/eye.330.frag (fragment shader): "},
         "1 mistake",
         1,
         1,
         writing("shaders/eye.330.frag", shaderSyntaxError)},
        {"a default model of the demo's own that holds no mesh",
         withPart(R"({ "type": "tellvik.head", "duration": 1, "params": {} })"),
         {"ERROR [halix-3d] Cannot load model \"{dir}/models/head.glb\": Cannot load model file: it holds no mesh "
          "(field \"root.demoparts[0].params.model\")" +
          demoFile},
         "1 mistake",
         1,
         0,
         writing("models/head.glb", "hello\n")},
        {"an effect's own picture in the demo's folder that is not one",
         withPart(R"({ "type": "zarimo.zarimo", "duration": 1, "params": {} })"),
         {"ERROR [halix-3d] Cannot load texture \"{dir}/textures/zarimo/puu2.png\", using the fallback texture: "
          "Cannot decode texture file. Reason: unknown image type"},
         "1 mistake",
         1,
         0,
         ownTextures({}, "zarimo/puu2.png")},
        {"a required member left out",
         withPart(R"({ "type": "halix.shadertoy", "duration": 1, "params": {} })"),
         {"Error: IllegalFormatException: Cannot read required field \"root.demoparts[0].params.channel\"!" + demoFile},
         "1 mistake", 1, 1},

        // A beats file's values every one told, a script tried at every frame a recording draws.
        {"every mistake of a beats file",
         withBeats(),
         {general + "0) in field \"root.frameRate\"! Must be above 0 envelope frames per second. "
                    "[{dir}/music/edited.beats.json]",
          general + "0) in field \"root.beatsPerBar\"! Must be 1 or more beats. [{dir}/music/edited.beats.json]",
          "Error: IllegalFormatException: Invalid data in field \"root.kick\"! It holds 2 frames, fewer than "
          "\"frameCount\" (3). [{dir}/music/edited.beats.json]",
          "WARNING [halix-tavorin] \"{dir}/music/edited.beats.json\": root.mid holds 2 frames, fewer than "
          "\"frameCount\" (3): the mid band stays at its last value",
          "WARNING [halix-tavorin] \"{dir}/music/edited.beats.json\": root.high holds 2 frames, fewer than "
          "\"frameCount\" (3): the high band stays at its last value"},
         "3 mistakes, 2 warnings", 1, 1,
         writingBeats(R"("frameRate": 0, "frameCount": 3, "beatsPerBar": 0)")},
        {"a beats file whose mid and high are shorter than its frames",
         withBeats(),
         {"WARNING [halix-tavorin] \"{dir}/music/edited.beats.json\": root.mid holds 2 frames, fewer than "
          "\"frameCount\" (3): the mid band stays at its last value from 0.1 s on",
          "WARNING [halix-tavorin] \"{dir}/music/edited.beats.json\": root.high holds 1 frame, fewer than "
          "\"frameCount\" (3): the high band stays at its last value from 0 s on"},
         "no mistakes, 2 warnings", 0, 0,
         writing("music/edited.beats.json", R"({ "bpm": 120, "beatOffset": 0, "frameRate": 10, "frameCount": 3, )"
                                            R"("kick": [0.5, 0.2, 0.1], "mid": [0.1, 0.1], "high": [0.2] })")},
        {"a script that throws only from 2.5 s",
         replaceAll(withPart(R"({ "type": "frostane311.egajs", "duration": 3,
                                  "params": { "source": "late.js", "resolution": [16, 9] } })"),
                    "\"duration\": 0.1", "\"duration\": 3"),
         {"Error: IllegalFormatException: Duktape JavaScript error [{dir}/js/late.js: Error: late] (field "
          "\"root.demoparts[0].params.source\")" + demoFile},
         "1 mistake", 1, 1,
         writing("js/late.js", "function (t, fb, first) { if (t >= 2.5) throw new Error('late'); }")},
        // Every member read as an object, a list, a record or an entry of one, given another kind,
        // is one mistake naming its path and what was found; lines that named no file or member
        // name them, and one mistake is told once.
        {"an alignment given as a name",
         withPart(R"({ "type": "halix.imageviewer", "duration": 1, "params": { "texture": { "source": "fallback.png" },
                       "alignFromPosition": "Left" } })"),
         {refusedKind("demoparts[0].params.alignFromPosition", "a string (\"Left\")",
                      "an object {\"horizontal\", \"vertical\"}")},
         "1 mistake", 1, 1},
        {"an alignment given as a number",
         withPart(R"({ "type": "halix.imageviewer", "duration": 1, "params": { "texture": { "source": "fallback.png" },
                       "alignFromPosition": 0 } })"),
         {refusedKind("demoparts[0].params.alignFromPosition", "a number (0)",
                      "an object {\"horizontal\", \"vertical\"}")},
         "1 mistake", 1, 1},
        // Told once: the part's scene still names it.
        {"a scene given as a number",
         replaceAll(withPart(R"({ "type": "halix.object3d", "duration": 1, "params": { "scene": "stage" } })"),
                    "\"demoparts\"", "\"scenes\": { \"stage\": 5 }, \"demoparts\""),
         {refusedKind("scenes.stage", "a number (5)", "an object")},
         "1 mistake", 1, 1},
        {"a scene's lights given as one light",
         withTopLevel(R"("scenes": { "stage": { "lights": { "type": "point" } } })"),
         {refusedKind("scenes.stage.lights", "an object ({\"type\": \"point\"})", "an array")},
         "1 mistake", 1, 1},
        {"a scene's lights given as a name",
         withTopLevel(R"("scenes": { "stage": { "lights": "sun" } })"),
         {refusedKind("scenes.stage.lights", "a string (\"sun\")", "an array")},
         "1 mistake", 1, 1},
        {"lights given as a name and as a vector",
         withTopLevel(R"("scenes": { "stage": { "lights": ["directional", [1, 1, 1]] } })"),
         {refusedKind("scenes.stage.lights[0]", "a string (\"directional\")", "an object"),
          refusedKind("scenes.stage.lights[1]", "an array ([1,1,1])", "an object")},
         "2 mistakes", 1, 1},
        // Told once: the output still names it.
        {"a post-processing node given as its shader",
         withTopLevel(R"("postfx": { "output": "tint", "nodes": { "tint": "tint.330.frag" } })"),
         {refusedKind("postfx.nodes.tint", "a string (\"tint.330.frag\")", "an object")},
         "1 mistake", 1, 1},
        {"a pass's uniforms given as a list",
         withPass(R"(, "in": ["demo"], "uniforms": [0.5])"),
         {refusedKind("postfx.nodes.v.uniforms", "an array ([0.5])", "an object")},
         "1 mistake", 1, 1, passShader("", "texture(iChannel0, vUv)")},
        {"texture swaps given as picture names",
         withModelPart(R"("textureSwaps": ["red.png"])"),
         {refusedKind("demoparts[0].params.textureSwaps[0]", "a string (\"red.png\")", "an object")},
         "1 mistake", 1, 1, writing("models/tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")},
        {"texture swaps given as one swap",
         withModelPart(R"("textureSwaps": { "time": 0, "source": "fallback.png" })"),
         {refusedKind("demoparts[0].params.textureSwaps", "an object", "an array")},
         "1 mistake", 1, 1, writing("models/tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")},
        // Recorded whole instead of its first second.
        {"a playback range given as text",
         withTopLevel(R"("debug": { "playbackRange": "0:1" })"),
         {refusedKind("debug.playbackRange", "a string (\"0:1\")", "an array [from, to]")},
         "1 mistake", 1, 1},
        {"a camera's clipping range given as an object",
         withTopLevel(R"("cameras": { "orbit": { "nearFar": { "near": 0.1, "far": 100 } } })"),
         {refusedKind("cameras.orbit.nearFar", "an object", "an array [from, to]")},
         "1 mistake", 1, 1},
        {"a camera's projection given as a number",
         withTopLevel(R"("cameras": { "orbit": { "projection": 2 } })"),
         {"WARNING [halix-base] \"{dir}/demo.json\": root.cameras.orbit.projection is a number, expected a string; "
          "using the default \"Perspective\""},
         "no mistakes, 1 warning", 0, 0},
        {"a terrain cell size given as a list",
         withPart(R"({ "type": "halix.heightmap", "duration": 1, "params": { "unitSize": [2, 2] } })"),
         {refusedKind("demoparts[0].params.unitSize", "an array ([2,2])", "an object {\"x\", \"y\"}")},
         "1 mistake", 1, 1},
        {"a pattern schedule given as one entry",
         withPart(R"({ "type": "tellvik.beatsync", "duration": 1,
                       "params": { "patternSchedule": { "time": 0, "pattern": 1 } } })"),
         {refusedKind("demoparts[0].params.patternSchedule", "an object", "an array")},
         "1 mistake", 1, 1,
         [](const std::string& dir) {
             for (const char* shader : {"beatsync.330.vert", "beatsync.330.frag"}) {
                 fs::copy_file(programFolder() + "data/shaders/tellvik/" + shader, dir + "/shaders/" + shader);
             }
         }},
        {"a setup window theme given as a name",
         withTopLevel(R"("setupDialog": { "style": "dark" })"),
         {refusedKind("setupDialog.style", "a string (\"dark\")", "an object")},
         "1 mistake", 1, 1},
        {"a setup window theme's vector and colours of another kind",
         withTopLevel(R"("setupDialog": { "style": { "WindowPadding": 8, "colors": "dark" } })"),
         {refusedKind("setupDialog.style.WindowPadding", "a number (8)", "an array"),
          refusedKind("setupDialog.style.colors", "a string (\"dark\")", "an object")},
         "2 mistakes", 1, 1},
        // The author's file and line, not the assembled text's.
        {"a TrueType fill shader that does not compile",
         withPart(R"({ "type": "halix.truetype", "duration": 1, "params": { "fillShader": "fill.frag" } })"),
         {"Error: IllegalFormatException: Shader compilation failed [{dir}/shaders/fill.frag (fragment shader): 0:3("},
         "1 mistake", 1, 1, writing("shaders/fill.frag", "float a = 1.0;\nfloat b = a;\nfloat c = nosuch;\n")},
        {"a light's attenuation given as a name",
         withTopLevel(R"("scenes": { "stage": { "lights": [{ "type": "point", "attenuation": "strong" }] } })"),
         {"Error: IllegalFormatException: Cannot read value for optional field "
          "\"root.scenes.stage.lights[0].attenuation\": must be of type [x, y, z]" + demoFile},
         "1 mistake", 1, 1},
        {"a beats file's frame rate of 0 names the demo's member",
         withBeats(),
         {general + "0) in field \"root.frameRate\"! Must be above 0 envelope frames per second. "
                    "[{dir}/music/edited.beats.json] (field \"root.general.beats\")" + demoFile},
         "1 mistake", 1, 1, writingBeats(R"("frameRate": 0, "frameCount": 2)")},
        {"a beats file's short kick names the demo's member",
         withBeats(),
         {"Error: IllegalFormatException: Invalid data in field \"root.kick\"! It holds 2 frames, fewer than "
          "\"frameCount\" (3). [{dir}/music/edited.beats.json] (field \"root.general.beats\")" + demoFile},
         "1 mistake", 1, 1, shortKick()},
        {"a terrain grid given as a list",
         withPart(R"({ "type": "halix.heightmap", "duration": 1, "params": { "gridSize": [10, 10] } })"),
         {refusedKind("demoparts[0].params.gridSize", "an array ([10,10])", "an object {\"x\", \"y\"}")},
         "1 mistake", 1, 1},
        {"a picture's size given as an object",
         withPart(R"({ "type": "halix.imageviewer", "duration": 1, "params": { "texture": { "source": "fallback.png" },
                       "relSize": { "x": 0.5, "y": 0.5 } } })"),
         {"Error: IllegalFormatException: Invalid value in field \"root.demoparts[0].params.relSize\"! A vector "
          "[x, y] track is [x, y], or an object with \"keyframes\"." + demoFile},
         "1 mistake", 1, 1},
        {"general given as a name",
         replaceAll(threeFrames, R"({ "music": "short.wav", "targetFps": 30, "duration": 0.1 })", "\"Intro\""),
         {refusedKind("general", "a string", "an object")},
         "1 mistake", 1, 1},

        // A check says only what is true, each mistake once and all at once: no script run that no
        // frame draws, no member called unread that the program reads, no default of a refused
        // member told again, a beats file's bands held to each other, an empty file name named.
        {"a script part no frame draws",
         replaceAll(withScript("throws.js"), "\"duration\": 1,", "\"start\": 0.5, \"duration\": 1,"),
         {}, "no mistakes", 0, 0, writing("js/throws.js", throwingScript)},
        {"a beats file without a frame count whose kick is shorter than its other bands",
         withBeats(),
         {"Error: IllegalFormatException: Invalid data in field \"root.kick\"! It holds 1 frame, fewer than the "
          "longest band (3). [{dir}/music/edited.beats.json]"},
         "1 mistake", 1, 1,
         writing("music/edited.beats.json", R"({ "bpm": 120, "beatOffset": 0, "frameRate": 10, )"
                                            R"("kick": [0.5], "mid": [0.1, 0.1, 0.1], "high": [0.2, 0.2, 0.2] })")},
        {"a beats file without a frame count whose mid is shorter than its other bands",
         withBeats(),
         {"WARNING [halix-tavorin] \"{dir}/music/edited.beats.json\": root.mid holds 1 frame, fewer than the longest "
          "band (3): the mid band stays at its last value from 0 s on"},
         "no mistakes, 1 warning", 0, 0,
         writing("music/edited.beats.json", R"({ "bpm": 120, "beatOffset": 0, "frameRate": 10, )"
                                            R"("kick": [0.5, 0.2, 0.1], "mid": [0.1], "high": [0.2, 0.2, 0.2] })")},
        {"a beats file whose three bands are all shorter than its frames",
         withBeats(),
         {"Error: IllegalFormatException: Invalid data in field \"root.kick\"! It holds 2 frames, fewer than "
          "\"frameCount\" (3). [{dir}/music/edited.beats.json]",
          "WARNING [halix-tavorin] \"{dir}/music/edited.beats.json\": root.mid holds 2 frames, fewer than "
          "\"frameCount\" (3): the mid band stays at its last value from 0.1 s on",
          "WARNING [halix-tavorin] \"{dir}/music/edited.beats.json\": root.high holds 2 frames, fewer than "
          "\"frameCount\" (3): the high band stays at its last value from 0.1 s on"},
         "1 mistake, 2 warnings", 1, 1, writingBeats(R"("frameRate": 10, "frameCount": 3)")},
        {"a beats file's bar of 2.5 beats",
         withBeats(),
         {"WARNING [halix-tavorin] \"{dir}/music/edited.beats.json\": root.beatsPerBar is 2.5, not a whole number "
          "of beats; using 2"},
         "no mistakes, 1 warning", 0, 0, writingBeats(R"("frameRate": 10, "beatsPerBar": 2.5)")},
        {"a beats file's kick levels beyond 1",
         withBeats(),
         {"WARNING [halix-tavorin] \"{dir}/music/edited.beats.json\": root.kick holds 2 levels outside 0..1 (the "
          "first 5, frame 0); each is cut to 0..1"},
         "no mistakes, 1 warning", 0, 0,
         writing("music/edited.beats.json", R"({ "bpm": 120, "beatOffset": 0, "frameRate": 10, )"
                                            R"("kick": [5.0, 5.0], "mid": [0.1, 0.1], "high": [0.2, 0.2] })")},
        {"a camera's type of another kind beside members it reads",
         withTopLevel(R"("cameras": { "orbit": { "type": ["Target"], "projection": "Perspective", "fovY": 50,
                          "position": [0, 0, 5], "target": [0, 0, 0] } })"),
         {"Error: IllegalFormatException: Expected a name at \"root.cameras.orbit.type\"! Allowed values: Arcball, "
          "Chase, Fps, Target" + demoFile},
         "1 mistake", 1, 1},
        {"a camera key of two numbers beside members it reads",
         withTopLevel(R"("cameras": { "orbit": { "position": { "keyframes": [{ "time": 0, "value": [1, 2] },
                          { "time": 1, "value": [0, 0, 5] }] }, "target": [0, 0, 0], "fovY": 50 } })"),
         {"Error: IllegalFormatException: Invalid type of values in field "
          "\"root.cameras.orbit.position.keyframes[0].value\": must be of type [x, y, z]" + demoFile},
         "1 mistake", 1, 1},
        {"a pass's uniforms given as a number, its shader's uniform left unset",
         withPass(R"(, "in": ["demo"], "uniforms": 5)"),
         {refusedKind("postfx.nodes.v.uniforms", "a number (5)", "an object")},
         "1 mistake", 1, 1, passShader("uniform float strength;", "texture(iChannel0, vUv) * strength")},
        {"a pass's uniforms given as a list, its shader's uniform left unset",
         withPass(R"(, "in": ["demo"], "uniforms": [0.5])"),
         {refusedKind("postfx.nodes.v.uniforms", "an array ([0.5])", "an object")},
         "1 mistake", 1, 1, passShader("uniform float strength;", "texture(iChannel0, vUv) * strength")},
        {"a light's type given as a number beside its position",
         withTopLevel(R"("scenes": { "stage": { "lights": [{ "type": 1, "position": [0, 5, 5] }] } })"),
         {"WARNING [halix-base] \"{dir}/demo.json\": root.scenes.stage.lights[0].type is a number, expected a "
          "string; using the default \"directional\""},
         "no mistakes, 1 warning", 0, 0},
        {"an empty picture name",
         withPart(R"({ "type": "halix.imageviewer", "duration": 1, "params": { "texture": { "source": "" } } })"),
         {"Error: IllegalFormatException: " + emptyName("texture.source")}, "1 mistake", 1, 1},
        {"an empty channel picture name",
         withPart(R"({ "type": "halix.shadertoy", "duration": 1, "params": { "channel": [""] } })"),
         {"Error: IllegalFormatException: " + emptyName("channel[0]")}, "1 mistake", 1, 1},
        {"an empty script name",
         withScript(""),
         {"Error: IllegalFormatException: " + emptyName("source")}, "1 mistake", 1, 1},
        {"an empty TrueType font name",
         withFont(R"({ "source": "" })"),
         {"Error: IllegalFormatException: " + emptyName("font.source")}, "1 mistake", 1, 1},
        {"an empty sprite picture name",
         withPart(R"({ "type": "halix.sprites3d", "duration": 1, "params": { "sprites3d": [{ "texture": )"
                  R"({ "source": "" } }] } })"),
         {"ERROR [halix-tavorin] " + emptyName("sprites3d[0].texture.source", "The fallback texture is drawn.")},
         "1 mistake", 1, 0},
        {"an empty music name",
         replaceAll(threeFrames, "\"short.wav\"", "\"\""),
         {"Error: IllegalFormatException: Invalid file name in field \"root.general.music\"! It is empty; a file name "
          "is needed. [{dir}/demo.json]"},
         "1 mistake", 1, 1},
        {"an empty model name",
         withPart(R"({ "type": "tellvik.head", "duration": 1, "params": { "model": "" } })"),
         {"ERROR [demo] " + emptyName("model", "Nothing is drawn.")},
         "1 mistake", 1, 0},
        // A value of another kind is its documented default, never a value out of the member's range.
        {"a bitmap font's tab size given as text",
         withPart(R"({ "type": "halix.text", "duration": 1, "params": { "fontFixedWidth": { "tabSize": "4" } } })"),
         {"WARNING [halix-base] \"{dir}/demo.json\": root.demoparts[0].params.fontFixedWidth.tabSize is a string, "
          "expected a number; using the default 4"},
         "no mistakes, 1 warning", 0, 0},
        {"a bitmap font's first character given as text",
         withPart(R"({ "type": "halix.text", "duration": 1, "params": { "fontFixedWidth": { "firstCodepoint": "0" } } })"),
         {"WARNING [halix-base] \"{dir}/demo.json\": root.demoparts[0].params.fontFixedWidth.firstCodepoint is a "
          "string, expected a number; using the default 0"},
         "no mistakes, 1 warning", 0, 0},
        {"a terrain grid's width given as text",
         withPart(R"({ "type": "halix.heightmap", "duration": 1, "params": { "gridSize": { "x": "10", "y": 10 } } })"),
         {"WARNING [halix-base] \"{dir}/demo.json\": root.demoparts[0].params.gridSize.x is a string, expected a "
          "number; using the default 10"},
         "no mistakes, 1 warning", 0, 0},
        // What would draw a picture the author did not mean is told, with what is drawn instead.
        {"a terrain cell size without its height",
         withPart(R"({ "type": "halix.heightmap", "duration": 1, "params": { "unitSize": { "x": 2 } } })"),
         {"WARNING [halix-base] \"{dir}/demo.json\": root.demoparts[0].params.unitSize has no \"y\"; using the "
          "default 1"},
         "no mistakes, 1 warning", 0, 0},
        {"an ambient share above 1",
         withPart(R"({ "type": "halix.object3d", "duration": 1, "params": { "ambient": 5 } })"),
         {"WARNING [halix-tavorin] \"{dir}/demo.json\": root.demoparts[0].params.ambient is 5, above 1; using 1"},
         "no mistakes, 1 warning", 0, 0},
        {"a pyramid spinning every 0 beats",
         withPart(R"({ "type": "tellvik.pyramid", "duration": 1, "params": { "spinStart": 0, "spinEveryBeats": 0 } })"),
         {"WARNING [demo] \"{dir}/demo.json\": root.demoparts[0].params.spinEveryBeats is 0, below 1; the "
          "pyramid does not spin"},
         "no mistakes, 1 warning", 0, 0},
        {"a second pass reading an input no vertex shader writes",
         replaceAll(threeFrames, R"("demoparts")",
                    R"("postfx": { "output": "v", "nodes": { "a": { "frag": "a.330.frag" },
                                   "v": { "frag": "v.330.frag", "in": "a" } } }, "demoparts")"),
         {"Error: IllegalFormatException: Input \"uv\" of post-processing node \"v\" (field "
          "\"root.postfx.nodes.v.frag\") is written by no vertex shader! The pass's vertex shader "
          "{dir}/shaders/halix/render/postfx/postfx.330.vert writes vUv." + demoFile},
         "1 mistake", 1, 1,
         [](const std::string& dir) {
             const std::string pass = "#version 330 core\nin vec2 vUv;\nuniform sampler2D iChannel0;\n"
                                      "out vec4 fragColor;\nvoid main() { fragColor = texture(iChannel0, vUv); }\n";
             writing("shaders/a.330.frag", pass)(dir);
             writing("shaders/v.330.frag", replaceAll(pass, "vUv", "uv"))(dir);
         }},
    };
    const std::vector<std::string> checkArgs = {"--check", "-i", "demo.json"};
    const std::vector<std::string> recordArgs = {"-k", "-e", "16", "16", "-O", "rec/", "-i", "demo.json"};
    for (const Mistake& m : mistakes) {
        SCOPED_TRACE(m.name);
        const Case c{m.name, checkArgs, m.checkExit, "", {}, m.demo, m.arrange};
        const std::string dir = prepare(c);
        const std::string work = dir + "/work";
        const Outcome checked = runProgram(checkArgs, work, dir + "/streams");
        ASSERT_FALSE(checked.timedOut);
        EXPECT_EQ(checked.exitCode, m.checkExit) << checked.err;
        EXPECT_EQ(checked.out, "") << "a check prints only its findings";
        std::size_t problems = 0;
        for (const std::string& expected : m.lines) {
            const std::string line = replaceAll(expected, "{dir}", work);
            EXPECT_TRUE(hasLineStartingWith(checked.err, line)) << line << "\n" << checked.err;
            problems += countLinesContaining(checked.err, line);
        }
        EXPECT_EQ(problems, m.lines.size()) << "each once\n" << checked.err;
        EXPECT_EQ(countLinesContaining(checked.err, "Error:") + countLinesContaining(checked.err, "ERROR ") +
                      countLinesContaining(checked.err, "WARNING "),
                  m.lines.size())
            << checked.err;
        EXPECT_EQ(lastLine(checked.err), "demo.json: " + m.summary) << checked.err;

        const Outcome recorded = runProgram(recordArgs, work, dir + "/streams");
        ASSERT_FALSE(recorded.timedOut);
        const bool pickedGood = m.recordExit == pickDecides && recorded.exitCode == 0;
        EXPECT_EQ(recorded.exitCode, m.recordExit == pickDecides ? (pickedGood ? 0 : 1) : m.recordExit) << recorded.err;
        if (m.lines.empty() || pickedGood) {
            EXPECT_EQ(countLinesContaining(recorded.err, "Error:") + countLinesContaining(recorded.err, "ERROR "), 0u)
                << recorded.err;
            continue;
        }
        const std::string first = replaceAll(m.lines.front(), "{dir}", work);
        EXPECT_TRUE(hasLineStartingWith(recorded.err, first)) << first << "\n" << recorded.err;
    }
}

// A shader part binds every picture its "channel" lists, the fifth too, which is warned of: the
// shader draws five stripes, stripe i from iChannel<i>, each picture one plain colour.
TEST_F(HalixdemoProgramTest, AShaderPartDrawsItsFifthChannelPicture)
{
    const std::vector<Rgb> colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}};
    const Case c{
        "five channel pictures",
        {"-k", "-e", "50", "10", "-O", "rec/", "-i", "demo.json"},
        0,
        "WARNING [halix-tavorin] \"{dir}/demo.json\": root.demoparts[0].params.channel names 5 pictures; each is "
        "bound (iChannel0 to iChannel4), but iChannelResolution and iChannelTime cover the first 4",
        frames("rec/", 3),
        withPart(R"({ "type": "halix.shadertoy", "duration": 1, "params": { "shader": { "fragment": "five.330.frag" },
                      "channel": ["c0.png", "c1.png", "c2.png", "c3.png", "c4.png"] } })"),
        [&colours](const std::string& dir) {
            ownTextures({})(dir);
            std::string samplers;
            std::string stripes;
            for (std::size_t i = 0; i < colours.size(); ++i) {
                const std::string channel = "iChannel" + std::to_string(i);
                samplers += "uniform sampler2D " + channel + ";\n";
                stripes += "if (stripe == " + std::to_string(i) + ") fragColor = texture(" + channel + ", uv);\n";
                const uint8_t rgb[3] = {static_cast<uint8_t>(colours[i].r), static_cast<uint8_t>(colours[i].g),
                                        static_cast<uint8_t>(colours[i].b)};
                std::vector<uint8_t> pixels;
                for (int p = 0; p < 4 * 4; ++p) {
                    pixels.insert(pixels.end(), rgb, rgb + 3);
                }
                Image picture;
                picture.createFromMemory(Vector2i(4, 4), false, pixels.data(), AspectRatio());
                picture.saveToFile((dir + "/textures/c" + std::to_string(i) + ".png").c_str(), ImageSaveFormat::Png,
                                   false);
            }
            writing("shaders/five.330.frag",
                    "#version 330 core\nuniform vec3 iResolution;\n" + samplers +
                        "out vec4 fragColor;\nvoid main() {\nvec2 uv = gl_FragCoord.xy / iResolution.xy;\n"
                        "int stripe = int(uv.x * 5.0);\n" +
                        stripes + "}\n")(dir);
        },
        {},
        [&colours](const std::string& dir) {
            Image frame;
            ASSERT_TRUE(frame.createFromFile((dir + "/rec/frame-00000003.png").c_str(), false, AspectRatio()));
            for (std::size_t i = 0; i < colours.size(); ++i) {
                const Rgb shown = pixelAt(frame, 5 + 10 * static_cast<int>(i), 5);
                EXPECT_TRUE(near(shown, colours[i], 1))
                    << "stripe " << i << ": " << shown.r << ", " << shown.g << ", " << shown.b;
            }
        }};
    check(c);
}

// A scalar member: a boolean, number, integer, string, colour or number track, or a member of a
// record {"x", "y"}. `kind` is the effect reference's (docs/effects.md).
bool isScalarKind(const std::string& kind)
{
    return kind == "boolean" || kind == "number" || kind == "number track" || kind == "integer track" ||
           kind.rfind("integer", 0) == 0 || kind.rfind("unsigned integer", 0) == 0 || kind == "string" ||
           kind.rfind("string, or", 0) == 0 || kind.rfind("colour", 0) == 0;
}

// A value of another kind than `kind` takes: text where a number, boolean or colour is read, a
// number where text is.
nlohmann::json otherKind(const std::string& kind)
{
    return kind.rfind("string", 0) == 0 ? nlohmann::json(4) : nlohmann::json("4");
}

// Sets the member at the reference's `path` ("font.tabSize", "sprites3d[].alpha") of `params`;
// an array on the way gets one item.
void setAtPath(nlohmann::json& params, const std::string& path, const nlohmann::json& value)
{
    nlohmann::json* at = &params;
    std::istringstream steps(path);
    for (std::string step; std::getline(steps, step, '.');) {
        const bool item = step.size() > 2 && step.compare(step.size() - 2, 2, "[]") == 0;
        nlohmann::json& member = (*at)[item ? step.substr(0, step.size() - 2) : step];
        if (item) {
            if (!member.is_array() || member.empty()) {
                member = nlohmann::json::array({nlohmann::json::object()});
            }
            at = &member[0];
        } else {
            at = &member;
        }
    }
    *at = value;
}

// One member given a value of another kind: its WARNING names the member and its documented default.
struct OtherKind {
    // Below "root.".
    std::string path;
    // As the docs give it.
    std::string documentedDefault;
};

// Checks and records the demo in `work`: both play (a recording of 3 small frames) and say exactly
// one WARNING per row, each naming the row's documented default.
void expectDocumentedDefaults(const std::string& work, const std::string& streams, const std::vector<OtherKind>& rows,
                              const std::vector<std::string>& recordArgs)
{
    const Outcome checked = runProgram({"--check", "-i", "demo.json"}, work, streams);
    ASSERT_FALSE(checked.timedOut);
    const Outcome recorded = runProgram(recordArgs, work, streams);
    ASSERT_FALSE(recorded.timedOut);
    for (const Outcome* run : {&checked, &recorded}) {
        const bool check = run == &checked;
        SCOPED_TRACE(check ? "the check" : "the recording");
        EXPECT_EQ(run->exitCode, 0) << run->err;
        EXPECT_EQ(countLinesContaining(run->err, "Error:") + countLinesContaining(run->err, "ERROR "), 0u) << run->err;
        EXPECT_EQ(countLinesContaining(run->err, "WARNING "), rows.size()) << run->err;
        for (const OtherKind& row : rows) {
            const std::string member = "\": root." + row.path + " is a";
            const std::string used = "; using the default " + row.documentedDefault + " [";
            std::size_t told = 0;
            std::istringstream lines(run->err);
            for (std::string line; std::getline(lines, line);) {
                told += line.rfind("WARNING ", 0) == 0 && line.find(member) != std::string::npos &&
                                line.find(used) != std::string::npos
                            ? 1
                            : 0;
            }
            EXPECT_EQ(told, 1u) << "root." << row.path << ", the default " << row.documentedDefault << "\n"
                                << run->err;
        }
        if (check) {
            EXPECT_EQ(lastLine(run->err), "demo.json: no mistakes, " + std::to_string(rows.size()) +
                                              (rows.size() == 1 ? " warning" : " warnings"));
        }
    }
    ASSERT_TRUE(fs::is_directory(work + "/rec")) << recorded.err;
    EXPECT_EQ(filesBelow(work + "/rec"), frames("", 3));
}

// Every optional scalar member the effect reference lists, given a value of another kind (4 where
// text is read, "4" elsewhere), is one WARNING naming its documented default, which is used and
// lies in the member's range: the demo plays, in a check and a recording alike. One part per type
// holds every such member at once; the members its reference does not list are its required ones,
// given as a demo would.
TEST_F(HalixdemoProgramTest, EveryScalarParamOfAnotherKindIsItsDocumentedDefault)
{
    // What a type needs besides: required members and the files they name.
    struct Needs {
        nlohmann::json params = nlohmann::json::object();
        std::function<void(const std::string&)> arrange = nullptr;
    };
    const auto picture = [](const std::string& name) {
        return [name](const std::string& dir) {
            fs::create_directories(dir + "/textures");
            fs::copy_file(programFolder() + "data/textures/fallback.png", dir + "/textures/" + name);
        };
    };
    std::map<std::string, Needs> needs;
    needs["experiments.testuniforms"].params = {{"channel", nlohmann::json::array()}};
    // Its default shader reads iChannel0.
    needs["halix.shadertoy"] = {{{"channel", {"fallback.png"}}}, picture("fallback.png")};
    needs["frostane311.egajs"] = {{{"source", "still.js"}},
                                  writing("js/still.js", "function (t, fb, first) { fb[0] = 1; }\n")};
    needs["halix.imageviewer"] = {{{"texture", {{"source", "fallback.png"}}}}, picture("fallback.png")};
    needs["halix.sprites3d"] = {{{"sprites3d", {{{"texture", {{"source", "fallback.png"}}}}}}}, picture("fallback.png")};
    needs["halix.randombackground"].arrange = picture("a.png");
    needs["tellvik.beatsync"].params = {{"patternSchedule", {{{"time", 0}, {"pattern", 1}}}}};

    std::size_t members = 0;
    for (const auto& creator : DemoPartFactory::instance().creators) {
        const std::string& type = creator.first;
        nlohmann::json params = needs[type].params;
        std::vector<OtherKind> rows;
        for (const DemoPartReference::Param& param : DemoPartReference::instance().readParams(type)) {
            const std::string below = "demoparts[0].params." + replaceAll(param.path, "[]", "[0]");
            if (param.required || param.path.back() == ']') {
                continue; // a required member of another kind is a mistake; an array's item is no member
            }
            if (param.kind.rfind("vector {", 0) == 0) {
                // Each member of the record on its own.
                const nlohmann::json record = nlohmann::json::parse(param.defaultText);
                for (const auto& axis : record.items()) {
                    setAtPath(params, param.path + "." + axis.key(), otherKind("number"));
                    rows.push_back({below + "." + axis.key(), axis.value().dump()});
                }
            } else if (isScalarKind(param.kind)) {
                setAtPath(params, param.path, otherKind(param.kind));
                rows.push_back({below, param.defaultText});
            }
        }
        if (rows.empty()) {
            continue;
        }
        members += rows.size();
        SCOPED_TRACE(type);
        const std::string dir = scratch.file("other-kinds-" + type);
        const std::string work = dir + "/work";
        fs::create_directories(dir + "/streams");
        fs::create_directories(work + "/music");
        TestAudio::writeWav(work + "/music/short.wav", std::vector<float>(8820, 0.0f), 1, 44100);
        const nlohmann::json demo = {
            {"format", "Tavorin04"},
            {"general", {{"music", "short.wav"}, {"targetFps", 30}, {"duration", 0.1}}},
            {"demoparts", {{{"type", type}, {"duration", 1}, {"params", params}}}}};
        std::ofstream(work + "/demo.json") << demo.dump(2);
        if (needs[type].arrange) {
            needs[type].arrange(work);
        }
        expectDocumentedDefaults(work, dir + "/streams", rows, {"-k", "-e", "16", "16", "-O", "rec/", "-i", "demo.json"});
    }
    EXPECT_GT(members, 100u) << "the reference lists the scalar members of every type";
}

// The same for every scalar member demo-file.md lists outside "params", with the default it gives.
TEST_F(HalixdemoProgramTest, EveryScalarMemberOfTheDemoFileOfAnotherKindIsItsDocumentedDefault)
{
    const std::vector<std::pair<std::string, std::string>> general = {
        {"name", "\"\""}, {"version", "\"\""}, {"authors", "\"\""}, {"beats", "\"\""},
        {"borderColor", "[0, 0, 0, 1]"}, {"targetFps", "60"}, {"duration", "180"}, {"loop", "false"}};
    const std::vector<std::pair<std::string, std::string>> paths = {
        {"music", "\"music\""},     {"shaders", "\"shaders\""},          {"textures", "\"textures\""},
        {"fonts", "\"fonts\""},     {"models", "\"models\""},            {"particles", "\"particles\""},
        {"javascript", "\"js\""},   {"shadersHalix", "\"shaders/halix\""}, {"gui", "\"gui\""},
        {"guiFonts", "\"gui/fonts\""}, {"guiIcons", "\"gui/icons\""},    {"guiStyles", "\"gui/styles\""}};
    const std::vector<std::pair<std::string, std::string>> debug = {{"font", "\"RobotoCondensed-Regular.ttf\""},
                                                                    {"fontSizeSmaller", "18"},
                                                                    {"fontSizeBigger", "28"},
                                                                    {"midiEnabled", "false"}};
    const std::vector<std::pair<std::string, std::string>> setupDialog = {
        {"windowTitle", "\"Demo Setup\""}, {"logo", "\"splash.png\""},
        {"font", "\"RobotoCondensed-Regular.ttf\""}, {"backgroundColor", "[0, 0, 0, 1]"},
        {"startButtonText", "\"Start\""}, {"quitButtonText", "\"Cancel\""}};
    const std::vector<std::pair<std::string, std::string>> camera = {
        {"fovY", "60"}, {"zoom", "1"}, {"rotation", "0"}, {"stretch", "false"}};
    const std::vector<std::pair<std::string, std::string>> light = {
        {"type", "\"directional\""}, {"color", "[1, 1, 1, 1]"}, {"ambient", "0.35"}, {"specular", "0.4"}};
    const std::vector<std::pair<std::string, std::string>> node = {
        {"frag", "\"\""}, {"start", "0"}, {"end", "-1"}, {"alpha", "1"}};
    const std::vector<std::pair<std::string, std::string>> part = {
        {"name", "\"\""}, {"start", "0"}, {"duration", "9999999"}, {"priority", "0"}};

    nlohmann::json demo = {{"format", "Tavorin04"},
                           {"cameras", {{"orbit", nlohmann::json::object()}}},
                           {"scenes", {{"stage", {{"camera", "orbit"}, {"lights", {nlohmann::json::object()}}}}}},
                           {"postfx", {{"output", "pass"}, {"nodes", {{"pass", {{"in", "demo"}}}}}}},
                           {"demoparts", {{{"type", "halix.clearscreen"}}}}};
    std::vector<OtherKind> rows;
    const auto give = [&](nlohmann::json& object, const std::string& at,
                          const std::vector<std::pair<std::string, std::string>>& members) {
        for (const auto& [member, documented] : members) {
            const bool text = documented.front() == '"';
            object[member] = text ? nlohmann::json(4) : nlohmann::json("4");
            rows.push_back({at + member, documented});
        }
    };
    give(demo["general"], "general.", general);
    give(demo["paths"], "paths.", paths);
    give(demo["debug"], "debug.", debug);
    give(demo["setupDialog"], "setupDialog.", setupDialog);
    give(demo["cameras"]["orbit"], "cameras.orbit.", camera);
    give(demo["scenes"]["stage"]["lights"][0], "scenes.stage.lights[0].", light);
    give(demo["postfx"]["nodes"]["pass"], "postfx.nodes.pass.", node);
    // Its inputs: none by default, as with "in" left out.
    demo["postfx"]["nodes"]["pass"]["in"] = 4;
    rows.push_back({"postfx.nodes.pass.in", "[]"});
    give(demo["demoparts"][0], "demoparts[0].", part);

    const std::string dir = scratch.file("other-kinds-demo-file");
    const std::string work = dir + "/work";
    fs::create_directories(dir + "/streams");
    fs::create_directories(work);
    std::ofstream(work + "/demo.json") << demo.dump(2);
    // The default music (the program's) and length (180 s): three frames of its start.
    expectDocumentedDefaults(work, dir + "/streams", rows,
                             {"-k", "-e", "16", "16", "-O", "rec/", "-i", "demo.json", "-r", "0:0.04"});
}

// With -v a check shows the INFO lines of the load as well; the help starts no driver.
TEST_F(HalixdemoProgramTest, ACheckIsQuietUnlessAskedAndTheHelpStartsNoDriver)
{
    const Case verbose{"verbose check", {"--check", "-v", "-i", "demo.json"}, 0,
                       "INFO [halix-tavorin] Demo create DONE", {}, threeFrames};
    check(verbose);
    const Case help{"help", {"--help"}, 0, "usage: Tavorin", {}, ""};
    const std::string dir = prepare(help);
    const Outcome run = runProgram(help.args, dir + "/work", dir + "/streams");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind("usage: Tavorin", 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
}

// A listing asked beside the help starts the drivers it needs: the displays, then the help.
TEST_F(HalixdemoProgramTest, AListingBesideTheHelpComesFirst)
{
    const Case c{"displays and help", {"--displays", "--help"}, 0, "usage: Tavorin", {}, ""};
    const std::string dir = prepare(c);
    const Outcome run = runProgram(c.args, dir + "/work", dir + "/streams");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::size_t usage = run.out.find("usage: Tavorin");
    ASSERT_NE(usage, std::string::npos) << run.out;
    EXPECT_TRUE(hasLineStartingWith(run.out.substr(0, usage), "  1 (0): ")) << run.out;
}

// What `cmake --install` gives runs from its prefix: it finds every library it loads (SDL3 from the
// dependencies' private prefix too, the FFmpeg module for a video) and its own data there, and
// records a demo kept elsewhere that brings nothing of the engine's (no shaders, no fallback
// texture) without an error. Without the FFmpeg module a video recording stops before it makes
// anything, naming the module. make-music is installed beside the program: the guide's first
// example records from the prefix with the music it makes.
TEST_F(HalixdemoProgramTest, TheInstalledProgramRunsFromItsPrefix)
{
    const std::string prefix = scratch.file("prefix");
    const std::string work = scratch.file("installed-work");
    fs::create_directories(work + "/music");
    fs::create_directories(scratch.file("installed-streams"));
    const std::string streams = scratch.file("installed-streams");
    RunOptions install;
    install.program = {HALIX_CMAKE_COMMAND, "--install", HALIX_BUILD_DIR, "--prefix", prefix};
    const Outcome installed = runProgram({}, work, streams, install);
    ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;

    RunOptions fromPrefix;
    fromPrefix.program = {prefix + "/bin/halixdemo"};
    const Outcome help = runProgram({"--help"}, work, streams, fromPrefix);
    EXPECT_EQ(help.exitCode, 0) << help.out << help.err;
    EXPECT_TRUE(hasLineStartingWith(help.out, "usage: Tavorin")) << help.out << help.err;

    TestAudio::writeWav(work + "/music/short.wav", std::vector<float>(8820, 0.0f), 1, 44100);
    // 0.1 s at 20 fps: two frames.
    std::ofstream(work + "/demo.json") << replaceAll(threeFrames, "\"targetFps\": 30", "\"targetFps\": 20");
    const Outcome record =
        runProgram({"-k", "-e", "32", "18", "-O", "rec/", "-i", "demo.json"}, work, streams, fromPrefix);
    EXPECT_EQ(record.exitCode, 0) << record.out << record.err;
    EXPECT_TRUE(hasLineStartingWith(record.err, "Recorded 2 frames of 32x18 at 20 fps to ") ||
                hasLineStartingWith(record.out, "Recorded 2 frames of 32x18 at 20 fps to "))
        << record.out << record.err;
    EXPECT_EQ(record.err.find("ERROR"), std::string::npos) << record.err;
    EXPECT_EQ(filesBelow(work + "/rec"), std::vector<std::string>({"frame-00000001.png", "frame-00000002.png"}));

    const std::vector<std::string> video = {"-k", "-e", "32", "18", "-E", "Mp4", "-O", "video/", "-i", "demo.json"};
    const Outcome recordVideo = runProgram(video, work, streams, fromPrefix);
    EXPECT_EQ(recordVideo.exitCode, 0) << recordVideo.out << recordVideo.err;
    EXPECT_EQ(filesBelow(work + "/video"), std::vector<std::string>({"demo.mp4"}));

    const std::string module = prefix + "/bin/libhalix-ffmpeg.so";
    ASSERT_TRUE(fs::remove(module));
    const std::vector<std::string> withoutModule = {"-k",  "-e", "32",         "18", "-E",
                                                    "Mkv", "-O", "no-module/", "-i", "demo.json"};
    const Outcome refused = runProgram(withoutModule, work, streams, fromPrefix);
    EXPECT_EQ(refused.exitCode, 1) << refused.out << refused.err;
    EXPECT_TRUE(hasLineStartingWith(refused.err, "Error: Cannot record a video: cannot load the video module \"" +
                                                     module + "\": " + module + ": cannot open shared object file"))
        << refused.err;
    EXPECT_EQ(countLinesContaining(refused.err, "Error:"), 1u) << refused.err;
    EXPECT_FALSE(fs::exists(work + "/no-module")) << refused.err;
    // Image recordings never need it.
    const Outcome images =
        runProgram({"-k", "-e", "32", "18", "-O", "images/", "-i", "demo.json"}, work, streams, fromPrefix);
    EXPECT_EQ(images.exitCode, 0) << images.out << images.err;

    // The guide's first example, its music made by the installed make-music as the guide says.
    fs::copy(std::string(HALIX_DOCS_DIR) + "/examples", work + "/examples", fs::copy_options::recursive);
    fs::create_directories(work + "/examples/music");
    RunOptions makeMusic;
    makeMusic.program = {prefix + "/bin/make-music"};
    const Outcome music =
        runProgram({"--bpm", "120", "--seconds", "8", "examples/music/song.wav"}, work, streams, makeMusic);
    ASSERT_EQ(music.exitCode, 0) << music.out << music.err;
    const Outcome first = runProgram({"-k", "-e", "32", "18", "-r", "1:1.1", "-O", "first/", "-i",
                                      "examples/01-first.json"},
                                     work, streams, fromPrefix);
    EXPECT_EQ(first.exitCode, 0) << first.out << first.err;
    EXPECT_TRUE(hasLineStartingWith(first.err, "Recorded 3 frames of 32x18 at 30 fps to ")) << first.err;
    EXPECT_EQ(filesBelow(work + "/first"), frames("", 3));
}

// A driver the user named that cannot start is a setting to mend: one line, exit 1.
TEST_F(HalixdemoProgramTest, AnUnstartableVideoDriverIsASettingError)
{
    Case c{"x11 without a display",
           {"-k", "-e", "32", "18", "-O", "rec/", "-i", "demo.json"},
           1,
           "Error: IllegalParametersException: Cannot start the video driver \"x11\" named by SDL_VIDEO_DRIVER [",
           {},
           threeFrames};
    c.environment = {"SDL_VIDEO_DRIVER=x11"};
    check(c);
    const std::string dir = prepare(c);
    RunOptions options;
    options.environment = c.environment;
    const Outcome run = runProgram(c.args, dir + "/work", dir + "/streams", options);
    EXPECT_EQ(countLinesContaining(run.err, "Error:"), 1u) << run.err;
}

// A recording the user ends (a quit event, Escape) never looks finished: it says how far it came
// and exits 130.
TEST_F(HalixdemoProgramTest, ARecordingTheUserEndsSaysSoAndExits130)
{
    for (const char* how : {"quit", "escape"}) {
        SCOPED_TRACE(how);
        const Case c{how, {}, 130, "", {}, tenSeconds()};
        const std::string dir = prepare(c);
        const std::string work = dir + "/work";
        RunOptions options;
        options.program = {HALIXDEMO_QUIT_PROBE, work + "/rec/frame-00000005.png", how};
        const Outcome run =
            runProgram({"-k", "-e", "32", "18", "-O", "rec/", "-i", "demo.json"}, work, dir + "/streams", options);
        ASSERT_FALSE(run.timedOut) << run.out << run.err;
        EXPECT_EQ(run.exitCode, 130) << run.out << run.err;
        EXPECT_EQ(run.err.find("Recorded "), std::string::npos) << run.err;
        EXPECT_EQ(countLinesContaining(run.err, "Recording stopped after "), 1u) << run.err;
        EXPECT_NE(run.err.find(std::string(" of 300 frames (") +
                               (std::string(how) == "quit" ? "quit event" : "Escape") + ")"),
                  std::string::npos)
            << run.err;
    }
}

// A signal ends a run within two seconds of the time the program could act: on a busy machine the
// time its threads wait for a processor comes on top, as docs/signals-and-exit-codes.md says (what the thread that
// waited longest waited is left out). The half second more is this test's own polling, itself
// slowed by such a machine.
bool endsInTime(const Outcome& run)
{
    return run.afterSignal - run.waitedForAProcessor < std::chrono::milliseconds(2500);
}

// Whenever SIGINT comes, from the start of the program on, the run ends as interrupted: never with
// 0, never with a summary of success, never with a crash report.
TEST_F(HalixdemoProgramTest, SigintAtAnyMomentNeverEndsAsSuccess)
{
    const Case c{"signal", {}, 130, "", {}, tenSeconds()};
    for (int moment = 0; moment < 20; ++moment) {
        SCOPED_TRACE(moment);
        const std::string dir = prepare(c);
        RunOptions options;
        options.signal = SIGINT;
        options.signalAfter = std::chrono::milliseconds(moment * 10);
        const Outcome run = runProgram({"-k", "-e", "32", "18", "-O", "rec/", "-i", "demo.json"}, dir + "/work",
                                       dir + "/streams", options);
        ASSERT_FALSE(run.timedOut) << run.out << run.err;
        // Before the program's own handler is in place the signal's default action ends it.
        EXPECT_TRUE((run.exited && run.exitCode == 130) || run.signal == SIGINT)
            << run.exitCode << " " << run.signal << "\n"
            << run.out << run.err;
        EXPECT_TRUE(endsInTime(run)) << run.afterSignal.count() << " ms after the signal, a thread waited "
                                     << run.waitedForAProcessor.count() << " ms of them for a processor";
        EXPECT_EQ((run.out + run.err).find("Recorded "), std::string::npos) << run.err;
        EXPECT_EQ((run.out + run.err).find("crashed"), std::string::npos) << run.err;
        // Ended by the program: before the recording began, the load was what the signal stopped.
        if (run.exited && run.err.find("Recording stopped after ") == std::string::npos) {
            EXPECT_EQ(countLinesContaining(run.err, "Stopped while loading the demo (SIGINT)"), 1u) << run.err;
        }
    }
}

// In development the demo's own shader and script mistakes, there when the demo is made, are
// shown and mended while it plays: one WARNING line naming the file, no Error line, the program
// goes on; the file saved mended makes its part, and only the user's signal ends the run.
TEST_F(HalixdemoProgramTest, DevelopmentPlaysOnPastAMistakeAtCreateUntilItIsMended)
{
    struct Mistake
    {
        const char* name;
        std::string demo;
        std::string file;
        std::string broken;
        std::string mended;
        std::string warning;
    };
    const std::vector<Mistake> mistakes = {
        {"shader with a syntax error", withShader(), "shaders/broken.330.frag", shaderSyntaxError,
         "#version 330 core\nout vec4 fragColor;\nvoid main() { fragColor = vec4(1.0); }\n",
         "WARNING [halix-tavorin] Part \"halix.shadertoy\" is not drawn: Shader compilation failed ["
         "{dir}/shaders/broken.330.frag (fragment shader): "},
        {"script that throws", withScript("throws.js"), "js/throws.js", throwingScript,
         "function (t, fb, first) { fb[0] = 1; }",
         "WARNING [halix-tavorin] Part \"frostane311.egajs\" is not drawn: Duktape JavaScript error "
         "[{dir}/js/throws.js: Error: boom] (field \"root.demoparts[0].params.source\"): {dir}/demo.json"},
        // A message over several lines is one line in the log, as in production's Error line.
        {"script whose error has line breaks", withScript("lines.js"), "js/lines.js",
         "function (t, fb, first) { throw new Error('one\\ntwo'); }", "function (t, fb, first) { fb[0] = 1; }",
         "WARNING [halix-tavorin] Part \"frostane311.egajs\" is not drawn: Duktape JavaScript error "
         "[{dir}/js/lines.js: Error: one; two] (field \"root.demoparts[0].params.source\"): {dir}/demo.json"},
    };
    for (const Mistake& m : mistakes) {
        SCOPED_TRACE(m.name);
        const Case c{m.name, {}, 143, "", {}, m.demo, writing(m.file, m.broken)};
        const std::string dir = prepare(c);
        const std::string work = dir + "/work";
        const std::string warning = replaceAll(m.warning, "{dir}", work);
        bool mended = false;
        RunOptions options;
        options.signal = SIGTERM;
        // Mended once the mistake is told and the files are watched (as the demo's create ends); ended
        // once the part was made from the mended file.
        options.signalWhen = [&] {
            if (!mended && hasLineStartingWith(readFile(dir + "/streams/stderr.txt"), warning) &&
                readFile(dir + "/streams/stdout.txt").find("INFO [halix-tavorin] Live reload watches ") !=
                    std::string::npos) {
                writing(m.file, m.mended)(work);
                mended = true;
            }
            return mended &&
                   readFile(dir + "/streams/stdout.txt").find("INFO [halix-tavorin] Reloaded ") != std::string::npos;
        };
        const Outcome run = runProgram({"-k", "-p", "Development", "-i", "demo.json"}, work, dir + "/streams", options);
        ASSERT_FALSE(run.timedOut) << run.out << run.err;
        EXPECT_EQ(run.exitCode, 143) << run.out << run.err;
        EXPECT_EQ(countLinesContaining(run.err, "WARNING"), 1u) << run.err;
        EXPECT_TRUE(hasLineStartingWith(run.err, warning)) << run.err;
        for (const char* problem : {"Error:", "ERROR", "Tavorin crashed!", "Stack trace:"}) {
            EXPECT_FALSE(hasLineStartingWith(run.out + run.err, problem)) << problem << "\n" << run.out << run.err;
        }
    }
}

// Two recordings of one demo into one folder never both end with "Recorded" for one file. The
// later run is held while it records; meanwhile a third run into the folder is refused by the
// unfinished file, and the first run's finished video takes the final name. The held run then
// refuses to replace it, with the record folder's refusal, and keeps its unfinished file whole.
TEST_F(HalixdemoProgramTest, TwoRecordingsIntoOneFolderNeverShareOneFile)
{
    for (const char* format : {"Mp4", "Mkv"}) {
        SCOPED_TRACE(format);
        const std::string extension = format == std::string("Mp4") ? "mp4" : "mkv";
        // 90 frames: the later run is held as soon as its unfinished file is there.
        const Case c{format, {}, 1, "", {}, replaceAll(threeFrames, "\"duration\": 0.1", "\"duration\": 3")};
        const std::string dir = prepare(c);
        const std::string work = dir + "/work";
        const auto recordInto = [format](const std::string& folder) {
            return std::vector<std::string>{"-k", "-e", "32", "18", "-E", format, "-O", folder, "-i", "demo.json"};
        };
        const std::string video = "demo." + extension;
        const std::string partial = "demo.partial." + extension;

        fs::create_directories(dir + "/first-streams");
        const Outcome first = runProgram(recordInto("first/"), work, dir + "/first-streams");
        ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
        const std::string firstVideo = readFile(work + "/first/" + video);
        ASSERT_FALSE(firstVideo.empty());

        Outcome third;
        bool held = false;
        RunOptions options;
        options.whileRunning = [&](pid_t later) {
            if (held || !fs::exists(work + "/rec/" + partial)) {
                return;
            }
            held = true;
            kill(later, SIGSTOP);
            // Stopped while it records: its video has no final name yet.
            EXPECT_FALSE(fs::exists(work + "/rec/" + video));
            fs::create_directories(dir + "/third-streams");
            third = runProgram(recordInto("rec/"), work, dir + "/third-streams");
            fs::rename(work + "/first/" + video, work + "/rec/" + video);
            kill(later, SIGCONT);
        };
        const Outcome later = runProgram(recordInto("rec/"), work, dir + "/streams", options);
        ASSERT_TRUE(held) << later.out << later.err;

        EXPECT_EQ(third.exitCode, 1) << third.err;
        EXPECT_TRUE(hasLineStartingWith(third.err, "Error: record folder \"rec/\" already holds the unfinished "
                                                   "recording \"" +
                                                       partial + "\""))
            << third.err;
        EXPECT_FALSE(later.timedOut) << later.out << later.err;
        EXPECT_EQ(later.exitCode, 1) << later.out << later.err;
        EXPECT_TRUE(hasLineStartingWith(later.err, "Error: record folder \"" + work +
                                                       "/rec/\" already holds the video "
                                                       "file \"" +
                                                       video + "\"; remove it or give --overwrite (-y)"))
            << later.err;
        for (const Outcome& run : {third, later}) {
            EXPECT_EQ((run.out + run.err).find("Recorded "), std::string::npos) << run.out << run.err;
        }
        EXPECT_EQ(readFile(work + "/rec/" + video), firstVideo);
        EXPECT_EQ(filesBelow(work + "/rec"), (std::vector<std::string>{video, partial}));
        EXPECT_EQ(HalixTest::readVideo(work + "/rec/" + partial).frames.size(), 90u);
    }
}

// SIGTERM ends a run in time whatever it is doing. A FIFO named as the demo file no longer blocks
// (only regular files are opened: it is refused at once), so the run here is busy recording: the
// signal comes once it has written frames (however long a busy machine took to get there).
TEST_F(HalixdemoProgramTest, OneSigtermEndsABusyRunWithin2Seconds)
{
    const Case c{"busy", {}, 143, "", {}, tenSeconds()};
    const std::string dir = prepare(c);
    RunOptions options;
    options.signal = SIGTERM;
    const std::string fifthFrame = dir + "/work/rec/frame-00000005.png";
    options.signalWhen = [fifthFrame] { return fs::exists(fifthFrame); };
    const Outcome run =
        runProgram({"-k", "-e", "32", "18", "-O", "rec/", "-i", "demo.json"}, dir + "/work", dir + "/streams", options);
    ASSERT_FALSE(run.timedOut) << run.out << run.err;
    EXPECT_TRUE(run.exited) << run.signal;
    EXPECT_EQ(run.exitCode, 143) << run.out << run.err;
    EXPECT_TRUE(endsInTime(run)) << run.afterSignal.count() << " ms after the signal, a thread waited "
                                 << run.waitedForAProcessor.count() << " ms of them for a processor";
    EXPECT_EQ((run.out + run.err).find("Recorded "), std::string::npos) << run.err;
}

// An error of the demo's own in the middle of a recording (here the script throws in the second
// frame) ends it as a signal does: the frames made before are kept (a video is finished), then the
// error's one line, exit code 1.
TEST_F(HalixdemoProgramTest, AnErrorDuringARecordingKeepsTheFramesMadeBefore)
{
    const auto oneVideoFrame = [](const std::string& video) {
        return [video](const std::string& dir) {
            EXPECT_EQ(HalixTest::readVideo(dir + "/" + video).frames.size(), 1u);
        };
    };
    const std::string secondFrameThrows = "function (t, fb, first) { if (!first) throw new Error('x'); }";
    const std::vector<Case> cases = {
        {"Png", {}, 1, "", frames("rec/", 1), ""},
        {"Mp4", {}, 1, "", {"rec/demo.mp4"}, "", nullptr, {}, oneVideoFrame("rec/demo.mp4")},
        {"Mkv", {}, 1, "", {"rec/demo.mkv"}, "", nullptr, {}, oneVideoFrame("rec/demo.mkv")},
    };
    for (Case c : cases) {
        c.args = {"-k", "-e", "32", "18", "-E", c.name, "-O", "rec/", "-i", "demo.json"};
        c.line = "Error: IllegalFormatException: Duktape JavaScript error [{dir}/js/second.js: Error: x] (field "
                 "\"root.demoparts[0].params.source\") [{dir}/demo.json]";
        c.demo = withScript("second.js");
        c.arrange = writing("js/second.js", secondFrameThrows);
        check(c);
    }
}

// The demo of ten seconds drawn by the slow probe's effect with `params`.
std::string slowDemo(const std::string& params)
{
    return replaceAll(withPart(R"({ "type": "test.slow", "duration": 1, "params": )" + params + " }"),
                      "\"duration\": 0.1", "\"duration\": 10");
}

// A signal stops a recording after the frame in hand, however long that frame takes (here 2.5 s,
// longer than the watchdog's grace period, as a large frame on a software rasteriser): every frame
// made is kept and the run ends with its stop line. A second signal, of either kind, ends the run
// at once.
TEST_F(HalixdemoProgramTest, ASlowFrameInHandIsKeptWhenTheRecordingStops)
{
    struct Stop
    {
        const char* name;
        const char* format;
        int first;
        // 0: none.
        int second;
    };
    const Stop stops[] = {
        {"Mp4, SIGINT", "Mp4", SIGINT, 0},
        {"Png, SIGTERM", "Png", SIGTERM, 0},
        {"Mkv, SIGINT then SIGTERM", "Mkv", SIGINT, SIGTERM},
    };
    for (const Stop& stop : stops) {
        SCOPED_TRACE(stop.name);
        const Case c{stop.name, {}, 128 + stop.first, "", {}, slowDemo(R"({ "frameMs": 2500 })")};
        const std::string dir = prepare(c);
        const std::string work = dir + "/work";
        const std::string extension = stop.format == std::string("Mp4") ? "mp4" : "mkv";
        // Sent once the first progress line is out, which comes once frame N is made (N = 2 unless
        // the machine took a second for the first one), and frame N + 1, a slow one, has begun:
        // it is then in hand. On a busy machine the line can be read before the next frame begins.
        int inHand = 0;
        std::chrono::steady_clock::time_point firstSent{};
        bool secondSent = false;
        RunOptions options;
        options.program = {HALIXDEMO_SLOW_PROBE};
        options.whileRunning = [&](pid_t child) {
            if (inHand == 0) {
                const std::string err = readFile(dir + "/streams/stderr.txt");
                const std::string progress = "Recording frame ";
                const std::size_t at = err.find(progress);
                if (at == std::string::npos || err.find('\n', at) == std::string::npos) {
                    return;
                }
                const int next = std::atoi(err.c_str() + at + progress.size()) + 1;
                if (std::atoi(readFile(work + "/drawing").c_str()) >= next) {
                    kill(child, stop.first);
                    firstSent = std::chrono::steady_clock::now();
                    inHand = next;
                }
            } else if (stop.second != 0 && !secondSent &&
                       std::chrono::steady_clock::now() > firstSent + std::chrono::milliseconds(300)) {
                kill(child, stop.second);
                secondSent = true;
            }
        };
        const Outcome run = runProgram({"-k", "-e", "32", "18", "-E", stop.format, "-O", "rec/", "-i", "demo.json"},
                                       work, dir + "/streams", options);
        ASSERT_FALSE(run.timedOut) << run.out << run.err;
        EXPECT_EQ(run.err.find("did not end in time"), std::string::npos) << run.err;
        EXPECT_EQ((run.out + run.err).find("crashed"), std::string::npos) << run.err;
        if (stop.second != 0) {
            EXPECT_EQ(run.signal, stop.second) << run.exitCode << "\n" << run.err;
            EXPECT_EQ(run.err.find("Recording stopped after "), std::string::npos) << run.err;
            continue;
        }
        EXPECT_EQ(run.exitCode, 128 + stop.first) << run.out << run.err;
        const std::string prefix = "Recording stopped after ";
        const std::size_t at = run.err.find(prefix);
        ASSERT_NE(at, std::string::npos) << run.err;
        const int saved = std::atoi(run.err.c_str() + at + prefix.size());
        // The frame in hand is kept (a later one too, when this test was held up past it).
        EXPECT_GE(saved, inHand) << run.err;
        if (stop.format == std::string("Png")) {
            EXPECT_EQ(filesBelow(work + "/rec"), frames("", saved));
        } else {
            EXPECT_EQ(filesBelow(work + "/rec"), std::vector<std::string>{"demo." + extension});
            EXPECT_EQ(HalixTest::readVideo(work + "/rec/demo." + extension).frames.size(),
                      static_cast<size_t>(saved));
        }
    }
}

// A stop while the video file is finished slowly (one of the finishing's library calls, which
// cannot say that it goes on, made to take twice the watchdog's grace period, as a busy machine
// makes it) is never cut: the run ends with its stop line and the final file holds exactly the
// frames that line names, nothing else left beside it.
TEST_F(HalixdemoProgramTest, AStopIsNeverCutWhileTheVideoIsFinished)
{
    struct Slow
    {
        const char* name;
        const char* format;
        const char* step;
    };
    const Slow slows[] = {
        {"Mp4, the encoder's flush", "Mp4", "flush"},
        {"Mp4, the copy into the final file", "Mp4", "copy"},
        {"Mkv, the file's index", "Mkv", "trailer"},
    };
    for (const Slow& slow : slows) {
        SCOPED_TRACE(slow.name);
        // Frames of 100 ms: the recording is still under way when the first progress line is out.
        const std::string params = std::string(R"({ "frameMs": 100, "finishStep": ")") + slow.step +
                                   R"(", "finishMs": )" + std::to_string(2 * InterruptSignals::gracePeriodMs) +
                                   " }";
        const Case c{slow.name, {}, 130, "", {}, slowDemo(params)};
        const std::string dir = prepare(c);
        const std::string work = dir + "/work";
        RunOptions options;
        options.program = {HALIXDEMO_SLOW_PROBE};
        options.signal = SIGINT;
        options.signalWhen = [dir] {
            const std::string err = readFile(dir + "/streams/stderr.txt");
            const std::size_t at = err.find("Recording frame ");
            return at != std::string::npos && err.find('\n', at) != std::string::npos;
        };
        const Outcome run = runProgram({"-k", "-e", "32", "18", "-E", slow.format, "-O", "rec/", "-i", "demo.json"},
                                       work, dir + "/streams", options);
        ASSERT_FALSE(run.timedOut) << run.out << run.err;
        EXPECT_EQ(run.err.find("did not end in time"), std::string::npos) << run.err;
        EXPECT_EQ(run.exitCode, 130) << run.out << run.err;
        const std::string prefix = "Recording stopped after ";
        const std::size_t at = run.err.find(prefix);
        if (at == std::string::npos) {
            ADD_FAILURE() << "no stop line:\n" << run.err;
            continue;
        }
        const int saved = std::atoi(run.err.c_str() + at + prefix.size());
        EXPECT_GT(saved, 0) << run.err;
        const std::string name = std::string("demo.") + (slow.format == std::string("Mp4") ? "mp4" : "mkv");
        ASSERT_EQ(filesBelow(work + "/rec"), std::vector<std::string>{name});
        EXPECT_EQ(HalixTest::readVideo(work + "/rec/" + name).frames.size(), static_cast<size_t>(saved));
    }
}

// A signal while the demo is loaded or made (SDL's video driver starting before the demo file is
// read, the window, context and parts; here a driver start or a part's create that takes 30 s)
// ends the run with one line saying so and 128 + the signal, in recordings and plays alike.
TEST_F(HalixdemoProgramTest, ASignalWhileTheDemoIsMadeSaysSoOnce)
{
    struct Moment
    {
        const char* name;
        std::vector<std::string> args;
        int signal;
        const char* line;
        // The file the slow step makes as it begins; the video driver's start is slowed only when
        // that is the moment.
        const char* marker = "creating";
    };
    const Moment moments[] = {
        {"recording, SIGINT", {"-k", "-e", "32", "18", "-O", "rec/", "-i", "demo.json"}, SIGINT,
         "Stopped while loading the demo (SIGINT)"},
        {"development play, SIGTERM", {"-k", "-p", "Development", "-i", "demo.json"}, SIGTERM,
         "Stopped while loading the demo (SIGTERM)"},
        {"recording, SIGINT while the video driver starts", {"-k", "-e", "32", "18", "-O", "rec/", "-i", "demo.json"},
         SIGINT, "Stopped while loading the demo (SIGINT)", "starting-video"},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        // The slow step outlasts any wait for a processor: a run that ends long before it could
        // end was ended by the watchdog's grace period, however busy the machine.
        const Case c{moment.name, {}, 128 + moment.signal, "", {}, slowDemo(R"({ "createMs": 30000 })")};
        const std::string dir = prepare(c);
        const std::string work = dir + "/work";
        RunOptions options;
        options.program = {HALIXDEMO_SLOW_PROBE};
        options.signal = moment.signal;
        const std::string marker = work + "/" + moment.marker;
        if (marker != work + "/creating") {
            options.environment = {"HALIX_SLOW_PROBE_VIDEO_START_MS=30000"};
        }
        options.signalWhen = [marker] { return fs::exists(marker); };
        const Outcome run = runProgram(moment.args, work, dir + "/streams", options);
        ASSERT_FALSE(run.timedOut) << run.out << run.err;
        EXPECT_TRUE(run.exited) << run.signal;
        EXPECT_EQ(run.exitCode, 128 + moment.signal) << run.out << run.err;
        EXPECT_EQ(countLinesContaining(run.err, moment.line), 1u) << run.err;
        EXPECT_EQ(countLinesContaining(run.err, "Stopped "), 1u) << run.err;
        EXPECT_LT(run.afterSignal, std::chrono::seconds(20)) << "the run waited for the slow step to end";
    }
}

// The part entries of a demo list: `count` clears, as `groups` groups of nearly equal shares when
// `groups` is not 0.
std::string clearParts(int count, int groups)
{
    const auto entries = [](int n) {
        std::string list;
        for (int i = 0; i < n; ++i) {
            list += std::string(i > 0 ? ",\n" : "") + R"({ "type": "halix.clearscreen", "duration": 1 })";
        }
        return list;
    };
    if (groups == 0) {
        return entries(count);
    }
    std::string list;
    for (int g = 0; g < groups; ++g) {
        const int share = count / groups + (g < count % groups ? 1 : 0);
        list += std::string(g > 0 ? ",\n" : "") + R"({ "type": "halix.group", "demoparts": [)" + entries(share) + "] }";
    }
    return list;
}

// A demo lists at most 10000 parts, its groups' parts counted: past that it is refused with one line
// naming the file and the bound before any part is made (30,000 parts took gigabytes and ended in
// a crash report where the address space was limited).
TEST_F(HalixdemoProgramTest, ADemoOfMorePartsThanTheBoundIsRefused)
{
    const std::string refused = "Error: IllegalFormatException: The demo lists more than 10000 parts (groups' parts "
                                "included), the most a demo may have! [{dir}/demo.json]";
    const struct
    {
        const char* name;
        int parts;
        int groups;
        int exitCode;
        std::string line;
    } cases[] = {
        {"a part past the bound", 10001, 0, 1, refused},
        {"a part past the bound in groups", 10001, 2, 1, refused},
        {"at the bound in groups", 10000, 3, 0, "demo.json: no mistakes"},
    };
    for (const auto& c : cases) {
        const std::string demo =
            replaceAll(threeFrames, R"({ "type": "halix.clearscreen", "duration": 1 })", clearParts(c.parts, c.groups));
        check(Case{c.name, {"--check", "-i", "demo.json"}, c.exitCode, c.line, {}, demo});
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// (Under the address sanitizer every node of the tree takes a padded heap block: the figure tells
// nothing.)
// Reading a demo file takes at most its text and the bound of its tree: a valid file of 5 million
// one-digit numbers in a member nothing reads (10 MB, a tree of 160 MB) is checked within that,
// compared with the same check of the demo without them. (The editor's model of the text took
// 150 bytes a value besides.)
TEST_F(HalixdemoProgramTest, ADemoFileTakesAtMostItsTextAndItsTreeBound)
{
    std::string numbers = "0";
    numbers.reserve(10 * 1000 * 1000);
    for (int i = 1; i < 5 * 1000 * 1000; ++i) {
        numbers += ",0";
    }
    const std::string large = replaceAll(threeFrames, "\"demoparts\"", "\"unused\": [" + numbers + "], \"demoparts\"");
    const std::string demos[2] = {large, threeFrames};
    long peaks[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const Case c{i == 0 ? "large" : "small", {"--check", "-i", "demo.json"}, 0, "", {}, demos[i]};
        SCOPED_TRACE(c.name);
        const std::string dir = prepare(c);
        const Outcome run = runProgram(c.args, dir + "/work", dir + "/streams");
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        peaks[i] = run.peakResidentKb;
    }
    const long textKb = long(large.size() / 1024);
    EXPECT_LT(peaks[0] - peaks[1], textKb + 512 * 1024) << peaks[0] << " kB against " << peaks[1] << " kB";
}
#endif

// Memory running out while a demo is made or played (an allocation of a part failing, as under a
// limit on the address space) ends the run with one line naming the part and the demo file, exit 1;
// a recording keeps the frames made before.
TEST_F(HalixdemoProgramTest, MemoryRunningOutIsOneErrorLine)
{
    const std::string line = "Error: MemoryAllocationFailedException: Not enough memory for the part at "
                             "\"root.demoparts[0]\"! [{dir}/demo.json]";
    const auto failingAt = [](int at) {
        return withPart(R"({ "type": "test.slow", "duration": 1, "params": { "outOfMemoryAt": )" + std::to_string(at) +
                        " } }");
    };
    std::vector<std::string> recorded = frames("rec/", 1);
    recorded.insert(recorded.begin(), "creating");
    const std::vector<Case> cases = {
        {"check, in the part's create", {"--check", "-i", "demo.json"}, 1, line, {"creating"}, failingAt(0)},
        {"play, in the part's create",
         {"-k", "-e", "32", "18", "-i", "demo.json"},
         1,
         line,
         {"creating"},
         failingAt(0)},
        {"recording, in its second frame",
         {"-k", "-e", "32", "18", "-O", "rec/", "-i", "demo.json"},
         1,
         line,
         recorded,
         failingAt(2)},
        // The frames encoded before are kept, as on a full disk.
        {"recording a video, on its encoding thread",
         {"-k", "-e", "32", "18", "-E", "Mp4", "-O", "rec/", "-i", "demo.json"},
         1,
         "Error: Not enough memory to encode frame 40 of video file \"{dir}/rec/demo.mp4\"; the ",
         {"creating", "drawing", "rec/demo.mp4"},
         slowDemo(R"({ "encodeOutOfMemoryAt": 40 })"),
         nullptr,
         {},
         [](const std::string& dir) {
             const size_t kept = HalixTest::readVideo(dir + "/rec/demo.mp4").frames.size();
             EXPECT_GT(kept, 0u);
             EXPECT_LT(kept, 40u);
         }},
    };
    for (Case c : cases) {
        c.program = HALIXDEMO_SLOW_PROBE;
        check(c);
    }
}

// A thread the system refuses (a limit on the user's threads) ends the run with its one line, then
// the teardown, which a graphics driver that lost one of its threads never finishes (here the GL
// context's end waits for ever): the run ends by itself with its exit code once the teardown has
// taken its bound, a recording's frames kept. So does a check, with or without mistakes.
TEST_F(HalixdemoProgramTest, ARunWhoseTeardownHangsEndsAfterItsLastLine)
{
    const std::string refused = "Error: MemoryAllocationFailedException: Not enough memory to start the probe's thread";
    const auto twoVideoFrames = [](const std::string& dir) {
        EXPECT_EQ(HalixTest::readVideo(dir + "/rec/demo.mp4").frames.size(), 2u);
    };
    std::vector<std::string> recordedPng = frames("rec/", 2);
    recordedPng.insert(recordedPng.begin(), {"creating", "drawing"});
    recordedPng.push_back("tearing-down");
    const std::vector<Case> cases = {
        {"Mp4 recording, refused in its third frame",
         {"-k", "-e", "32", "18", "-E", "Mp4", "-O", "rec/", "-i", "demo.json"},
         1,
         refused,
         {"creating", "drawing", "rec/demo.mp4", "tearing-down"},
         slowDemo(R"({ "threadRefusedAt": 3, "teardownWaits": true })"),
         nullptr,
         {},
         twoVideoFrames},
        {"Png recording, refused in its third frame",
         {"-k", "-e", "32", "18", "-O", "rec/", "-i", "demo.json"},
         1,
         refused,
         recordedPng,
         slowDemo(R"({ "threadRefusedAt": 3, "teardownWaits": true })")},
        {"check, refused in the part's create",
         {"--check", "-i", "demo.json"},
         1,
         refused,
         {"creating", "tearing-down"},
         slowDemo(R"({ "threadRefusedAt": 0, "teardownWaits": true })")},
        {"check without a mistake",
         {"--check", "-i", "demo.json"},
         0,
         "demo.json: no mistakes",
         {"creating", "tearing-down"},
         slowDemo(R"({ "teardownWaits": true })")},
    };
    for (Case c : cases) {
        c.program = HALIXDEMO_SLOW_PROBE;
        check(c);
    }
}

} // namespace
} // namespace Halix
