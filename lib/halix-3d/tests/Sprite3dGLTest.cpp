// Sprites: relOffset stands the sprite on its position, copies keep drawing after one is
// destroyed, animation frames pick grid cells.

#include <Halix/Gpu/Texture.h>
#include <Halix/Sprite/Sprite3d.h>

#include "support/RenderFixture.h"

#include <gtest/gtest.h>

using namespace Halix;

namespace {

// Each test clears a 160x90 frame. white() gives an opaque white texture, so any pixel the sprite
// draws stands out against the black clear and shows up in litBox.
class Sprite3dTest : public RenderFixture {
protected:
    // At 160x90 the centre is (80, 45). With the plane 2 units high, one unit is 45 px, and the
    // same scale applies across.
    static void SetUpTestSuite() { suiteResolution = Vector2i(160, 90); }

    std::unique_ptr<Texture> white()
    {
        Image image;
        image.create(8, 8, true, AspectRatio(), RgbaColorf(1, 1, 1, 1));
        // The test owns the texture and sprites get only a raw pointer, so it must outlive every
        // render in the test.
        return makeTexture(image);
    }
};

} // namespace

TEST_F(Sprite3dTest, RelOffsetStandsTheSpriteOnItsPosition)
{
    fresh();
    const auto texture = white();
    Sprite3d sprite;
    sprite.createFromTexture(texture.get());
    sprite.setRefScale(RefScale::ViewportSize);
    sprite.setRelSize(Vector2f(0.5f, 0.5f));
    // An offset of -0.5 in y shifts the sprite by half its height, so its bottom edge, rather than
    // its centre, rests on the position.
    sprite.setRelOffset(Vector2f(0.0f, -0.5f));
    sprite.render(harness().getWindow(), FrameTimestamp(), planeCamera());
    saveFrame("standing");
    const Rect<int> box = litBox();
    // Half a unit tall on a plane 2 units high (90 px): about 22 px, from the centre row up.
    EXPECT_NEAR(box.y + box.height, 45, 2);
    EXPECT_NEAR(box.height, 22, 2);
    // With no x offset the sprite stays centred on column 80.
    EXPECT_NEAR(box.x + box.width / 2, 80, 2);
    EXPECT_TRUE(harness().expectNoGlError());
}

TEST_F(Sprite3dTest, CopiesStillDrawAfterTheFirstIsDestroyed)
{
    fresh();
    const auto texture = white();
    Sprite3d first;
    first.createFromTexture(texture.get());
    first.setRefScale(RefScale::ViewportSize);
    first.setRelSize(Vector2f(0.4f, 0.4f));
    // Both copy assignment and copy construction are exercised. At ±1 unit (45 px) the copies are
    // centred near columns 35 and 125.
    Sprite3d second = first;
    second.setPosition(Vector3f(1.0f, 0.0f, 0.0f));
    Sprite3d third(first);
    third.setPosition(Vector3f(-1.0f, 0.0f, 0.0f));
    // The texture belongs to the unique_ptr, so destroying first leaves it in place for the
    // copies.
    first.destroy();
    first.render(harness().getWindow(), FrameTimestamp(), planeCamera()); // nothing: no texture
    second.render(harness().getWindow(), FrameTimestamp(), planeCamera());
    third.render(harness().getWindow(), FrameTimestamp(), planeCamera());
    saveFrame("copies");
    // Column 80 lies between the two copies, so black there means the destroyed sprite drew
    // nothing at the origin.
    EXPECT_TRUE(harness().expectPixel(80, 45, {0, 0, 0, 255}, 10)) << "the destroyed copy draws nothing";
    EXPECT_GT(litBox().width, 100) << "both copies drawn, one each side";
    EXPECT_TRUE(harness().expectNoGlError());
}

TEST_F(Sprite3dTest, AnimationFramesPickGridCells)
{
    Sprite3d sprite;
    Sprite3dAnimationParam walk;
    // A 4x2 grid makes each cell 0.25 wide and 0.5 tall, with frame n in column n%4 and row n/4.
    // This animation plays frames 2, 3 and 4 at 2 frames a second.
    walk.grid = Vector2i(4, 2);
    walk.firstFrame = 2;
    walk.frameCount = 3;
    walk.fps = 2.0f;
    walk.loop = true;
    Sprite3dAnimationParam once = walk;
    once.loop = false;
    // UVs come from the animation table alone, so this test needs no texture and no frame.
    sprite.setAnimationsFromTexture({walk, once});
    float uv[4];
    struct Row {
        int animation;
        double seconds;
        float u, v;
    };
    // Worked rows: at 0.6 s, 1.2 frames in gives frame 3 at u 0.75. At 1.1 s frame 4 is at u 0, v
    // 0.5. At 1.6 s the looping walk wraps back to frame 2. The non-looping "once" at 9 s expects
    // its last frame 4. Index 5 names no animation and expects (0, 0).
    const Row rows[] = {{0, 0.0, 0.5f, 0.0f},  {0, 0.6, 0.75f, 0.0f}, {0, 1.1, 0.0f, 0.5f},
                        {0, 1.6, 0.5f, 0.0f},  {1, 9.0, 0.0f, 0.5f},  {5, 1.0, 0.0f, 0.0f}};
    for (const Row& row : rows) {
        sprite.setCurrentAnimationIndex(row.animation);
        sprite.getUvRect(row.seconds, uv);
        EXPECT_FLOAT_EQ(uv[0], row.u) << row.animation << " at " << row.seconds;
        EXPECT_FLOAT_EQ(uv[1], row.v) << row.animation << " at " << row.seconds;
    }
    sprite.setCurrentAnimationIndex(0);
    sprite.getUvRect(0.0, uv);
    // uv[2] and uv[3] hold one cell's size, a quarter of the width and half of the height.
    EXPECT_FLOAT_EQ(uv[2], 0.25f);
    EXPECT_FLOAT_EQ(uv[3], 0.5f);
}
