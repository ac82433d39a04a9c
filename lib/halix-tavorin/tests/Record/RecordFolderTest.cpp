#include "support/DemoFiles.h"

#include <Halix/Tavorin/Record/RecordFolder.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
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
