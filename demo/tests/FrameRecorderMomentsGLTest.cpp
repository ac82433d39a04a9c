// Every recorded frame shows its own moment: a demo that paints frame k grey 8 * k (the clear
// colour keyframed over time on the left, a shader's iFrame on the right) is recorded by the
// program, pinned to two cores so that the GL driver's rasteriser threads run beside the render
// thread, and every pixel of every frame is read back from the PNG files and the decoded videos,
// for each way the read-back converts. One recording keeps the editor on (a demo in development
// play mode): its view draws the frame into the window, so the frame is sampled while it is read.
// Others pass the frame through a post-processing copy, whose output buffer the next frame does not
// draw into: the read-back then copies each frame while the next one is drawn.
// HALIX_TEST_RECORD_CORES=<n> pins the recordings to n cores instead (of those the test may use),
// to repeat them on one core or on four.

#include "support/FrameFileName.h"
#include "support/PinnedThread.h"
#include "support/TestAudio.h"
#include "support/VideoReadBack.h"

#include <Halix/Image/Image.h>
#include <Halix/System/File.h>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace Halix {
namespace {

// Frame k's grey; 31 frames at most stay below 256.
constexpr int greyStep = 8;
constexpr double momentsFps = 30.0;

// The demo: `frames` frames at 30 fps. The clear colour reaches 1.0 at frame 255 / 8, so frame k
// (demo time k / 30) is cleared to grey 8 * k; the shader paints the right half grey 8 * iFrame.
// With `editor`, the demo plays in development mode, which shows the editor around the frame; with
// `postfx`, a post-processing node copies the parts' frame into the output.
std::string momentsDemo(int frames, bool editor, bool postfx)
{
    const double seconds = frames / momentsFps;
    const double white = 255.0 / greyStep / momentsFps;
    std::ostringstream text;
    text.precision(17);
    text << R"({
  "format": "Tavorin04",
  "paths": { "music": "music", "shadersHalix": "../shaders/halix", "gui": "../gui", "guiFonts": "../gui/fonts",
             "guiIcons": "../gui/icons", "guiStyles": "../gui/styles" },
  "general": { "name": "Moments", "music": "silence.wav", "targetFps": 30, "duration": )"
         << seconds << R"(, "loop": false },
  "debug": )"
         << (editor ? R"({ "playMode": "Development", "debugMode": "Editor" })"
                    : R"({ "playMode": "Production", "debugMode": "Fullscreen" })")
         << (postfx ? R"(,
  "postfx": { "output": "copy", "nodes": { "copy": { "frag": "moments-copy.330.frag", "in": ["demo"] } } })"
                    : "")
         << R"(,
  "demoparts": [
    { "name": "ramp", "type": "halix.clearscreen", "start": 0, "duration": )"
         << seconds + 1.0 << R"(,
      "params": { "clear": { "flag": "ColorDepth", "color": { "interpolationType": "Linear", "keyframes": [
        { "time": 0, "value": [0, 0, 0, 1] }, { "time": )"
         << white << R"(, "value": [1, 1, 1, 1] } ] } } } },
    { "name": "count", "type": "halix.shadertoy", "start": 0, "duration": )"
         << seconds + 1.0 << R"(, "priority": 1,
      "params": { "clear": { "flag": "None" }, "shader": { "fragment": "moments-frame.330.frag" },
                  "channel": [] } }
  ]
})";
    return text.str();
}

constexpr const char* momentsShader = R"(#version 330 core
in vec2 vUv;
uniform int iFrame;
out vec4 fragColor;

void main()
{
    if (vUv.x < 0.5) {
        discard;
    }
    fragColor = vec4(vec3(float(iFrame * 8) / 255.0), 1.0);
}
)";

constexpr const char* copyShader = R"(#version 330 core
in vec2 vUv;
uniform sampler2D iChannel0;
out vec4 fragColor;

void main()
{
    fragColor = texelFetch(iChannel0, ivec2(gl_FragCoord.xy), 0);
}
)";

// The cores the recordings are pinned to: 2, or HALIX_TEST_RECORD_CORES.
int recordCores()
{
    const char* wanted = std::getenv("HALIX_TEST_RECORD_CORES");
    const int cores = wanted != nullptr ? std::atoi(wanted) : 0;
    return cores > 0 ? cores : 2;
}

// Runs the program pinned to `cores` processors with the read-back's conversion `conversion`;
// its exit code, or -1 when it did not exit.
int runPinned(const std::vector<std::string>& args, int cores, const char* conversion, const std::string& log)
{
    std::vector<std::string> copies = args;
    std::string program = HALIXDEMO_PROGRAM;
    std::vector<char*> argv{program.data()};
    for (std::string& arg : copies) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    cpu_set_t pinned;
    const bool pinning = HalixTest::firstProcessors(cores, pinned);
    const pid_t child = fork();
    if (child == 0) {
        if (pinning) {
            sched_setaffinity(0, sizeof(pinned), &pinned);
        }
        setenv("HALIX_RECORD_CONVERSION", conversion, 1);
        std::FILE* out = std::freopen(log.c_str(), "w", stderr);
        if (out != nullptr) {
            dup2(fileno(out), STDOUT_FILENO);
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Frame k (from 1) of `pictures` (RGB or RGBA, `bytesPerPixel`) is grey 8 * k in every pixel, within
// `tolerance`; names each frame that is not, with the grey at its centre.
::testing::AssertionResult everyFrameShowsItsMoment(const std::vector<const uint8_t*>& pictures, size_t pixels,
                                                     int bytesPerPixel, int tolerance)
{
    std::ostringstream wrong;
    for (size_t index = 0; index < pictures.size(); ++index) {
        const int expected = greyStep * static_cast<int>(index + 1);
        const uint8_t* picture = pictures[index];
        for (size_t pixel = 0; pixel < pixels; ++pixel) {
            const uint8_t* rgb = picture + pixel * static_cast<size_t>(bytesPerPixel);
            if (std::abs(rgb[0] - expected) > tolerance || std::abs(rgb[1] - expected) > tolerance ||
                std::abs(rgb[2] - expected) > tolerance) {
                const uint8_t* centre = picture + (pixels / 2) * static_cast<size_t>(bytesPerPixel);
                wrong << " frame " << index + 1 << " (pixel " << pixel << " is " << int(rgb[0]) << ", centre "
                      << int(centre[0]) << ", expected " << expected << ")";
                break;
            }
        }
    }
    if (wrong.str().empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "frames that show another moment:" << wrong.str();
}

class FrameRecorderMomentsTest : public ::testing::Test {
protected:
    TestAudio::ScratchFolder scratch;
    std::filesystem::path demoFolder;

    void SetUp() override
    {
        // Demo files are found relative to the program's folder; each test process its own.
        demoFolder = std::filesystem::path(File::getBasePath().c_str()) / "data" /
                     ("record-moments-" + std::to_string(getpid()));
        std::filesystem::create_directories(demoFolder / "shaders");
        std::filesystem::create_directories(demoFolder / "music");
        std::FILE* file = std::fopen((demoFolder / "shaders" / "moments-frame.330.frag").c_str(), "w");
        std::fputs(momentsShader, file);
        std::fclose(file);
        file = std::fopen((demoFolder / "shaders" / "moments-copy.330.frag").c_str(), "w");
        std::fputs(copyShader, file);
        std::fclose(file);
        const int rate = 44100;
        TestAudio::writeWav((demoFolder / "music" / "silence.wav").string(), std::vector<float>(2 * rate, 0.0f), 2,
                            rate);
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(demoFolder, ignored);
    }

    // Records `frames` frames of the demo at `size` in `format`; the folder the recording went to.
    std::string record(int frames, const std::string& width, const std::string& height, const std::string& format,
                       const char* conversion, bool editor, bool postfx)
    {
        const std::string variant = std::to_string(frames) + (editor ? "-editor" : "") + (postfx ? "-postfx" : "");
        const std::string name = "moments-" + variant + ".json";
        std::FILE* file = std::fopen((demoFolder / name).c_str(), "w");
        std::fputs(momentsDemo(frames, editor, postfx).c_str(), file);
        std::fclose(file);
        const std::string folder =
            scratch.file(format + "-" + conversion + "-" + width + "x" + height + "-" + variant) + "/";
        const std::string log = scratch.file("log-" + format + "-" + conversion + "-" + width + "-" + variant + ".txt");
        const int exitCode = runPinned({"-k", "-U", "-e", width, height, "-E", format, "-O", folder, "-i",
                                        "data/" + demoFolder.filename().string() + "/" + name},
                                       recordCores(), conversion, log);
        EXPECT_EQ(exitCode, 0) << TestAudio::readFile(log);
        return folder;
    }
};

// Each format and conversion, small and at 1280x720 (few frames: a large frame takes longest to
// draw, which is when a read that does not wait for it shows an earlier one), and with the editor
// drawing the frame into the window (the software rasteriser then sees the frame texture read by
// that drawing and need not wait for the frame's own before the read-back copies it).
TEST_F(FrameRecorderMomentsTest, EveryRecordedFrameShowsItsOwnMoment)
{
    struct Case {
        const char* format;
        const char* width;
        const char* height;
        int frames;
        // Mp4 is lossy: well under the step between two frames.
        int tolerance;
        bool editor;
        bool postfx;
    };
    const std::vector<Case> cases = {
        {"Png", "64", "36", 24, 1, false, false},   {"Mkv", "64", "36", 24, 1, false, false},
        {"Mp4", "64", "36", 24, 3, false, false},   {"Png", "1280", "720", 5, 1, false, false},
        {"Mkv", "1280", "720", 5, 1, false, false}, {"Mp4", "1280", "720", 5, 3, false, false},
        {"Png", "64", "36", 24, 1, true, false},    {"Png", "64", "36", 24, 1, false, true},
        {"Mkv", "1280", "720", 5, 1, false, true},  {"Png", "64", "36", 24, 1, true, true},
    };
    for (const char* conversion : {"Gpu", "Processor"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.format) + " " + c.width + "x" + c.height + ", converted: " + conversion +
                         (c.editor ? ", with the editor" : "") + (c.postfx ? ", post-processed" : ""));
            const std::string folder = record(c.frames, c.width, c.height, c.format, conversion, c.editor, c.postfx);
            const size_t pixels = static_cast<size_t>(std::atoi(c.width) * std::atoi(c.height));
            if (std::string(c.format) == "Png") {
                std::vector<Image> images(static_cast<size_t>(c.frames));
                std::vector<const uint8_t*> pictures;
                for (int frame = 1; frame <= c.frames; ++frame) {
                    Image& image = images[static_cast<size_t>(frame - 1)];
                    ASSERT_TRUE(image.createFromFile((folder + frameName(frame)).c_str(), false, AspectRatio()))
                        << frame;
                    ASSERT_EQ(static_cast<size_t>(image.getResolutioni().x * image.getResolutioni().y), pixels);
                    pictures.push_back(image.getPixelData());
                }
                EXPECT_TRUE(everyFrameShowsItsMoment(pictures, pixels, images[0].getBytesPerPixel(), c.tolerance));
                continue;
            }
            const std::string extension = std::string(c.format) == "Mp4" ? ".mp4" : ".mkv";
            const HalixTest::ReadBackVideo video =
                HalixTest::readVideo(folder + "moments-" + std::to_string(c.frames) + (c.editor ? "-editor" : "") +
                                     (c.postfx ? "-postfx" : "") + extension);
            ASSERT_TRUE(video.opened);
            ASSERT_EQ(video.frames.size(), static_cast<size_t>(c.frames));
            std::vector<const uint8_t*> pictures;
            for (const std::vector<uint8_t>& frame : video.frames) {
                ASSERT_EQ(frame.size(), pixels * 3);
                pictures.push_back(frame.data());
            }
            EXPECT_TRUE(everyFrameShowsItsMoment(pictures, pixels, 3, c.tolerance));
        }
    }
}

} // namespace
} // namespace Halix
