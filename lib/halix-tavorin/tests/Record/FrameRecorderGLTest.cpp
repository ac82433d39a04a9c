// The recorder in the render thread's hands: memory that runs out while a frame is read back ends
// the recording as a failed write does, keeping the frames before it, never as a crash.

#include <Halix/Tavorin/Record/FrameRecorder.h>

#include <Halix/Gpu/Texture.h>
#include <Halix/Gpu/TextureParameters.h>
#include <Halix/Tavorin/Player/DemoPlayerSettings.h>

#include "support/AllocationCounter.h"
#include "support/DemoFiles.h"
#include "support/VideoReadBack.h"

#include <GlHarness.h>
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Halix {
namespace {

const Vector2i recordedSize(64, 36);
constexpr uint64_t recordedFrames = 10;

std::vector<std::string> recordedFiles(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// While one lives, every allocation of the calling thread fails (as when memory runs out there).
class RenderThreadOutOfMemory
{
public:
    RenderThreadOutOfMemory()
    {
        pthread_getname_np(pthread_self(), previousName, sizeof(previousName));
        pthread_setname_np(pthread_self(), "halix-render");
        failing = std::make_unique<HalixTest::FailingAllocations>("halix-render");
    }
    ~RenderThreadOutOfMemory()
    {
        failing.reset();
        pthread_setname_np(pthread_self(), previousName);
    }
    RenderThreadOutOfMemory(const RenderThreadOutOfMemory&) = delete;
    RenderThreadOutOfMemory& operator=(const RenderThreadOutOfMemory&) = delete;

private:
    char previousName[16] = {};
    std::unique_ptr<HalixTest::FailingAllocations> failing;
};

class FrameRecorderTest : public GlTest
{
protected:
    Texture colour;

    void SetUp() override
    {
        GlTest::SetUp();
        colour.createAttachment(&harness().getWindow(), recordedSize,
                                TextureParameters("FrameRecorderTest/colour", TexturePixelFormat::Rgba,
                                                  MinFilter::Nearest, MagFilter::Nearest, WrapStyle::ClampToEdge,
                                                  WrapStyle::ClampToEdge, false),
                                TexturePixelFormat::Rgba);
    }

    void TearDown() override
    {
        colour.destroy();
        unsetenv("HALIX_RECORD_CONVERSION");
        GlTest::TearDown();
    }
};

// The read-back of frame `failing` cannot get its memory (its buffer, or with frame 1 the
// read-back's own targets): the buffer it took goes back to the sink, the frames before it are
// finished and kept where the recording goes, the frames behind it are dropped, and the end says
// so in two lines (exit code 1). Without a frame nothing is left, no empty video file either.
TEST_F(FrameRecorderTest, MemoryRunningOutInTheReadBackKeepsTheFramesBefore)
{
    struct Case
    {
        const char* name;
        // Empty: image files (Png).
        std::string video;
        const char* conversion;
        uint64_t failing;
    };
    const std::vector<Case> cases = {
        {"Png, read by the processor", "", "Processor", 2},
        {"Mp4, converted on the GPU", "rec.mp4", "Gpu", 2},
        {"Mkv, read by the processor", "rec.mkv", "Processor", 3},
        {"Mp4, the read-back's targets", "rec.mp4", "Processor", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HalixTest::TempFolder temp;
        const std::string folder = std::filesystem::canonical(temp.getFolder()).string() + "/";
        setenv("HALIX_RECORD_CONVERSION", c.conversion, 1);
        const InterruptSignals signals;
        DemoPlayerSettings demo;
        demo.general.targetFps = 30;
        std::unique_ptr<FrameRecorder> recorder;
        if (c.video.empty()) {
            recorder = std::make_unique<FrameRecorder>(folder.c_str(), ImageSaveFormat::Png, signals, 1);
        } else {
            const VideoFileFormat format = c.video == "rec.mp4" ? VideoFileFormat::Mp4 : VideoFileFormat::Mkv;
            recorder = std::make_unique<FrameRecorder>(folder.c_str(), format, c.video.c_str(), recordedSize, signals);
        }
        ASSERT_TRUE(recorder->start(demo, recordedFrames));
        // Frame f is read back when frame f + readAhead is added (the first time a buffer of the
        // sink is filled, so that it is made then), and the read-back is made with frame 1.
        const uint64_t failingAdd = c.failing == 1 ? 1 : c.failing + FrameRecorder::readAhead;
        uint64_t frame = 1;
        bool going = true;
        for (; going && frame < failingAdd; ++frame) {
            going = recorder->addFrame(&colour, frame);
        }
        ASSERT_TRUE(going);
        try {
            const RenderThreadOutOfMemory outOfMemory;
            EXPECT_FALSE(recorder->addFrame(&colour, frame));
        } catch (...) {
            ADD_FAILURE() << "the read-back's failure left the recorder";
        }
        // The recording is over: a later frame is not taken.
        EXPECT_FALSE(recorder->addFrame(&colour, frame + 1));
        testing::internal::CaptureStderr();
        int exitCode = 0;
        try {
            exitCode = recorder->finish();
        } catch (...) {
            ADD_FAILURE() << "finish threw";
        }
        const std::string said = testing::internal::GetCapturedStderr();
        recorder.reset();
        EXPECT_EQ(exitCode, 1);
        const uint64_t kept = c.failing - 1;
        const std::string target = c.video.empty() ? folder : folder + c.video;
        EXPECT_EQ(said, "Recording stopped after " + std::to_string(kept) + " of " + std::to_string(recordedFrames) +
                            " frames (not enough memory)\nError: Not enough memory to read back frame " +
                            std::to_string(c.failing) + " of the recording; " +
                            (kept > 0 ? "the " + std::to_string(kept) + " frames recorded are in \"" + target + "\""
                                      : std::string("no frame was kept")) +
                            "\n");
        std::vector<std::string> files;
        for (uint64_t saved = 1; saved <= kept && c.video.empty(); ++saved) {
            files.push_back("frame-0000000" + std::to_string(saved) + ".png");
        }
        if (!c.video.empty() && kept > 0) {
            files.push_back(c.video);
            EXPECT_EQ(HalixTest::readVideo(target).frames.size(), kept);
        }
        EXPECT_EQ(recordedFiles(folder), files);
        EXPECT_TRUE(harness().expectNoGlError());
    }
}

} // namespace
} // namespace Halix
