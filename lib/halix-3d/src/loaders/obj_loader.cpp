// Internal to libhalix-3d. Wavefront OBJ through tinyobjloader, with every index checked against
// the lists it points into (the parser itself checks none).

#include "loaders/obj_loader.h"
#include "loaders/model_folder.h"

#include <Halix/System/Exceptions.h>
#include <Halix/System/FileReadRecorder.h>
#include <Halix/System/Logger.h>
#include <Halix/System/MessageText.h>

#include <tiny_obj_loader.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>
#include <sstream>

namespace Halix::loaders {

namespace {

constexpr size_t maxFaceCorners = 255;

[[noreturn]] void fail(const UString& fileName, const std::string& reason)
{
    throw IllegalFormatException("halix-3d", "Cannot load OBJ model: " + reason, __PRETTY_FUNCTION__, __FILE__,
                                 __LINE__, fileName.c_str());
}

// Calls `check(line number, first byte, end)` for each line of `bytes` as the parser splits them:
// "\n", "\r" or "\r\n" end a line, and the parser sees a line only up to its first NUL byte.
template <typename Check>
void forEachLine(const std::vector<uint8_t>& bytes, const Check& check)
{
    size_t line = 1;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = at;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') {
            ++end;
        }
        const size_t stop = size_t(std::find(bytes.begin() + long(at), bytes.begin() + long(end), 0) - bytes.begin());
        check(line, reinterpret_cast<const char*>(bytes.data()) + at, reinterpret_cast<const char*>(bytes.data()) + stop);
        at = end + (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n' ? 2 : 1);
        ++line;
    }
}

// The words of a line up to a comment, split at spaces and tabs.
std::vector<std::string> wordsOf(const char* begin, const char* end)
{
    std::vector<std::string> words;
    const char* at = begin;
    while (at < end && *at != '#') {
        while (at < end && (*at == ' ' || *at == '\t')) {
            ++at;
        }
        const char* word = at;
        while (at < end && *at != ' ' && *at != '\t' && *at != '#') {
            ++at;
        }
        if (at > word) {
            words.emplace_back(word, at);
        }
    }
    return words;
}

bool isNumber(const std::string& word)
{
    char* end = nullptr;
    std::strtod(word.c_str(), &end);
    return end != word.c_str() && *end == 0;
}

// What is wrong with one corner of a face ("v", "v/t", "v//n" or "v/t/n", each an integer,
// negative ones counting back), null when nothing is. The parser reads the integers with atoi,
// which wraps a number beyond the int range into any index at all (4294967299 becomes 3): such a
// number is refused too.
const char* cornerProblem(const std::string& word)
{
    if (word.back() == '/' || std::count(word.begin(), word.end(), '/') > 2) {
        return "a face corner is not an index in the lists";
    }
    size_t at = 0;
    for (int part = 0; at <= word.size(); ++part) {
        const size_t slash = std::min(word.find('/', at), word.size());
        const std::string index = word.substr(at, slash - at);
        at = slash + 1;
        if (part > 0 && index.empty()) {
            continue;
        }
        const size_t sign = !index.empty() && index[0] == '-' ? 1 : 0;
        if (index.size() == sign ||
            !std::all_of(index.begin() + long(sign), index.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return "a face corner is not an index in the lists";
        }
        if (index.size() - sign > 10 || std::stoll(index.substr(sign)) > std::numeric_limits<int>::max()) {
            return "a face has an index beyond the list";
        }
    }
    return nullptr;
}

// The lines the parser would take in part or skip without a word: a vertex, normal or texture
// coordinate with too few numbers (a file cut short in a line), a face of fewer than three corners
// or with a corner that is not an index. Refused with the line's number.
// A face has at most 255 corners, the most the parser counts (it keeps a face's count in a byte).
// Also refuses a file past the model bounds, counting its listed vertices and its faces' corners
// and triangles, its groups (a node each) and the materials each group's faces use (a draw each),
// before anything is built of it.
void checkLines(const std::vector<uint8_t>& bytes, const UString& fileName)
{
    uint64_t listed = 0;
    uint64_t corners = 0;
    uint64_t triangles = 0;
    // The parser starts a shape at a "g" or "o" line that follows faces (or, for "o", lines or
    // points); the materials are those "usemtl" names, one draw for each a shape's faces use.
    uint64_t shapes = 0;
    uint64_t draws = 0;
    bool shapeBegun = false;
    std::string material;
    std::set<std::string> materialsOfShape;
    forEachLine(bytes, [&](size_t line, const char* begin, const char* end) {
        const std::vector<std::string> words = wordsOf(begin, end);
        if (words.empty()) {
            return;
        }
        const std::string& key = words[0];
        const size_t numbers = key == "v" || key == "vn" ? 3 : (key == "vt" ? 1 : 0);
        const std::string where = "line " + std::to_string(line) + ": ";
        if (numbers > 0) {
            if (words.size() - 1 < numbers || !std::all_of(words.begin() + 1, words.end(), isNumber)) {
                fail(fileName, where + "\"" + key + "\" needs " + std::to_string(numbers) +
                                   (numbers == 1 ? " number" : " numbers"));
            }
        } else if (key == "g" || key == "o") {
            shapeBegun = false;
            materialsOfShape.clear();
        } else if (key == "usemtl") {
            material = words.size() > 1 ? words[1] : std::string();
        } else if (key == "l" || key == "p") {
            shapes += shapeBegun ? 0 : 1;
            shapeBegun = true;
        } else if (key == "f") {
            if (words.size() < 4) {
                fail(fileName, where + "a face needs three corners");
            }
            if (words.size() - 1 > maxFaceCorners) {
                fail(fileName, where + "a face has " + std::to_string(words.size() - 1) + " corners, more than the " +
                                   std::to_string(maxFaceCorners) + " a face may have");
            }
            for (size_t w = 1; w < words.size(); ++w) {
                if (const char* problem = cornerProblem(words[w])) {
                    fail(fileName, where + problem);
                }
            }
            corners += words.size() - 1;
            triangles += words.size() - 3;
            shapes += shapeBegun ? 0 : 1;
            shapeBegun = true;
            draws += materialsOfShape.insert(material).second ? 1 : 0;
        }
        listed += numbers > 0 ? 1 : 0;
    });
    // The shapes hang below one root node.
    refuseNodesPastBound(shapes + 1, draws, fileName);
    refuseModelPastBound(std::max(listed, corners), triangles, fileName);
}

// A material library's texture statements that name no file (a file cut short in the line), the
// first refused with the library's name and line number; empty when there is none.
std::string findNamelessTexture(const std::vector<uint8_t>& bytes, const std::string& library)
{
    std::string found;
    forEachLine(bytes, [&](size_t line, const char* begin, const char* end) {
        const std::vector<std::string> words = wordsOf(begin, end);
        if (!found.empty() || words.empty()) {
            return;
        }
        const std::string& key = words[0];
        const bool texture = key.compare(0, 4, "map_") == 0 || key == "bump" || key == "disp" || key == "decal" ||
                             key == "refl" || key == "norm";
        if (texture && (words.size() < 2 || words.back()[0] == '-')) {
            found = "material library \"" + library + "\" line " + std::to_string(line) + ": \"" + key +
                    "\" names no file";
        }
    });
    return found;
}

// Material libraries are read only from inside the model's folder; a missing or unreadable library
// (a folder, a FIFO, a link that loops) leaves the model without materials, with the ERROR line a
// texture that cannot be read gives; one outside the folder refuses the model.
class FolderMaterialReader : public tinyobj::MaterialReader {
public:
    FolderMaterialReader(const ModelFolder& folder, const UString& fileName) : folder(folder), fileName(fileName) {}

    bool operator()(const std::string& name, std::vector<tinyobj::material_t>* materials,
                    std::map<std::string, int>* map, std::string* warn, std::string* err) override
    {
        std::vector<uint8_t> bytes;
        std::string reason;
        if (!folder.read(name, bytes, reason)) {
            if (folder.isOutside(name)) {
                refused = name;
            } else {
                std::ostringstream text;
                text << "Cannot read material library " << MessageText::quote(name) << " of model "
                     << MessageText::quote(fileName.c_str()) << ": " << reason;
                const UString named = FileReadRecorder::nameFailure(fileName, UString(text.str().c_str()));
                if (!FileReadRecorder::noteFailure(fileName, named)) {
                    LOG_ERROR("halix-3d", named);
                }
            }
            return false;
        }
        const std::string nameless = findNamelessTexture(bytes, name);
        if (!nameless.empty()) {
            malformed = nameless;
            return false;
        }
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        tinyobj::LoadMtl(map, materials, &in, warn, err);
        return true;
    }

    const ModelFolder& folder;
    const UString& fileName;
    std::string refused;
    std::string malformed;
};

float checkedFloat(tinyobj::real_t value, const UString& fileName)
{
    if (!std::isfinite(value)) {
        fail(fileName, "a coordinate is not finite");
    }
    return float(value);
}

} // namespace

ModelData loadObj(const std::vector<uint8_t>& bytes, const std::string& folder, const UString& fileName)
{
    checkLines(bytes, fileName);
    const ModelFolder modelFolder(folder);
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn;
    std::string err;
    FolderMaterialReader materialReader(modelFolder, fileName);
    bool ok = false;
    try {
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        ok = tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &in, &materialReader, false, false);
    } catch (const std::exception& e) {
        fail(fileName, std::string("parser failure: ") + e.what());
    }
    if (!materialReader.refused.empty()) {
        fail(fileName, "material library outside the model's folder: \"" + materialReader.refused + "\"");
    }
    if (!materialReader.malformed.empty()) {
        fail(fileName, materialReader.malformed);
    }
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == '\r')) {
            err.pop_back();
        }
        fail(fileName, err.empty() ? std::string("parse error") : err);
    }

    ModelData data;
    for (const tinyobj::material_t& source : materials) {
        ModelMaterial material;
        material.name = source.name;
        for (int i = 0; i < 3; ++i) {
            material.baseColorFactor[i] = std::isfinite(source.diffuse[i]) ? float(source.diffuse[i]) : 1.0f;
        }
        material.metallicFactor = 0.0f;
        material.roughnessFactor = 1.0f;
        if (!source.diffuse_texname.empty()) {
            // Drawn untextured when the file cannot be read; refused when it lies outside.
            ModelImage image;
            image.name = source.diffuse_texname;
            if (!modelFolder.read(image.name, image.encoded, image.error) && modelFolder.isOutside(image.name)) {
                fail(fileName, "texture outside the model's folder: \"" + image.name + "\"");
            }
            material.baseColorImage = int(data.images.size());
            data.images.push_back(std::move(image));
        }
        data.materials.push_back(std::move(material));
    }

    const size_t positionCount = attrib.vertices.size() / 3;
    const size_t normalCount = attrib.normals.size() / 3;
    const size_t uvCount = attrib.texcoords.size() / 2;
    ModelNode root;
    root.name = "root";
    for (const tinyobj::shape_t& shape : shapes) {
        const tinyobj::mesh_t& mesh = shape.mesh;
        // One primitive per material of the shape, in first-use order.
        std::map<int, size_t> byMaterial;
        ModelMesh out;
        out.name = shape.name;
        size_t offset = 0;
        for (size_t face = 0; face < mesh.num_face_vertices.size(); ++face) {
            const size_t corners = mesh.num_face_vertices[face];
            if (offset + corners > mesh.indices.size()) {
                fail(fileName, "face list and index list disagree");
            }
            int material = face < mesh.material_ids.size() ? mesh.material_ids[face] : -1;
            if (material < -1 || material >= int(data.materials.size())) {
                material = -1;
            }
            auto found = byMaterial.find(material);
            if (found == byMaterial.end()) {
                found = byMaterial.emplace(material, out.primitives.size()).first;
                out.primitives.emplace_back();
                out.primitives.back().material = material;
            }
            MeshPrimitive& primitive = out.primitives[found->second];
            const uint32_t first = uint32_t(primitive.getVertexCount());
            bool hasNormals = true;
            bool hasUvs = true;
            for (size_t c = 0; c < corners; ++c) {
                const tinyobj::index_t& index = mesh.indices[offset + c];
                if (index.vertex_index < 0 || size_t(index.vertex_index) >= positionCount) {
                    fail(fileName, "face " + std::to_string(face + 1) + " of \"" + shape.name +
                                       "\" has a position index beyond the list of " + std::to_string(positionCount));
                }
                if (index.normal_index < -1 || index.normal_index >= int(normalCount) ||
                    index.texcoord_index < -1 || index.texcoord_index >= int(uvCount)) {
                    fail(fileName, "face " + std::to_string(face + 1) + " of \"" + shape.name +
                                       "\" has a normal or uv index beyond its list");
                }
                hasNormals = hasNormals && index.normal_index >= 0;
                hasUvs = hasUvs && index.texcoord_index >= 0;
            }
            for (size_t c = 0; c < corners; ++c) {
                const tinyobj::index_t& index = mesh.indices[offset + c];
                for (int k = 0; k < 3; ++k) {
                    primitive.positions.push_back(checkedFloat(attrib.vertices[size_t(index.vertex_index) * 3 + size_t(k)], fileName));
                }
                if (hasNormals) {
                    for (int k = 0; k < 3; ++k) {
                        primitive.normals.push_back(checkedFloat(attrib.normals[size_t(index.normal_index) * 3 + size_t(k)], fileName));
                    }
                }
                if (hasUvs) {
                    primitive.uvs.push_back(checkedFloat(attrib.texcoords[size_t(index.texcoord_index) * 2], fileName));
                    // OBJ's v grows upwards; images are uploaded top row first.
                    primitive.uvs.push_back(1.0f - checkedFloat(attrib.texcoords[size_t(index.texcoord_index) * 2 + 1], fileName));
                }
            }
            // Streams must stay one entry per vertex: a face without normals or uvs drops them for
            // the whole primitive (they are generated or left out below).
            if (primitive.normals.size() != primitive.positions.size()) {
                primitive.normals.clear();
            }
            if (primitive.uvs.size() / 2 != primitive.getVertexCount()) {
                primitive.uvs.clear();
            }
            for (size_t c = 2; c < corners; ++c) {
                primitive.indices.insert(primitive.indices.end(), {first, uint32_t(first + c - 1), uint32_t(first + c)});
            }
            offset += corners;
        }
        if (offset != mesh.indices.size()) {
            fail(fileName, "face list and index list disagree");
        }
        for (MeshPrimitive& primitive : out.primitives) {
            if (primitive.normals.empty()) {
                generateNormals(primitive);
            }
            generateTangents(primitive);
        }
        data.meshes.push_back(std::move(out));
    }
    // One root node with one child node per shape.
    data.nodes.push_back(root);
    for (size_t m = 0; m < data.meshes.size(); ++m) {
        ModelNode node;
        node.name = data.meshes[m].name;
        node.mesh = int(m);
        data.nodes[0].children.push_back(int(data.nodes.size()));
        data.nodes.push_back(std::move(node));
    }
    data.roots.push_back(0);
    return data;
}

} // namespace Halix::loaders
