// The frame-saving pool without a window: frames are filled on the calling thread as the read-back
// fills them, then written by the workers.

#include "support/AllocationCounter.h"
#include "support/DemoFiles.h"
#include "support/FailingThreadStarts.h"

#include <Halix/Image/Image.h>
#include <Halix/Tavorin/Record/RecordFrameSaver.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Halix;

namespace {

constexpr int width = 16;
constexpr int height = 9;

// Every byte of frame n carries n, and the first row also its position, so a frame written from a
// buffer the next frame had already overwritten shows.
void fillFrame(Image& image, uint64_t frame)
{
    if (!image.isCreated()) {
        image.create(width, height, false, AspectRatio(), RgbaColorf(0.0f, 0.0f, 0.0f, 1.0f));
    }
    uint8_t* pixels = image.getPixelData();
    for (int i = 0; i < width * height * 3; ++i) {
        pixels[i] = static_cast<uint8_t>(i < width * 3 ? frame + static_cast<uint64_t>(i) : frame);
    }
}

std::string frameName(uint64_t frame, const char* extension = "png")
{
    char name[64];
    std::snprintf(name, sizeof(name), "frame-%08llu.%s", static_cast<unsigned long long>(frame), extension);
    return name;
}

std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class RecordFrameSaverTest : public ::testing::Test {
protected:
    HalixTest::TempFolder temp;
    std::string folder = temp.getFolder() + "/";
};

} // namespace

// Forty frames through three workers: each file holds its own frame, and the frames travel in at
// most the five buffers of the pool (workers + 2), reused without allocating on the calling
// (render) thread once they are sized.
TEST_F(RecordFrameSaverTest, WritesEveryFrameFromItsOwnBuffer)
{
    const uint64_t frames = 40;
    std::set<const Image*> buffers;
    size_t allocations = 0;
    {
        RecordFrameSaver saver(UString(folder.c_str()), ImageSaveFormat::Png, 3);
        EXPECT_EQ(saver.getWorkerCount(), 3u);
        for (uint64_t frame = 1; frame <= frames; ++frame) {
            HalixTest::AllocationCounter counter;
            Image& buffer = saver.acquire();
            buffers.insert(&buffer);
            // A buffer gets its size from the first frame it carries.
            const bool sized = buffer.isCreated();
            fillFrame(buffer, frame);
            saver.submit(frame);
            if (sized) {
                allocations += counter.countOnThisThread();
            }
        }
        saver.finish();
        EXPECT_FALSE(saver.hasFailed());
        EXPECT_EQ(saver.getSavedFrames(), frames);
        EXPECT_EQ(saver.getFailedFrame(), 0u);
    }
    EXPECT_LE(buffers.size(), 5u);
    EXPECT_EQ(allocations, 0u);

    std::vector<std::string> expected;
    for (uint64_t frame = 1; frame <= frames; ++frame) {
        expected.push_back(frameName(frame));
    }
    ASSERT_EQ(filesIn(folder), expected);
    for (uint64_t frame = 1; frame <= frames; ++frame) {
        Image written;
        ASSERT_TRUE(written.createFromFile((folder + frameName(frame)).c_str(), false, AspectRatio()));
        Image original;
        fillFrame(original, frame);
        EXPECT_TRUE(std::equal(original.getPixelData(), original.getPixelData() + width * height * 3,
                               written.getPixelData()))
            << frame;
    }
}

TEST_F(RecordFrameSaverTest, NamesFilesByFormat)
{
    struct Case {
        ImageSaveFormat format;
        const char* extension;
        int error;
    };
    const Case cases[] = {
        {ImageSaveFormat::Png, "png", 0},
        {ImageSaveFormat::Bmp, "bmp", 0},
        {ImageSaveFormat::Tga, "tga", 0},
        {ImageSaveFormat::Unset, "invalid", EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        const std::string sub = folder + c.extension + "/";
        std::filesystem::create_directory(sub);
        RecordFrameSaver saver(UString(sub.c_str()), c.format, 1);
        fillFrame(saver.acquire(), 123456789);
        saver.submit(123456789);
        saver.finish();
        EXPECT_EQ(saver.getFileName(123456789), UString((sub + "frame-123456789." + c.extension).c_str()));
        EXPECT_EQ(saver.getFailedError(), c.error);
        EXPECT_EQ(filesIn(sub),
                  c.error == 0 ? std::vector<std::string>{frameName(123456789, c.extension)}
                               : std::vector<std::string>{});
    }
}

// Frames 5 and 9 cannot be written (folders stand in their place): the lowest is the failure, with
// the system's reason, and every other queued frame is still written.
TEST_F(RecordFrameSaverTest, KeepsTheFirstFrameThatCannotBeWritten)
{
    std::filesystem::create_directory(folder + frameName(9));
    std::filesystem::create_directory(folder + frameName(5));
    RecordFrameSaver saver(UString(folder.c_str()), ImageSaveFormat::Png, 2);
    for (uint64_t frame = 1; frame <= 12; ++frame) {
        fillFrame(saver.acquire(), frame);
        saver.submit(frame);
    }
    saver.finish();
    EXPECT_TRUE(saver.hasFailed());
    EXPECT_EQ(saver.getFailedFrame(), 5u);
    EXPECT_EQ(saver.getFailedError(), EISDIR);
    EXPECT_EQ(saver.getFailedReason(), "Is a directory");
    EXPECT_EQ(saver.getFileName(5), UString((folder + frameName(5)).c_str()));
    EXPECT_EQ(saver.getSavedFrames(), 10u);
    // Written under a temporary name and renamed: nothing partial is left beside them.
    EXPECT_EQ(filesIn(folder).size(), 10u);
    EXPECT_EQ(saver.getStopReason(), UString("is a directory"));
    EXPECT_EQ(saver.getFailure(),
              UString(("Cannot save recorded frame \"" + folder + frameName(5) + "\": Is a directory").c_str()));
}

// Writers that cannot start (memory, or the system's threads, ran out) fail the saver before its
// first frame, with the one line that says so, instead of ending the program.
TEST_F(RecordFrameSaverTest, WritersThatCannotStartFailTheSaver)
{
    std::unique_ptr<RecordFrameSaver> saver;
    {
        const HalixTest::FailingThreadStarts failing;
        saver = std::make_unique<RecordFrameSaver>(UString(folder.c_str()), ImageSaveFormat::Png, 3);
    }
    EXPECT_TRUE(saver->hasFailed());
    EXPECT_EQ(
        saver->getFailure(),
        UString(("Not enough memory to start the threads that write the frames into \"" + folder + "\"").c_str()));
    EXPECT_TRUE(saver->getStopReason().isEmpty());
    saver->finish();
    EXPECT_EQ(saver->getSavedFrames(), 0u);
    EXPECT_TRUE(filesIn(folder).empty());
}

// The pool is sized to the memory there is: fewer workers for huge frames, none when not even one
// fits (the recording is refused before it starts instead of being killed in the middle).
TEST_F(RecordFrameSaverTest, WorkersAreCountedAgainstTheMemoryThereIs)
{
    constexpr uint64_t gib = 1024ull * 1024 * 1024;
    struct Case {
        const char* name;
        Vector2i size;
        unsigned workers;
        uint64_t available;
        unsigned expected;
    };
    const Case cases[] = {
        {"small frames, plenty of memory", {1280, 720}, 7, 8 * gib, 7},
        {"16384 square (1 GiB a frame), 12 GiB: buffers, files and the GPU side of 4 workers",
         {16384, 16384},
         7,
         12 * gib,
         4},
        {"16384 square, 4 GiB: not even one", {16384, 16384}, 7, 4 * gib, 0},
        {"0 workers counts as 1", {16, 9}, 0, gib, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecordFrameSaver::workersWithinMemory(c.size, c.workers, c.available), c.expected) << c.name;
    }
    EXPECT_GT(RecordFrameSaver::getAvailableMemory(), 0u);
}

TEST_F(RecordFrameSaverTest, FinishWithNothingQueuedAndTwice)
{
    RecordFrameSaver saver(UString(folder.c_str()), ImageSaveFormat::Png, 0);
    EXPECT_EQ(saver.getWorkerCount(), 1u);
    saver.finish();
    saver.finish();
    EXPECT_EQ(saver.getSavedFrames(), 0u);
    EXPECT_FALSE(saver.hasFailed());
    EXPECT_GE(RecordFrameSaver::defaultWorkerCount(), 1u);
}
