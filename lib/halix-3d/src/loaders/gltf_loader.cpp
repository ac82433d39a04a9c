// Internal to libhalix-3d. glTF 2.0 through tinygltf (a compiled library), with our own checks on
// everything tinygltf leaves unchecked: the GLB container, buffer views, accessors, indices,
// node graph, materials and animation samplers.
//
// [SECTION] Index
//   file access     - FsCallbacks that keep external files inside the model's folder
//   GLB container   - header and chunk bounds before tinygltf sees the bytes
//   accessors       - typed, range-checked reads
//   conversion      - meshes, nodes, materials, images, clips

#include "loaders/gltf_loader.h"
#include "loaders/json_nesting.h"
#include "loaders/model_folder.h"

#include <Halix/System/Exceptions.h>
#include <Halix/System/MessageText.h>

#include <tiny_gltf.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>

namespace Halix::loaders {

namespace {

// Marked noreturn so callers need no return after it; each failure becomes an
// IllegalFormatException that carries the file name.
[[noreturn]] void fail(const UString& fileName, const std::string& reason)
{
    throw IllegalFormatException("halix-3d", "Cannot load glTF model: " + reason, __PRETTY_FUNCTION__, __FILE__,
                                 __LINE__, fileName.c_str());
}

// [SECTION] file access

struct FolderAccess {
    // Reaches tinygltf's file callbacks through their void* user pointer; loadGltf and
    // convertMaterials read what they recorded once parsing is over.
    explicit FolderAccess(const std::string& folder) : folder(folder) {}

    ModelFolder folder;
    std::string refused;                       // the last name refused for lying outside the folder
    std::map<std::string, std::string> unread; // names that could not be read, with the reason
};

// The name tinygltf asks for, relative to the model's folder. tinygltf looks in the model's
// folder first, then in the working folder; the second lookup is never served.
bool nameInFolder(const std::string& path, const FolderAccess& access, std::string& name)
{
    const std::string& folder = access.folder.getPath();
    // A path that does not start with the folder path, such as tinygltf's lookup in the working
    // folder, is refused; the rest of the path becomes the folder-relative name.
    if (path.compare(0, folder.size(), folder) != 0) {
        return false;
    }
    name = path.substr(folder.size());
    return true;
}

bool fileExists(const std::string& path, void* user)
{
    FolderAccess& access = *static_cast<FolderAccess*>(user);
    std::string name;
    // An empty name is a buffer without "uri": tinygltf reports that itself.
    if (!nameInFolder(path, access, name) || name.empty()) {
        return false;
    }
    std::string detail;
    switch (access.folder.find(name, detail)) {
    // Recorded in refused so that loadGltf fails with its own message after parsing, even though
    // tinygltf only sees a missing file.
    case ModelFolder::Lookup::Outside:
        access.refused = name;
        return false;
    case ModelFolder::Lookup::Missing:
        // Kept so that convertMaterials can give an unreadable image this reason.
        access.unread[name] = "not found";
        return false;
    default:
        return true; // the read says what else is wrong
    }
}

// Returns the path as given, so the callbacks see exactly the path tinygltf built from the base
// folder.
std::string expandFilePath(const std::string& path, void*)
{
    return path;
}

bool readWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user)
{
    FolderAccess& access = *static_cast<FolderAccess*>(user);
    std::string name;
    // This default reason stands when the path is outside the folder; ModelFolder::read is handed
    // the same string for its own failures.
    std::string reason = "not in the model's folder";
    if (!nameInFolder(path, access, name) || !access.folder.read(name, *out, reason)) {
        access.unread[name] = reason;
        if (err != nullptr) {
            *err += reason;
        }
        return false;
    }
    // The empty file is still returned as read; only the note for convertMaterials is kept.
    if (out->empty()) {
        access.unread[name] = "the file is empty"; // tinygltf refuses it after this
    }
    return true;
}

bool writeWholeFile(std::string* err, const std::string&, const std::vector<unsigned char>&, void*)
{
    // The loader never writes, so any write request fails.
    if (err != nullptr) {
        *err += "Writing is not supported\n";
    }
    return false;
}

// Keeps images encoded: Model3d decodes the base colour image itself.
bool keepImageBytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int,
                    const unsigned char* bytes, int size, void*)
{
    // Returning true lets tinygltf carry on with a data-less image.
    if (bytes == nullptr || size <= 0) {
        return true;
    }
    image->image.assign(bytes, bytes + size);
    // A width of -1 marks the bytes as still encoded; convertMaterials tests it to decide whether
    // to take the bytes.
    image->width = -1;
    image->height = -1;
    return true;
}

// [SECTION] GLB container

uint32_t readLe32(const std::vector<uint8_t>& bytes, size_t at)
{
    // Assembled byte by byte, so the result does not depend on host byte order; the caller must
    // ensure at + 3 is inside bytes. Example: 02 00 00 00 gives 2.
    return uint32_t(bytes[at]) | (uint32_t(bytes[at + 1]) << 8) | (uint32_t(bytes[at + 2]) << 16) |
           (uint32_t(bytes[at + 3]) << 24);
}

// GLB layout checked here: a 12-byte header whose version word is at 4 and total length at 8, then
// the JSON chunk's length at 12 and type at 16, with its data from 20.
void checkGlbContainer(const std::vector<uint8_t>& bytes, const UString& fileName)
{
    if (bytes.size() < 20) {
        fail(fileName, "truncated GLB header");
    }
    if (readLe32(bytes, 4) != 2) {
        fail(fileName, "GLB version is not 2");
    }
    // Trailing bytes after total are tolerated, but total may not claim more than the file holds.
    const uint64_t total = readLe32(bytes, 8);
    if (total > bytes.size() || total < 20) {
        fail(fileName, "GLB length " + std::to_string(total) + " does not match the file size " +
                           std::to_string(bytes.size()));
    }
    const uint64_t jsonLength = readLe32(bytes, 12);
    // The first chunk must be the JSON chunk, non-empty and wholly inside total.
    if (readLe32(bytes, 16) != 0x4E4F534Au || jsonLength == 0 || 20 + jsonLength > total) {
        fail(fileName, "GLB JSON chunk missing or truncated");
    }
    uint64_t at = 20 + jsonLength;
    // The binary chunk starts at the next 4-byte boundary: jsonLength 13 gives 33, rounded up to
    // 36.
    at = (at + 3) & ~uint64_t(3);
    // The binary chunk is optional and checked only when its 8-byte header fits; each length is
    // below 2^32, so these 64-bit sums cannot wrap.
    if (at + 8 <= total) {
        const uint64_t binLength = readLe32(bytes, at);
        if (at + 8 + binLength > total) {
            fail(fileName, "GLB binary chunk truncated");
        }
    }
}

// [SECTION] accessors

size_t componentSize(int componentType)
{
    // Zero for an unknown component type, which locate refuses.
    switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return 2;
    case TINYGLTF_COMPONENT_TYPE_INT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
        return 4;
    default:
        return 0;
    }
}

// MAT2 counts 4 components, like VEC4.
int componentCount(int type)
{
    switch (type) {
    case TINYGLTF_TYPE_SCALAR:
        return 1;
    case TINYGLTF_TYPE_VEC2:
        return 2;
    case TINYGLTF_TYPE_VEC3:
        return 3;
    case TINYGLTF_TYPE_VEC4:
    case TINYGLTF_TYPE_MAT2:
        return 4;
    case TINYGLTF_TYPE_MAT3:
        return 9;
    case TINYGLTF_TYPE_MAT4:
        return 16;
    default:
        return 0;
    }
}

// Holds references to the model and the file name, so it must not outlive either; every read goes
// through locate's bounds checks.
class AccessorReader {
public:
    AccessorReader(const tinygltf::Model& model, const UString& fileName) : model(model), fileName(fileName) {}

    // The accessor's elements as floats (integers normalised when the accessor says so), after
    // checking that every byte read lies inside its buffer view and buffer.
    std::vector<float> readFloats(int index, std::initializer_list<int> types, const char* what) const
    {
        const Span span = locate(index, types, what);
        std::vector<float> out(span.count * span.components);
        for (size_t i = 0; i < span.count; ++i) {
            const uint8_t* element = span.data + i * span.stride;
            for (int c = 0; c < span.components; ++c) {
                // Components sit next to each other inside an element, while elements are stride
                // bytes apart, which may be more than the element size for interleaved data.
                out[i * span.components + c] = readComponent(element + c * span.componentBytes, span);
            }
        }
        // The whole output is scanned after conversion, so a NaN or infinity anywhere refuses the
        // accessor.
        for (float value : out) {
            if (!std::isfinite(value)) {
                fail(fileName, std::string(what) + " holds a value that is not finite");
            }
        }
        return out;
    }

    // Every index must name one of vertexCount vertices; the first one out of range refuses the
    // file.
    std::vector<uint32_t> readIndices(int index, size_t vertexCount) const
    {
        const Span span = locate(index, {TINYGLTF_TYPE_SCALAR}, "index accessor");
        if (span.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
            span.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
            span.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
            fail(fileName, "index accessor " + std::to_string(index) + " is not of an unsigned integer type");
        }
        std::vector<uint32_t> out(span.count);
        for (size_t i = 0; i < span.count; ++i) {
            const uint8_t* p = span.data + i * span.stride;
            uint32_t value = 0;
            // memcpy allows unaligned reads and takes host byte order.
            if (span.componentBytes == 1) {
                value = p[0];
            } else if (span.componentBytes == 2) {
                uint16_t v;
                std::memcpy(&v, p, 2);
                value = v;
            } else {
                std::memcpy(&value, p, 4);
            }
            if (value >= vertexCount) {
                fail(fileName, "index " + std::to_string(value) + " beyond the vertex count " +
                                   std::to_string(vertexCount));
            }
            out[i] = value;
        }
        return out;
    }

    // Only the accessor index is checked; no data is read.
    size_t count(int index) const
    {
        checkIndex(index, model.accessors.size(), "accessor");
        return model.accessors[size_t(index)].count;
    }

private:
    // An accessor resolved to a pointer and layout after locate has checked its bounds.
    struct Span {
        const uint8_t* data = nullptr;
        size_t count = 0;
        size_t stride = 0;
        int components = 0;
        size_t componentBytes = 0;
        int componentType = 0;
        bool normalized = false;
    };

    void checkIndex(int index, size_t size, const char* what) const
    {
        if (index < 0 || size_t(index) >= size) {
            fail(fileName, std::string(what) + " index " + std::to_string(index) + " out of range");
        }
    }

    Span locate(int index, std::initializer_list<int> types, const char* what) const
    {
        checkIndex(index, model.accessors.size(), what);
        const tinygltf::Accessor& accessor = model.accessors[size_t(index)];
        const std::string name = std::string(what) + " " + std::to_string(index);
        bool typeOk = false;
        // The accessor's type must equal any one of the types allowed.
        for (int type : types) {
            typeOk = typeOk || accessor.type == type;
        }
        if (!typeOk) {
            fail(fileName, name + " has the wrong element type");
        }
        if (accessor.sparse.isSparse) {
            fail(fileName, name + " is sparse (not supported)");
        }
        Span span;
        span.components = componentCount(accessor.type);
        span.componentType = accessor.componentType;
        span.componentBytes = componentSize(accessor.componentType);
        span.normalized = accessor.normalized;
        span.count = accessor.count;
        if (span.componentBytes == 0) {
            fail(fileName, name + " has an unknown component type " + std::to_string(accessor.componentType));
        }
        checkIndex(accessor.bufferView, model.bufferViews.size(), "buffer view");
        const tinygltf::BufferView& view = model.bufferViews[size_t(accessor.bufferView)];
        checkIndex(view.buffer, model.buffers.size(), "buffer");
        const tinygltf::Buffer& buffer = model.buffers[size_t(view.buffer)];
        const size_t elementBytes = span.componentBytes * size_t(span.components);
        // A stride of 0 means tightly packed elements.
        span.stride = view.byteStride == 0 ? elementBytes : view.byteStride;
        // An explicit stride must be at least one element and at most 252; for example, VEC3
        // floats are 12 bytes, so a stride of 8 is refused.
        if (view.byteStride != 0 && (view.byteStride < elementBytes || view.byteStride > 252)) {
            fail(fileName, "buffer view " + std::to_string(accessor.bufferView) + " has a bad byte stride");
        }
        // Bounds in 64 bits with overflow guards: offsets and counts come from the file.
        const uint64_t limit = uint64_t(1) << 40;
        // With each value at most 2^40 and the stride at most 252, the sums and the product below
        // stay far inside 64 bits.
        if (view.byteOffset > limit || view.byteLength > limit || accessor.byteOffset > limit ||
            span.count > limit) {
            fail(fileName, name + " has an absurd offset or count");
        }
        if (view.byteOffset + view.byteLength > buffer.data.size()) {
            fail(fileName, "buffer view " + std::to_string(accessor.bufferView) + " runs past its buffer");
        }
        // An empty accessor skips this check and reads nothing.
        if (span.count > 0) {
            // One past the accessor's last byte, measured from the view's start. Example: offset
            // 4, stride 16, count 3, 12-byte elements give 4 + 32 + 12 = 48, which must not exceed
            // byteLength.
            const uint64_t end = uint64_t(accessor.byteOffset) + uint64_t(span.stride) * (span.count - 1) + elementBytes;
            if (end > view.byteLength) {
                fail(fileName, name + " runs past its buffer view");
            }
        }
        span.data = buffer.data.data() + view.byteOffset + accessor.byteOffset;
        return span;
    }

    // Normalised integers map to [0, 1] or [-1, 1]; the signed ones are clamped, so the byte -128
    // gives -1 rather than -128/127. The 32-bit integer types are never normalised.
    static float readComponent(const uint8_t* p, const Span& span)
    {
        switch (span.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float v;
            std::memcpy(&v, p, 4);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return span.normalized ? float(p[0]) / 255.0f : float(p[0]);
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            const float v = float(int8_t(p[0]));
            return span.normalized ? std::max(v / 127.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return span.normalized ? float(v) / 65535.0f : float(v);
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            int16_t v;
            std::memcpy(&v, p, 2);
            return span.normalized ? std::max(float(v) / 32767.0f, -1.0f) : float(v);
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return float(v);
        }
        // Only INT reaches this case, because locate refused unknown component types.
        default: {
            int32_t v;
            std::memcpy(&v, p, 4);
            return float(v);
        }
        }
    }

    const tinygltf::Model& model;
    const UString& fileName;
};

// [SECTION] conversion

void convertPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& source, const AccessorReader& reader,
                      const UString& fileName, ModelMesh& mesh)
{
    if (source.mode != TINYGLTF_MODE_TRIANGLES && source.mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
        source.mode != TINYGLTF_MODE_TRIANGLE_FAN) {
        // The skipped primitive adds nothing to the mesh and is not an error.
        return; // points and lines: nothing of ours draws them
    }
    const auto position = source.attributes.find("POSITION");
    if (position == source.attributes.end()) {
        fail(fileName, "a primitive of mesh \"" + mesh.name + "\" has no POSITION");
    }
    MeshPrimitive primitive;
    primitive.positions = reader.readFloats(position->second, {TINYGLTF_TYPE_VEC3}, "POSITION accessor");
    const size_t vertexCount = primitive.getVertexCount();
    // An absent attribute leaves its vector empty; a present one must hold exactly one element per
    // position.
    auto readOptional = [&](const char* name, int type, size_t components, std::vector<float>& out) {
        const auto it = source.attributes.find(name);
        if (it == source.attributes.end()) {
            return;
        }
        out = reader.readFloats(it->second, {type}, name);
        if (out.size() != vertexCount * components) {
            fail(fileName, std::string(name) + " count differs from the POSITION count");
        }
    };
    readOptional("NORMAL", TINYGLTF_TYPE_VEC3, 3, primitive.normals);
    readOptional("TEXCOORD_0", TINYGLTF_TYPE_VEC2, 2, primitive.uvs);
    readOptional("TANGENT", TINYGLTF_TYPE_VEC4, 4, primitive.tangents);

    std::vector<uint32_t> indices;
    if (source.indices >= 0) {
        indices = reader.readIndices(source.indices, vertexCount);
    } else {
        // Without an index accessor, the vertices are used in order: 0, 1, 2 and so on.
        indices.resize(vertexCount);
        for (size_t i = 0; i < vertexCount; ++i) {
            indices[i] = uint32_t(i);
        }
    }
    if (source.mode == TINYGLTF_MODE_TRIANGLES) {
        if (indices.size() % 3 != 0) {
            fail(fileName, "a triangle list of mesh \"" + mesh.name + "\" has " + std::to_string(indices.size()) +
                               " indices, not a multiple of 3");
        }
        primitive.indices = std::move(indices);
    } else {
        // Strips and fans are expanded to triangle lists; fewer than 3 indices give no triangles.
        // A strip swaps the first two corners on odd steps to keep the winding, so 0,1,2,3 gives
        // (0,1,2) and (2,1,3); a fan 0,1,2,3 gives (0,1,2) and (0,2,3).
        for (size_t i = 2; i < indices.size(); ++i) {
            if (source.mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
                const bool even = i % 2 == 0;
                primitive.indices.insert(primitive.indices.end(),
                                         {indices[even ? i - 2 : i - 1], indices[even ? i - 1 : i - 2], indices[i]});
            } else {
                primitive.indices.insert(primitive.indices.end(), {indices[0], indices[i - 1], indices[i]});
            }
        }
    }
    // Material -1 means none and is allowed.
    if (source.material >= 0 && size_t(source.material) >= model.materials.size()) {
        fail(fileName, "material index " + std::to_string(source.material) + " out of range");
    }
    primitive.material = source.material;
    // Missing normals and tangents are generated only after the final triangle list is in place.
    if (primitive.normals.empty()) {
        generateNormals(primitive);
    }
    if (primitive.tangents.empty()) {
        generateTangents(primitive);
    }
    mesh.primitives.push_back(std::move(primitive));
}

// An empty list leaves the target at ModelNode's default; any other count than the one expected is
// refused.
void copyNumbers(const std::vector<double>& from, float* to, size_t count, const UString& fileName, const char* what)
{
    if (from.empty()) {
        return;
    }
    if (from.size() != count) {
        fail(fileName, std::string("node ") + what + " must have " + std::to_string(count) + " numbers");
    }
    for (size_t i = 0; i < count; ++i) {
        if (!std::isfinite(from[i])) {
            fail(fileName, std::string("node ") + what + " holds a value that is not finite");
        }
        to[i] = float(from[i]);
    }
}

void convertNodes(const tinygltf::Model& model, const UString& fileName, ModelData& data)
{
    const size_t count = model.nodes.size();
    // Counts how many nodes list each node as a child.
    std::vector<int> parentCount(count, 0);
    for (size_t i = 0; i < count; ++i) {
        const tinygltf::Node& source = model.nodes[i];
        ModelNode node;
        node.name = source.name;
        // The meshes are converted before the nodes, so data.meshes has one entry per glTF mesh.
        if (source.mesh >= 0 && size_t(source.mesh) >= data.meshes.size()) {
            fail(fileName, "node " + std::to_string(i) + " names mesh " + std::to_string(source.mesh) +
                               " out of range");
        }
        node.mesh = source.mesh < 0 ? -1 : source.mesh;
        for (int child : source.children) {
            // Only a node listing itself is caught here; longer cycles are caught by the walk
            // below.
            if (child < 0 || size_t(child) >= count || size_t(child) == i) {
                fail(fileName, "node " + std::to_string(i) + " has a bad child index " + std::to_string(child));
            }
            if (++parentCount[size_t(child)] > 1) {
                fail(fileName, "node " + std::to_string(child) + " has more than one parent");
            }
            node.children.push_back(child);
        }
        copyNumbers(source.translation, node.translation, 3, fileName, "translation");
        copyNumbers(source.rotation, node.rotation, 4, fileName, "rotation");
        copyNumbers(source.scale, node.scale, 3, fileName, "scale");
        // A matrix sets hasMatrix, and whatever TRS values the node has are still copied.
        if (!source.matrix.empty()) {
            copyNumbers(source.matrix, node.matrix, 16, fileName, "matrix");
            node.hasMatrix = true;
        }
        data.nodes.push_back(std::move(node));
    }

    std::vector<int> candidates;
    if (!model.scenes.empty()) {
        // With scenes, the roots are the default scene's nodes, or scene 0's when none is set;
        // without scenes, every node that no node lists as a child is a root.
        int scene = model.defaultScene < 0 ? 0 : model.defaultScene;
        if (size_t(scene) >= model.scenes.size()) {
            fail(fileName, "default scene " + std::to_string(scene) + " out of range");
        }
        candidates = model.scenes[size_t(scene)].nodes;
    } else {
        for (size_t i = 0; i < count; ++i) {
            if (parentCount[i] == 0) {
                candidates.push_back(int(i));
            }
        }
    }
    // Walk from the roots: a node reached twice (a cycle, or a root that is also a child) is refused.
    std::vector<char> seen(count, 0);
    std::vector<int> stack;
    for (int root : candidates) {
        if (root < 0 || size_t(root) >= count) {
            fail(fileName, "scene node index " + std::to_string(root) + " out of range");
        }
        stack.push_back(root);
        while (!stack.empty()) {
            const int node = stack.back();
            stack.pop_back();
            if (seen[size_t(node)]) {
                fail(fileName, "node " + std::to_string(node) + " is reached twice (cycle in the node tree)");
            }
            seen[size_t(node)] = 1;
            for (int child : data.nodes[size_t(node)].children) {
                stack.push_back(child);
            }
        }
        // A root is recorded only after its whole subtree has been walked; nodes that no root
        // reaches stay in data.nodes but are not drawn from roots.
        data.roots.push_back(root);
    }
}

void convertMaterials(const tinygltf::Model& model, const FolderAccess& access, const UString& fileName,
                      ModelData& data)
{
    // Images come first, so the image index check for materials below runs against data.images.
    for (const tinygltf::Image& source : model.images) {
        ModelImage image;
        image.name = source.uri.empty() ? source.name : source.uri;
        // Only images that keepImageBytes marked with width -1 carry bytes.
        if (source.width == -1) {
            image.encoded = source.image;
        }
        // An external image that could not be read (tinygltf keeps only its uri): the model
        // loads, its materials stay untextured.
        if (image.encoded.empty() && !source.uri.empty()) {
            // Looks up the reason the file callbacks recorded under this uri; "cannot be read" is
            // used when none was recorded.
            const auto unread = access.unread.find(source.uri);
            image.error = unread != access.unread.end() ? unread->second : "cannot be read";
        }
        data.images.push_back(std::move(image));
    }
    for (const tinygltf::Material& source : model.materials) {
        ModelMaterial material;
        material.name = source.name;
        const auto& pbr = source.pbrMetallicRoughness;
        // The factor is copied only when it has exactly 4 values; otherwise ModelMaterial's
        // default stays.
        if (pbr.baseColorFactor.size() == 4) {
            for (int i = 0; i < 4; ++i) {
                material.baseColorFactor[i] = float(pbr.baseColorFactor[size_t(i)]);
            }
        }
        material.metallicFactor = float(pbr.metallicFactor);
        material.roughnessFactor = float(pbr.roughnessFactor);
        const int texture = pbr.baseColorTexture.index;
        if (texture >= 0) {
            if (size_t(texture) >= model.textures.size()) {
                fail(fileName, "texture index " + std::to_string(texture) + " out of range");
            }
            const int source = model.textures[size_t(texture)].source;
            if (source >= 0 && size_t(source) >= data.images.size()) {
                fail(fileName, "image index " + std::to_string(source) + " out of range");
            }
            // A texture with no source passes -1 through as no image.
            material.baseColorImage = source;
        }
        data.materials.push_back(std::move(material));
    }
}

void convertClips(const tinygltf::Model& model, const AccessorReader& reader, const UString& fileName,
                  ModelData& data)
{
    for (size_t a = 0; a < model.animations.size(); ++a) {
        const tinygltf::Animation& source = model.animations[a];
        ModelClip clip;
        // Unnamed clips are named by their position: the third animation becomes "clip2".
        clip.name = source.name.empty() ? "clip" + std::to_string(a) : source.name;
        for (const tinygltf::AnimationChannel& channelSource : source.channels) {
            ModelChannel channel;
            if (channelSource.target_path == "translation") {
                channel.path = ChannelPath::Translation;
            } else if (channelSource.target_path == "rotation") {
                channel.path = ChannelPath::Rotation;
            } else if (channelSource.target_path == "scale") {
                channel.path = ChannelPath::Scale;
            } else {
                // Any other target path is skipped, and the clip keeps its remaining channels.
                continue; // morph weights: not animated
            }
            if (channelSource.target_node < 0 || size_t(channelSource.target_node) >= data.nodes.size()) {
                fail(fileName, "animation channel targets node " + std::to_string(channelSource.target_node) +
                                   " out of range");
            }
            if (channelSource.sampler < 0 || size_t(channelSource.sampler) >= source.samplers.size()) {
                fail(fileName, "animation sampler index " + std::to_string(channelSource.sampler) + " out of range");
            }
            const tinygltf::AnimationSampler& sampler = source.samplers[size_t(channelSource.sampler)];
            channel.node = channelSource.target_node;
            // Any interpolation other than STEP or CUBICSPLINE is taken as linear.
            channel.step = sampler.interpolation == "STEP";
            const bool cubic = sampler.interpolation == "CUBICSPLINE";
            channel.times = reader.readFloats(sampler.input, {TINYGLTF_TYPE_SCALAR}, "animation input");
            // Rotations are 4-component quaternions; translation and scale have 3 components.
            const size_t width = channel.path == ChannelPath::Rotation ? 4 : 3;
            std::vector<float> values = reader.readFloats(
                sampler.output, {channel.path == ChannelPath::Rotation ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3},
                "animation output");
            const size_t keys = channel.times.size();
            // A cubic sampler stores three vectors per key, so 5 rotation keys need 5 x 4 x 3 = 60
            // floats.
            if (keys == 0 || values.size() != keys * width * (cubic ? 3 : 1)) {
                fail(fileName, "animation sampler key and value counts differ");
            }
            for (size_t k = 0; k < keys; ++k) {
                // Times must be non-negative and non-decreasing; equal neighbours are allowed.
                if (channel.times[k] < 0.0f || (k > 0 && channel.times[k] < channel.times[k - 1])) {
                    fail(fileName, "animation key times are negative or not ascending");
                }
            }
            if (cubic) { // keep the values, drop the tangents: drawn as linear
                channel.values.reserve(keys * width);
                for (size_t k = 0; k < keys; ++k) {
                    // Each cubic key holds in-tangent, value, out-tangent; the middle vector is
                    // kept. With width 3 and k 1, that is elements 12 to 14.
                    channel.values.insert(channel.values.end(), values.begin() + long((3 * k + 1) * width),
                                          values.begin() + long((3 * k + 2) * width));
                }
            } else {
                channel.values = std::move(values);
            }
            // The clip lasts until the latest last key of its channels; a clip with no kept
            // channel keeps ModelClip's default duration.
            clip.duration = std::max(clip.duration, channel.times.back());
            clip.channels.push_back(std::move(channel));
        }
        data.clips.push_back(std::move(clip));
    }
}

} // namespace

// What the model would build, counted before any of it is read: its nodes and the draws they make,
// and from the accessors each triangle primitive's vertices and triangles. The sums saturate
// instead of overflowing at absurd counts; a primitive without a valid POSITION is left to the
// conversion to refuse.
void refusePastBound(const tinygltf::Model& model, const UString& fileName)
{
    // Saturates at the uint64 maximum instead of wrapping, so absurd counts still trip the bounds
    // checks.
    const auto add = [](uint64_t a, uint64_t b) {
        uint64_t sum = 0;
        return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<uint64_t>::max() : sum;
    };
    // An index outside the accessors counts as 0 here; conversion refuses it later.
    const auto accessorCount = [&model](int index) {
        return index >= 0 && size_t(index) < model.accessors.size() ? uint64_t(model.accessors[size_t(index)].count)
                                                                    : uint64_t(0);
    };
    uint64_t vertices = 0;
    uint64_t triangles = 0;
    uint64_t primitives = 0;
    for (const tinygltf::Mesh& mesh : model.meshes) {
        primitives = add(primitives, mesh.primitives.size());
        for (const tinygltf::Primitive& primitive : mesh.primitives) {
            const auto position = primitive.attributes.find("POSITION");
            if (position == primitive.attributes.end() ||
                (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
                 primitive.mode != TINYGLTF_MODE_TRIANGLE_FAN)) {
                continue;
            }
            const uint64_t corners = accessorCount(position->second);
            const uint64_t indices = primitive.indices >= 0 ? accessorCount(primitive.indices) : corners;
            vertices = add(vertices, corners);
            triangles = add(triangles,
                            primitive.mode == TINYGLTF_MODE_TRIANGLES ? indices / 3 : (indices >= 3 ? indices - 2 : 0));
        }
    }
    // Every node drawing a mesh draws all its primitives (one naming no mesh is refused later).
    uint64_t draws = 0;
    for (const tinygltf::Node& node : model.nodes) {
        if (node.mesh >= 0 && size_t(node.mesh) < model.meshes.size()) {
            draws = add(draws, model.meshes[size_t(node.mesh)].primitives.size());
        }
    }
    // Checks both the primitives listed and the draws the nodes make, whichever is larger.
    refuseNodesPastBound(model.nodes.size(), std::max(draws, primitives), fileName);
    refuseModelPastBound(vertices, triangles, fileName);
}

ModelData loadGltf(const std::vector<uint8_t>& bytes, bool binary, const std::string& folder, const UString& fileName)
{
    if (binary) {
        checkGlbContainer(bytes, fileName);
    }
    // The JSON chunk of a GLB starts after the two headers; checkGlbContainer checked its length.
    const size_t jsonStart = binary ? 20 : 0;
    const size_t jsonSize = binary ? size_t(readLe32(bytes, 12)) : bytes.size();
    // Deep nesting is refused before tinygltf parses any of it.
    if (isJsonNestedDeeperThan(reinterpret_cast<const char*>(bytes.data()) + jsonStart, jsonSize,
                               MaxGltfJsonNesting)) {
        fail(fileName, "JSON nested deeper than " + std::to_string(MaxGltfJsonNesting) + " levels");
    }
    // The nodes and primitives listed, before tinygltf builds them; how often the nodes draw the
    // primitives is known once it has.
    const GltfJsonCounts listed = countGltfJson(reinterpret_cast<const char*>(bytes.data()) + jsonStart, jsonSize);
    // This early check uses counts taken from the raw JSON; refusePastBound repeats it with the
    // parsed model.
    refuseNodesPastBound(listed.nodes, listed.primitives, fileName);
    FolderAccess access(folder);

    tinygltf::Model model;
    std::string err;
    std::string warn;
    bool ok = false;
    // Exceptions thrown inside tinygltf are turned into the same load failure as every other
    // refusal.
    try {
        tinygltf::TinyGLTF parser;
        parser.SetFsCallbacks({&fileExists, &expandFilePath, &readWholeFile, &writeWholeFile, &access});
        parser.SetImageLoader(&keepImageBytes, nullptr);
        // The base handed to tinygltf is the folder path without its final character.
        const std::string base = access.folder.getPath().substr(0, access.folder.getPath().size() - 1);
        if (binary) {
            ok = parser.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()),
                                             base);
        } else {
            ok = parser.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<unsigned int>(bytes.size()), base);
        }
    } catch (const std::exception& e) {
        fail(fileName, std::string("parser failure: ") + e.what());
    }
    // Checked before ok, so a file outside the folder is reported as such even when tinygltf
    // failed because of it.
    if (!access.refused.empty()) {
        fail(fileName, "external file outside the model's folder: \"" + access.refused + "\"");
    }
    if (!ok) {
        // The first line names the cause; what tinygltf adds after it follows from that.
        err = err.substr(0, err.find_first_of("\r\n"));
        fail(fileName, err.empty() ? std::string("parse error") : MessageText::cut(err));
    }

    // Size bounds come before any conversion, so nothing is allocated for a model that would be
    // refused.
    refusePastBound(model, fileName);
    ModelData data;
    const AccessorReader reader(model, fileName);
    // The order matters: convertNodes checks mesh indices against data.meshes, and convertClips
    // checks target nodes against data.nodes.
    for (const tinygltf::Mesh& source : model.meshes) {
        ModelMesh mesh;
        mesh.name = source.name;
        for (const tinygltf::Primitive& primitive : source.primitives) {
            convertPrimitive(model, primitive, reader, fileName, mesh);
        }
        data.meshes.push_back(std::move(mesh));
    }
    convertNodes(model, fileName, data);
    convertMaterials(model, access, fileName, data);
    convertClips(model, reader, fileName, data);
    return data;
}

} // namespace Halix::loaders
