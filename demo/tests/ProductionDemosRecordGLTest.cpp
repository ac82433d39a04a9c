// The corvodrift and experiments demos recorded headless by the program itself, one probe per
// part of their timelines.

#include "support/FramePixels.h"
#include "support/RunProgram.h"
#include "support/TestAudio.h"

#include <Halix/Image/Image.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace Halix {
namespace {

using TestAudio::RunResult;

// Runs the program headless to record two demos as PNG frames into a scratch folder, then checks
// chosen frames. recordAndProbe requires the run to exit with code 0, print no ERROR and leave
// exactly the expected number of files. It then loads each probe's frame by its number and applies
// the probe's check. A Probe pairs a frame number and a label for the failure message with the
// check that is run on the loaded image.
struct Probe {
    int frame;
    const char* what;
    std::function<bool(const Image&)> check;
};

class ProductionDemoRecord : public ::testing::Test {
protected:
    TestAudio::ScratchFolder folder;

    // Records the demo at 320 x 180 and runs each probe on its frame.
    void recordAndProbe(const std::string& demo, int frames, const std::vector<Probe>& probes)
    {
        // The trailing slash lets frame file names be appended directly.
        const std::string recordDir = folder.file("rec") + "/";
        const RunResult result = TestAudio::runProgram(
            {"-k", "-U", "-e", "320", "180", "-E", "Png", "-O", recordDir, "-p", "Production", "-i", "data/" + demo},
            folder);
        ASSERT_TRUE(result.exited) << result.err;
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out.find("ERROR"), std::string::npos) << result.out;
        EXPECT_EQ(TestAudio::listFolder(recordDir).size(), static_cast<std::size_t>(frames));
        for (const Probe& probe : probes) {
            char name[32];
            // Frame 1 becomes frame-00000001.png.
            std::snprintf(name, sizeof(name), "frame-%08d.png", probe.frame);
            Image image;
            ASSERT_TRUE(image.createFromFile((recordDir + name).c_str(), false, AspectRatio())) << name;
            EXPECT_TRUE(probe.check(image)) << demo << " frame " << probe.frame << ": " << probe.what;
        }
    }
};

TEST_F(ProductionDemoRecord, CorvodriftTunnel)
{
    const Rgb pink{255, 105, 181};
    auto pinkBetweenCubes = [&](const Image& image) {
        // More than 2880 pixels, a twentieth of 320 by 180, must be within 3 of pink, while the
        // centre at (160, 90) must be at least 10 away from pink because a cube covers it.
        return countNear(image, pink, 3) > 320 * 180 / 20 && !near(pixelAt(image, 160, 90), pink, 10);
    };
    recordAndProbe("corvodrift.json", 300,
                   {{1, "pink clear between the cubes", pinkBetweenCubes},
                    {150, "pink clear between the cubes", pinkBetweenCubes}});
}

TEST_F(ProductionDemoRecord, Experiments)
{
    const Rgb background{13, 13, 26};
    const Rgb orange{255, 128, 51};
    // A centre within 4 of the background means nothing is drawn there.
    auto centreCovered = [&](const Image& image) { return !near(pixelAt(image, 160, 90), background, 4); };
    // One probe per part of the 360-frame timeline; the last one requires all 57600 pixels to be
    // within 2 of the background.
    recordAndProbe(
        "experiments.json", 360,
        {{45, "some cubes: a cube in the middle", centreCovered},
         {135, "glTF test: the cube in the middle", centreCovered},
         {210, "some lines: orange outlines on the background",
          [&](const Image& image) {
              // More than 200 orange pixels, while over half the frame, 28800 pixels, stays
              // background.
              return countNear(image, orange, 4) > 200 && countNear(image, background, 4) > 320 * 180 / 2;
          }},
         {255, "test uniforms: the channel image fills the frame",
          [&](const Image& image) { return countNear(image, background, 4) == 0; }},
         {330, "draw2d test: its draws lie off-screen",
          [&](const Image& image) { return countNear(image, background, 2) == 320 * 180; }}});
}

} // namespace
} // namespace Halix
