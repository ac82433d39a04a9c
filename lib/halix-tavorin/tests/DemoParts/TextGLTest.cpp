// "halix.text" through the part harness with the layer's default bitmap font: the default block,
// the reveal over time (multibyte text, negative rate), the state left behind, and the lifecycle.

#include "PartHarness.h"

#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Player/DemoPart.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>

namespace Halix {
namespace {

// The rectangle of lit pixels; width 0 when nothing is lit.
struct Box
{
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Box& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

std::ostream& operator<<(std::ostream& s, const Box& b)
{
    return s << "(" << b.x << ", " << b.y << ", " << b.width << " x " << b.height << ")";
}

Box litBox(PartHarness& h)
{
    const Image frame = h.gl().readImage();
    const Vector2i size = frame.getResolutioni();
    int x0 = size.x, y0 = size.y, x1 = -1, y1 = -1;
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            const RgbaColorf p = frame.getPixel(x, y);
            if (p.r > 0.25f || p.g > 0.25f || p.b > 0.25f) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    return x1 < 0 ? Box{} : Box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The lit box of a text shown whole (replaces the harness's part).
Box staticBox(PartHarness& h, const std::string& text)
{
    h.load(R"({"type": "halix.text", "params": {"text": ")" + text + R"("}})");
    h.create();
    h.render(0.0);
    return litBox(h);
}

TEST(TextTest, DefaultsShowTheFiveLinesCentred)
{
    PartHarness h;
    h.load(R"({"type": "halix.text"})");
    h.create();
    h.render(0.0);
    h.gl().savePng("TextTest.defaults.png");
    const Box box = litBox(h);
    // Five lines of 0.08 x 160 = 12.8 pixel cells: the block is taller than 60 pixels and centred.
    EXPECT_GT(box.height, 55) << box;
    EXPECT_GT(box.width, 100) << box;
    EXPECT_NEAR(box.x + box.width / 2, 80, 4) << box;
    EXPECT_NEAR(box.y + box.height / 2, 45, 4) << box;
    // Blending off with the default equation afterwards, depth test and writes off.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_FALSE(depthWrite);
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(TextTest, RevealShowsTheCodePointsOfTheTime)
{
    PartHarness h;
    const Box one = staticBox(h, "M");
    const Box two = staticBox(h, "MM");
    const Box three = staticBox(h, "MMM");
    const Box five = staticBox(h, "MMMMM");
    EXPECT_GT(one.width, 0);
    EXPECT_LT(one.width, three.width);
    EXPECT_LT(three.width, five.width);
    h.load(R"({"type": "halix.text", "params": {"text": "MMMMM", "revealCharactersPerSecond": 10}})");
    h.create();
    struct Case
    {
        double seconds;
        Box expected;
    };
    // A jump back shows the earlier state at once.
    for (const Case& c : {Case{0.0, Box{}}, Case{0.09, Box{}}, Case{0.1, one}, Case{0.35, three}, Case{0.5, five},
                          Case{30.0, five}, Case{0.2, two}}) {
        h.render(c.seconds);
        EXPECT_EQ(litBox(h), c.expected) << "at " << c.seconds << " s";
    }
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(TextTest, MultibyteCodePointsCountAsOneAndNegativeRatesShowNothing)
{
    PartHarness h;
    const Box expected = staticBox(h, "A\\u00e9B");
    // Second code point two bytes long: 1.6 s at 2 per second shows three code points.
    h.load(R"({"type": "halix.text", "params": {"text": ["A\u00e9", "BCD"], "revealCharactersPerSecond": 2}})");
    h.create();
    h.render(1.6);
    const Box three = litBox(h);
    EXPECT_EQ(three, expected);
    EXPECT_GT(three.width, 0);

    h.load(R"({"type": "halix.text", "params": {"text": "MMMMM", "revealCharactersPerSecond": -3}})");
    h.create();
    for (double t : {0.0, 1.0, 100.0}) {
        h.render(t);
        EXPECT_EQ(litBox(h).width, 0) << "at " << t << " s";
    }
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(TextTest, LifecycleAndAMissingFontFile)
{
    PartHarness h;
    const Box expected = staticBox(h, "M");
    DemoPart& part = h.load(R"({"type": "halix.text", "params": {"fontFixedWidth": {"source": "no-such-font.png"}}})");
    EXPECT_THROW(h.create(), FileNotFoundException);
    EXPECT_FALSE(part.isCreated());
    h.destroy();

    DemoPart& good = h.load(R"({"type": "halix.text", "params": {"text": "M"}})");
    h.destroy(); // never created: nothing happens
    h.create();
    EXPECT_TRUE(good.isCreated());
    EXPECT_THROW(h.create(), AssertException);
    h.destroy();
    h.destroy();
    EXPECT_FALSE(good.isCreated());
    // Created again after destroy: draws as before.
    h.create();
    h.render(0.0);
    EXPECT_EQ(litBox(h), expected);
    EXPECT_TRUE(h.gl().expectNoGlError());
}

} // namespace
} // namespace Halix

#include "support/AllocationCounter.h"

namespace Halix {
namespace {

// Once a part has shown its whole text, later frames (reveal, scroll, text changes) allocate
// nothing: the texts and glyph buffers keep their capacity.
TEST(TextTest, FramesOfTheTextPartsAllocateNothing)
{
    PartHarness h;
    for (const char* entry : {R"({"type": "halix.text", "params": {"revealCharactersPerSecond": 20}})",
                              R"({"type": "halix.simplescroller"})",
                              R"({"type": "halix.truetype", "params": {"revealCharactersPerSecond": 4}})"}) {
        h.load(entry);
        h.create();
        h.render(100.0);
        h.render(1.0);
        const HalixTest::AllocationCounter counter;
        for (double t : {0.0, 0.3, 1.2, 2.5, 4.0, 0.1}) {
            h.render(t);
        }
        EXPECT_EQ(counter.count(), 0u) << entry;
    }
}

} // namespace
} // namespace Halix
