// "halix.imageviewer" through the part harness: the image fitted into the view, its opacity, the
// state it leaves behind, and the entries it refuses.

#include "PartHarness.h"
#include "support/PartFiles.h"

#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Player/DemoPart.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>

namespace Halix {
namespace {

// Wraps the given members in a demopart entry of this type, so `"alpha": 0.5` becomes `{"type":
// "halix.imageviewer", "params": {"alpha": 0.5}}`; callers pass members without the outer braces.
std::string entry(const std::string& params)
{
    return R"({"type": "halix.imageviewer", "params": {)" + params + "}}";
}

TEST(ImageViewerTest, WideImageIsLetterboxedIntoTheView)
{
    TempFolder folder("imageviewer-fit");
    const std::string image = folder.writeImage("wide.png", 32, 16, RgbaColorf(1, 0, 0, 1));
    PartHarness h(Vector2i(160, 90));
    h.load(entry(R"("texture": {"source": ")" + relativeToTextures(h.paths(), image) + R"("})"));
    h.create();
    h.render(0.0);
    keepFrame(h.gl(), "imageviewer-letterbox");
    // 2:1 in 16:9: full width, 80 of the 90 rows, centred: bars of 5 rows above and below.
    EXPECT_TRUE(h.gl().expectPixel(80, 45, Pixel{255, 0, 0}, 2));
    // Columns 1 and 158 are red too, so the image spans the full 160-pixel width with no bars at
    // the sides.
    EXPECT_TRUE(h.gl().expectPixel(1, 45, Pixel{255, 0, 0}, 2));
    EXPECT_TRUE(h.gl().expectPixel(158, 45, Pixel{255, 0, 0}, 2));
    // The image takes rows 5 to 84, so row 7 is just inside it while rows 2 and 87 fall in the
    // black bars.
    EXPECT_TRUE(h.gl().expectPixel(80, 7, Pixel{255, 0, 0}, 2));
    EXPECT_TRUE(h.gl().expectPixel(80, 2, Pixel{0, 0, 0}, 2));
    EXPECT_TRUE(h.gl().expectPixel(80, 87, Pixel{0, 0, 0}, 2));
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(ImageViewerTest, HalfAlphaBlendsWithTheClearColour)
{
    TempFolder folder("imageviewer-alpha");
    const std::string image = folder.writeImage("red.png", 16, 16, RgbaColorf(1, 0, 0, 1));
    PartHarness h(Vector2i(64, 64));
    h.load(entry(R"("clear": {"color": [0, 0, 1, 1]}, "alpha": 0.5, "texture": {"source": ")" +
                 relativeToTextures(h.paths(), image) + R"("})"));
    h.create();
    h.render(0.25);
    // Half red over the blue clear gives about 128 in both red and blue; the alpha channel ends
    // near three quarters of 255.
    EXPECT_TRUE(h.gl().expectPixel(32, 32, Pixel{128, 0, 128, 191}, 3));
}

TEST(ImageViewerTest, DepthIsOnAndBlendingOffAfterRenderWhateverTheParameters)
{
    TempFolder folder("imageviewer-state");
    const std::string image = folder.writeImage("red.png", 8, 8, RgbaColorf(1, 0, 0, 1));
    PartHarness h(Vector2i(32, 32));
    // The parameters ask for depth off and additive blending, yet the checks below expect depth
    // test on with GL_LEQUAL, depth writes on and blending off after render.
    h.load(entry(R"("depth": {"test": false, "write": false}, "blend": "Additive", "texture": {"source": ")" +
                 relativeToTextures(h.paths(), image) + R"("})"));
    h.create();
    h.render(0.0);
    const PartState state = PartState::read();
    EXPECT_TRUE(state.depthTest);
    EXPECT_EQ(state.depthFunc, GL_LEQUAL);
    EXPECT_EQ(state.depthWrite, GL_TRUE);
    EXPECT_FALSE(state.blend);
    EXPECT_EQ(state.blendEquation, GL_FUNC_ADD);
    // toString of a created part carries "created=true", and toStringDebug opens with the class
    // name and the start of its dump.
    EXPECT_NE(std::string(h.part().toString("").c_str()).find("created=true"), std::string::npos);
    EXPECT_NE(std::string(h.part().toStringDebug("").c_str()).find("ImageViewer(\n{ \n"), std::string::npos);
}

TEST(ImageViewerTest, EntriesRefused)
{
    PartHarness h(Vector2i(16, 16));
    // "texture" is required.
    EXPECT_THROW(h.load(R"({"type": "halix.imageviewer"})"), ExceptionInterface);
    // The failed load holds no part, so the harness has nothing to create or destroy yet.
    EXPECT_FALSE(h.hasPart());
    // A missing image fails in create and leaves the part not created.
    h.load(entry(R"("texture": {"source": "no/such/image.png"})"));
    EXPECT_THROW(h.create(), FileNotFoundException);
    // After the failed create, destroy still runs on a part that was never created.
    EXPECT_FALSE(h.part().isCreated());
    h.destroy();
}

} // namespace
} // namespace Halix
