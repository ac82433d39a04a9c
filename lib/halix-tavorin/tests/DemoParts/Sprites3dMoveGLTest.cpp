// Moves of the sprite part. Its class is private to the library, so this test compiles the part's
// own source (its registration then stores this copy's creator, which builds the same part).

#include "../src/Halix/Tavorin/DemoParts/Sprites3d.cpp"

#include "PartHarness.h"

#include <Halix/Gpu/TextureParametersParam.h>
#include <Halix/System/JSON.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Halix {
namespace {

std::string entry(const char* texture)
{
    return std::string(R"({"type": "halix.sprites3d", "params": {"sprites3d": [{"texture": {"source": ")") + texture +
           R"("}}]}})";
}

TEST(Sprites3dTest, MoveAssignmentHandsTheTargetsTexturesBack)
{
    PartHarness h(Vector2i(64, 64));
    ResourceManager& resources = h.window().getResourceManager();
    const std::unique_ptr<JSONValue> first(JSON::Parse(entry("acid.png").c_str()));
    const std::unique_ptr<JSONValue> second(JSON::Parse(entry("crate/crate-diffuse.png").c_str()));
    Sprites3d a(&h.paths(), JsonPath(first.get(), "demoparts[0]", "moves.json"), 0, 0.0, 0);
    Sprites3d b(&h.paths(), JsonPath(second.get(), "demoparts[1]", "moves.json"), 1, 0.0, 0);
    h.gl().bindTarget();
    a.create(h.window());
    b.create(h.window());
    // Our own references to the two textures, to read their counts.
    TextureParametersParam param;
    param.source = "acid.png";
    Texture* acid = resources.loadTexture(h.paths().pathTextures() + "acid.png", TextureParameters(param));
    param.source = "crate/crate-diffuse.png";
    Texture* crate =
        resources.loadTexture(h.paths().pathTextures() + "crate/crate-diffuse.png", TextureParameters(param));
    EXPECT_EQ(resources.getTextureReferenceCount(acid), 2);
    EXPECT_EQ(resources.getTextureReferenceCount(crate), 2);

    b = std::move(a);
    EXPECT_EQ(resources.getTextureReferenceCount(crate), 1) << "the target's own texture was handed back";
    EXPECT_EQ(resources.getTextureReferenceCount(acid), 2) << "the source's texture moved with it";
    EXPECT_FALSE(a.isCreated());
    a.destroy();
    EXPECT_EQ(resources.getTextureReferenceCount(acid), 2);

    Sprites3d c(std::move(b));
    c.render(h.window(), FrameTimestamp());
    b.destroy();
    c.destroy();
    EXPECT_EQ(resources.getTextureReferenceCount(acid), 1) << "released through the window the source was given";
    resources.releaseTexture(acid);
    resources.releaseTexture(crate);
    EXPECT_TRUE(h.gl().expectNoGlError());
}

} // namespace
} // namespace Halix
