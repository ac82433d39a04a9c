// Font files read and checked with FreeType before Dear ImGui gets their bytes: the copied font
// passes, files that are not readable fonts and corrupted fonts are refused with a reason.

#include <Halix/Font/FontFile.h>

#include "support/CorruptFonts.h"

#include <gtest/gtest.h>

using namespace Halix;

TEST(FontFileTest, TheCopiedFontIsReadAndPasses)
{
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(FontFile::read(HALIX_FONT_FILE, bytes, error)) << error;
    EXPECT_EQ(bytes, fontFixtures::readFontFile());
    EXPECT_TRUE(FontFile::check(bytes, error)) << error;
}

TEST(FontFileTest, WhatIsNotARegularFileIsNotRead)
{
    for (const char* path : {"/nonexistent/font.ttf", HALIX_DATA_DIR "fonts", ""}) {
        SCOPED_TRACE(path);
        std::vector<uint8_t> bytes{1, 2, 3};
        std::string error;
        EXPECT_FALSE(FontFile::read(path, bytes, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(FontFileTest, CorruptedFontsAreRefusedOrReadInsideTheirBytes)
{
    // Every glyph of each font is loaded; under the sanitizers any read outside the bytes fails.
    for (const fontFixtures::CorruptFont& font : fontFixtures::corruptFonts(fontFixtures::readFontFile())) {
        SCOPED_TRACE(font.name);
        std::string error;
        const bool passed = FontFile::check(font.bytes, error);
        if (font.outcome == fontFixtures::FontOutcome::Refused) {
            EXPECT_FALSE(passed);
        }
        EXPECT_EQ(passed, error.empty()) << error;
    }
}
