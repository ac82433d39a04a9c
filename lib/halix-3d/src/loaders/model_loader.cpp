// Internal to libhalix-3d: format detection, file reading and the geometry helpers shared by the
// glTF and OBJ loaders.

#include "loaders/gltf_loader.h"
#include "loaders/model_data.h"
#include "loaders/obj_loader.h"

#include <Halix/System/Exceptions.h>
#include <Halix/System/FileReader.h>

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace Halix::loaders {

namespace {

// Each thread counts its own calls; loadModelFile adds one before reading, so a call that later
// throws still counts.
thread_local uint64_t parsesOnThisThread = 0;

// A vector whose length is 1e-20 or less, infinite or NaN is left as it is, so a zero vector stays
// zero rather than turning into NaN.
void normalize3(float* v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 1e-20f && std::isfinite(length)) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

// Element (row r, column c) of m is m[c * 4 + r]. w = 1 adds the translation column (positions); w
// = 0 drops it (directions). Only out[0..2] are written, so a tangent's fourth float is left
// untouched.
void transformPoint(const float m[16], const float* in, float* out, float w)
{
    for (int r = 0; r < 3; ++r) {
        out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * w;
    }
}

// The inverse transpose of the upper 3x3 (column-major), for normals; the plain 3x3 when singular.
void normalMatrix(const float m[16], float out[9])
{
    const float a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
    // Determinant expanded along the first row of [a b c; d e f; g h i], where a, b, c are m[0],
    // m[4], m[8].
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    // For a singular or non-finite matrix the plain upper 3x3 is copied out column-major ({a, d,
    // g} is column 0); callers renormalize afterwards.
    if (std::fabs(det) < 1e-20f || !std::isfinite(det)) {
        const float plain[9] = {a, d, g, b, e, h, c, f, i};
        std::memcpy(out, plain, sizeof(plain));
        return;
    }
    // Inverse transpose = cofactor matrix / det; stored column-major.
    const float cof[9] = {(e * i - f * h), -(d * i - f * g), (d * h - e * g),
                          -(b * i - c * h), (a * i - c * g), -(a * h - b * g),
                          (b * f - c * e), -(a * f - c * d), (a * e - b * d)};
    for (int k = 0; k < 9; ++k) {
        out[k] = cof[k] / det;
    }
}

} // namespace

// Vertices are checked first, so when both counts pass their bounds the message names only the
// vertices. A count equal to its bound is accepted: 4194304 vertices pass and 4194305 throw.
void refuseModelPastBound(uint64_t vertices, uint64_t triangles, const UString& fileName)
{
    const bool tooManyVertices = vertices > maxModelVertices;
    if (!tooManyVertices && triangles <= maxModelTriangles) {
        return;
    }
    const std::string what = tooManyVertices ? "vertices" : "triangles";
    const uint64_t count = tooManyVertices ? vertices : triangles;
    const uint64_t bound = tooManyVertices ? maxModelVertices : maxModelTriangles;
    throw IllegalFormatException("halix-3d",
                                 "Cannot load model file: it would build " + std::to_string(count) + " " + what +
                                     ", more than the " + std::to_string(bound) + " a model may have",
                                 __PRETTY_FUNCTION__, __FILE__, __LINE__, fileName.c_str());
}

void refuseNodesPastBound(uint64_t nodes, uint64_t draws, const UString& fileName)
{
    // Nodes are checked before draws, and equality with the bound (65536) passes.
    if (nodes > maxModelNodes) {
        throw IllegalFormatException("halix-3d",
                                     "Cannot load model file: it has " + std::to_string(nodes) +
                                         " nodes, more than the " + std::to_string(maxModelNodes) + " a model may have",
                                     __PRETTY_FUNCTION__, __FILE__, __LINE__, fileName.c_str());
    }
    if (draws > maxModelDraws) {
        throw IllegalFormatException("halix-3d",
                                     "Cannot load model file: it would make " + std::to_string(draws) +
                                         " draws a frame, more than the " + std::to_string(maxModelDraws) +
                                         " a model may have",
                                     __PRETTY_FUNCTION__, __FILE__, __LINE__, fileName.c_str());
    }
}

void refuseBakedScenePastBound(const ModelData& model, const UString& fileName)
{
    // Each node is reached at most once from the roots (the loaders checked it), as bakeScene
    // reaches them; a mesh within the bound times the nodes a file can hold stays far from overflow.
    uint64_t vertices = 0;
    uint64_t triangles = 0;
    // Depth-first from the roots, with no visited set; node and mesh indices are used unchecked. A
    // mesh drawn by several nodes is summed once per node: 1000 vertices drawn by 3 nodes count
    // 3000.
    std::vector<int> stack(model.roots.begin(), model.roots.end());
    while (!stack.empty()) {
        const ModelNode& node = model.nodes[size_t(stack.back())];
        stack.pop_back();
        if (node.mesh >= 0) {
            for (const MeshPrimitive& primitive : model.meshes[size_t(node.mesh)].primitives) {
                vertices += primitive.getVertexCount();
                // Integer division, so one or two trailing indices beyond a whole triangle add
                // nothing.
                triangles += primitive.indices.size() / 3;
            }
        }
        stack.insert(stack.end(), node.children.begin(), node.children.end());
    }
    refuseModelPastBound(vertices, triangles, fileName);
}

ModelFormat detectModelFormat(const std::vector<uint8_t>& bytes)
{
    // The GLB magic is tested on the raw bytes, before any byte-order mark is skipped.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0) {
        return ModelFormat::Glb;
    }
    size_t at = 0;
    // A UTF-8 byte-order mark is skipped so that JSON saved with one is still read as glTF JSON.
    // An empty or all-blank file reaches the end and counts as OBJ.
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        at = 3;
    }
    while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n')) {
        ++at;
    }
    return at < bytes.size() && bytes[at] == '{' ? ModelFormat::GltfJson : ModelFormat::Obj;
}

ModelData loadModelFile(const UString& path)
{
    ++parsesOnThisThread;
    // The bound of model files is that of parsed text as well, so a glTF file's JSON is within it.
    static_assert(FileReader::maxModelFileSize <= FileReader::maxTextFileSize);
    const std::string file =
        FileReader::readOrThrow(path, "halix-3d", "Cannot load model file", FileReader::maxModelFileSize);
    // The file's bytes are copied into the vector form the loaders take.
    const std::vector<uint8_t> bytes(file.begin(), file.end());
    const std::string text = path.c_str();
    // The folder keeps its trailing '/' ("models/car.gltf" gives "models/"); only '/' splits here,
    // and a bare name gives "./".
    const size_t slash = text.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string("./") : text.substr(0, slash + 1);
    // Memory that runs out for what a file describes is that file's error, not a crash.
    ModelData data;
    // Only std::bad_alloc is turned into IllegalFormatException naming the path; anything else a
    // loader throws passes through unchanged.
    try {
        switch (detectModelFormat(bytes)) {
        case ModelFormat::Glb:
            data = loadGltf(bytes, true, folder, path);
            break;
        case ModelFormat::GltfJson:
            data = loadGltf(bytes, false, folder, path);
            break;
        default:
            data = loadObj(bytes, folder, path);
            break;
        }
    } catch (const std::bad_alloc&) {
        throw IllegalFormatException("halix-3d", "Cannot load model file: not enough memory for it",
                                     __PRETTY_FUNCTION__, __FILE__, __LINE__, path.c_str());
    }
    // A file that is no model (a text named .glb reads as an OBJ without faces) would draw nothing.
    if (data.meshes.empty()) {
        throw IllegalFormatException("halix-3d", "Cannot load model file: it holds no mesh", __PRETTY_FUNCTION__,
                                     __FILE__, __LINE__, path.c_str());
    }
    return data;
}

uint64_t getModelFileLoadsOnThisThread()
{
    return parsesOnThisThread;
}

void nodeLocalMatrix(const float t[3], const float q[4], const float s[3], float out[16])
{
    // r holds the rotation of quaternion (x, y, z, w) column-major, r[c * 3 + row]. The quaternion
    // is used as given, without normalizing.
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w),
                        2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                        2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)};
    for (int c = 0; c < 3; ++c) {
        for (int row = 0; row < 3; ++row) {
            // Column c is scaled by s[c], so the result is T * R * S. Identity rotation, scale (2,
            // 1, 1) and translation (5, 0, 0) give out[0] = 2 and out[12] = 5.
            out[c * 4 + row] = r[c * 3 + row] * s[c];
        }
        out[c * 4 + 3] = 0.0f;
    }
    out[12] = t[0];
    out[13] = t[1];
    out[14] = t[2];
    out[15] = 1.0f;
}

void multiplyColumnMajor(const float a[16], const float b[16], float out[16])
{
    // The product goes to a local array first, so out may be a or b itself.
    float result[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                // out = a * b; applied to a column vector, b acts first.
                sum += a[k * 4 + r] * b[c * 4 + k];
            }
            result[c * 4 + r] = sum;
        }
    }
    std::memcpy(out, result, sizeof(result));
}

std::vector<MeshPrimitive> bakeScene(const ModelData& model)
{
    std::vector<MeshPrimitive> out;
    struct Item {
        int node;
        float parent[16];
    };
    std::vector<Item> stack;
    // Each root starts from the identity, so its world matrix is its own local matrix.
    for (int root : model.roots) {
        Item item{root, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
        stack.push_back(item);
    }
    while (!stack.empty()) {
        // Copied before pop_back, since pushing children could move the stack's storage.
        const Item item = stack.back();
        stack.pop_back();
        const ModelNode& node = model.nodes[size_t(item.node)];
        float local[16];
        if (node.hasMatrix) {
            std::memcpy(local, node.matrix, sizeof(local));
        } else {
            nodeLocalMatrix(node.translation, node.rotation, node.scale, local);
        }
        Item next{0, {}};
        // next.parent = parent * local is this node's world matrix and becomes the parent matrix
        // of every child pushed below.
        multiplyColumnMajor(item.parent, local, next.parent);
        if (node.mesh >= 0) {
            float normals[9];
            normalMatrix(next.parent, normals);
            for (const MeshPrimitive& source : model.meshes[size_t(node.mesh)].primitives) {
                // The copy keeps uvs, indices and material; positions, normals and tangents are
                // then overwritten from the source's values.
                MeshPrimitive baked = source;
                for (size_t v = 0; v < baked.getVertexCount(); ++v) {
                    transformPoint(next.parent, &source.positions[v * 3], &baked.positions[v * 3], 1.0f);
                    // Each stream is transformed only when present, and present streams are taken
                    // to hold one entry per vertex.
                    if (!baked.normals.empty()) {
                        float* n = &baked.normals[v * 3];
                        const float* s = &source.normals[v * 3];
                        for (int r = 0; r < 3; ++r) {
                            n[r] = normals[r] * s[0] + normals[3 + r] * s[1] + normals[6 + r] * s[2];
                        }
                        normalize3(n);
                    }
                    if (!baked.tangents.empty()) {
                        // w = 0, so translation does not move a tangent; its sign in the fourth
                        // float stays as copied.
                        transformPoint(next.parent, &source.tangents[v * 4], &baked.tangents[v * 4], 0.0f);
                        normalize3(&baked.tangents[v * 4]);
                    }
                }
                // One output primitive per node visit, so a mesh drawn by two nodes yields two
                // baked copies.
                out.push_back(std::move(baked));
            }
        }
        for (int child : node.children) {
            next.node = child;
            stack.push_back(next);
        }
    }
    return out;
}

void generateNormals(MeshPrimitive& p)
{
    const size_t count = p.getVertexCount();
    // Any normals already present are replaced; every vertex starts at zero before the sums.
    p.normals.assign(count * 3, 0.0f);
    // t + 2 < size leaves out a trailing one or two indices.
    for (size_t t = 0; t + 2 < p.indices.size(); t += 3) {
        const float* a = &p.positions[size_t(p.indices[t]) * 3];
        const float* b = &p.positions[size_t(p.indices[t + 1]) * 3];
        const float* c = &p.positions[size_t(p.indices[t + 2]) * 3];
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        // The cross product is not normalized: its length is twice the triangle's area, so larger
        // triangles weigh more in the sum, and the winding order decides its direction.
        const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        for (int k = 0; k < 3; ++k) {
            float* target = &p.normals[size_t(p.indices[t + size_t(k)]) * 3];
            target[0] += n[0];
            target[1] += n[1];
            target[2] += n[2];
        }
    }
    for (size_t v = 0; v < count; ++v) {
        float* n = &p.normals[v * 3];
        // A vertex in no triangle, or only in triangles of zero area, gets +y.
        if (n[0] == 0.0f && n[1] == 0.0f && n[2] == 0.0f) {
            n[1] = 1.0f;
        }
        normalize3(n);
    }
}

void generateTangents(MeshPrimitive& p)
{
    const size_t count = p.getVertexCount();
    p.tangents.assign(count * 4, 0.0f);
    // The uvs are used only with exactly one pair per vertex; otherwise every tangent comes from
    // the axis fallback below.
    if (p.uvs.size() == count * 2) {
        for (size_t t = 0; t + 2 < p.indices.size(); t += 3) {
            const size_t i0 = p.indices[t], i1 = p.indices[t + 1], i2 = p.indices[t + 2];
            const float* a = &p.positions[i0 * 3];
            const float* b = &p.positions[i1 * 3];
            const float* c = &p.positions[i2 * 3];
            const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            const float du1 = p.uvs[i1 * 2] - p.uvs[i0 * 2], dv1 = p.uvs[i1 * 2 + 1] - p.uvs[i0 * 2 + 1];
            const float du2 = p.uvs[i2 * 2] - p.uvs[i0 * 2], dv2 = p.uvs[i2 * 2 + 1] - p.uvs[i0 * 2 + 1];
            const float det = du1 * dv2 - du2 * dv1;
            // A triangle whose uv edges are parallel or zero cannot orient a tangent and adds
            // nothing.
            if (std::fabs(det) < 1e-20f) {
                continue;
            }
            const float r = 1.0f / det;
            const float tangent[3] = {(e1[0] * dv2 - e2[0] * dv1) * r, (e1[1] * dv2 - e2[1] * dv1) * r,
                                      (e1[2] * dv2 - e2[2] * dv1) * r};
            for (size_t index : {i0, i1, i2}) {
                for (int k = 0; k < 3; ++k) {
                    p.tangents[index * 4 + size_t(k)] += tangent[k];
                }
            }
        }
    }
    for (size_t v = 0; v < count; ++v) {
        float* t = &p.tangents[v * 4];
        // Reads count * 3 normals, so the primitive needs its normals first (generateNormals where
        // the file has none).
        const float* n = &p.normals[v * 3];
        // Gram-Schmidt against the normal; +x (or +z) when nothing usable came from the uvs.
        float dot = t[0] * n[0] + t[1] * n[1] + t[2] * n[2];
        for (int k = 0; k < 3; ++k) {
            t[k] -= n[k] * dot;
        }
        if (std::fabs(t[0]) + std::fabs(t[1]) + std::fabs(t[2]) < 1e-12f || !std::isfinite(t[0] + t[1] + t[2])) {
            // The axis is +x unless the normal is mostly along x (|n.x| > 0.9), then +z; for n =
            // (1, 0, 0) the axis is (0, 0, 1), dot is 0 and t = (0, 0, 1).
            const float axis[3] = {std::fabs(n[0]) > 0.9f ? 0.0f : 1.0f, 0.0f, std::fabs(n[0]) > 0.9f ? 1.0f : 0.0f};
            dot = axis[0] * n[0] + axis[2] * n[2];
            for (int k = 0; k < 3; ++k) {
                t[k] = axis[k] - n[k] * dot;
            }
        }
        normalize3(t);
        // The bitangent sign is +1 for every vertex; no handedness is derived from the uvs.
        t[3] = 1.0f;
    }
}

} // namespace Halix::loaders
