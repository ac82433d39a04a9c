/*
 * Keeps a font's glyph quads in one GL vertex array with an interleaved vertex buffer and a static
 * index buffer. upload creates these objects lazily, grows both buffers only when more quads are
 * needed than fit, and rewrites the vertex data in place. render draws the stored quad count as
 * indexed triangles. Each object records the context generation it was made in, so upload
 * recreates it in a new context, render skips it elsewhere, and destroy deletes GL names only in
 * that context.
 */
#include "Halix/Font/GlyphBuffer.h"

#include <Halix/Gpu/GlContext.h>
#include <Halix/Render/RenderStats.h>
#include <Halix/Render/ShaderAttribute.h>
#include <Halix/System/Exceptions.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <utility>

namespace Halix {

GlyphBuffer::GlyphBuffer(int positionComponents)
    : positionComponents(positionComponents)
{}

GlyphBuffer::~GlyphBuffer()
{
    destroy();
}

// The move assignment takes the GL names and leaves other empty, so its destructor deletes
// nothing.
GlyphBuffer::GlyphBuffer(GlyphBuffer&& other) noexcept
    : positionComponents(other.positionComponents)
{
    *this = std::move(other);
}

GlyphBuffer& GlyphBuffer::operator=(GlyphBuffer&& other) noexcept
{
    if (this != &other) {
        destroy();
        positionComponents = other.positionComponents;
        vao = std::exchange(other.vao, 0);
        vertexBuffer = std::exchange(other.vertexBuffer, 0);
        indexBuffer = std::exchange(other.indexBuffer, 0);
        contextGeneration = std::exchange(other.contextGeneration, GlContext::None);
        capacity = std::exchange(other.capacity, 0);
        quads = std::exchange(other.quads, 0);
    }
    return *this;
}

void GlyphBuffer::upload(const float* vertices, int quadCount)
{
    HALIX_ASSERT("halix-3d", quadCount >= 0);
    if (vao != 0 && contextGeneration != GlContext::getCurrent()) {
        destroy(); // made in another context: start over in this one
    }
    if (vao == 0) {
        contextGeneration = GlContext::getCurrent();
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vertexBuffer);
        glGenBuffers(1, &indexBuffer);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        // Example: with 3 position components the stride is 5 floats, 20 bytes, and uv starts at
        // byte 12.
        const GLsizei stride = GLsizei((positionComponents + 2) * sizeof(float));
        glEnableVertexAttribArray(GLuint(ShaderAttribute::Position));
        glVertexAttribPointer(GLuint(ShaderAttribute::Position), positionComponents, GL_FLOAT, GL_FALSE, stride,
                              nullptr);
        glEnableVertexAttribArray(GLuint(ShaderAttribute::Uv));
        glVertexAttribPointer(GLuint(ShaderAttribute::Uv), 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(positionComponents * sizeof(float)));
        // Unbinding keeps element-array binds made elsewhere from replacing this array's index
        // buffer.
        glBindVertexArray(0);
    }
    const size_t vertexBytes = size_t(positionComponents + 2) * sizeof(float) * 4;
    if (quadCount > capacity) {
        // Example: at capacity 64, a text of 100 quads grows the buffers to 128 quads, and one of
        // 300 quads grows them to 300.
        const int grown = std::max({quadCount, capacity * 2, 64});
        std::vector<uint32_t> indices(size_t(grown) * 6);
        for (uint32_t q = 0; q < uint32_t(grown); ++q) {
            const uint32_t b = q * 4;
            // Corners b to b+3 form the triangles (b, b+1, b+2) and (b, b+2, b+3).
            const uint32_t quad[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
            std::copy(quad, quad + 6, indices.begin() + std::ptrdiff_t(q) * 6);
        }
        // The vertex array is bound so that its element buffer receives the index data. The vertex
        // buffer is reallocated at the new size with no data and is filled below.
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexBytes * size_t(grown)), nullptr, GL_DYNAMIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
        glBindVertexArray(0);
        capacity = grown;
    }
    if (quadCount > 0) {
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertexBytes * size_t(quadCount)), vertices);
    }
    quads = quadCount;
}

void GlyphBuffer::render()
{
    if (vao == 0 || quads == 0 || contextGeneration != GlContext::getCurrent()) {
        return;
    }
    glBindVertexArray(vao);
    glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_INT, nullptr);
    RenderStats::addDraw(uint32_t(quads) * 6u);
}

void GlyphBuffer::destroy()
{
    // Names are deleted only while their context is alive and current. Otherwise they are just
    // dropped, since they belong to that context.
    if (vao != 0 && GlContext::isAliveAndCurrent(contextGeneration)) {
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vertexBuffer);
        glDeleteBuffers(1, &indexBuffer);
    }
    vao = vertexBuffer = indexBuffer = 0;
    contextGeneration = GlContext::None;
    capacity = 0;
    quads = 0;
}

} // namespace Halix
