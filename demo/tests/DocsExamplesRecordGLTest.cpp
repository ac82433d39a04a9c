// Every demo file that docs/writing-a-demo.md shows, loaded and recorded by the program as the
// guide tells an author to: in a copy of docs/examples/ with music made by make-music and its
// beats file by --analyze.

#include "support/FramePixels.h"
#include "support/RunProgram.h"
#include "support/TestAudio.h"

#include <Halix/Image/Image.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace Halix {
namespace {

using TestAudio::RunResult;

class DocsExamplesRecord : public ::testing::Test {
protected:
    TestAudio::ScratchFolder folder;
    std::string examples;

    void SetUp() override
    {
        examples = folder.file("examples");
        std::filesystem::copy(std::string(HALIX_DOCS_DIR) + "/examples", examples,
                              std::filesystem::copy_options::recursive);
        // The music folder holds only what the guide makes, so a clone has none.
        std::filesystem::create_directories(examples + "/music");
        const std::string music = examples + "/music/song.wav";
        const std::string makeMusic = std::string("'") + HALIX_MAKE_MUSIC + "' --bpm 120 --seconds 8 '" + music +
                                      "' >/dev/null";
        ASSERT_EQ(std::system(makeMusic.c_str()), 0);
        const RunResult beats =
            TestAudio::runProgram({"--analyze", music, examples + "/music/song.beats.json", "120"}, folder);
        ASSERT_EQ(beats.exitCode, 0) << beats.err;
    }
};

TEST_F(DocsExamplesRecord, EveryExampleLoadsAndRecords)
{
    struct Case {
        const char* demo;
        const char* range; // a tenth of a second in which every part of the step is on screen
        // More than the clear colour is on the frame.
        bool drawsOverTheClear;
    };
    const std::vector<Case> cases = {
        {"01-first.json", "1:1.1", false},   {"02-music.json", "1:1.1", true},
        {"03-shader.json", "1:1.1", true},   {"04-image.json", "1:1.1", true},
        {"05-text.json", "1.9:2", true},     {"06-scene.json", "1:1.1", true},
        {"07-postfx.json", "1:1.1", true},   {"08-groups.json", "5.5:5.6", true},
    };
    for (const Case& c : cases) {
        const std::string recordDir = folder.file(std::string("rec-") + c.demo) + "/";
        const RunResult result =
            TestAudio::runProgram({"-k", "-e", "160", "90", "-E", "Png", "-O", recordDir, "-p", "Production", "-r",
                                   c.range, "-i", examples + "/" + c.demo},
                                  folder);
        ASSERT_EQ(result.exitCode, 0) << c.demo << ": " << result.err;
        EXPECT_NE(result.err.find("Recorded 3 frames of 160x90 at 30 fps"), std::string::npos) << c.demo;
        EXPECT_EQ(result.err.find("ERROR"), std::string::npos) << c.demo << ": " << result.err;
        EXPECT_EQ(result.err.find("WARNING"), std::string::npos) << c.demo << ": " << result.err;
        EXPECT_EQ(TestAudio::listFolder(recordDir).size(), 3u) << c.demo;

        Image image;
        ASSERT_TRUE(image.createFromFile((recordDir + "frame-00000002.png").c_str(), false, AspectRatio())) << c.demo;
        const bool onlyTheClear = countNear(image, pixelAt(image, 0, 0), 8) == 160 * 90;
        EXPECT_EQ(!onlyTheClear, c.drawsOverTheClear) << c.demo;
    }
}

// The check the guide tells an author to run finds nothing in any example.
TEST_F(DocsExamplesRecord, EveryExamplePassesTheCheck)
{
    for (const char* demo : {"01-first.json", "02-music.json", "03-shader.json", "04-image.json", "05-text.json",
                             "06-scene.json", "07-postfx.json", "08-groups.json"}) {
        const RunResult result = TestAudio::runProgram({"--check", "-i", examples + "/" + demo}, folder);
        EXPECT_EQ(result.exitCode, 0) << demo << ": " << result.err;
        for (const char* problem : {"Error:", "ERROR", "WARNING"}) {
            EXPECT_EQ(result.err.find(problem), std::string::npos) << demo << ": " << result.err;
        }
    }
}

} // namespace
} // namespace Halix
