#pragma once

#include <Halix/Math/Vector3.h>

namespace Halix {

class Vao;

// The stepped pyramid of cube stones that the productions build: layer n (from the top,
// 1..layerCount) is a hollow n x n ring of stones resting on y = (layerCount - n) x stone height,
// centred on the y axis. Every stone goes into one vertex array; 50 layers make 4901 stones.
class StonePyramid {
public:
    // Appends one stone: a cube of `size` centred on `position` with every vertex attribute.
    static void addStone(Vao& vao, const Vector3f& position, const Vector3f& size);
    // Appends the ring of layer `layer` resting on y = baseHeight; nothing for a layer below 1.
    static void generatePyramidLayer(Vao& vao, const Vector3f& size, int layer, float baseHeight);
    // Appends layers 1..layerCount (the top stone first), then uploads everything appended in one
    // go (GL_STATIC_DRAW).
    static void generatePyramid(Vao& vao, int layerCount, const Vector3f& size);
};

} // namespace Halix
