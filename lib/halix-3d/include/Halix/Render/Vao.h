#pragma once

#include <Halix/Math/Vector3.h>
#include <Halix/Render/Halix3dExport.h>
#include <Halix/Render/PrimitiveType.h>
#include <Halix/Render/ShaderAttribute.h>
#include <Halix/System/UString.h>

#include <array>
#include <cstdint>
#include <vector>

namespace Halix {

// A vertex array: one buffer per attribute stream plus an optional index buffer. Data is appended
// per attribute (appendDataf, appendIndices) and uploaded by applyAppendedData, which replaces
// what was uploaded before. Default-constructed empty; movable; the destructor releases the GL
// names (only while their context generation is current).
class HALIX_3D_API Vao {
public:
    explicit Vao(const UString& id = "");
    ~Vao();
    Vao(Vao&& other) noexcept;
    Vao& operator=(Vao&& other) noexcept;
    Vao(const Vao&) = delete;
    Vao& operator=(const Vao&) = delete;

    void setId(const UString& id);
    UString getId() const;
    void create(PrimitiveType primitive);
    PrimitiveType getPrimitiveType() const;

    // `count` vertices of `components` (1..4) floats each, added to the attribute's pending stream.
    void appendDataf(ShaderAttribute attribute, const float* data, int count, int components);
    // Indices into the pending vertices.
    void appendIndices(const uint32_t* indices, int count);
    // Number of vertices pending (of the position stream).
    int getPendingVertexCount() const;
    // Uploads the pending streams (usage: GL_STATIC_DRAW by default) and clears them. Streams of
    // unequal vertex counts, components outside 1..4 or an index past the vertices throw
    // IllegalParametersException (naming the id); nothing is uploaded then.
    void applyAppendedData(uint32_t usage = 0x88E4);

    void bind();
    static void unbind();
    // Binds this vertex array, then draws every index (or every vertex without indices).
    void render();
    // The range [first, first + count), clamped to what exists.
    void render(int first, int count);

    bool isCreated() const;
    void destroy();
    int getVertexCount() const;
    int getIndexCount() const;
    // CPU copies of the uploaded positions and normals (empty when the stream was not given).
    const std::vector<Vector3f>& getPositions() const;
    const std::vector<Vector3f>& getNormals() const;

private:
    struct Stream {
        std::vector<float> data;
        int components = 0;
    };

    void releaseBuffers();

    UString id;
    PrimitiveType primitive = PrimitiveType::Triangles;
    uint32_t vao = 0;
    std::array<uint32_t, 5> buffers{};
    uint32_t indexBuffer = 0;
    uint64_t contextGeneration = 0;
    int vertexCount = 0;
    int indexCount = 0;
    std::array<Stream, 5> pending;
    std::vector<uint32_t> pendingIndices;
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
};

} // namespace Halix
