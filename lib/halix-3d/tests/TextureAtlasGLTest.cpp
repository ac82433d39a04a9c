// The generated icon atlases through TextureAtlas: exact lookups, the unknown-area error and the
// texture's release.

#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Render/TextureAtlas.h>
#include <Halix/System/Exceptions.h>

#include "support/RenderFixture.h"

#include <gtest/gtest.h>

using namespace Halix;

namespace {

// Each suite of this fixture sets its frame size in the static suite hook, here 64 by 64 pixels.
class TextureAtlasTest : public RenderFixture {
protected:
    static void SetUpTestSuite() { suiteResolution = Vector2i(64, 64); }
};

} // namespace

TEST_F(TextureAtlasTest, GeneratedIconAtlasesGiveExactAreas)
{
    ResourceManager& manager = harness().getWindow().getResourceManager();
    // The count is taken before loading so the end can check that destroy() gives back exactly the
    // textures the two loads added.
    const size_t before = manager.getTextureCount();
    TextureAtlas atlas;
    atlas.loadTextureCssJson(harness().getWindow(), HALIX_DATA_DIR "gui/icons/icon-av-white.json");
    atlas.loadTextureCssJson(harness().getWindow(), HALIX_DATA_DIR "gui/icons/icon-image-grey600.json");

    // Areas are looked up by atlas name, here the JSON file's base name, and by area name.
    const TextureArea play = atlas.getTextureArea("icon-av-white", "icon-ic_play_circle_outline");
    ASSERT_NE(play.texture, nullptr);
    // The play icon sits in the fifth 48-pixel cell: x = 4 * 48 = 192, in a texture 6 * 48 = 288
    // pixels wide.
    EXPECT_EQ(play.area.x, 4 * 48);
    EXPECT_EQ(play.area.y, 0);
    EXPECT_EQ(play.area.width, 48);
    EXPECT_EQ(play.area.height, 48);
    EXPECT_EQ(play.texture->getResolution().x, 6 * 48);
    const TextureArea next = atlas.getTextureArea("icon-image-grey600", "icon-ic_navigate_next");
    EXPECT_EQ(next.area.x, 48);
    // Each loaded file gets its own texture.
    EXPECT_NE(next.texture, play.texture);

    try {
        // A try/catch is used instead of EXPECT_THROW because both the message and the
        // "atlas/area" resource name are checked.
        atlas.getTextureArea("icon-av-white", "icon-ic_stop");
        ADD_FAILURE() << "found";
    } catch (const ObjectNotFoundException& e) {
        EXPECT_EQ(e.getMessage(), "Cannot find texture atlas area");
        EXPECT_EQ(e.getResources(), "icon-av-white/icon-ic_stop");
    }
    EXPECT_THROW(atlas.getTextureArea("icon-av-grey600", "icon-ic_skip_next"), ObjectNotFoundException);
    EXPECT_THROW(atlas.loadTextureCssJson(harness().getWindow(), HALIX_DATA_DIR "gui/icons/missing.json"),
                 FileNotFoundException);

    atlas.destroy();
    EXPECT_EQ(manager.getTextureCount(), before) << "destroy releases the atlas textures";
    EXPECT_TRUE(harness().expectNoGlError());
}
