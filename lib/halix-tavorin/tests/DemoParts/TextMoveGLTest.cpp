// Moves of the text part. Its class is private to the library, so this test compiles the part's
// own source (its registration then stores this copy's creator, which builds the same part).

#include "../src/Halix/Tavorin/DemoParts/Text.cpp"

#include "PartHarness.h"

#include <Halix/System/JSON.h>

#include <gtest/gtest.h>

#include <memory>

namespace Halix {
namespace {

int litPixels(PartHarness& h)
{
    const Image frame = h.gl().readImage();
    int lit = 0;
    for (int y = 0; y < frame.getResolutioni().y; ++y) {
        for (int x = 0; x < frame.getResolutioni().x; ++x) {
            lit += frame.getPixel(x, y).r > 0.25f ? 1 : 0;
        }
    }
    return lit;
}

TEST(TextTest, MovesTakeOverTheFontAndLeaveTheSourceEmpty)
{
    PartHarness h;
    const std::unique_ptr<JSONValue> one(JSON::Parse(R"({"type": "halix.text", "params": {"text": "M"}})"));
    const std::unique_ptr<JSONValue> three(JSON::Parse(R"({"type": "halix.text", "params": {"text": "MMM"}})"));
    Text a(&h.paths(), JsonPath(one.get(), "demoparts[0]", "moves.json"), 0, 0.0, 0);
    Text b(&h.paths(), JsonPath(three.get(), "demoparts[1]", "moves.json"), 1, 0.0, 0);
    h.gl().bindTarget();
    a.create(h.window());
    b.create(h.window());
    b.render(h.window(), FrameTimestamp());
    const int threeLetters = litPixels(h);
    a.render(h.window(), FrameTimestamp());
    const int oneLetter = litPixels(h);
    ASSERT_GT(oneLetter, 0);
    ASSERT_GT(threeLetters, 2 * oneLetter);

    // Assignment releases b's own font and camera and takes over a's; the source is left empty.
    b = std::move(a);
    EXPECT_TRUE(b.isCreated());
    EXPECT_FALSE(a.isCreated());
    a.destroy();
    b.render(h.window(), FrameTimestamp());
    EXPECT_EQ(litPixels(h), oneLetter);
    b = std::move(b);
    EXPECT_TRUE(b.isCreated());

    Text c(std::move(b));
    EXPECT_FALSE(b.isCreated());
    c.render(h.window(), FrameTimestamp());
    EXPECT_EQ(litPixels(h), oneLetter);
    c.destroy();
    EXPECT_FALSE(c.isCreated());
    EXPECT_TRUE(h.gl().expectNoGlError());
}

} // namespace
} // namespace Halix
