#include "FuzzFinding.h"
#include "FuzzTargets.h"
#include "ScratchFiles.h"

#include "loaders/model_data.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Halix::Fuzz {

namespace {

// Starts every further entry of the packed folder (FuzzTargets.h).
const char marker[] = "\n@@";
const size_t markerLength = sizeof(marker) - 1;

// The model's folder inside the scratch folder; "../" before a packed name leads beside it.
const std::string modelFolder = "model/";

// The system files a link may name: a device that never ends, one that is always empty, and a
// regular file outside every model's folder.
const char* const systemTargets[] = {"/dev/zero", "/dev/null", "/etc/passwd"};

const uint8_t* findMarker(const uint8_t* from, const uint8_t* end)
{
    for (const uint8_t* at = from; end - at >= std::ptrdiff_t(markerLength); ++at) {
        if (std::memcmp(at, marker, markerLength) == 0) {
            return at;
        }
    }
    return end;
}

// A packed name as a name in the scratch folder.
std::string placed(const std::string& name)
{
    return name.compare(0, 3, "../") == 0 ? name.substr(3) : modelFolder + name;
}

// Whether the link `placedName` to `target` stays in the scratch folder (or names a system file).
bool isKeptTarget(const std::string& placedName, const std::string& target)
{
    for (const char* system : systemTargets) {
        if (target == system) {
            return true;
        }
    }
    long depth = long(std::count(placedName.begin(), placedName.end(), '/'));
    size_t start = 0;
    while (start <= target.size()) {
        const size_t slash = std::min(target.find('/', start), target.size());
        const std::string segment = target.substr(start, slash - start);
        if (segment == "..") {
            if (--depth < 0) {
                return false;
            }
        } else if (!ScratchFiles::isSafeName(segment)) {
            return false;
        } else {
            ++depth;
        }
        start = slash + 1;
    }
    return true;
}

// The words of an entry line, split at single spaces.
std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= line.size()) {
        const size_t space = std::min(line.find(' ', start), line.size());
        out.push_back(line.substr(start, space - start));
        start = space + 1;
    }
    return out;
}

void unpackEntry(const std::string& line, const uint8_t* body, size_t size)
{
    const std::vector<std::string> word = words(line);
    if (word[0] == "file" && word.size() == 2) {
        const std::string& name = word[1];
        if (!name.empty() && name.back() == '/') {
            ScratchFiles::makeFolder(placed(name.substr(0, name.size() - 1)));
        } else {
            ScratchFiles::write(placed(name), body, size);
        }
    } else if (word[0] == "link" && word.size() == 3 && isKeptTarget(placed(word[1]), word[2])) {
        ScratchFiles::makeLink(placed(word[1]), word[2]);
    } else if (word[0] == "fifo" && word.size() == 2) {
        ScratchFiles::makeFifo(placed(word[1]));
    } else if (word[0] == "deep" && word.size() == 4) {
        const int count = std::atoi(word[1].c_str());
        const std::string& segment = word[2];
        if (count > 0 && size_t(count) * (segment.size() + 1) <= 4000) {
            std::string name;
            for (int i = 0; i < count; ++i) {
                name += segment + "/";
            }
            ScratchFiles::write(placed(name + word[3]), body, size);
        }
    }
}

// Writes the packed folder to the scratch folder; returns the model's path. Entries that the
// scratch folder refuses (an unsafe name, a clash with an earlier entry, a link leading out of it)
// are left out.
std::string unpack(const uint8_t* data, size_t size)
{
    const uint8_t* const end = data + size;
    const uint8_t* next = findMarker(data, end);
    const std::string model = ScratchFiles::write(modelFolder + "model", data, size_t(next - data));
    while (next != end) {
        const uint8_t* const lineStart = next + markerLength;
        const uint8_t* lineEnd = lineStart;
        while (lineEnd != end && *lineEnd != '\n') {
            ++lineEnd;
        }
        const std::string line(lineStart, lineEnd);
        const uint8_t* const body = lineEnd == end ? end : lineEnd + 1;
        next = findMarker(body, end);
        unpackEntry(line, body, size_t(next - body));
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
