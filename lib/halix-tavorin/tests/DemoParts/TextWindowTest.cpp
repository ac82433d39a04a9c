// Which code points the text parts show: the reveal count over time, the scroller's skip, start
// and letter count, and the copy of a code-point range. Counts never leave the text, whatever the
// rate, time or letter size.

#include "../src/Halix/Tavorin/DemoParts/TextWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace Halix {
namespace {

// Each row names its case. revealCount is expected to floor rate times time into whole letters and
// hold the result to 0..length: rate 10 at 0.35 s gives 3.5, so 3 letters, and at 100 s gives
// 1000, held to the 5 letters of the text.
TEST(TextWindowTest, RevealCountTable)
{
    // An infinite rate must still give the full length, not zero or an overflowed count.
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        float rate;
        float t;
        size_t length;
        size_t expected;
    };
    // The later rows push the product past any integer, make the rate or time negative or not a
    // number, or empty the text; every one must still land in 0..length.
    const Case cases[] = {
        {"nothing at the start", 10.0f, 0.0f, 5, 0},
        {"nothing just below the first step", 10.0f, 0.099f, 5, 0},
        {"first letter at 0.1 s", 10.0f, 0.1f, 5, 1},
        {"three letters at 0.35 s", 10.0f, 0.35f, 5, 3},
        {"all five at 0.5 s", 10.0f, 0.5f, 5, 5},
        {"all five long after", 10.0f, 100.0f, 5, 5},
        {"rate x time beyond any integer shows all", 1e30f, 1e10f, 5, 5},
        {"infinite rate shows all", inf, 1.0f, 5, 5},
        {"negative rate shows nothing", -4.0f, 3.0f, 5, 0},
        {"negative time shows nothing", 4.0f, -3.0f, 5, 0},
        {"not a number shows nothing", std::nanf(""), 1.0f, 5, 0},
        {"rate 4 at 0.25 s shows one", 4.0f, 0.25f, 8, 1},
        {"rate 4 at 1 s shows four", 4.0f, 1.0f, 8, 4},
        {"empty text", 4.0f, 1.0f, 0, 0},
    };
    for (const Case& c : cases) {
        // The streamed name tells which row failed.
        EXPECT_EQ(textWindow::revealCount(c.rate, c.t, c.length), c.expected) << c.name;
    }
}

// The rows expect x from 0 to 1 to be on screen, with 1.0 still visible and 1.01 not, and y
// visible while y to y + h overlaps 0..1: y = -0.13 with h 0.08 ends at -0.05, so that line is
// hidden.
TEST(TextWindowTest, ScrollFrameTable)
{
    // Letters of width c start `a` apart; without spacing a = c.
    struct Case
    {
        const char* name;
        float x, y, a, c, h;
        size_t n;
        bool visible;
        size_t first, count;
        float startX;
    };
    // With x = -1 and a = c = 0.08, letter 11 spans -0.12 to -0.04 and is off screen, while letter
    // 12 spans -0.04 to 0.04, so first is 12 and startX is -0.04. At x = -61.5 only 779 - 768 = 11
    // letters remain, so count drops to 11.
    const Case cases[] = {
        {"line starting on the right edge", 1.0f, 0.5f, 0.08f, 0.08f, 0.08f, 779, true, 0, 14, 1.0f},
        {"right of the screen", 1.01f, 0.5f, 0.08f, 0.08f, 0.08f, 779, false, 0, 0, 0.0f},
        {"x = -1: twelve letters skipped", -1.0f, 0.5f, 0.08f, 0.08f, 0.08f, 779, true, 12, 14, 12 * 0.08f - 1.0f},
        {"the last letters", -61.5f, 0.5f, 0.08f, 0.08f, 0.08f, 779, true, 768, 11, 768 * 0.08f - 61.5f},
        {"gone left for good", -62.33f, 0.5f, 0.08f, 0.08f, 0.08f, 779, false, 0, 0, 0.0f},
        {"below the screen", 0.5f, 1.01f, 0.08f, 0.08f, 0.08f, 10, false, 0, 0, 0.0f},
        {"above the screen", 0.5f, -0.13f, 0.08f, 0.08f, 0.08f, 10, false, 0, 0, 0.0f},
        {"empty text on screen clears but draws nothing", 0.5f, 0.5f, 0.08f, 0.08f, 0.08f, 0, true, 0, 0, 0.5f},
        {"empty text left of the screen", -0.5f, 0.5f, 0.08f, 0.08f, 0.08f, 0, false, 0, 0, 0.0f},
        {"width 0 on screen: no letter", 0.5f, 0.5f, 0.0f, 0.0f, 0.08f, 10, true, 0, 0, 0.5f},
        {"width 0 left of the screen", -0.5f, 0.5f, 0.0f, 0.0f, 0.08f, 10, false, 0, 0, 0.0f},
        {"tiny width: the count stays in the text", -2.5e-29f, 0.5f, 1e-30f, 1e-30f, 0.08f, 100, true, 25, 75, 0.0f},
        {"tiny width on screen: all letters at most", 0.0f, 0.5f, 1e-38f, 1e-38f, 0.08f, 10, true, 0, 10, 0.0f},
        // With spacing the letters stay where the advance puts them: letter k at x + k a.
        {"spacing, x = -1: ten letters skipped, the eleventh on the edge", -1.0f, 0.5f, 0.1f, 0.08f, 0.08f, 779, true,
         10, 11, 0.0f},
        {"spacing: a letter wholly in the gap's left is skipped", -0.09f, 0.5f, 0.1f, 0.08f, 0.08f, 779, true, 1, 11,
         0.01f},
        {"spacing: the last letter still on screen", -0.95f, 0.5f, 0.1f, 0.08f, 0.08f, 10, true, 9, 1, -0.05f},
        {"spacing: the last letter just gone", -0.99f, 0.5f, 0.1f, 0.08f, 0.08f, 10, false, 0, 0, 0.0f},
        {"negative spacing: overlapping letters partly on screen are kept", -0.1f, 0.5f, 0.05f, 0.08f, 0.08f, 779, true,
         1, 22, -0.05f},
        {"letters that do not advance draw nothing", 0.5f, 0.5f, -0.01f, 0.08f, 0.08f, 10, true, 0, 0, 0.5f},
    };
    for (const Case& c : cases) {
        // The arguments are x, y, the advance a, the letter width c, the letter height h and the
        // text length n.
        const textWindow::ScrollFrame frame = textWindow::scrollFrame(c.x, c.y, c.a, c.c, c.h, c.n);
        EXPECT_EQ(frame.visible, c.visible) << c.name;
        // For a hidden frame, first, count and startX are not compared.
        if (frame.visible) {
            EXPECT_EQ(frame.first, c.first) << c.name;
            EXPECT_EQ(frame.count, c.count) << c.name;
            // A tolerance is needed because startX comes from float products such as 768 * 0.08 -
            // 61.5.
            EXPECT_NEAR(frame.startX, c.startX, 1e-4f) << c.name;
        }
    }
}

TEST(TextWindowTest, CopyCodePointsCountsMultibyteCharactersAsOne)
{
    // Five code points, the second one two bytes long.
    const UString text("a\xc3\xa9"
                       "bcd");
    std::string scratch;
    UString out;
    // revealCount(2, 1.6, ...) floors 3.2 to 3, so the first three code points are copied with
    // both bytes of the second one kept together.
    textWindow::copyCodePoints(text, 0, textWindow::revealCount(2.0f, 1.6f, text.getLength()), scratch, out);
    EXPECT_EQ(std::string(out.c_str()), "a\xc3\xa9"
                                        "b");
    // Start and count are in code points: start 1 begins at the first byte of the two-byte letter.
    textWindow::copyCodePoints(text, 1, 2, scratch, out);
    EXPECT_EQ(std::string(out.c_str()), "\xc3\xa9"
                                        "b");
    // A count past the end is cut to the two code points that remain.
    textWindow::copyCodePoints(text, 3, 99, scratch, out);
    EXPECT_EQ(std::string(out.c_str()), "cd");
    // A start at the end gives an empty result, and out holds only this call's copy, not the
    // earlier ones.
    textWindow::copyCodePoints(text, 5, 3, scratch, out);
    EXPECT_EQ(std::string(out.c_str()), "");
}

} // namespace
} // namespace Halix
