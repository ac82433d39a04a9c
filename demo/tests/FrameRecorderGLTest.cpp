// Record mode of the program, run as a separate process on the headless video driver: the record
// folder, frames that cannot be saved, a playback range, the closing line and the signals that
// stop a recording, into image files and into video files (read back through FFmpeg).

#include "support/FrameFileName.h"
#include "support/RunProgram.h"
#include "support/TestAudio.h"
#include "support/VideoReadBack.h"

#include <Halix/Audio/AudioDecoder.h>
#include <Halix/Image/Image.h>
#include <Halix/System/File.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace Halix {
namespace {

using TestAudio::readFile;

using TestAudio::RunResult;

std::vector<std::string> framesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> framesUpTo(int last)
{
    std::vector<std::string> names;
    for (int frame = 1; frame <= last; ++frame) {
        names.push_back(frameName(frame));
    }
    return names;
}

// The test demo's picture at demo time t, after its inverting post-processing node: the left half
// is the clear colour fading from red to blue over 2 s, the right half iTime / 2 in red and 0.5 in
// green.
void expectDemoTime(const std::string& file, double t)
{
    Image image;
    ASSERT_TRUE(image.createFromFile(file.c_str(), false, AspectRatio())) << file;
    const float tolerance = 3.0f / 255.0f;
    const float fade = static_cast<float>(std::min(t / 2.0, 1.0));
    const RgbaColorf left = image.getPixel(80, 90);
    EXPECT_NEAR(left.r, fade, tolerance) << file;
    EXPECT_NEAR(left.g, 1.0f, tolerance) << file;
    EXPECT_NEAR(left.b, 1.0f - fade, tolerance) << file;
    const RgbaColorf right = image.getPixel(240, 90);
    EXPECT_NEAR(right.r, 1.0f - static_cast<float>(t / 2.0), tolerance) << file;
    EXPECT_NEAR(right.g, 0.5f, tolerance) << file;
    EXPECT_NEAR(right.b, 1.0f, tolerance) << file;
}

class FrameRecorderTest : public ::testing::Test {
protected:
    TestAudio::ScratchFolder scratch;
    // The program reads demo files relative to its own folder; each test process gets a folder of
    // its own there (ctest runs tests in parallel), from which the demos reach the sample's data.
    std::filesystem::path demoFolder;

    void SetUp() override
    {
        demoFolder = std::filesystem::path(File::getBasePath().c_str()) / "data" /
                     ("record-mode-" + std::to_string(getpid()));
        const std::filesystem::path source = std::filesystem::path(HALIX_TEST_DATA_DIR) / "record";
        std::filesystem::create_directories(demoFolder / "shaders");
        for (const char* shader : {"record-test-time.330.frag", "record-test-invert.330.frag"}) {
            std::filesystem::copy_file(source / "shaders" / shader, demoFolder / "shaders" / shader,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        // Two seconds at 30 fps, and the same picture for a minute (long enough to be stopped).
        const std::string demo = readFile((source / "record-test.json").string());
        std::FILE* file = std::fopen((demoFolder / "record-test.json").c_str(), "w");
        std::fputs(demo.c_str(), file);
        std::fclose(file);
        std::string minute = demo;
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"duration\": 2,", "\"duration\": 60,"},
                                       {"\"duration\": 3,", "\"duration\": 61,"}}) {
            for (size_t at = minute.find(from); at != std::string::npos; at = minute.find(from)) {
                minute.replace(at, from.size(), to);
            }
        }
        file = std::fopen((demoFolder / "record-minute.json").c_str(), "w");
        std::fputs(minute.c_str(), file);
        std::fclose(file);
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(demoFolder, ignored);
    }

    std::vector<std::string> recordArgs(const std::string& recordDir, const std::string& demo = "record-test.json")
    {
        return {"-k", "-U", "-e", "320", "180", "-E", "Png", "-O", recordDir, "-p", "Production", "-i",
                "data/" + demoFolder.filename().string() + "/" + demo};
    }

    // Runs the program without a shell between (so an exit code above 128 is one), and with
    // `signal` sends it that signal once `waitFor` exists.
    RunResult run(const std::vector<std::string>& args, int signal = 0, const std::string& waitFor = "")
    {
        return run(args, signal, [&waitFor] { return std::filesystem::exists(waitFor); });
    }

    // As above, the signal once `ready` says so; with `fileSizeLimit` the program can write no
    // file beyond that many bytes (SIGXFSZ at its default action: the program's write fails as on
    // a full disk, no signal kills it); with
    // `closedErr` its standard error is a pipe nobody reads any more (piped into `head`, which
    // ended).
    RunResult run(const std::vector<std::string>& args, int signal, const std::function<bool()>& ready,
                  rlim_t fileSizeLimit = 0, bool closedErr = false)
    {
        const std::string outFile = scratch.file("stdout.txt");
        const std::string errFile = scratch.file("stderr.txt");
        std::vector<char*> argv;
        std::string program = HALIXDEMO_PROGRAM;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string& arg : copies) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            // A test run as a shell's background job inherits an ignored SIGINT, which the program
            // would keep ignoring.
            std::signal(SIGINT, SIG_DFL);
            if (fileSizeLimit > 0) {
                const rlimit limit{fileSizeLimit, fileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
                std::signal(SIGXFSZ, SIG_DFL);
            }
            const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int ends[2];
            if (closedErr && pipe(ends) == 0) {
                close(ends[0]);
                err = ends[1];
            }
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        RunResult result;
        if (child < 0) {
            ADD_FAILURE() << "fork failed";
            return result;
        }
        int status = 0;
        if (signal != 0) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
            while (!ready() && waitpid(child, &status, WNOHANG) == 0 &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            kill(child, signal);
        }
        waitpid(child, &status, 0);
        result.exited = WIFEXITED(status);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        result.out = readFile(outFile);
        result.err = readFile(errFile);
        return result;
    }
};

// A run that `signal` stopped: its exit code, and the frames its closing line on standard error
// says were saved of `frames` (-1 without that line).
int framesBeforeTheSignal(const RunResult& result, int signal, int frames)
{
    EXPECT_TRUE(result.exited) << "signal " << result.signal << "\n" << result.err;
    EXPECT_EQ(result.exitCode, 128 + signal);
    const std::string prefix = "Recording stopped after ";
    const size_t at = result.err.find(prefix);
    if (at == std::string::npos) {
        ADD_FAILURE() << result.err;
        return -1;
    }
    const std::string why = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
    EXPECT_NE(result.err.find(" of " + std::to_string(frames) + " frames (" + why + ")\n", at), std::string::npos)
        << result.err;
    return std::atoi(result.err.c_str() + at + prefix.size());
}

void expectNoCrash(const RunResult& result)
{
    EXPECT_EQ(result.err.find("crashed"), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find("crashed"), std::string::npos) << result.out;
}

// The folder is made before the demo is built; a folder that cannot be used (here a plain file; a
// folder under a plain file is HalixdemoRecordTest's) ends the run there.
TEST_F(FrameRecorderTest, AFolderThatCannotBeUsedEndsTheRunBeforeAnythingIsRendered)
{
    const std::string plainFile = scratch.file("plain-file");
    std::fclose(std::fopen(plainFile.c_str(), "w"));
    const RunResult result = run(recordArgs(plainFile));
    ASSERT_TRUE(result.exited) << result.err;
    EXPECT_EQ(result.exitCode, 1);
    // One line, as for every mistake of the user's: no source location of the program's.
    EXPECT_EQ(result.err, "Error: cannot use record folder \"" + plainFile + "/\": Not a directory\n");
    EXPECT_EQ(result.out.find("Demo create"), std::string::npos) << result.out;
    expectNoCrash(result);
}

TEST_F(FrameRecorderTest, MakesTheFolderWithItsParents)
{
    const std::string folder = scratch.file("new/frames/");
    const RunResult result = run(recordArgs(folder));
    ASSERT_TRUE(result.exited) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(framesIn(folder), framesUpTo(60));
    // 0777 minus the test's umask, not 0700.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(static_cast<mode_t>(std::filesystem::status(folder).permissions()), 0777 & ~mask);
}

// Frame 3's name is taken by a folder: the run stops after the frames in flight as a signal stops
// it, one line saying how many frames were kept and the system's reason, then the Error line, exit
// code 1 and no closing line.
TEST_F(FrameRecorderTest, AFrameThatCannotBeSavedStopsTheRun)
{
    const std::string folder = scratch.file("rec/");
    std::filesystem::create_directories(folder + frameName(3));
    const RunResult result = run(recordArgs(folder, "record-minute.json"));
    ASSERT_TRUE(result.exited) << result.err;
    EXPECT_EQ(result.exitCode, 1);
    const std::vector<std::string> written = framesIn(folder);
    EXPECT_TRUE(std::filesystem::exists(folder + frameName(1)));
    EXPECT_TRUE(std::filesystem::exists(folder + frameName(2)));
    EXPECT_LT(written.size(), 100u);
    // The frames written, and frame 3's folder.
    const std::string stopped =
        "Recording stopped after " + std::to_string(written.size() - 1) + " of 1800 frames (is a directory)\n";
    EXPECT_NE(result.err.find(stopped + "Error: Cannot save recorded frame \"" + folder + frameName(3) +
                              "\": Is a directory\n"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find("Recorded "), std::string::npos) << result.err;
    expectNoCrash(result);
}

// Frames are numbered from 1; frame n shows the range start (0 without a range) plus n / 30 s; the
// closing line gives the count, the size, the rate and the absolute folder.
TEST_F(FrameRecorderTest, RecordsTheDemoOrExactlyItsPlaybackRange)
{
    struct Case {
        const char* name;
        std::vector<std::string> extra;
        int frames;
        double start;
    };
    const std::vector<Case> cases = {
        {"whole demo", {}, 60, 0.0},
        {"range", {"-r", "0.5:1.5"}, 30, 0.5},
        {"range to the end", {"-r", "1.25"}, 23, 1.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = scratch.file(std::string("rec-") + std::to_string(c.frames) + "/");
        std::vector<std::string> args = recordArgs(scratch.path() + "/./" + "rec-" + std::to_string(c.frames));
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const RunResult result = run(args);
        ASSERT_TRUE(result.exited) << result.err;
        ASSERT_EQ(result.exitCode, 0) << result.out;
        EXPECT_EQ(framesIn(folder), framesUpTo(c.frames));
        for (int frame : {1, c.frames}) {
            expectDemoTime(folder + frameName(frame), c.start + frame / 30.0);
        }
        const std::string summary = "Recorded " + std::to_string(c.frames) + " frames of 320x180 at 30 fps to " +
                                    std::filesystem::canonical(folder).string() + "/\n";
        EXPECT_NE(result.err.find(summary), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("ERROR"), std::string::npos) << result.err;
    }
}

// SIGINT, SIGTERM and SIGHUP (the terminal closed) end a recording after the frame in hand: every
// frame written so far is whole,
// they are numbered without a gap, no partial file is left, one line says how many of how many and
// why, and the exit code is 128 + the signal.
TEST_F(FrameRecorderTest, ASignalStopsTheRecordingAfterTheFrameInProgress)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const std::string folder = scratch.file("rec-signal-" + std::to_string(signal) + "/");
        const RunResult result = run(recordArgs(folder, "record-minute.json"), signal, folder + frameName(5));
        const int saved = framesBeforeTheSignal(result, signal, 1800);
        EXPECT_GE(saved, 5);
        EXPECT_LT(saved, 1800);
        EXPECT_EQ(framesIn(folder), framesUpTo(saved));
        for (int frame = 1; frame <= saved; ++frame) {
            Image image;
            EXPECT_TRUE(image.createFromFile((folder + frameName(frame)).c_str(), false, AspectRatio())) << frame;
        }
        EXPECT_EQ(result.err.find("Recorded "), std::string::npos) << result.err;
        expectNoCrash(result);
    }
}

// The bundled demo's first second at 320x180 as PNG frames, Mp4 and Mkv: the videos hold the same
// frames at the demo's 60 fps and last exactly the second; Mkv keeps every pixel and, in its
// FLAC track, every sample of the music from 1/60 s on (the sound of frame 1); Mp4 keeps each
// frame above 40 dB (48 dB in its yuv420p) and carries the music as AAC for as long as the picture.
// Mp4 is converted on the GPU or by the processor, whichever the renderer is given: both hold
// those bounds, as does Mkv read as drawn.
TEST_F(FrameRecorderTest, RecordsTheDemoToAVideoWithItsMusic)
{
    const auto bundled = [this](const std::string& format) {
        return std::vector<std::string>{"-k", "-U", "-e", "320", "180", "-E", format, "-O", scratch.file(format),
                                        "-p", "Production", "-r", "0:1", "-i", "data/tavorin.json"};
    };
    const RunResult png = run(bundled("Png"));
    ASSERT_EQ(png.exitCode, 0) << png.out;
    const std::string music = std::string(File::getBasePath().c_str()) + "data/music/tavorin.wav";
    const DecodedAudio original = AudioDecoder::decodeFile(music.c_str());
    ASSERT_EQ(original.sampleRate, 44100);
    ASSERT_EQ(original.channels, 2);

    struct Case {
        const char* format;
        // HALIX_RECORD_CONVERSION.
        const char* conversion;
        const char* file;
        const char* videoCodec;
        const char* audioCodec;
    };
    const std::vector<Case> cases = {
        {"Mp4", "Gpu", "tavorin.mp4", "h264", "aac"},
        {"Mp4", "Processor", "tavorin.mp4", "h264", "aac"},
        {"Mkv", "Processor", "tavorin.mkv", "ffv1", "flac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " converted by " + c.conversion);
        std::filesystem::remove_all(scratch.file(c.format));
        setenv("HALIX_RECORD_CONVERSION", c.conversion, 1);
        const RunResult result = run(bundled(c.format));
        unsetenv("HALIX_RECORD_CONVERSION");
        ASSERT_TRUE(result.exited) << result.err;
        ASSERT_EQ(result.exitCode, 0) << result.out;
        const std::string folder = scratch.file(c.format) + "/";
        EXPECT_EQ(framesIn(folder), std::vector<std::string>{c.file});
        const std::string summary = "Recorded 60 frames of 320x180 at 60 fps to " +
                                    std::filesystem::canonical(folder).string() + "/" + c.file + "\n";
        EXPECT_NE(result.err.find(summary), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("ERROR"), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("WARNING"), std::string::npos) << result.err;

        const HalixTest::ReadBackVideo video = HalixTest::readVideo(folder + c.file);
        EXPECT_EQ(video.videoCodec, c.videoCodec);
        EXPECT_EQ(video.frameRate.num, 60);
        EXPECT_EQ(video.frameRate.den, 1);
        EXPECT_NEAR(video.duration, 1.0, 0.002);
        ASSERT_EQ(video.frames.size(), 60u);
        for (int frame = 1; frame <= 60; ++frame) {
            Image image;
            ASSERT_TRUE(image.createFromFile((scratch.file("Png") + "/" + frameName(frame)).c_str(), false,
                                             AspectRatio()));
            const std::vector<uint8_t> expected(image.getPixelData(), image.getPixelData() + 320 * 180 * 3);
            const double psnr = HalixTest::psnr(video.frames[frame - 1], expected);
            EXPECT_GE(psnr, std::string(c.format) == "Mkv" ? 99.0 : 40.0) << "frame " << frame;
            if (std::string(c.format) == "Mp4") {
                // In the file's own colour format the encoder's loss alone shows.
                ASSERT_EQ(video.yuvFrames.size(), 60u);
                EXPECT_GE(
                    HalixTest::psnr(video.yuvFrames[frame - 1], HalixTest::toYuv420(expected.data(), 3, 320, 180)),
                    48.0)
                    << "frame " << frame;
            }
        }

        ASSERT_TRUE(video.hasAudio);
        EXPECT_EQ(video.audioCodec, c.audioCodec);
        EXPECT_EQ(video.sampleRate, 44100);
        EXPECT_NEAR(video.audioStart, 0.0, 1e-6);
        EXPECT_GE(video.audioSeconds(), 1.0 - 1e-6);
        EXPECT_LE(video.audioSeconds(), 1.0 + 1024.0 / 44100 + 1e-6);
        if (std::string(c.format) == "Mkv") {
            // Frame 1 shows 1/60 s: the track starts at the music's sample 735.
            ASSERT_EQ(video.audio.size(), 2u * 44100);
            EXPECT_TRUE(std::equal(video.audio.begin(), video.audio.end(), original.samples.begin() + 2 * 735));
        }
    }
}

// The test demo's picture at demo time t in a decoded video frame (RGB, 320x180), as
// expectDemoTime; the video's colour conversion allows a little more.
void expectVideoFrameTime(const std::vector<uint8_t>& frame, double t)
{
    ASSERT_EQ(frame.size(), 320u * 180u * 3u);
    const auto at = [&frame](int x, int y, int channel) { return frame[(y * 320 + x) * 3 + channel] / 255.0; };
    const double tolerance = 6.0 / 255.0;
    const double fade = std::min(t / 2.0, 1.0);
    EXPECT_NEAR(at(80, 90, 0), fade, tolerance) << "t " << t;
    EXPECT_NEAR(at(80, 90, 2), 1.0 - fade, tolerance) << "t " << t;
    EXPECT_NEAR(at(240, 90, 0), std::max(0.0, 1.0 - t / 2.0), tolerance) << "t " << t;
}

// A video that holds `frames` frames of the test demo from its start, in order at 30 fps.
void expectFramesFromTheStart(const HalixTest::ReadBackVideo& video, size_t frames)
{
    ASSERT_EQ(video.frames.size(), frames);
    for (size_t k = 0; k < frames; ++k) {
        EXPECT_NEAR(video.frameTimes[k], k / 30.0, 1e-3) << "frame " << k + 1;
    }
    for (size_t k : {size_t{0}, frames / 2, frames - 1}) {
        if (k < frames) {
            expectVideoFrameTime(video.frames[k], (k + 1) / 30.0);
        }
    }
}

// However a video recording is stopped, what it leaves plays the frames it recorded. SIGINT,
// SIGTERM and SIGHUP: the recorder says it is finishing, encodes the frames in flight, and leaves
// the final file (no unfinished one) holding exactly the frames its stop line names, its sound as
// long as its picture. SIGKILL: the unfinished file, which plays every frame up to its last
// fragment or cluster. The moments: as soon as the unfinished file holds something, and once many
// frames are in it.
TEST_F(FrameRecorderTest, AStoppedVideoRecordingAlwaysLeavesAPlayableFile)
{
    struct Case
    {
        const char* format;
        int signal;
        // Bytes the unfinished file holds when the signal is sent (1: as soon as something is in it,
        // its header and for Mp4 the first fragment).
        uintmax_t bytes;
    };
    std::vector<Case> cases;
    for (const char* format : {"Mp4", "Mkv"}) {
        for (int signal : {SIGINT, SIGTERM, SIGKILL, SIGHUP}) {
            if (signal == SIGINT || signal == SIGTERM) {
                cases.push_back({format, signal, 1});
            }
            cases.push_back({format, signal, 100000});
        }
    }
    for (const Case& c : cases) {
        const std::string extension = std::string(c.format) == "Mp4" ? "mp4" : "mkv";
        SCOPED_TRACE(std::string(c.format) + " signal " + std::to_string(c.signal) + " at " + std::to_string(c.bytes) +
                     " bytes");
        const std::string folder =
            scratch.file("stop-" + extension + "-" + std::to_string(c.signal) + "-" + std::to_string(c.bytes) + "/");
        std::vector<std::string> args = recordArgs(folder, "record-minute.json");
        args[6] = c.format;
        const std::string partial = folder + "record-minute.partial." + extension;
        const uintmax_t bytes = c.bytes;
        const auto ready = [&partial, bytes] {
            std::error_code ignored;
            const uintmax_t size = std::filesystem::file_size(partial, ignored);
            return !ignored && size >= bytes;
        };
        const RunResult result = run(args, c.signal, ready);
        expectNoCrash(result);
        if (c.signal == SIGKILL) {
            EXPECT_EQ(result.signal, SIGKILL);
            ASSERT_EQ(framesIn(folder), std::vector<std::string>{"record-minute.partial." + extension});
            const HalixTest::ReadBackVideo video = HalixTest::readVideo(partial);
            EXPECT_GT(video.frames.size(), 0u);
            expectFramesFromTheStart(video, video.frames.size());
            continue;
        }
        const int saved = framesBeforeTheSignal(result, c.signal, 1800);
        if (saved == 0) {
            // Stopped before the first frame: nothing to play, nothing left.
            EXPECT_TRUE(framesIn(folder).empty());
            EXPECT_EQ(result.err.find("Finishing "), std::string::npos) << result.err;
            continue;
        }
        const std::string file = "record-minute." + extension;
        EXPECT_NE(result.err.find("Finishing " + std::filesystem::canonical(folder).string() + "/" + file + " (" +
                                  std::to_string(saved) + " frames)...\n"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(framesIn(folder), std::vector<std::string>{file});
        const HalixTest::ReadBackVideo video = HalixTest::readVideo(folder + file);
        expectFramesFromTheStart(video, static_cast<size_t>(saved));
        EXPECT_NEAR(video.duration, saved / 30.0, 0.002);
        ASSERT_TRUE(video.hasAudio);
        EXPECT_NEAR(video.audioStart, 0.0, 1e-6);
        EXPECT_GE(video.audioSeconds(), saved / 30.0 - 1e-6);
        EXPECT_LE(video.audioSeconds(), saved / 30.0 + 1024.0 / 44100 + 1e-6);
    }
}

// A recording that cannot be written to the end (here a limit on the file size, which fails the
// writes as a full disk does) ends as a signal ends it: no frame more is taken, the unfinished
// file is kept up to its last whole fragment or cluster (an Mp4 completed into its name when that
// fits), one line says how many frames it holds and why, then the Error line names the file that
// holds them, exit code 1.
TEST_F(FrameRecorderTest, AVideoThatCannotBeWrittenKeepsItsFramesAndSaysWhere)
{
    struct Case
    {
        const char* format;
        rlim_t fileSizeLimit;
    };
    for (const Case& c : {Case{"Mp4", 48 << 10}, Case{"Mkv", 1 << 20}}) {
        SCOPED_TRACE(c.format);
        const std::string extension = std::string(c.format) == "Mp4" ? "mp4" : "mkv";
        const std::string folder = scratch.file("video-full-" + extension + "/");
        std::vector<std::string> args = recordArgs(folder, "record-minute.json");
        args[6] = c.format;
        const RunResult result = run(
            args, 0, [] { return true; }, c.fileSizeLimit);
        ASSERT_TRUE(result.exited) << result.err;
        EXPECT_EQ(result.exitCode, 1);
        expectNoCrash(result);
        EXPECT_EQ(result.err.find("Recorded "), std::string::npos) << result.err;
        const std::string prefix = "Recording stopped after ";
        const size_t at = result.err.find(prefix);
        ASSERT_NE(at, std::string::npos) << result.err;
        const int kept = std::atoi(result.err.c_str() + at + prefix.size());
        EXPECT_GT(kept, 0) << result.err;
        const std::string video = std::filesystem::canonical(folder).string() + "/record-minute." + extension;
        const std::string error = "of 1800 frames (file too large)\nError: Cannot write video file \"" + video +
                                  "\": File too large; the " + std::to_string(kept) + " frames recorded are in \"";
        const size_t named = result.err.find(error, at);
        ASSERT_NE(named, std::string::npos) << result.err;
        const size_t nameStart = named + error.size();
        const std::string file = result.err.substr(nameStart, result.err.find('"', nameStart) - nameStart);
        const std::string name = std::filesystem::path(file).filename().string();
        // An Mkv lacks its index: it stays unfinished.
        if (extension == "mkv") {
            EXPECT_EQ(name, "record-minute.partial.mkv");
        }
        EXPECT_EQ(framesIn(folder), std::vector<std::string>{name});
        expectFramesFromTheStart(HalixTest::readVideo(file), static_cast<size_t>(kept));
    }
}

// A closed output pipe (standard error piped into `head`, which ended) never ends a recording: its
// lines are lost, and the recording goes on to its end.
TEST_F(FrameRecorderTest, AClosedOutputPipeNeverEndsTheRecording)
{
    const std::string folder = scratch.file("closed-pipe/");
    std::vector<std::string> args = recordArgs(folder);
    args[6] = "Mp4";
    const RunResult result = run(
        args, 0, [] { return true; }, 0, true);
    EXPECT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(framesIn(folder), std::vector<std::string>{"record-test.mp4"});
    expectFramesFromTheStart(HalixTest::readVideo(folder + "record-test.mp4"), 60);
}

} // namespace
} // namespace Halix
