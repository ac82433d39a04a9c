/*
 * Fills one vertex array with a stepped pyramid. generatePyramid reserves room for the exact stone
 * count, then appends each layer's ring through generatePyramidLayer, which places every stone
 * with addStone. All appended data is uploaded once at the end.
 */
#include "scenes/StonePyramid.h"

#include <Halix/Image/RgbaColorf.h>
#include <Halix/Render/Vao.h>
#include <Halix/Render/VaoGenerator.h>

namespace Halix {

void StonePyramid::addStone(Vao& vao, const Vector3f& position, const Vector3f& size)
{
    VaoGenerator::cube3d(vao, size, position, 31, RgbaColorf(0.0f, 0.0f, 0.0f, 0.0f), true);
}

void StonePyramid::generatePyramidLayer(Vao& vao, const Vector3f& size, int layer, float baseHeight)
{
    if (layer <= 0) {
        return;
    }
    // The layer's stones are centred half a stone above the base they rest on.
    const float yc = baseHeight + size.y * 0.5f;
    if (layer == 1) {
        addStone(vao, Vector3f(0.0f, yc, 0.0f), size);
        return;
    }
    // Single precision throughout: the stones sit where the productions have always put them.
    const float x0 = static_cast<float>(1 - layer) * size.x * 0.5f;
    const float z0 = static_cast<float>(1 - layer) * size.z * 0.5f;
    const float last = static_cast<float>(layer - 1);
    for (int i = 0; i < layer; ++i) {
        const float x = x0 + static_cast<float>(i) * size.x;
        addStone(vao, Vector3f(x, yc, z0), size);
        addStone(vao, Vector3f(x, yc, z0 + last * size.z), size);
    }
    // The front and back rows already hold the corners, so only rows 1..n-2 get side stones; layer
    // 2 gets none.
    for (int j = 1; j <= layer - 2; ++j) {
        const float z = z0 + static_cast<float>(j) * size.z;
        addStone(vao, Vector3f(x0, yc, z), size);
        addStone(vao, Vector3f(x0 + last * size.x, yc, z), size);
    }
}

void StonePyramid::generatePyramid(Vao& vao, int layerCount, const Vector3f& size)
{
    // 1 + 2 L (L - 1) stones of 24 vertices and 36 indices, written once.
    const int stones = 1 + 2 * layerCount * (layerCount - 1);
    vao.reservePending(24 * stones, 36 * stones);
    for (int n = 1; n <= layerCount; ++n) {
        generatePyramidLayer(vao, size, n, static_cast<float>(layerCount - n) * size.y);
    }
    vao.applyAppendedData(0x88E4);
}

} // namespace Halix
