#include "FuzzFinding.h"
#include "FuzzTargets.h"
#include "ScratchFiles.h"

#include "loaders/model_data.h"

#include <cstring>
#include <string>
#include <vector>

namespace Halix::Fuzz {

namespace {

// Starts every further file of the packed folder (FuzzTargets.h).
const char marker[] = "\n@@file ";
const size_t markerLength = sizeof(marker) - 1;

const uint8_t* findMarker(const uint8_t* from, const uint8_t* end)
{
    for (const uint8_t* at = from; end - at >= std::ptrdiff_t(markerLength); ++at) {
        if (std::memcmp(at, marker, markerLength) == 0) {
            return at;
        }
    }
    return end;
}

// Writes the packed folder to the scratch folder; returns the model's path. Entries with a name
// the scratch folder refuses, or that clash with an earlier entry, are left out.
std::string unpack(const uint8_t* data, size_t size)
{
    const uint8_t* const end = data + size;
    const uint8_t* next = findMarker(data, end);
    const std::string model = ScratchFiles::write("model", data, size_t(next - data));
    while (next != end) {
        const uint8_t* const nameStart = next + markerLength;
        const uint8_t* nameEnd = nameStart;
        while (nameEnd != end && *nameEnd != '\n') {
            ++nameEnd;
        }
        const std::string name(nameStart, nameEnd);
        const uint8_t* const body = nameEnd == end ? end : nameEnd + 1;
        next = findMarker(body, end);
        if (!name.empty() && name.back() == '/') {
            ScratchFiles::makeFolder(name.substr(0, name.size() - 1));
        } else {
            ScratchFiles::write(name, body, size_t(next - body));
        }
    }
    return model;
}

bool inList(int index, size_t count)
{
    return index >= -1 && index < int(count);
}

// The loaders' promise: every index already checked against what it points into, so that Model
// and Model3d hand the data to the graphics card as it is.
void checkIndices(const loaders::ModelData& model)
{
    const auto fault = [](const std::string& what) { throw FuzzFinding("model", what); };
    for (const loaders::ModelMesh& mesh : model.meshes) {
        for (const loaders::MeshPrimitive& primitive : mesh.primitives) {
            if (!inList(primitive.material, model.materials.size())) {
                fault("a primitive names material " + std::to_string(primitive.material));
            }
        }
    }
    for (const loaders::ModelMaterial& material : model.materials) {
        if (!inList(material.baseColorImage, model.images.size())) {
            fault("a material names image " + std::to_string(material.baseColorImage));
        }
    }
    const auto checkNode = [&](int node) {
        if (node < 0 || node >= int(model.nodes.size())) {
            fault("a scene or node names node " + std::to_string(node));
        }
    };
    for (const loaders::ModelNode& node : model.nodes) {
        if (!inList(node.mesh, model.meshes.size())) {
            fault("a node names mesh " + std::to_string(node.mesh));
        }
        for (const int child : node.children) {
            checkNode(child);
        }
    }
    for (const int root : model.roots) {
        checkNode(root);
    }
    for (const loaders::ModelClip& clip : model.clips) {
        for (const loaders::ModelChannel& channel : clip.channels) {
            if (channel.node < 0 || channel.node >= int(model.nodes.size())) {
                fault("a channel names node " + std::to_string(channel.node));
            }
        }
    }
}

void checkBaked(const std::vector<loaders::MeshPrimitive>& primitives)
{
    for (const loaders::MeshPrimitive& primitive : primitives) {
        const size_t vertices = primitive.getVertexCount();
        if (primitive.positions.size() != vertices * 3 ||
            (!primitive.normals.empty() && primitive.normals.size() != vertices * 3) ||
            (!primitive.uvs.empty() && primitive.uvs.size() != vertices * 2) ||
            (!primitive.tangents.empty() && primitive.tangents.size() != vertices * 4)) {
            throw FuzzFinding("model", "a vertex stream does not match the position count");
        }
        if (primitive.indices.size() % 3 != 0) {
            throw FuzzFinding("model", "a triangle list of " + std::to_string(primitive.indices.size()) +
                                           " indices");
        }
        for (const uint32_t index : primitive.indices) {
            if (index >= vertices) {
                throw FuzzFinding("model", "index " + std::to_string(index) + " beyond " +
                                               std::to_string(vertices) + " vertices");
            }
        }
    }
}

} // namespace

int fuzzModel(const uint8_t* data, size_t size)
{
    ScratchFiles::clear();
    const std::string path = unpack(data, size);
    loaders::ModelData model;
    if (!loadOrRefuse([&] { model = loaders::loadModelFile(path.c_str()); })) {
        return 0;
    }
    checkIndices(model);
    checkBaked(loaders::bakeScene(model));
    return 0;
}

} // namespace Halix::Fuzz
