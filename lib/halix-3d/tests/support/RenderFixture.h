#pragma once

// Test support: GlTest with the layer's Render created from the build's engine shader folder, a
// camera showing the 2D plane, and textures made from pictures in memory.

#include <Halix/Camera/CameraTarget.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Image/Image.h>
#include <Halix/Math/Rect.h>

#include "GlHarness.h"

#include <memory>

namespace Halix {

class RenderFixture : public GlTest {
protected:
    void SetUp() override;
    static void TearDownTestSuite();

    // GL state reset and the target cleared to opaque black (colour and depth).
    void fresh();
    // Orthographic camera at (0, 0, 3) looking at the origin with the default box: the 2D plane.
    CameraTarget& planeCamera();
    // A texture of `image` (linear filters, clamped).
    std::unique_ptr<Texture> makeTexture(const Image& image, MinFilter minFilter = MinFilter::Linear);
    // The rectangle of pixels brighter than `threshold` in any channel (x, y, width, height with
    // (0, 0) = top-left); all zero when there is none.
    Rect<int> litBox(int threshold = 64);
    // Saves the frame as "<suite>.<test>.<label>.png" in the build's test-frames folder, for
    // looking at it.
    void saveFrame(const char* label);

private:
    CameraTarget camera;
};

} // namespace Halix
