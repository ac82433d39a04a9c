// The player end to end, as a separate process on the headless video driver: recording a test
// demo into PNG frames, and the command-line and demo-file failures.

#include "support/FrameFileName.h"
#include "support/RunProgram.h"
#include "support/TestAudio.h"

#include <Halix/Image/Image.h>
#include <Halix/System/File.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Halix {
namespace {

using TestAudio::fileExists;
using TestAudio::readFile;

using TestAudio::RunResult;

// The demo files SetUp copies from the test data's "record" folder into this process's demo
// folder. The missing-shader demo needs a file that testShaders does not list, so that file is
// absent from the copy.
const char* const testDemos[] = {"record-test.json", "record-syntax.json", "record-missing-type.json",
                                 "record-missing-shader.json"};
// Copied into the demo folder's "shaders" subfolder, the path from which the test demos load their
// own shaders.
const char* const testShaders[] = {"record-test-time.330.frag", "record-test-invert.330.frag"};

class HalixdemoRecordTest : public ::testing::Test {
protected:
    // Holds the record output folders and is passed to every program run. file() gives paths
    // inside it.
    TestAudio::ScratchFolder folder;

    // The program reads demo files relative to its own folder, which is this test's folder too.
    // Each test process gets a folder of its own beside the sample demo (ctest runs tests in
    // parallel); the test demos reach the sample's music, textures and engine shaders from there.
    std::filesystem::path demoFolder;

    void SetUp() override
    {
        // The process id in the folder name keeps test processes that run at the same time apart,
        // e.g. "data/record-test-4242" under the base path.
        demoFolder = std::filesystem::path(File::getBasePath().c_str()) / "data" /
                     ("record-test-" + std::to_string(getpid()));
        const std::filesystem::path source = std::filesystem::path(HALIX_TEST_DATA_DIR) / "record";
        // Creates the demo folder and its "shaders" subfolder in one call, so the copies below
        // have somewhere to land.
        std::filesystem::create_directories(demoFolder / "shaders");
        for (const char* demo : testDemos) {
            // overwrite_existing lets the copy succeed when a folder with the same process id is
            // still there. Without it, copy_file throws because the target exists.
            std::filesystem::copy_file(source / demo, demoFolder / demo,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        for (const char* shader : testShaders) {
            std::filesystem::copy_file(source / "shaders" / shader, demoFolder / "shaders" / shader,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }

    void TearDown() override
    {
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(demoFolder, ignored);
    }

    RunResult run(const std::vector<std::string>& args) { return TestAudio::runProgram(args, folder); }

    std::vector<std::string> recordArgs(const std::string& demo, const std::string& recordDir)
    {
        // The demo is named by a path relative to the program's folder, "data/<demo
        // folder>/<demo>". The two numbers after "-e" match the 320 x 180 frames the first test
        // asserts, and the frames land in recordDir.
        return {"-k", "-U", "-e", "320", "180", "-E", "Png", "-O", recordDir, "-p", "Production", "-i",
                "data/" + demoFolder.filename().string() + "/" + demo};
    }
};

// The test demo's post-processing node inverts the picture.
float afterPostProcessing(float value)
{
    // E.g. a red of 0.25 written by the demo reads back as 0.75.
    return 1.0f - value;
}

void expectPixel(const Image& image, int x, int y, float r, float g, float b, const std::string& where)
{
    const RgbaColorf pixel = image.getPixel(x, y);
    // 3/255 is about 0.0118, three steps of an 8-bit channel, which covers rounding through the
    // PNG file. Alpha is not compared.
    const float tolerance = 3.0f / 255.0f;
    EXPECT_NEAR(pixel.r, r, tolerance) << where;
    EXPECT_NEAR(pixel.g, g, tolerance) << where;
    EXPECT_NEAR(pixel.b, b, tolerance) << where;
}

TEST_F(HalixdemoRecordTest, RecordsEveryFrameOfTheDemo)
{
    const std::string recordDir = folder.file("rec");
    const RunResult result = run(recordArgs("record-test.json", recordDir));
    ASSERT_TRUE(result.exited) << result.err;
    ASSERT_EQ(result.exitCode, 0) << result.err;

    std::vector<std::string> expected;
    // Sixty frames named 1 to 60. The listing is sorted because folder order is unspecified, and
    // it is compared as a whole, so any missing or extra file fails.
    for (int frame = 1; frame <= 60; ++frame) {
        expected.push_back(frameName(frame));
    }
    std::vector<std::string> written = TestAudio::listFolder(recordDir);
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, expected);

    // Frame n shows demo time n / 30 s: the clear colour fades red to blue over 2 s (left half),
    // the shader writes iTime / 2 in red (right half), and the post-processing node inverts both.
    for (int frame : {1, 30, 60}) {
        Image image;
        ASSERT_TRUE(image.createFromFile((recordDir + "/" + frameName(frame)).c_str(), false, AspectRatio()));
        ASSERT_EQ(image.getResolutioni().x, 320);
        ASSERT_EQ(image.getResolutioni().y, 180);
        // Frame 30 gives t = 1 and fade 0.5, so the left pixel is expected at (0.5, 0, 0.5) before
        // and (0.5, 1, 0.5) after inversion. Frame 60 gives t = 2 and fade 1, so left is (0, 0, 1)
        // before and (1, 1, 0) after inversion.
        const float t = static_cast<float>(frame) / 30.0f;
        const std::string where = "frame " + std::to_string(frame);
        // std::min holds the fade at 1 once t reaches 2 s.
        const float fade = std::min(t / 2.0f, 1.0f);
        // Pixel (80, 90) is the middle of the left half of a 320 x 180 frame. Pixel (240, 90) is
        // the middle of the right half.
        expectPixel(image, 80, 90, afterPostProcessing(1.0f - fade), afterPostProcessing(0.0f),
                    afterPostProcessing(fade), where + " left");
        // Frame 30 expects red t / 2 = 0.5 and green 0.5, blue 0, so the inverted pixel is (0.5,
        // 0.5, 1).
        expectPixel(image, 240, 90, afterPostProcessing(t / 2.0f), afterPostProcessing(0.5f),
                    afterPostProcessing(0.0f), where + " right");
    }

    // These lines only have to appear somewhere on standard output; their order is not checked.
    for (const char* line : {"Setup dialog =====", "Demo - Halix-3d create (only output) =====", "  Requested: ",
                             "  Got: ", "Demo create DONE =====", "Demo destroy DONE ====="}) {
        EXPECT_NE(result.out.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(result.err.find("ERROR"), std::string::npos) << result.err;
}

TEST_F(HalixdemoRecordTest, ARecordFolderThatCannotBeCreatedIsReported)
{
    const std::string blocker = folder.file("plain-file");
    // writeWav only serves to put an ordinary file where the record folder's parent should be.
    TestAudio::writeWav(blocker, std::vector<float>(4096, 0.0f), 1, 44100);
    const std::string recordDir = blocker + "/rec/";
    const RunResult result = run(recordArgs("record-test.json", recordDir));
    ASSERT_TRUE(result.exited) << result.err;
    // Exit code 1 here, unlike the 2 of the bad-argument cases. No "Demo create" on standard
    // output shows the folder is checked before the demo is created.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("Error: cannot use record folder \"" + recordDir + "\": Not a directory"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.out.find("Demo create"), std::string::npos) << result.out;
}

TEST_F(HalixdemoRecordTest, BadArgumentsPrintTheHelpAndTheError)
{
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    // Worked examples from the size cases: 321 x 181 for Mp4 suggests the even sizes on either
    // side, 320 180 and 322 182. For 1 x 1 only 2 2 is offered, since rounding down would give 0.
    // For Mkv, 5 x 30 becomes 6 30 because only the width is under the minimum. The "-i" case
    // checks only the "Error: " prefix.
    const std::vector<Case> cases = {
        {{"-k", "--downscale", "5:1"}, "Error: Invalid argument for --downscale: 5:1"},
        {{"-k", "--downscale", "1:5"}, "Error: Invalid argument for --downscale: 1:5"},
        {{"-k", "--audio", "No such device"}, "Error: Invalid argument for --audio: No such device"},
        {{"-k", "--record", "wide", "180"}, "Error: invalid --record size 'wide 180'"},
        {{"-k", "--recordformat", "png"}, "Error: Invalid argument for --recordformat: png"},
        {{"-k", "-e", "321", "181", "-E", "Mp4"},
         "Error: invalid --record size '321 181' for Mp4 (H.264 in yuv420p needs even sides: use '320 180' or "
         "'322 182')\n"},
        {{"-k", "-e", "5", "30", "-E", "Mkv"},
         "Error: invalid --record size '5 30' for Mkv (FFV1 needs at least 6x4: use '6 30')\n"},
        {{"-k", "-e", "1", "1", "-E", "Mp4"},
         "Error: invalid --record size '1 1' for Mp4 (H.264 in yuv420p needs even sides: use '2 2')\n"},
        {{"-k", "--playbackrange", "10:x"},
         "Error: Invalid argument for --playbackrange: 10:x (use START or START:END in seconds)"},
        {{"-k", "-i", "data/\xff.json"}, "Error: "},
        {{"-k", "--nosuchoption"}, "Error: unknown option '--nosuchoption'"},
    };
    for (const Case& c : cases) {
        // The last argument labels each case in failure output.
        SCOPED_TRACE(c.args.back());
        const RunResult result = run(c.args);
        ASSERT_TRUE(result.exited) << result.err;
        EXPECT_EQ(result.exitCode, 2);
        // Both on standard error, the line after the help.
        EXPECT_NE(result.err.find("usage: Tavorin"), std::string::npos) << result.err;
        EXPECT_EQ(result.out.find("usage: Tavorin"), std::string::npos) << result.out;
        const std::size_t error = result.err.find(c.line);
        ASSERT_NE(error, std::string::npos) << result.err;
        // The error line must start after the help text begins, so it follows the help.
        EXPECT_GT(error, result.err.find("usage: Tavorin"));
        EXPECT_EQ(result.out.find("Demo create"), std::string::npos);
    }
}

TEST_F(HalixdemoRecordTest, HelpPrintsTheOptions)
{
    const RunResult result = run({"--help"});
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 0);
    // The whole of help.txt must appear verbatim as one piece of standard output.
    const std::string expected = readFile(std::string(HALIX_TEST_DATA_DIR) + "/record/help.txt");
    EXPECT_NE(result.out.find(expected), std::string::npos) << result.out;
}

TEST_F(HalixdemoRecordTest, ABrokenDemoFileEndsWithOneErrorLine)
{
    struct Case {
        const char* demo;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"record-syntax.json", "record-syntax.json: line 6, column 66]"},
        {"record-missing-type.json", "halix.nosuchpart"},
        {"record-missing-shader.json", "record-test-missing.330.frag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.demo);
        const RunResult result = run(recordArgs(c.demo, folder.file("rec-broken/")));
        // EXPECT rather than ASSERT, so the remaining checks still report for a run that did not
        // exit normally.
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err.find("Tavorin crashed!"), std::string::npos) << result.err;
        // rfind with start position 0 returns 0 only when standard error begins with "Error: ".
        EXPECT_EQ(result.err.rfind("Error: ", 0), 0u) << result.err;
        // Exactly one newline on standard error means the error is the only line written there.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_NE(result.err.find(c.text), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("runtime error"), std::string::npos) << result.err;
    }
}

} // namespace
} // namespace Halix
