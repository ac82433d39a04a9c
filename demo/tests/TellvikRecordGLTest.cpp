// The Tellvik production end to end: its demo file recorded headless by the program itself, with
// the music and beats file the build made, and the picture pulsing on the beat.

#include "support/ImageDifference.h"
#include "support/RunProgram.h"
#include "support/TestAudio.h"

#include <Halix/Image/Image.h>
#include <Halix/System/File.h>
#include <Halix/System/JSON.h>
#include <Halix/System/JSONValue.h>
#include <Halix/System/JsonPath.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace Halix {
namespace {

std::string frameName(int frame)
{
    char name[32];
    std::snprintf(name, sizeof(name), "frame-%08d.png", frame);
    return name;
}

class TellvikRecordTest : public ::testing::Test {
protected:
    TestAudio::ScratchFolder folder;
    std::filesystem::path data = std::filesystem::path(File::getBasePath().c_str()) / "data";
    // The production's demo file, shortened to its first second, beside the original so that its
    // folders stay the same; one per test process (ctest runs tests in parallel).
    std::string demoName = "tellvik-record-" + std::to_string(getpid()) + ".json";

    void SetUp() override
    {
        std::string text = TestAudio::readFile((data / "tellvik.json").string());
        const std::string duration = "\"duration\": 32,";
        const std::size_t at = text.find(duration);
        ASSERT_NE(at, std::string::npos) << "tellvik.json has no \"duration\": 32";
        text.replace(at, duration.size(), "\"duration\": 1,");
        std::ofstream(data / demoName) << text;
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove(data / demoName, ignored);
    }
};

TEST_F(TellvikRecordTest, RecordsOneSecondThatPulsesOnTheBeat)
{
    const std::string recordDir = folder.file("rec");
    const TestAudio::RunResult result =
        TestAudio::runProgram({"-k", "-U", "-e", "320", "180", "-E", "Png", "-O", recordDir, "-p", "Production", "-i",
                               "data/" + demoName},
                              folder);
    ASSERT_TRUE(result.exited) << result.err;
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out.find("ERROR"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("inert"), std::string::npos) << result.out;

    std::vector<std::string> written = TestAudio::listFolder(recordDir);
    std::sort(written.begin(), written.end());
    std::vector<std::string> expected;
    for (int frame = 1; frame <= 60; ++frame) {
        expected.push_back(frameName(frame));
    }
    ASSERT_EQ(written, expected);

    // The beat grid the build's analysis found in the generated 120 BPM track.
    const std::string beatsText = TestAudio::readFile((data / "music" / "tellvik.beats.json").string());
    std::unique_ptr<JSONValue> beats(JSON::Parse(beatsText.c_str()));
    ASSERT_TRUE(beats);
    const JsonPath root(beats.get(), "", "tellvik.beats.json");
    const double bpm = root.readNumberd("bpm", true, 0.0);
    const double offset = root.readNumberd("beatOffset", true, 0.0);
    ASSERT_NEAR(bpm, 120.0, 1.0);

    // Frame n shows demo time n / 60 s: the first frame at or after the second beat, and the frame
    // half a beat later.
    const double period = 60.0 / bpm;
    const int onBeat = static_cast<int>(std::ceil((offset + period) * 60.0));
    const int halfBeatLater = onBeat + static_cast<int>(std::lround(period * 0.5 * 60.0));
    ASSERT_LE(halfBeatLater, 60);
    Image a;
    Image b;
    ASSERT_TRUE(a.createFromFile((recordDir + "/" + frameName(onBeat)).c_str(), false, AspectRatio()));
    ASSERT_TRUE(b.createFromFile((recordDir + "/" + frameName(halfBeatLater)).c_str(), false, AspectRatio()));
    ASSERT_EQ(a.getResolutioni().x, 320);
    ASSERT_EQ(a.getResolutioni().y, 180);
    EXPECT_GE(meanChannelDifference(a, b), 2.0 / 255.0) << "frames " << onBeat << " and " << halfBeatLater;
}

} // namespace
} // namespace Halix
