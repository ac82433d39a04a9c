#pragma once

// Internal to libhalix-3d: never included by another library or by demo code (its own tests
// reach the entry points marked HALIX_3D_API).
//
// What the model loaders hand to Model and Model3d: plain CPU data, every index already checked
// against what it points into, so the GPU side can trust it.

#include <Halix/Gpu/ImageDecoder.h>
#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/UString.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Halix::loaders {

// One drawable piece: a triangle list. Streams are either empty or hold one entry per vertex:
// positions and normals 3 floats, uvs 2, tangents 4 (w = bitangent sign).
struct MeshPrimitive {
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> uvs;
    std::vector<float> tangents;
    std::vector<uint32_t> indices;
    int material = -1;

    size_t getVertexCount() const { return positions.size() / 3; }
};

struct ModelMesh {
    std::string name;
    std::vector<MeshPrimitive> primitives;
};

// A node of the scene tree. `matrix` is used when hasMatrix, else translation, rotation
// (quaternion x, y, z, w) and scale. Matrices here are column-major as in glTF.
struct ModelNode {
    std::string name;
    int mesh = -1;
    std::vector<int> children;
    float translation[3] = {0.0f, 0.0f, 0.0f};
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    bool hasMatrix = false;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// An image still encoded (PNG, JPEG...): the bytes of an embedded or external image. An external
// image that could not be read has no bytes and says why in `error` ("not found", ...); the
// model still loads.
struct ModelImage {
    std::string name;
    std::vector<uint8_t> encoded;
    std::string error;
    // Decoded ahead into 4 channels (a model parsed on a worker, PreparedModels); null when not.
    std::shared_ptr<const ImageDecoder::Decoded> decoded;
};

struct ModelMaterial {
    std::string name;
    float baseColorFactor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float metallicFactor = 1.0f;
    float roughnessFactor = 1.0f;
    int baseColorImage = -1;
};

enum class ChannelPath { Translation, Rotation, Scale };

// Key times ascending; values 3 (translation, scale) or 4 (rotation) floats per key.
struct ModelChannel {
    int node = 0;
    ChannelPath path = ChannelPath::Translation;
    bool step = false;
    std::vector<float> times;
    std::vector<float> values;
};

struct ModelClip {
    std::string name;
    float duration = 0.0f;
    std::vector<ModelChannel> channels;
};

struct ModelData {
    std::vector<ModelMesh> meshes;
    std::vector<ModelNode> nodes;
    // The nodes the scene starts from; each node is reached at most once from them.
    std::vector<int> roots;
    std::vector<ModelMaterial> materials;
    std::vector<ModelImage> images;
    std::vector<ModelClip> clips;
};

// What one model may build: its vertices and triangles (an OBJ's vertices are its faces' corners,
// or its listed positions, normals and texture coordinates where those are more). A vertex takes 48
// bytes (position, normal, texture coordinate, tangent) here and in the GL buffers, a triangle 12
// bytes of indices: an OBJ at the bound took 725 MB while it was read and uploaded. A file
// describing more is refused before it is built; so is a scene baked into one mesh (bakeScene)
// whose nodes would draw more, before it is baked.
constexpr uint64_t maxModelVertices = uint64_t(1) << 22;
constexpr uint64_t maxModelTriangles = uint64_t(1) << 22;

// The nodes a model may have, and the draws its nodes make a frame: each of a mesh's primitives
// once for each node drawing it (a model drawn as one mesh baked from its scene holds a copy of
// each), and every primitive of its meshes at least once (each is uploaded). Each node is kept,
// posed and walked every frame, each draw a GL call every frame; a file of a few MB describes
// millions of either, and a model of a thousand times a usual scene's stays within both.
constexpr uint64_t maxModelNodes = uint64_t(1) << 16;
constexpr uint64_t maxModelDraws = uint64_t(1) << 16;

// Throws IllegalFormatException naming the file and the bound when `vertices` or `triangles`
// passes it.
void refuseModelPastBound(uint64_t vertices, uint64_t triangles, const UString& fileName);
// The same when `nodes` or `draws` passes its bound.
void refuseNodesPastBound(uint64_t nodes, uint64_t draws, const UString& fileName);
// The same for the scene bakeScene would make of `model`: each mesh once for each node drawing it.
HALIX_3D_API void refuseBakedScenePastBound(const ModelData& model, const UString& fileName);

enum class ModelFormat { Glb, GltfJson, Obj };

// From the content, never the name: "glTF" first -> GLB; first non-blank byte '{' -> glTF JSON;
// anything else OBJ.
HALIX_3D_API ModelFormat detectModelFormat(const std::vector<uint8_t>& bytes);

// Reads and parses a model file of any of the three formats. Missing file, or anything but a
// readable regular file -> FileNotFoundException (IoErrorException when reading fails); bad
// content -> IllegalFormatException naming the file and the reason.
// Normals and tangents are generated where the file has none.
HALIX_3D_API ModelData loadModelFile(const UString& path);
// How many times the calling thread called loadModelFile.
uint64_t getModelFileLoadsOnThisThread();

// Every primitive of the scene with its node's world transform baked into positions, normals and
// tangents (one primitive per mesh use).
HALIX_3D_API std::vector<MeshPrimitive> bakeScene(const ModelData& model);

// Column-major local matrix of a node from its matrix or its translation, rotation and scale.
void nodeLocalMatrix(const float translation[3], const float rotation[4], const float scale[3], float out[16]);
void multiplyColumnMajor(const float a[16], const float b[16], float out[16]);

// Fill in what a file may leave out: smooth normals from the triangles, tangents from the uvs
// (+x when there are no uvs).
void generateNormals(MeshPrimitive& primitive);
void generateTangents(MeshPrimitive& primitive);

} // namespace Halix::loaders
