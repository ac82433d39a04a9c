/*
 * Checks how AspectRatio is built: from a resolution with an optional given name, from "a:b" text,
 * and by default. It also checks the shared list of known ratios. Each test walks a table of
 * cases, so a failing row is labelled by its name or text while the other rows still run. The text
 * tests pin every field of the thrown exception, and their rows follow the order in which the
 * parser's checks reject input.
 */
#include "Halix/Image/AspectRatio.h"

#include "support/CaughtException.h"

#include <gtest/gtest.h>

using namespace Halix;

// The name comes from the resolution only when givenName is empty. The four known shapes get their
// short name, anything else keeps width:height unreduced, and a zero height gives value 0 and
// "invalid". For example, 1366x768 is not a known shape, so it keeps "1366:768" and the value
// 1366/768 = 1.7786459, not 16:9's 1.7777778.
TEST(AspectRatioTest, FromResolutionNamesKnownRatiosAndKeepsOthersUnreduced) {
    struct Case {
        Vector2i resolution;
        const char* givenName;
        float value;
        const char* name;
    };
    const Case cases[] = {
        {Vector2i(1920, 1080), "", 16.0f / 9.0f, "16:9"},
        {Vector2i(1280, 720), "", 16.0f / 9.0f, "16:9"},
        {Vector2i(800, 600), "", 4.0f / 3.0f, "4:3"},
        {Vector2i(1280, 1024), "", 1.25f, "5:4"},
        {Vector2i(1920, 1200), "", 1.6f, "16:10"},
        {Vector2i(1366, 768), "", 1.7786459f, "1366:768"},
        {Vector2i(2560, 1080), "", 2560.0f / 1080.0f, "2560:1080"},
        {Vector2i(-4, 3), "", -4.0f / 3.0f, "-4:3"},
        {Vector2i(640, 0), "", 0.0f, "invalid"},
        {Vector2i(640, 0), "mine", 0.0f, "mine"},
        {Vector2i(1280, 720), "wide", 16.0f / 9.0f, "wide"},
    };
    for (const Case& c : cases) {
        const AspectRatio ratio(c.resolution, UString(c.givenName));

        // Floats are compared exactly, so each expected value is written as the same float
        // quotient, such as 16.0f / 9.0f, or as a float literal.
        EXPECT_EQ(c.value, ratio.value) << c.name;
        EXPECT_EQ(UString(c.name), ratio.name);
    }
}

// The name stays the raw text, spaces included. The expected values show that only the leading
// number of each part counts: the x in "16x:9" and the ":2" in "4:3:2" are not read.
TEST(AspectRatioTest, FromTextKeepsTheWholeTextAsName) {
    struct Case {
        const char* text;
        float value;
    };
    const Case cases[] = {
        {"16:9", 16.0f / 9.0f}, {" 16 : 9 ", 16.0f / 9.0f}, {"2.35:1", 2.35f},
        {"4:3:2", 4.0f / 3.0f}, {"16x:9", 16.0f / 9.0f},    {"1366:768", 1366.0f / 768.0f},
    };
    for (const Case& c : cases) {
        const AspectRatio ratio{UString(c.text)};

        EXPECT_EQ(c.value, ratio.value) << c.text;
        EXPECT_EQ(UString(c.text), ratio.name);
    }
}

// Rows follow the checks in order: no colon or an empty first part is a format error, then ratio1
// must be positive, then an empty second part fails, then ratio2 must be positive. So "0:" fails
// on ratio1 rather than on the empty part that "16:" trips.
TEST(AspectRatioTest, FromTextFailuresInCheckOrder) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"", "Cannot parse textual aspect ratio, should be \"ratio1:ratio2\""},
        {"169", "Cannot parse textual aspect ratio, should be \"ratio1:ratio2\""},
        {":9", "Cannot parse textual aspect ratio, should be \"ratio1:ratio2\""},
        {"16:", "Cannot parse textual aspect ratio, should be \"ratio1:ratio2\""},
        {"0:", "Cannot parse textual aspect ratio, ratio1 should be larger than zero"},
        {"0:1", "Cannot parse textual aspect ratio, ratio1 should be larger than zero"},
        {"-4:3", "Cannot parse textual aspect ratio, ratio1 should be larger than zero"},
        {"4:0", "Cannot parse textual aspect ratio, ratio2 should be larger than zero"},
        {"4:-3", "Cannot parse textual aspect ratio, ratio2 should be larger than zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const IllegalFormatException e =
            HalixTest::caughtException<IllegalFormatException>([&] { AspectRatio ratio{UString(c.text)}; });

        EXPECT_EQ("halix-base", e.getComponent());
        EXPECT_EQ(c.message, e.getMessage());
        // Here the resources hold the whole text, and the function and file fields name the text
        // constructor in its header, unlike the conversion error in the next test.
        EXPECT_EQ(c.text, e.getResources());
        EXPECT_EQ("Halix::AspectRatio::AspectRatio(const Halix::UString&)", e.getFunction());
        EXPECT_EQ("lib/halix-base/include/Halix/Image/AspectRatio.h", e.getFileName());
    }
}

// A part that holds no number fails in the number conversion, which names that part only.
TEST(AspectRatioTest, FromTextLetsTheConversionErrorThrough) {
    struct Case {
        const char* text;
        const char* part;
    };
    const Case cases[] = {{"abc:3", "abc"}, {"4:abc", "abc"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const IllegalFormatException e =
            HalixTest::caughtException<IllegalFormatException>([&] { AspectRatio ratio{UString(c.text)}; });

        EXPECT_EQ("Cannot convert string to requested type T", e.getMessage());
        EXPECT_EQ(c.part, e.getResources());
    }
}

// Both calls must return the same vector by address, and its rows come in the order 4:3, 5:4,
// 16:9, 16:10.
TEST(AspectRatioTest, KnownRatiosAreOneListOfFourRows) {
    const std::vector<AspectRatio>& first = AspectRatio::getAspectRatios();
    const std::vector<AspectRatio>& second = AspectRatio::getAspectRatios();

    EXPECT_EQ(&first, &second);
    ASSERT_EQ(4u, first.size());
    EXPECT_EQ(UString("4:3"), first[0].name);
    EXPECT_EQ(4.0f / 3.0f, first[0].value);
    EXPECT_EQ(UString("5:4"), first[1].name);
    EXPECT_EQ(UString("16:9"), first[2].name);
    EXPECT_EQ(1.7777778f, first[2].value);
    EXPECT_EQ(UString("16:10"), first[3].name);
    EXPECT_EQ(1.6f, first[3].value);
}

// A default ratio has value 0 and an empty name, unlike a zero-height resolution, which is named
// "invalid".
TEST(AspectRatioTest, DefaultMeansNoRatio) {
    const AspectRatio ratio;

    EXPECT_EQ(0.0f, ratio.value);
    EXPECT_TRUE(ratio.name.isEmpty());
}
