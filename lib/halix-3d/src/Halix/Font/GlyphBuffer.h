#pragma once

// Internal to libhalix-3d: the glyph quads of a font in one vertex array whose buffers are
// rewritten in place. The buffers grow only when a text needs more quads than any before, so
// changing the text every frame allocates nothing once the largest text was seen.

#include <cstdint>
#include <vector>

namespace Halix {

class GlyphBuffer
{
public:
    // Each vertex: `positionComponents` floats (2 or 3, attribute location 0) then the uv pair
    // (location 2), interleaved.
    explicit GlyphBuffer(int positionComponents);
    ~GlyphBuffer();
    GlyphBuffer(GlyphBuffer&& other) noexcept;
    GlyphBuffer& operator=(GlyphBuffer&& other) noexcept;
    GlyphBuffer(const GlyphBuffer&) = delete;
    GlyphBuffer& operator=(const GlyphBuffer&) = delete;

    // Replaces the quads: 4 vertices per quad (corners in order around the quad), drawn as two
    // triangles each. Creates the GL objects on first use in the current context.
    void upload(const float* vertices, int quadCount);
    // Draws the uploaded quads with the current program; nothing when there are none.
    void render();
    int getQuadCount() const { return quads; }
    void destroy();

private:
    int positionComponents;
    uint32_t vao = 0;
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
    uint64_t contextGeneration = 0;
    int capacity = 0;
    int quads = 0;
};

} // namespace Halix
