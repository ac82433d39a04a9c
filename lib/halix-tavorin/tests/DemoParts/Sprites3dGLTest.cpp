// "halix.sprites3d" through the part harness: per-sprite blend modes in array order, an empty
// array, texture references handed back by destroy, the animation index track, and the state
// left behind. Textures are solid colours written to the test's temporary folder.

#include "PartHarness.h"

#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Gpu/TextureParameters.h>
#include <Halix/Gpu/TextureParametersParam.h>
#include <Halix/Tavorin/Player/DemoPart.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Halix {
namespace {

// A PNG of vertical stripes, one per colour, in the temporary folder; returns its absolute path.
std::string stripes(const std::string& name, const std::vector<RgbaColorf>& colours)
{
    // TempDir() ends in a path separator, so the name is appended to it directly.
    const std::string path = ::testing::TempDir() + name;
    // Each colour becomes a 4 x 4 stripe, so four colours give a 16 x 4 image.
    const int stripe = 4;
    Image image;
    image.create(stripe * int(colours.size()), stripe, true, AspectRatio(), RgbaColorf(0, 0, 0, 0));
    for (int x = 0; x < stripe * int(colours.size()); ++x) {
        for (int y = 0; y < stripe; ++y) {
            // x / stripe picks the colour: columns 0 to 3 take colour 0, and columns 4 to 7 take
            // colour 1.
            image.setPixel(x, y, colours[size_t(x / stripe)]);
        }
    }
    EXPECT_TRUE(image.saveToFile(path.c_str(), ImageSaveFormat::Png, false));
    return path;
}

// A name that, appended to the textures folder, reaches `absolute`.
std::string fromTextures(const std::string& absolute)
{
    // 32 "../" steps climb to the root from any textures folder up to 32 levels deep. substr(1)
    // drops the leading '/' of the absolute path, so it expects a path starting with '/'.
    std::string up;
    for (int i = 0; i < 32; ++i) {
        up += "../";
    }
    return up + absolute.substr(1);
}

std::string sprite(const std::string& file, const char* blend, const char* extra = "")
{
    // `extra` is spliced after relSize unchanged, so it must begin with a comma. Nearest
    // magnification keeps the stripes' colours unfiltered.
    return R"({"texture": {"source": ")" + fromTextures(file) + R"(", "magFilter": "GL_NEAREST"}, "blend": ")" + blend +
           R"(", "refScale": "ViewportSize", "relSize": [1, 1])" + extra + "}";
}

TEST(Sprites3dTest, SpritesBlendInArrayOrderEachWithItsOwnMode)
{
    const std::string red = stripes("sprites-red.png", {RgbaColorf(1, 0, 0, 1)});
    const std::string green = stripes("sprites-green.png", {RgbaColorf(0, 1, 0, 1)});
    const std::string blue = stripes("sprites-blue.png", {RgbaColorf(0, 0, 1, 0.5f)});
    PartHarness h(Vector2i(64, 64));
    h.load(R"({"type": "halix.sprites3d", "params": {"camera": {"position": [0, 0, 1]}, "sprites3d": [)" +
           sprite(red, "Additive") + ", " + sprite(green, "None") + ", " + sprite(blue, "Transcluent") + "]}}");
    h.create();
    h.render(0.0);
    h.gl().savePng("Sprites3dTest.blend.png");
    // Red added, then replaced by green (no blending), then half blue over it.
    EXPECT_TRUE(h.gl().expectPixel(32, 32, Pixel{0, 128, 128, 191}, 4)) << "alpha blends too";
    // Afterwards blending is off with the add equation, and the depth test is on with GL_LEQUAL.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint equation = 0;
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
    EXPECT_EQ(equation, GL_FUNC_ADD);
    GLint depthFunc = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(depthFunc, GL_LEQUAL);
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(Sprites3dTest, AnEmptyArrayClearsAndDrawsNothing)
{
    PartHarness h(Vector2i(64, 64));
    h.load(R"({"type": "halix.sprites3d", "params": {"clear": {"color": [0, 0, 1, 1]}, "sprites3d": []}})");
    h.create();
    h.render(1.0);
    // Both the centre and a pixel near the edge show the clear colour.
    EXPECT_TRUE(h.gl().expectPixel(32, 32, Pixel{0, 0, 255}, 2));
    EXPECT_TRUE(h.gl().expectPixel(2, 60, Pixel{0, 0, 255}, 2));
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(Sprites3dTest, DestroyHandsEveryTextureBackAndCreateStartsClean)
{
    const std::string red = stripes("sprites-refs.png", {RgbaColorf(1, 0, 0, 1)});
    PartHarness h(Vector2i(64, 64));
    h.load(R"({"type": "halix.sprites3d", "params": {"camera": {"position": [0, 0, 1]}, "sprites3d": [)" +
           sprite(red, "None") + ", " + sprite(red, "None") + "]}}");
    h.create();
    ResourceManager& resources = h.window().getResourceManager();
    // Same source and magnification filter as the sprites, so the lookup finds their texture and
    // adds one reference.
    TextureParametersParam source;
    source.source = fromTextures(red).c_str();
    source.magFilter = MagFilter::Nearest;
    Texture* texture = resources.loadTexture(h.paths().pathTextures() + source.source, TextureParameters(source));
    EXPECT_EQ(resources.getTextureReferenceCount(texture), 3) << "one per sprite and ours";
    h.destroy();
    // Only the test's own reference is left once both sprites have handed theirs back.
    EXPECT_EQ(resources.getTextureReferenceCount(texture), 1);
    // Created again: one texture per sprite again, not twice as many, and still drawing.
    h.create();
    EXPECT_EQ(resources.getTextureReferenceCount(texture), 3);
    h.render(0.0);
    EXPECT_TRUE(h.gl().expectPixel(32, 32, Pixel{255, 0, 0}, 2));
    h.destroy();
    // Releasing the test's reference brings the count to zero.
    resources.releaseTexture(texture);
    EXPECT_EQ(resources.getTextureReferenceCount(texture), 0);
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(Sprites3dTest, AnimationIndexTrackPicksTheAnimation)
{
    const std::string cells = stripes("sprites-cells.png", {RgbaColorf(1, 0, 0, 1), RgbaColorf(0, 1, 0, 1),
                                                            RgbaColorf(0, 0, 1, 1), RgbaColorf(1, 1, 1, 1)});
    // Four one-frame animations over a 4 x 1 grid, animation i showing cell i; the index track
    // goes linearly from 0 at 0 s to 3 at 3 s and is truncated.
    const std::string animations =
        R"(, "animations": [{"grid": [4, 1], "firstFrame": 0}, {"grid": [4, 1], "firstFrame": 1},
            {"grid": [4, 1], "firstFrame": 2}, {"grid": [4, 1], "firstFrame": 3}],
           "animationIndex": {"interpolationType": "Linear", "keyframes": [{"time": 0, "value": 0},
            {"time": 3, "value": 3}]})";
    PartHarness h(Vector2i(64, 64));
    h.load(R"({"type": "halix.sprites3d", "params": {"camera": {"position": [0, 0, 1]}, "sprites3d": [)" +
           sprite(cells, "None", animations.c_str()) + "]}}");
    h.create();
    struct Case
    {
        double seconds;
        Pixel expected;
    };
    // The truncated index picks the cell: 1.5 s gives 1 (green), 2.2 s gives 2 (blue), and 3 s
    // gives 3 (white). Going back to 0.9 s gives 0 (red) again.
    for (const Case& c : {Case{0.0, {255, 0, 0}}, Case{1.5, {0, 255, 0}}, Case{2.2, {0, 0, 255}},
                          Case{3.0, {255, 255, 255}}, Case{0.9, {255, 0, 0}}}) {
        h.render(c.seconds);
        EXPECT_TRUE(h.gl().expectPixel(32, 32, c.expected, 4)) << "at " << c.seconds << " s";
    }
    EXPECT_TRUE(h.gl().expectNoGlError());
}

} // namespace
} // namespace Halix

namespace Halix {
namespace {

TEST(Sprites3dTest, DescriptionListsParametersAndStateWithTheCameraId)
{
    const std::string red = stripes("sprites-text.png", {RgbaColorf(1, 0, 0, 1)});
    PartHarness h(Vector2i(64, 64));
    DemoPart& part = h.load(R"({"type": "halix.sprites3d", "params": {"sprites3d": [)" + sprite(red, "None") + "]}}");
    h.create();
    const std::string text = part.toStringDebug("").c_str();
    // rfind at position 0 succeeds only when the text starts with this prefix.
    EXPECT_EQ(text.rfind("Sprites3d(\n{ \n  params: {,\n    clearParam=", 0), 0u) << text;
    EXPECT_NE(text.find("\n    cameraParam="), std::string::npos);
    EXPECT_NE(text.find("\n    sprite3dParam=[\n      "), std::string::npos);
    EXPECT_NE(text.find(",\n  },\n  state: {\n    created=true,\n    camera="), std::string::npos);
    // The camera's id carries the part's instance string.
    EXPECT_NE(text.find(std::string("id=halix-tavorin/Sprites3d/camera.") + part.getInstanceStr().c_str()),
              std::string::npos);
    EXPECT_NE(text.find("\n    sprites=[\n      "), std::string::npos);
    // The description ends by closing its braces and the Sprites3d parenthesis.
    EXPECT_EQ(text.substr(text.size() - 4), "\n}\n)");
}

} // namespace
} // namespace Halix
