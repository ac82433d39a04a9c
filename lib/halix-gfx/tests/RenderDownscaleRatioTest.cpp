/*
 * Checks how ratio texts such as "2:3" are parsed, refused, listed and applied to a resolution.
 * Each accepted text scales both sides by numerator over denominator and prints back unchanged,
 * while each refused text raises IllegalFormatException carrying that text. The list, the Disabled
 * ratio and the one-pixel floor are checked last.
 */
#include <Halix/Display/RenderDownscaleRatio.h>
#include <Halix/System/Exceptions.h>

#include <gtest/gtest.h>

namespace Halix {
namespace {

TEST(RenderDownscaleRatioTest, TextsThatAreAcceptedAndWhatTheyRender)
{
    struct Case
    {
        const char* text;
        int width;
        int height;
    };
    // Sizes truncate: "3:4" gives 1920*3/4 = 1440 and 1080*3/4 = 810, and "1:64" gives 1920/64 =
    // 30 with 1080/64 = 16.875 cut to 16.
    const Case cases[] = {{"1:1", 1920, 1080}, {"3:4", 1440, 810}, {"2:3", 1280, 720},
                          {"1:2", 960, 540},   {"1:3", 640, 360},  {"1:64", 30, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const RenderDownscaleRatio ratio{UString(c.text)};
        const Vector2i size = ratio.apply(Vector2i(1920, 1080));
        EXPECT_EQ(size.x, c.width);
        EXPECT_EQ(size.y, c.height);
        // The printed form must round-trip the accepted text exactly.
        EXPECT_EQ(ratio.toString(), UString(c.text));
    }
}

TEST(RenderDownscaleRatioTest, RefusedTextsNameTheText)
{
    // Refused are: empty and one-number texts, ratios above one, zero on either side, a
    // denominator over 64, stray characters or spaces, doubled colons and signs.
    for (const char* text : {"", "1", "2:1", "0:1", "1:65", "a:b", "1:2x", " 1:2", "1::2", "-1:2", "1:0"}) {
        SCOPED_TRACE(text);
        try {
            RenderDownscaleRatio ratio{UString(text)};
            ADD_FAILURE() << "accepted";
        } catch (const IllegalFormatException& exception) {
            EXPECT_EQ(exception.getMessage(), "Invalid downscale ratio");
            EXPECT_EQ(exception.getResources(), text);
        }
    }
}

TEST(RenderDownscaleRatioTest, ListDisabledAndTexts)
{
    std::vector<RenderDownscaleRatio> list = RenderDownscaleRatio::getRenderDownscaleRatios();
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0].toString(), UString("1:1"));
    EXPECT_EQ(list[5].toString(), UString("1:4"));
    // The match is returned as a pointer into the given list, so it must equal the address of the
    // list's own entry; a ratio not in the list gives nullptr.
    EXPECT_EQ(RenderDownscaleRatio::findIdenticalFromList(RenderDownscaleRatio(UString("2:3")), list), &list[2]);
    EXPECT_EQ(RenderDownscaleRatio::findIdenticalFromList(RenderDownscaleRatio(UString("1:5")), list), nullptr);
    EXPECT_EQ(RenderDownscaleRatio(UString("1:2")).toStringRenderAtResolution(Vector2i(1920, 1080)),
              UString("1:2 (960x540)"));
    const RenderDownscaleRatio disabled = RenderDownscaleRatio::Disabled();
    EXPECT_EQ(disabled.toString(), UString("Disabled"));
    // Disabled leaves the resolution as it is.
    EXPECT_EQ(disabled.apply(Vector2i(400, 200)).x, 400);
    // Never below one pixel.
    EXPECT_EQ(RenderDownscaleRatio(UString("1:4")).apply(Vector2i(2, 3)).y, 1);
}

} // namespace
} // namespace Halix
