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

// A few kilobytes of composite glyphs stood for minutes of outline loading: the points loaded are
// bounded per glyph and per font, and the font is refused, not just the glyph.
TEST(FontFileTest, FontsBeyondTheOutlineBoundsAreRefused)
{
    const std::vector<uint8_t> font = fontFixtures::readFontFile();
    const struct {
        const char* name;
        int points;
        int copies;
        const char* error; // null: passes
    } cases[] = {
        {"glyphs of 300 points", 300, 1, nullptr},
        {"one glyph of 16385 points", 16385, 0, "glyph 0 has 16385 outline points, more than the 16384 allowed"},
        {"every glyph three times 5000 points", 5000, 3, "outline points allowed in a font"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = fontFixtures::heavyOutlines(font, c.points, c.copies);
        std::string error;
        EXPECT_EQ(FontFile::check(bytes, error), c.error == nullptr) << error;
        if (c.error != nullptr) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}
