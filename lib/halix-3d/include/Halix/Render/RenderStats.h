#pragma once

#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/UString.h>

#include <cstdint>

namespace Halix {

// Draw calls and vertices drawn through the layer since the last reset (Vao::render, Render).
class HALIX_3D_API RenderStats {
public:
    static void reset();
    static void addDraw(uint32_t vertices);
    static uint64_t getDraws();
    static uint64_t getVertices();
    // "draws 12, vertices 3456"
    static UString toString();
};

} // namespace Halix
