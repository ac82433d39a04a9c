/*
 * Checks that PixelAspectRatio reads "a:b" text into a float value and keeps the text as its name,
 * and that text it cannot read throws an IllegalFormatException naming the component, the message,
 * the offending text and the constructor.
 */
#include "Halix/Image/PixelAspectRatio.h"

#include "support/CaughtException.h"

#include <gtest/gtest.h>

using namespace Halix;

TEST(PixelAspectRatioTest, FromText) {
    const PixelAspectRatio square{UString("1:1")};
    EXPECT_EQ(1.0f, square.value);
    EXPECT_EQ(UString("1:1"), square.name);

    const PixelAspectRatio wide{UString("4:3")};
    // Exact float equality holds only if the value is computed as the same float division of the
    // two parts.
    EXPECT_EQ(4.0f / 3.0f, wide.value);
}

TEST(PixelAspectRatioTest, FromTextFailuresUseThePixelMessages) {
    struct Case {
        const char* text;
        const char* message;
    };
    // A missing colon and an empty second part share one message; a zero on either side gets its
    // own.
    const Case cases[] = {
        {"11", "Cannot parse textual pixel aspect ratio, should be \"ratio1:ratio2\""},
        {"1:", "Cannot parse textual pixel aspect ratio, should be \"ratio1:ratio2\""},
        {"0:1", "Cannot parse textual pixel aspect ratio, ratio1 should be larger than zero"},
        {"1:0", "Cannot parse textual pixel aspect ratio, ratio2 should be larger than zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const IllegalFormatException e =
            HalixTest::caughtException<IllegalFormatException>([&] { PixelAspectRatio ratio{UString(c.text)}; });

        EXPECT_EQ("halix-base", e.getComponent());
        EXPECT_EQ(c.message, e.getMessage());
        EXPECT_EQ(c.text, e.getResources());
        EXPECT_EQ("Halix::PixelAspectRatio::PixelAspectRatio(const Halix::UString&)", e.getFunction());
    }
}
