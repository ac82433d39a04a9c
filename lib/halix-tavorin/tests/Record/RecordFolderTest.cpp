#include "support/DemoFiles.h"
#include "support/VideoReadBack.h"

#include <Halix/Image/Image.h>
#include <Halix/Tavorin/Record/RecordFolder.h>
#include <Halix/Tavorin/Record/VideoFileWriter.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Halix;

// The names a recording writes, whatever the frame number; nothing else is an earlier frame.
TEST(RecordFolderTest, FrameFileNames)
{
    struct Case {
        const char* name;
        const char* extension;
        bool frame;
    };
    const Case cases[] = {
        {"frame-00000001.png", "png", true},   {"frame-123456789.png", "png", true},
        {"frame-00000001.bmp", "png", false},  {"frame-0000001.png", "png", false},
        {"frame-0000000a.png", "png", false},  {"frame-00000001.png.part", "png", false},
        {"frame-00000001png", "png", false},   {"Frame-00000001.png", "png", false},
        {"xframe-00000001.png", "png", false}, {"frame-00000001.tga", "tga", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecordFolder::isFrameFileName(c.name, c.extension), c.frame) << c.name;
    }
}

// What a stopped or killed video recording left (its unfinished file, the temporary of a copy cut
// short) is in the way of the next recording of that name, named in the refusal; --overwrite
// removes it with the earlier video, and nothing else: not another demo's files, not a temporary
// of another name.
TEST(RecordFolderTest, LeftoversOfAVideoRecordingAreRefusedOrRemoved)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> files;
        std::string refusal;
    };
    const std::string tail = "; remove it or give --overwrite (-y) to have it removed";
    const std::vector<Case> cases = {
        {"unfinished", {"demo.partial.mp4"}, "the unfinished recording \"demo.partial.mp4\"" + tail},
        {"a copy cut short", {"demo.mp4.tmp-Ab12Cd"}, "the unfinished recording \"demo.mp4.tmp-Ab12Cd\"" + tail},
        {"video and unfinished",
         {"demo.mp4", "demo.partial.mp4"},
         "the video file \"demo.mp4\" and the unfinished recording \"demo.partial.mp4\"; remove them or give "
         "--overwrite (-y) to have them removed"},
    };
    const std::vector<std::string> others = {"demo.partial.mkv", "demo.mp4.tmp-toolong", "other.partial.mp4"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HalixTest::TempFolder temp;
        const std::string folder = temp.getFolder() + "/";
        for (const std::string& name : c.files) {
            HalixTest::writeBytes(folder + name, "earlier");
        }
        for (const std::string& name : others) {
            HalixTest::writeBytes(folder + name, "other");
        }
        {
            HalixTest::CoutCapture log;
            EXPECT_FALSE(RecordFolder::prepareVideo(folder.c_str(), "demo.mp4", false));
            EXPECT_NE(log.text().find("Error: record folder \"" + folder + "\" already holds " + c.refusal + "\n"),
                      std::string::npos)
                << log.text();
        }
        for (const std::string& name : c.files) {
            EXPECT_EQ(HalixTest::readBytes(folder + name), "earlier") << name;
        }
        EXPECT_TRUE(RecordFolder::prepareVideo(folder.c_str(), "demo.mp4", true));
        for (const std::string& name : c.files) {
            EXPECT_FALSE(std::filesystem::exists(folder + name)) << name;
        }
        for (const std::string& name : others) {
            EXPECT_EQ(HalixTest::readBytes(folder + name), "other") << name;
        }
    }
}

namespace {

// A run of the video recording `name` in `folder` that ends (killed) once `frames` frames are
// encoded: its unfinished file stays as it left it.
void recordAndDie(const std::string& folder, const std::string& name, uint64_t frames)
{
    const pid_t child = fork();
    if (child == 0) {
        VideoFileSettings video;
        video.format = VideoFileFormat::Mp4;
        video.fileName = (folder + name).c_str();
        video.size = Vector2i(64, 36);
        video.fps = 30.0;
        VideoFileWriter writer;
        if (writer.open(video)) {
            for (uint64_t frame = 1; frame <= frames; ++frame) {
                Image& buffer = writer.acquire();
                buffer.destroy();
                buffer.create(64, 36, false, AspectRatio(),
                              RgbaColorf(static_cast<float>(frame) / static_cast<float>(frames), 0.5f, 0.2f, 1.0f));
                writer.submit(frame);
            }
            while (writer.getSavedFrames() < frames && !writer.hasFailed()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
}

} // namespace

// An unfinished file that a run which ended (killed before its first frame, by the system or its
// driver) left without a frame is removed, with one INFO line, and the next recording goes on. One
// that a running recording writes is refused as before, also while it holds no frame yet; one that a
// run which ended left with frames stays for the user: the refusal says so, and how many it holds.
TEST(RecordFolderTest, AnUnfinishedFileIsRemovedOnlyWhenNoRunHoldsItAndItHoldsNoFrame)
{
    enum class Left
    {
        EmptyByARunThatEnded,
        ByARunningRecording,
        WithFramesByARunThatEnded,
    };
    struct Case
    {
        const char* name;
        Left left;
    };
    const std::string tail = "; remove it or give --overwrite (-y) to have it removed\n";
    for (const Case& c : {Case{"empty, left by a run that ended", Left::EmptyByARunThatEnded},
                          Case{"empty, a running recording's", Left::ByARunningRecording},
                          Case{"with frames, left by a run that ended", Left::WithFramesByARunThatEnded}}) {
        SCOPED_TRACE(c.name);
        HalixTest::TempFolder temp;
        const std::string folder = temp.getFolder() + "/";
        const std::string partial = folder + "demo.partial.mp4";
        std::unique_ptr<VideoFileWriter> running;
        if (c.left == Left::EmptyByARunThatEnded) {
            HalixTest::writeBytes(partial, "");
        } else if (c.left == Left::ByARunningRecording) {
            VideoFileSettings video;
            video.fileName = (folder + "demo.mp4").c_str();
            video.size = Vector2i(64, 36);
            video.fps = 30.0;
            running = std::make_unique<VideoFileWriter>();
            ASSERT_TRUE(running->open(video)) << running->getFailure();
            ASSERT_EQ(std::filesystem::file_size(partial), 0u);
        } else {
            recordAndDie(folder, "demo.mp4", 30);
        }
        const size_t frames =
            c.left == Left::WithFramesByARunThatEnded ? HalixTest::readVideo(partial).frames.size() : 0;
        HalixTest::CoutCapture log;
        const bool ready = RecordFolder::prepareVideo(folder.c_str(), "demo.mp4", false);
        if (c.left == Left::EmptyByARunThatEnded) {
            EXPECT_TRUE(ready);
            EXPECT_FALSE(std::filesystem::exists(partial));
            EXPECT_NE(log.text().find("INFO [demo] Removed the unfinished recording \"" + partial +
                                      "\", which a run that ended left without a frame"),
                      std::string::npos)
                << log.text();
            EXPECT_EQ(log.text().find("Error"), std::string::npos) << log.text();
            continue;
        }
        EXPECT_FALSE(ready);
        EXPECT_TRUE(std::filesystem::exists(partial));
        std::string refused =
            "Error: record folder \"" + folder + "\" already holds the unfinished recording \"demo.partial.mp4\"";
        if (c.left == Left::WithFramesByARunThatEnded) {
            EXPECT_GT(frames, 0u);
            refused += " (left by a run that ended; it holds " + std::to_string(frames) + " frames)";
        }
        EXPECT_NE(log.text().find(refused + tail), std::string::npos) << log.text();
        if (running) {
            running->finish();
        }
    }
}
