/*
 * Checks that MessageText::cut and MessageText::quote keep a text of up to maxShown bytes whole
 * and shorten a longer one, marking the cut with "..." and giving the whole length in bytes.
 */
#include <Halix/System/MessageText.h>

#include <gtest/gtest.h>

#include <string>

using namespace Halix;

TEST(MessageTextTest, LongTextsAreCutWithTheirLength)
{
    const std::string longest(MessageText::maxShown, 'a');
    // 255 ASCII bytes, then a two-byte character across the cut.
    const std::string acrossTheCut = std::string(255, 'b') + "\xC3\xA4" + std::string(10, 'c');
    // The last case keeps 255 bytes and drops the split character, yet still reports all 255 + 2 +
    // 10 = 267 bytes; quote closes its quotes after "..." and puts the count after them.
    const struct {
        const char* name;
        std::string text;
        std::string cut;
        std::string quoted;
    } cases[] = {
        {"empty", "", "", "\"\""},
        {"as long as shown whole", longest, longest, "\"" + longest + "\""},
        {"one byte more", longest + "x", longest + "... (257 bytes)", "\"" + longest + "...\" (257 bytes)"},
        {"a character across the cut", acrossTheCut, std::string(255, 'b') + "... (267 bytes)",
         "\"" + std::string(255, 'b') + "...\" (267 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageText::cut(c.text), c.cut);
        EXPECT_EQ(MessageText::quote(c.text), c.quoted);
    }
}
