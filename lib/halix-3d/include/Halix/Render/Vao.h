#pragma once

#include <Halix/Math/Vector3.h>
#include <Halix/Render/Halix3dExport.h>
#include <Halix/Render/PrimitiveType.h>
#include <Halix/Render/ShaderAttribute.h>
#include <Halix/System/UString.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Halix {

// The GL buffers of one upload with their counts and CPU copies (defined in Vao.cpp). Never
// changed once made; freed with the last Vao that draws it.
struct VaoUpload;

// A vertex array: one buffer per attribute stream plus an optional index buffer. Data is appended
// per attribute (appendDataf, appendIndices) and uploaded by applyAppendedData, which replaces
// what was uploaded before. Several Vaos may draw one upload (useUpload); a large shape (1 MB of
// vertex data or more) identical to one uploaded before and still drawn, with the same usage, is
// drawn from that upload. Default-constructed empty; movable; the destructor releases the GL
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
    // The same for whole vertices held in a vector: taken over without a copy when the attribute
    // has nothing pending and no room reserved for it (the vector is then left empty).
    void appendDataf(ShaderAttribute attribute, std::vector<float>&& data, int components);
    // Indices into the pending vertices.
    void appendIndices(const uint32_t* indices, int count);
    void appendIndices(std::vector<uint32_t>&& indices);
    // Makes room for this many more pending vertices in every stream (at its components, or at 4
    // floats for a stream without data yet: room never written costs address space only) and for
    // this many more indices, so a shape appended piece by piece is written once, not copied at
    // every growth.
    void reservePending(int vertices, int indices);
    // Number of vertices pending (of the position stream).
    int getPendingVertexCount() const;
    // Uploads the pending streams (usage: GL_STATIC_DRAW by default) and frees them. Streams of
    // unequal vertex counts, components outside 1..4 or an index past the vertices throw
    // IllegalParametersException (naming the id); nothing is uploaded then.
    void applyAppendedData(uint32_t usage = 0x88E4);

    // The current upload, for other Vaos to draw (useUpload); null before the first upload.
    std::shared_ptr<const VaoUpload> getUpload() const;
    // Draws an upload another Vao made, without a copy; it must come from the current context.
    // Creates this vertex array with `primitive` when it is not created; drops this Vao's own
    // upload; pending data stays pending.
    void useUpload(const std::shared_ptr<const VaoUpload>& upload, PrimitiveType primitive);
    // True when the upload's GL names belong to the context current now.
    static bool isUsable(const VaoUpload& upload);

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

    // Points this vertex array's attributes and indices at the upload's buffers.
    void attach(const std::shared_ptr<const VaoUpload>& next);
    // True when the upload holds exactly the pending streams and indices.
    bool sameContent(const VaoUpload& other) const;
    void releasePending();

    UString id;
    PrimitiveType primitive = PrimitiveType::Triangles;
    uint32_t vao = 0;
    uint64_t contextGeneration = 0;
    std::shared_ptr<const VaoUpload> upload;
    std::array<Stream, 5> pending;
    std::vector<uint32_t> pendingIndices;
};

} // namespace Halix
