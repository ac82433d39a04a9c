/*
 * Manages an OpenGL vertex array whose vertex streams and indices are first collected on the CPU
 * as pending data. applyAppendedData then uploads them into a VaoUpload, a shared set of GL
 * buffers that several Vao objects can draw from. The usual order is create, then appendDataf and
 * appendIndices (optionally after reservePending), then applyAppendedData, then render; useUpload
 * attaches an existing upload instead. Large shapes are recorded in a process-wide map keyed by a
 * content hash, so an identical later shape reuses their buffers after a byte-for-byte check.
 */
#include <Halix/Render/Vao.h>

#include <Halix/Gpu/GlAllocation.h>
#include <Halix/Gpu/GlContext.h>
#include <Halix/Render/RenderStats.h>
#include <Halix/System/Exceptions.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace Halix {

namespace {

// Throws IllegalParametersException whose resource text is the Vao id followed by the offending
// value.
[[noreturn]] void refuse(const UString& id, const char* message, long value)
{
    UString resources = id + " ";
    resources.append2(value);
    throw IllegalParametersException("halix-3d", message, __PRETTY_FUNCTION__, __FILE__, __LINE__, resources.c_str());
}

} // namespace

// GL buffers of one upload, one per attribute slot plus an optional element buffer, with the
// counts needed to draw them. It is shared by every Vao attached to it and freed with the last
// owner; copying is deleted so each buffer name has a single owner.
struct VaoUpload {
    // The context the buffers were made in; the destructor deletes nothing when that context is
    // gone or not current.
    uint64_t contextGeneration = GlContext::None;
    uint32_t usage = 0;
    std::array<uint32_t, 5> buffers{};
    // Components per slot; 0 marks a slot without a buffer, which attach disables.
    std::array<int, 5> components{};
    uint32_t indexBuffer = 0;
    int vertexCount = 0;
    int indexCount = 0;
    // CPU copies for debug drawing of normals.
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;

    VaoUpload() = default;
    VaoUpload(const VaoUpload&) = delete;
    VaoUpload& operator=(const VaoUpload&) = delete;
    ~VaoUpload()
    {
        if (!GlContext::isAliveAndCurrent(contextGeneration)) {
            return;
        }
        for (uint32_t buffer : buffers) {
            if (buffer != 0) {
                GLuint name = buffer;
                glDeleteBuffers(1, &name);
            }
        }
        if (indexBuffer != 0) {
            GLuint name = indexBuffer;
            glDeleteBuffers(1, &name);
        }
    }
};

namespace {

// Shapes with at least this many floats of vertex data (1 MB) are looked up among the uploads made
// before: the same shape built by several parts (stone pyramids, grids) is uploaded once.
constexpr size_t sharedUploadFloats = size_t(1) << 18;

// Live large uploads by a hash of their content; a hit is compared byte for byte before it is used.
// Also used by GlWorker threads (models uploaded ahead): reached under largeUploadsLock.
std::unordered_map<uint64_t, std::weak_ptr<const VaoUpload>>& largeUploads()
{
    static std::unordered_map<uint64_t, std::weak_ptr<const VaoUpload>> uploads;
    return uploads;
}

std::mutex largeUploadsLock;

// Combining step: folds value into hash, then multiplies so each input bit spreads over the whole
// word.
uint64_t mix(uint64_t hash, uint64_t value)
{
    hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
    return hash * 0xFF51AFD7ED558CCDull;
}

// Hashes 8 bytes at a time, then folds the remaining 0 to 7 bytes together with the byte count, so
// inputs that differ only by trailing zero bytes hash apart. For 12 bytes this is one full word,
// then 4 tail bytes xor 12.
uint64_t hashBytes(uint64_t hash, const void* data, size_t bytes)
{
    if (bytes == 0) {
        return mix(hash, 0);
    }
    const auto* p = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        hash = mix(hash, word);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, p + i, bytes - i);
    return mix(hash, tail ^ bytes);
}

// True when the buffer holds exactly these bytes (read through a read-only mapping).
bool bufferHolds(uint32_t buffer, const void* data, size_t bytes)
{
    // Binding to GL_COPY_READ_BUFFER leaves the array and element buffer bindings untouched.
    glBindBuffer(GL_COPY_READ_BUFFER, buffer);
    GLint size = 0;
    glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
    bool same = false;
    // A size mismatch answers false without mapping; an empty buffer matches empty data without
    // any mapping.
    if (static_cast<size_t>(size) == bytes) {
        const void* mapped = bytes == 0 ? nullptr
                                        : glMapBufferRange(GL_COPY_READ_BUFFER, 0, static_cast<GLsizeiptr>(bytes),
                                                           GL_MAP_READ_BIT);
        same = bytes == 0 || (mapped != nullptr && std::memcmp(mapped, data, bytes) == 0);
        if (mapped != nullptr) {
            glUnmapBuffer(GL_COPY_READ_BUFFER);
        }
    }
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return same;
}

} // namespace

Vao::Vao(const UString& id) : id(id) {}

Vao::~Vao() { destroy(); }

// Move construction default-initialises the members and then move-assigns, leaving other without a
// vertex array or upload.
Vao::Vao(Vao&& other) noexcept { *this = std::move(other); }

Vao& Vao::operator=(Vao&& other) noexcept
{
    if (this != &other) {
        // Releases this object's own array and upload first; other is left with vao 0 so that its
        // destructor deletes nothing.
        destroy();
        id = std::move(other.id);
        primitive = other.primitive;
        vao = other.vao;
        contextGeneration = other.contextGeneration;
        upload = std::move(other.upload);
        pending = std::move(other.pending);
        pendingIndices = std::move(other.pendingIndices);
        other.vao = 0;
        other.upload.reset();
    }
    return *this;
}

void Vao::setId(const UString& id) { this->id = id; }

UString Vao::getId() const { return id; }

void Vao::create(PrimitiveType primitive)
{
    HALIX_ASSERT_MSG("halix-3d", vao == 0, "Already created!");
    this->primitive = primitive;
    // Records the current context so that destroy deletes the array name only in the context that
    // made it.
    contextGeneration = GlContext::getCurrent();
    GLuint name = 0;
    glGenVertexArrays(1, &name);
    vao = name;
}

PrimitiveType Vao::getPrimitiveType() const { return primitive; }

void Vao::appendDataf(ShaderAttribute attribute, const float* data, int count, int components)
{
    if (components < 1 || components > 4) {
        refuse(id, "Vertex attribute components out of range", components);
    }
    if (count < 0 || (count > 0 && data == nullptr)) {
        refuse(id, "Vertex count out of range", count);
    }
    // The attribute's value modulo 5 picks one of the five pending streams.
    Stream& stream = pending[static_cast<int>(attribute) % 5];
    // Appending to a non-empty stream needs the same component count, because the stream's length
    // is later divided by it.
    if (!stream.data.empty() && stream.components != components) {
        refuse(id, "Vertex attribute components differ from the pending data", components);
    }
    stream.components = components;
    // Copies count * components floats: 10 vertices of 3 components add 30 floats.
    stream.data.insert(stream.data.end(), data, data + static_cast<size_t>(count) * components);
}

void Vao::appendDataf(ShaderAttribute attribute, std::vector<float>&& data, int components)
{
    if (components < 1 || components > 4) {
        refuse(id, "Vertex attribute components out of range", components);
    }
    // The vector must hold a whole number of vertices: 10 floats with 3 components is refused.
    if (data.size() % static_cast<size_t>(components) != 0 || data.size() / components > INT32_MAX) {
        refuse(id, "Vertex count out of range", static_cast<long>(data.size() / components));
    }
    Stream& stream = pending[static_cast<int>(attribute) % 5];
    // If the stream already holds data or has reserved enough room, the data is copied in and the
    // reserved storage is kept. Otherwise the vector is taken over without copying and the
    // argument is left empty.
    if (!stream.data.empty() || stream.data.capacity() >= data.size()) {
        appendDataf(attribute, data.data(), static_cast<int>(data.size() / components), components);
        return;
    }
    stream.components = components;
    stream.data = std::move(data);
    data = std::vector<float>();
}

void Vao::appendIndices(const uint32_t* indices, int count)
{
    if (count < 0 || (count > 0 && indices == nullptr)) {
        refuse(id, "Index count out of range", count);
    }
    // Index values are checked against the vertex count only in applyAppendedData.
    pendingIndices.insert(pendingIndices.end(), indices, indices + count);
}

void Vao::appendIndices(std::vector<uint32_t>&& indices)
{
    // Works like the float overload: the vector is moved in when nothing is pending and appended
    // otherwise.
    if (!pendingIndices.empty()) {
        pendingIndices.insert(pendingIndices.end(), indices.begin(), indices.end());
        return;
    }
    pendingIndices = std::move(indices);
    indices = std::vector<uint32_t>();
}

void Vao::reservePending(int vertices, int indices)
{
    if (vertices < 0 || indices < 0) {
        refuse(id, "Reserved count out of range", vertices < 0 ? vertices : indices);
    }
    for (Stream& stream : pending) {
        // A stream with no components yet reserves 4 floats per vertex, the largest count
        // appendDataf accepts.
        const size_t components = stream.components > 0 ? static_cast<size_t>(stream.components) : 4;
        stream.data.reserve(stream.data.size() + static_cast<size_t>(vertices) * components);
    }
    pendingIndices.reserve(pendingIndices.size() + static_cast<size_t>(indices));
}

int Vao::getPendingVertexCount() const
{
    const Stream& position = pending[0];
    // Counts vertices from stream 0 and gives 0 while that stream is unused.
    return position.components > 0 ? static_cast<int>(position.data.size()) / position.components : 0;
}

void Vao::applyAppendedData(uint32_t usage)
{
    HALIX_ASSERT_MSG("halix-3d", vao != 0, "Vao not created!");
    int vertices = -1;
    // Every stream in use must describe the same number of vertices; the first stream in use sets
    // that number.
    for (const Stream& stream : pending) {
        if (stream.components == 0) {
            continue;
        }
        const int count = static_cast<int>(stream.data.size()) / stream.components;
        if (vertices >= 0 && count != vertices) {
            refuse(id, "Vertex streams of unequal length", count);
        }
        vertices = count;
    }
    // With no stream in use the count is 0, so any pending index is refused.
    vertices = std::max(vertices, 0);
    for (uint32_t index : pendingIndices) {
        // Example: with 24 vertices, index 24 is refused and index 23 is accepted.
        if (index >= static_cast<uint32_t>(vertices)) {
            refuse(id, "Vertex index past the vertices", static_cast<long>(index));
        }
    }

    size_t floats = 0;
    for (const Stream& stream : pending) {
        floats += stream.data.size();
    }
    uint64_t key = 0;
    std::weak_ptr<const VaoUpload>* known = nullptr;
    // Only shapes of at least sharedUploadFloats floats, summed over all streams, are hashed and
    // looked up; smaller shapes always get new buffers.
    if (floats >= sharedUploadFloats) {
        // The key covers the usage, the vertex and index counts, each stream's component count and
        // bytes, and the indices. A matching key is still confirmed by sameContent before reuse.
        key = mix(mix(usage, static_cast<uint64_t>(vertices)), pendingIndices.size());
        for (const Stream& stream : pending) {
            key = hashBytes(mix(key, static_cast<uint64_t>(stream.components)), stream.data.data(),
                            stream.data.size() * sizeof(float));
        }
        key = hashBytes(key, pendingIndices.data(), pendingIndices.size() * sizeof(uint32_t));
        std::shared_ptr<const VaoUpload> same;
        {
            const std::lock_guard<std::mutex> guard(largeUploadsLock);
            // operator[] inserts an empty entry on a miss; known keeps pointing at it so the new
            // upload can be stored there after building.
            known = &largeUploads()[key];
            same = known->lock();
        }
        // A hit is reused only when it belongs to the current live context, has the same usage and
        // vertex count, and holds byte-identical buffers. The pending data is then dropped and the
        // shared buffers are attached.
        if (same && isUsable(*same) && same->usage == usage && same->vertexCount == vertices &&
            sameContent(*same)) {
            releasePending();
            attach(same);
            return;
        }
    }

    auto next = std::make_shared<VaoUpload>();
    next->contextGeneration = GlContext::getCurrent();
    next->usage = usage;
    // Clears earlier GL errors so that the check after the uploads reports only errors from these
    // allocations.
    GlAllocation::clearErrors();
    // The element buffer binding is vertex array state: it is made with this array bound.
    glBindVertexArray(vao);
    for (int i = 0; i < 5; ++i) {
        const Stream& stream = pending[i];
        if (stream.components == 0) {
            continue;
        }
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        // Each slot's buffer goes into the same slot of the upload, and attach maps slot i to
        // attribute location i.
        next->buffers[i] = buffer;
        next->components[i] = stream.components;
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stream.data.size() * sizeof(float)), stream.data.data(),
                     usage);
    }
    if (!pendingIndices.empty()) {
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        next->indexBuffer = buffer;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(pendingIndices.size() * sizeof(uint32_t)),
                     pendingIndices.data(), usage);
    }
    // The buffers go with `next`; the data stays pending.
    GlAllocation::check("the buffers of " + std::to_string(vertices) + " vertices", id.c_str());

    // Copies each vertex's first three components into a Vector3f and pads missing ones with 0, so
    // a 2-component stream yields (x, y, 0).
    const auto keep = [vertices](const Stream& stream, std::vector<Vector3f>& out) {
        if (stream.components == 0) {
            return;
        }
        out.reserve(static_cast<size_t>(vertices));
        for (int v = 0; v < vertices; ++v) {
            const float* p = &stream.data[static_cast<size_t>(v) * stream.components];
            out.emplace_back(p[0], stream.components > 1 ? p[1] : 0.0f, stream.components > 2 ? p[2] : 0.0f);
        }
    };
    keep(pending[static_cast<int>(ShaderAttribute::Position)], next->positions);
    keep(pending[static_cast<int>(ShaderAttribute::Normal)], next->normals);
    next->vertexCount = vertices;
    next->indexCount = static_cast<int>(pendingIndices.size());
    // The pending data is freed only after the CPU copies have been taken from it.
    releasePending();
    // known is set only for large shapes. Storing the new upload there lets later identical shapes
    // find it while any Vao still holds it.
    if (known != nullptr) {
        const std::lock_guard<std::mutex> guard(largeUploadsLock);
        *known = next;
    }
    attach(std::move(next));
}

bool Vao::sameContent(const VaoUpload& other) const
{
    // The index count and the presence of an index buffer must match before any buffer is read
    // back.
    if (other.indexCount != static_cast<int>(pendingIndices.size()) ||
        (other.indexBuffer != 0) != !pendingIndices.empty()) {
        return false;
    }
    for (int i = 0; i < 5; ++i) {
        // Components must match slot by slot, and only slots that have a buffer are read back and
        // compared.
        if (other.components[i] != pending[i].components ||
            (other.buffers[i] != 0 &&
             !bufferHolds(other.buffers[i], pending[i].data.data(), pending[i].data.size() * sizeof(float)))) {
            return false;
        }
    }
    return other.indexBuffer == 0 ||
           bufferHolds(other.indexBuffer, pendingIndices.data(), pendingIndices.size() * sizeof(uint32_t));
}

void Vao::releasePending()
{
    // GL holds its own copy now: large static shapes must not stay resident twice.
    for (Stream& stream : pending) {
        // Swapping with an empty vector frees the storage, which clear would keep.
        std::vector<float>().swap(stream.data);
        stream.components = 0;
    }
    std::vector<uint32_t>().swap(pendingIndices);
}

std::shared_ptr<const VaoUpload> Vao::getUpload() const { return upload; }

// An upload is usable only while its context is alive and current.
bool Vao::isUsable(const VaoUpload& upload) { return GlContext::isAliveAndCurrent(upload.contextGeneration); }

void Vao::useUpload(const std::shared_ptr<const VaoUpload>& shared, PrimitiveType primitiveType)
{
    // The caller must pass an upload made in the current context. An uncreated Vao is first
    // created with primitiveType; a created one keeps its primitive.
    HALIX_ASSERT_MSG("halix-3d", shared != nullptr && isUsable(*shared),
                     "The upload must be made in the current context");
    if (vao == 0) {
        create(primitiveType);
    }
    attach(shared);
}

void Vao::attach(const std::shared_ptr<const VaoUpload>& next)
{
    // Attribute pointers and the element buffer binding are recorded in this vertex array while it
    // is bound. Slots without data are disabled, so attributes of a previous upload are not left
    // enabled.
    glBindVertexArray(vao);
    for (int i = 0; i < 5; ++i) {
        if (next->components[i] == 0) {
            glDisableVertexAttribArray(static_cast<GLuint>(i));
            continue;
        }
        glBindBuffer(GL_ARRAY_BUFFER, next->buffers[i]);
        glEnableVertexAttribArray(static_cast<GLuint>(i));
        glVertexAttribPointer(static_cast<GLuint>(i), next->components[i], GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, next->indexBuffer);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Holding the shared pointer keeps the buffers alive while this Vao draws from them; any
    // previous upload is released here.
    upload = next;
}

void Vao::bind() { glBindVertexArray(vao); }

void Vao::unbind() { glBindVertexArray(0); }

void Vao::render()
{
    const int indices = getIndexCount();
    // Draws all indices when the upload has any, and otherwise all vertices.
    render(0, indices > 0 ? indices : getVertexCount());
}

void Vao::render(int first, int count)
{
    if (vao == 0) {
        return;
    }
    const int indexCount = getIndexCount();
    const int available = indexCount > 0 ? indexCount : getVertexCount();
    // first and count are clamped to what is available: with 36 indices, render(30, 10) draws 6
    // and render(40, 5) draws nothing.
    first = std::clamp(first, 0, available);
    count = std::clamp(count, 0, available - first);
    if (count == 0) {
        return;
    }
    glBindVertexArray(vao);
    const GLenum mode = static_cast<GLenum>(primitive);
    if (indexCount > 0) {
        // The element offset is in bytes, so first 30 starts at byte 120.
        glDrawElements(mode, count, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * sizeof(uint32_t)));
    } else {
        glDrawArrays(mode, first, count);
    }
    RenderStats::addDraw(static_cast<uint32_t>(count));
}

bool Vao::isCreated() const { return vao != 0; }

void Vao::destroy()
{
    // Dropping the upload deletes its buffers only when no other Vao still shares it.
    upload.reset();
    // When the creating context is gone or not current, the name is not deleted; vao is reset to 0
    // either way.
    if (vao != 0 && GlContext::isAliveAndCurrent(contextGeneration)) {
        GLuint name = vao;
        glDeleteVertexArrays(1, &name);
    }
    vao = 0;
    // Unlike releasePending, clear keeps the reserved storage.
    for (Stream& stream : pending) {
        stream.data.clear();
        stream.components = 0;
    }
    pendingIndices.clear();
}

// Counts come from the attached upload; pending data counts for nothing until it is applied.
int Vao::getVertexCount() const { return upload ? upload->vertexCount : 0; }

int Vao::getIndexCount() const { return upload ? upload->indexCount : 0; }

const std::vector<Vector3f>& Vao::getPositions() const
{
    // Without an upload a static empty vector is returned, so the returned reference stays valid.
    static const std::vector<Vector3f> none;
    return upload ? upload->positions : none;
}

const std::vector<Vector3f>& Vao::getNormals() const
{
    static const std::vector<Vector3f> none;
    return upload ? upload->normals : none;
}

} // namespace Halix
