#include <Halix/Render/Vao.h>

#include <Halix/Gpu/GlContext.h>
#include <Halix/Render/RenderStats.h>
#include <Halix/System/Exceptions.h>

#include <epoxy/gl.h>

#include <algorithm>

namespace Halix {

namespace {

[[noreturn]] void refuse(const UString& id, const char* message, long value)
{
    UString resources = id + " ";
    resources.append2(value);
    throw IllegalParametersException("halix-3d", message, __PRETTY_FUNCTION__, __FILE__, __LINE__, resources.c_str());
}

} // namespace

Vao::Vao(const UString& id) : id(id) {}

Vao::~Vao() { destroy(); }

Vao::Vao(Vao&& other) noexcept { *this = std::move(other); }

Vao& Vao::operator=(Vao&& other) noexcept
{
    if (this != &other) {
        destroy();
        id = std::move(other.id);
        primitive = other.primitive;
        vao = other.vao;
        buffers = other.buffers;
        indexBuffer = other.indexBuffer;
        contextGeneration = other.contextGeneration;
        vertexCount = other.vertexCount;
        indexCount = other.indexCount;
        pending = std::move(other.pending);
        pendingIndices = std::move(other.pendingIndices);
        positions = std::move(other.positions);
        normals = std::move(other.normals);
        other.vao = 0;
        other.buffers.fill(0);
        other.indexBuffer = 0;
        other.vertexCount = other.indexCount = 0;
    }
    return *this;
}

void Vao::setId(const UString& id) { this->id = id; }

UString Vao::getId() const { return id; }

void Vao::create(PrimitiveType primitive)
{
    HALIX_ASSERT_MSG("halix-3d", vao == 0, "Already created!");
    this->primitive = primitive;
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
    Stream& stream = pending[static_cast<int>(attribute) % 5];
    if (!stream.data.empty() && stream.components != components) {
        refuse(id, "Vertex attribute components differ from the pending data", components);
    }
    stream.components = components;
    stream.data.insert(stream.data.end(), data, data + static_cast<size_t>(count) * components);
}

void Vao::appendIndices(const uint32_t* indices, int count)
{
    if (count < 0 || (count > 0 && indices == nullptr)) {
        refuse(id, "Index count out of range", count);
    }
    pendingIndices.insert(pendingIndices.end(), indices, indices + count);
}

int Vao::getPendingVertexCount() const
{
    const Stream& position = pending[0];
    return position.components > 0 ? static_cast<int>(position.data.size()) / position.components : 0;
}

void Vao::applyAppendedData(uint32_t usage)
{
    HALIX_ASSERT_MSG("halix-3d", vao != 0, "Vao not created!");
    int vertices = -1;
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
    vertices = std::max(vertices, 0);
    for (uint32_t index : pendingIndices) {
        if (index >= static_cast<uint32_t>(vertices)) {
            refuse(id, "Vertex index past the vertices", static_cast<long>(index));
        }
    }

    releaseBuffers();
    glBindVertexArray(vao);
    for (int i = 0; i < 5; ++i) {
        const Stream& stream = pending[i];
        if (stream.components == 0) {
            glDisableVertexAttribArray(static_cast<GLuint>(i));
            continue;
        }
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        buffers[i] = buffer;
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stream.data.size() * sizeof(float)), stream.data.data(),
                     usage);
        glEnableVertexAttribArray(static_cast<GLuint>(i));
        glVertexAttribPointer(static_cast<GLuint>(i), stream.components, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    if (!pendingIndices.empty()) {
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        indexBuffer = buffer;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(pendingIndices.size() * sizeof(uint32_t)),
                     pendingIndices.data(), usage);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // CPU copies for debug drawing of normals.
    const auto keep = [vertices](const Stream& stream, std::vector<Vector3f>& out) {
        out.clear();
        if (stream.components == 0) {
            return;
        }
        out.reserve(static_cast<size_t>(vertices));
        for (int v = 0; v < vertices; ++v) {
            const float* p = &stream.data[static_cast<size_t>(v) * stream.components];
            out.emplace_back(p[0], stream.components > 1 ? p[1] : 0.0f, stream.components > 2 ? p[2] : 0.0f);
        }
    };
    keep(pending[static_cast<int>(ShaderAttribute::Position)], positions);
    keep(pending[static_cast<int>(ShaderAttribute::Normal)], normals);

    vertexCount = vertices;
    indexCount = static_cast<int>(pendingIndices.size());
    for (Stream& stream : pending) {
        stream.data.clear();
        stream.components = 0;
    }
    pendingIndices.clear();
}

void Vao::bind() { glBindVertexArray(vao); }

void Vao::unbind() { glBindVertexArray(0); }

void Vao::render() { render(0, indexCount > 0 ? indexCount : vertexCount); }

void Vao::render(int first, int count)
{
    if (vao == 0) {
        return;
    }
    const int available = indexCount > 0 ? indexCount : vertexCount;
    first = std::clamp(first, 0, available);
    count = std::clamp(count, 0, available - first);
    if (count == 0) {
        return;
    }
    glBindVertexArray(vao);
    const GLenum mode = static_cast<GLenum>(primitive);
    if (indexCount > 0) {
        glDrawElements(mode, count, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * sizeof(uint32_t)));
    } else {
        glDrawArrays(mode, first, count);
    }
    RenderStats::addDraw(static_cast<uint32_t>(count));
}

bool Vao::isCreated() const { return vao != 0; }

void Vao::releaseBuffers()
{
    const bool live = GlContext::isAliveAndCurrent(contextGeneration);
    for (uint32_t& buffer : buffers) {
        if (buffer != 0 && live) {
            GLuint name = buffer;
            glDeleteBuffers(1, &name);
        }
        buffer = 0;
    }
    if (indexBuffer != 0 && live) {
        GLuint name = indexBuffer;
        glDeleteBuffers(1, &name);
    }
    indexBuffer = 0;
    vertexCount = indexCount = 0;
}

void Vao::destroy()
{
    releaseBuffers();
    if (vao != 0 && GlContext::isAliveAndCurrent(contextGeneration)) {
        GLuint name = vao;
        glDeleteVertexArrays(1, &name);
    }
    vao = 0;
    for (Stream& stream : pending) {
        stream.data.clear();
        stream.components = 0;
    }
    pendingIndices.clear();
    positions.clear();
    normals.clear();
}

int Vao::getVertexCount() const { return vertexCount; }

int Vao::getIndexCount() const { return indexCount; }

const std::vector<Vector3f>& Vao::getPositions() const { return positions; }

const std::vector<Vector3f>& Vao::getNormals() const { return normals; }

} // namespace Halix
