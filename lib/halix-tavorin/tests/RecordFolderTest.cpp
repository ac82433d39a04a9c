/*
 * Checks RecordFolder::isFrameFileName against a table of names, each with the extension asked for
 * and whether it should count as a recorded frame.
 */
#include <Halix/Tavorin/RecordFolder.h>

#include <gtest/gtest.h>

using namespace Halix;

// The names a recording writes, whatever the frame number; nothing else is an earlier frame.
TEST(RecordFolderTest, FrameFileNames)
{
    struct Case {
        const char* name;
        const char* extension;
        bool frame;
    };
    // Expected to match: lowercase "frame-", eight or more decimal digits, a dot and the given
    // extension with nothing after. Seven digits, a letter among the digits or another extension
    // fail.
    const Case cases[] = {
        {"frame-00000001.png", "png", true},   {"frame-123456789.png", "png", true},
        {"frame-00000001.bmp", "png", false},  {"frame-0000001.png", "png", false},
        {"frame-0000000a.png", "png", false},  {"frame-00000001.png.part", "png", false},
        {"frame-00000001png", "png", false},   {"Frame-00000001.png", "png", false},
        {"xframe-00000001.png", "png", false}, {"frame-00000001.tga", "tga", true},
    };
    for (const Case& c : cases) {
        // Streaming the name labels which case failed.
        EXPECT_EQ(RecordFolder::isFrameFileName(c.name, c.extension), c.frame) << c.name;
    }
}
