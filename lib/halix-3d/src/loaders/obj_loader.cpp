// Internal to libhalix-3d. Wavefront OBJ through tinyobjloader, with every index checked against
// the lists it points into (the parser itself checks none).

#include "loaders/obj_loader.h"

#include <Halix/System/Exceptions.h>

#include <tiny_obj_loader.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace Halix::loaders {

namespace {

[[noreturn]] void fail(const UString& fileName, const std::string& reason)
{
    throw IllegalFormatException("halix-3d", "Cannot load OBJ model: " + reason, __PRETTY_FUNCTION__, __FILE__,
                                 __LINE__, fileName.c_str());
}

// A name relative to the model's folder with no empty, "." or ".." segment (so not absolute).
bool isPlainRelativeName(const std::string& name)
{
    if (name.empty() || name.find('\\') != std::string::npos) {
        return false;
    }
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) {
            end = name.size();
        }
        const std::string segment = name.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// Material libraries are read only from inside the model's folder; a refused or missing library
// leaves the model without materials (a warning, as the parser does for a missing file).
class FolderMaterialReader : public tinyobj::MaterialReader {
public:
    explicit FolderMaterialReader(std::string folder) : folder(std::move(folder)) {}

    bool operator()(const std::string& name, std::vector<tinyobj::material_t>* materials,
                    std::map<std::string, int>* map, std::string* warn, std::string* err) override
    {
        (void)err;
        if (!isPlainRelativeName(name)) {
            refused = name;
            return false;
        }
        std::ifstream in(folder + name);
        if (!in) {
            if (warn != nullptr) {
                *warn += "Material file \"" + name + "\" not found\n";
            }
            return false;
        }
        tinyobj::LoadMtl(map, materials, &in, warn, err);
        return true;
    }

    std::string folder;
    std::string refused;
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
    std::string base = folder;
    if (!base.empty() && base.back() != '/') {
        base += '/';
    }
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn;
    std::string err;
    FolderMaterialReader materialReader(base);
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
        if (!source.diffuse_texname.empty() && isPlainRelativeName(source.diffuse_texname)) {
            std::ifstream in(base + source.diffuse_texname, std::ios::binary);
            if (in) {
                ModelImage image;
                image.name = source.diffuse_texname;
                image.encoded.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                material.baseColorImage = int(data.images.size());
                data.images.push_back(std::move(image));
            }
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
