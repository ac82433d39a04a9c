/*
 * Builds demo models in memory: a unit cube and a head-shaped sphere as indexed Geometry, and a
 * boat written straight as Wavefront OBJ. buildGltf packs positions, normals, uvs, indices and
 * optional rotation keys into one 4-byte-aligned buffer. It writes JSON whose buffer views and
 * accessors point at those offsets, so a JSON and a binary only match when built from the same
 * inputs. toGlb wraps both parts in one GLB container, and makeBoxObj reuses the cube's arrays for
 * OBJ. Each public maker rebuilds its geometry from scratch.
 */
#include "ModelFiles.h"

#include <cmath>
#include <cstring>
#include <sstream>

namespace Halix::LayerData {

namespace {

// Flat arrays: 3 floats per position and per normal, 2 per uv. Vertex i sits at
// positions[3i..3i+2]. 16-bit indices limit a mesh to 65536 vertices.
struct Geometry {
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> uvs;
    std::vector<uint16_t> indices;
};

// Each of the 6 faces gets its own 4 corners, so there are 24 vertices with flat per-face normals
// and 36 indices. The cube has side 1 and is centred on the origin.
Geometry cube()
{
    Geometry g;
    // Per face: normal, then the two in-plane axes u and v (u x v = normal, counter-clockwise).
    const float faces[6][9] = {{1, 0, 0, 0, 0, -1, 0, 1, 0},  {-1, 0, 0, 0, 0, 1, 0, 1, 0},
                               {0, 1, 0, 1, 0, 0, 0, 0, -1},  {0, -1, 0, 1, 0, 0, 0, 0, 1},
                               {0, 0, 1, 1, 0, 0, 0, 1, 0},   {0, 0, -1, -1, 0, 0, 0, 1, 0}};
    // Corners run counter-clockwise in the face's u-v plane. This order is what the two triangles
    // below rely on.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int f = 0; f < 6; ++f) {
        const float* n = faces[f];
        const float* u = faces[f] + 3;
        const float* v = faces[f] + 6;
        const uint16_t base = uint16_t(g.positions.size() / 3);
        for (const auto& c : corners) {
            for (int k = 0; k < 3; ++k) {
                // Corner = 0.5 * (n + c0 * u + c1 * v). For face +x and corner (-1, -1) this is
                // 0.5 * ((1, 0, 0) + (0, 0, 1) + (0, -1, 0)) = (0.5, -0.5, 0.5).
                g.positions.push_back(0.5f * (n[k] + c[0] * u[k] + c[1] * v[k]));
                g.normals.push_back(n[k]);
            }
            // c0 = -1..1 maps to uv 0..1. v is flipped, so the corner up along the face's v axis
            // gets uv v = 0, the top row of an image stored top first.
            g.uvs.push_back(0.5f * (c[0] + 1.0f));
            g.uvs.push_back(0.5f * (1.0f - c[1]));
        }
        // The two triangles 0-1-2 and 0-2-3 keep the counter-clockwise corner order around the
        // outward normal.
        for (uint16_t i : {0, 1, 2, 0, 2, 3}) {
            g.indices.push_back(uint16_t(base + i));
        }
    }
    return g;
}

// A UV sphere with 17 rings of 25 vertices each: 425 vertices, 768 triangles and 2304 indices. The
// seam column is duplicated so u runs fully from 0 to 1. phi starts at the +y pole. Normals are
// the sphere directions, not those of the stretched, nosed surface.
Geometry head()
{
    Geometry g;
    const int slices = 24;
    const int stacks = 16;
    const float pi = 3.14159265f;
    for (int j = 0; j <= stacks; ++j) {
        const float phi = pi * float(j) / float(stacks);
        for (int i = 0; i <= slices; ++i) {
            const float theta = 2.0f * pi * float(i) / float(slices);
            float n[3] = {std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            // A taller-than-wide head with a bump for the nose towards +z.
            const float nose = std::exp(-((n[0] * n[0]) + (n[1] + 0.05f) * (n[1] + 0.05f)) * 30.0f) *
                               (n[2] > 0 ? 0.25f : 0.0f);
            // The nose is a Gaussian bump centred just below the equator at x = 0, on the +z side
            // only. It raises the radius from 0.5 up to 0.75.
            const float r = 0.5f + nose;
            g.positions.insert(g.positions.end(), {r * n[0] * 0.85f, r * n[1] * 1.1f, r * n[2]});
            g.normals.insert(g.normals.end(), {n[0], n[1], n[2]});
            g.uvs.insert(g.uvs.end(), {float(i) / float(slices), float(j) / float(stacks)});
        }
    }
    for (int j = 0; j < stacks; ++j) {
        for (int i = 0; i < slices; ++i) {
            // a is ring j, column i, and b is the same column one ring further. Each quad becomes
            // the triangles a, a+1, b and a+1, b+1, b.
            const uint16_t a = uint16_t(j * (slices + 1) + i);
            const uint16_t b = uint16_t(a + slices + 1);
            g.indices.insert(g.indices.end(), {a, uint16_t(a + 1), b, uint16_t(a + 1), uint16_t(b + 1), b});
        }
    }
    return g;
}

// Pads with zeros after every block, so the next block starts on a 4-byte boundary, as glTF
// requires of accessor offsets. Example: 6 bytes get 2 zero bytes.
void appendBytes(Bytes& out, const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + size);
    while (out.size() % 4 != 0) {
        out.push_back(0);
    }
}

// The binary buffer and the JSON text of a one-mesh glTF; with a clip, a rotation about y
// (0, 180, 360 degrees over 2 s) on the mesh's node.
struct GltfParts {
    // Always padded to a multiple of 4, which toGlb's chunk header relies on.
    Bytes bin;
    std::string json;
};

GltfParts buildGltf(const Geometry& g, const std::string& name, bool clip, const std::string& bufferUri,
                    const float color[4])
{
    GltfParts parts;
    const size_t vertexCount = g.positions.size() / 3;
    // Each offset is read before its block is appended, so it equals the block's start in bin.
    const size_t posOffset = parts.bin.size();
    appendBytes(parts.bin, g.positions.data(), g.positions.size() * 4);
    const size_t normalOffset = parts.bin.size();
    appendBytes(parts.bin, g.normals.data(), g.normals.size() * 4);
    const size_t uvOffset = parts.bin.size();
    appendBytes(parts.bin, g.uvs.data(), g.uvs.size() * 4);
    const size_t indexOffset = parts.bin.size();
    appendBytes(parts.bin, g.indices.data(), g.indices.size() * 2);
    const float times[3] = {0.0f, 1.0f, 2.0f};
    // Quaternions in (x, y, z, w) order: identity, a half turn about y, then w = -1. That is the
    // same orientation as the first, but it lies past the middle key, so the interpolation keeps
    // turning to 360 degrees instead of going back.
    const float rotations[12] = {0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, -1};
    const size_t timeOffset = parts.bin.size();
    // Exactly 12 bytes after timeOffset, because times is already a multiple of 4 and needs no
    // padding. Both offsets are written into the JSON only when clip is set.
    const size_t rotationOffset = timeOffset + sizeof(times);
    if (clip) {
        appendBytes(parts.bin, times, sizeof(times));
        appendBytes(parts.bin, rotations, sizeof(rotations));
    }

    // The POSITION accessor's min and max, as glTF requires, taken per axis over all vertices. For
    // the cube they are ±0.5.
    float minimum[3] = {1e9f, 1e9f, 1e9f};
    float maximum[3] = {-1e9f, -1e9f, -1e9f};
    for (size_t v = 0; v < vertexCount; ++v) {
        for (int k = 0; k < 3; ++k) {
            minimum[k] = std::min(minimum[k], g.positions[v * 3 + size_t(k)]);
            maximum[k] = std::max(maximum[k], g.positions[v * 3 + size_t(k)]);
        }
    }
    std::ostringstream j;
    j << "{\n  \"asset\": {\"version\": \"2.0\", \"generator\": \"make-layer-data\"},\n";
    j << "  \"scene\": 0,\n  \"scenes\": [{\"nodes\": [0]}],\n";
    j << "  \"nodes\": [{\"name\": \"" << name << "\", \"mesh\": 0}],\n";
    j << "  \"meshes\": [{\"name\": \"" << name << "\", \"primitives\": [{\"attributes\": "
      << "{\"POSITION\": 0, \"NORMAL\": 1, \"TEXCOORD_0\": 2}, \"indices\": 3, \"material\": 0}]}],\n";
    j << "  \"materials\": [{\"name\": \"" << name << "\", \"pbrMetallicRoughness\": {\"baseColorFactor\": ["
      << color[0] << ", " << color[1] << ", " << color[2] << ", " << color[3]
      << "], \"metallicFactor\": 0.1, \"roughnessFactor\": 0.6}}],\n";
    // An empty bufferUri omits the uri, which makes the buffer the GLB's binary chunk.
    j << "  \"buffers\": [{" << (bufferUri.empty() ? std::string() : "\"uri\": \"" + bufferUri + "\", ")
      << "\"byteLength\": " << parts.bin.size() << "}],\n";
    j << "  \"bufferViews\": [\n";
    // Lengths come from the counts: 12 bytes per VEC3 float, 8 per VEC2 and 2 per index. These
    // equal the appended sizes because float blocks need no padding. Index padding falls outside
    // the view.
    j << "    {\"buffer\": 0, \"byteOffset\": " << posOffset << ", \"byteLength\": " << vertexCount * 12
      << ", \"target\": 34962},\n";
    j << "    {\"buffer\": 0, \"byteOffset\": " << normalOffset << ", \"byteLength\": " << vertexCount * 12
      << ", \"target\": 34962},\n";
    j << "    {\"buffer\": 0, \"byteOffset\": " << uvOffset << ", \"byteLength\": " << vertexCount * 8
      << ", \"target\": 34962},\n";
    j << "    {\"buffer\": 0, \"byteOffset\": " << indexOffset << ", \"byteLength\": " << g.indices.size() * 2
      << ", \"target\": 34963}";
    if (clip) {
        j << ",\n    {\"buffer\": 0, \"byteOffset\": " << timeOffset << ", \"byteLength\": " << sizeof(times) << "},\n";
        j << "    {\"buffer\": 0, \"byteOffset\": " << rotationOffset << ", \"byteLength\": " << sizeof(rotations)
          << "}";
    }
    j << "\n  ],\n  \"accessors\": [\n";
    // 5126 is FLOAT and 5123 is UNSIGNED_SHORT. Accessors 0..3 match the attribute map and the
    // indices entry above. With a clip, accessor 4 holds the key times and accessor 5 the
    // rotations, and the animation sampler references both.
    j << "    {\"bufferView\": 0, \"componentType\": 5126, \"count\": " << vertexCount << ", \"type\": \"VEC3\", "
      << "\"min\": [" << minimum[0] << ", " << minimum[1] << ", " << minimum[2] << "], \"max\": [" << maximum[0]
      << ", " << maximum[1] << ", " << maximum[2] << "]},\n";
    j << "    {\"bufferView\": 1, \"componentType\": 5126, \"count\": " << vertexCount << ", \"type\": \"VEC3\"},\n";
    j << "    {\"bufferView\": 2, \"componentType\": 5126, \"count\": " << vertexCount << ", \"type\": \"VEC2\"},\n";
    j << "    {\"bufferView\": 3, \"componentType\": 5123, \"count\": " << g.indices.size()
      << ", \"type\": \"SCALAR\"}";
    if (clip) {
        j << ",\n    {\"bufferView\": 4, \"componentType\": 5126, \"count\": 3, \"type\": \"SCALAR\", \"min\": [0], "
             "\"max\": [2]},\n";
        j << "    {\"bufferView\": 5, \"componentType\": 5126, \"count\": 3, \"type\": \"VEC4\"}";
    }
    j << "\n  ]";
    if (clip) {
        j << ",\n  \"animations\": [{\"name\": \"rotate\", \"channels\": [{\"sampler\": 0, \"target\": "
             "{\"node\": 0, \"path\": \"rotation\"}}], \"samplers\": [{\"input\": 4, \"output\": 5, "
             "\"interpolation\": \"LINEAR\"}]}]";
    }
    j << "\n}\n";
    parts.json = j.str();
    return parts;
}

// Pads the JSON with spaces to a multiple of 4. Every word is written little-endian: the magic,
// version 2, and the total length, which is the 12-byte header plus two 8-byte chunk headers plus
// both chunk bodies. The JSON chunk comes first and the binary chunk second.
Bytes toGlb(const GltfParts& parts)
{
    std::string json = parts.json;
    while (json.size() % 4 != 0) {
        json.push_back(' ');
    }
    Bytes out;
    auto put32 = [&out](uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(uint8_t(value >> (8 * i)));
        }
    };
    out.insert(out.end(), {'g', 'l', 'T', 'F'});
    put32(2);
    put32(uint32_t(12 + 8 + json.size() + 8 + parts.bin.size()));
    put32(uint32_t(json.size()));
    // The JSON chunk's type word, as the GLB layout defines it.
    put32(0x4E4F534Au);
    out.insert(out.end(), json.begin(), json.end());
    put32(uint32_t(parts.bin.size()));
    // The binary chunk's type word, as the GLB layout defines it.
    put32(0x004E4942u);
    out.insert(out.end(), parts.bin.begin(), parts.bin.end());
    return out;
}

// RGBA base colour factors written into each mesh's material.
const float cubeColor[4] = {0.8f, 0.5f, 0.2f, 1.0f};
const float headColor[4] = {0.85f, 0.7f, 0.6f, 1.0f};

} // namespace

Bytes makeCubeGltf(const std::string& binName)
{
    // The JSON names binName as its buffer. makeCubeBin builds the same cube with the same clip,
    // so its bytes match the offsets here when the two files are saved side by side.
    const std::string json = buildGltf(cube(), "Cube", true, binName, cubeColor).json;
    return Bytes(json.begin(), json.end());
}

Bytes makeCubeBin()
{
    // The uri only changes the JSON, which is discarded here. The bytes are identical to the ones
    // makeCubeGltf describes.
    return buildGltf(cube(), "Cube", true, "x", cubeColor).bin;
}

Bytes makeCubeGlb()
{
    // The empty uri puts the buffer inside the GLB.
    return toGlb(buildGltf(cube(), "Cube", true, "", cubeColor));
}

Bytes makeHeadGlb()
{
    // The head has no clip, so its buffer and JSON carry no animation.
    return toGlb(buildGltf(head(), "Head", false, "", headColor));
}

// OBJ indices are 1-based. The cube's 24 per-face positions and 24 uvs are written in order, plus
// one normal per face. Normals advance 12 floats per face and take the first corner's normal. Face
// f then refers to vertices and uvs 4f+1..4f+4 and to normal f+1.
Bytes makeBoxObj(const std::string& mtlName)
{
    const Geometry g = cube();
    std::ostringstream o;
    o << "# box made by make-layer-data\nmtllib " << mtlName << "\no box\n";
    // Steps four vertices at a time, but together with the inner loop this writes every position
    // once, in order.
    for (size_t v = 0; v < g.positions.size() / 3; v += 4) {
        // One position per cube corner would do; per-face corners keep the file simple.
        for (size_t c = 0; c < 4; ++c) {
            o << "v " << g.positions[(v + c) * 3] << " " << g.positions[(v + c) * 3 + 1] << " "
              << g.positions[(v + c) * 3 + 2] << "\n";
        }
    }
    for (size_t v = 0; v < g.uvs.size() / 2; ++v) {
        // v is written as 1 - v, which undoes the top-first flip of cube().
        o << "vt " << g.uvs[v * 2] << " " << 1.0f - g.uvs[v * 2 + 1] << "\n";
    }
    for (size_t f = 0; f < 6; ++f) {
        o << "vn " << g.normals[f * 12] << " " << g.normals[f * 12 + 1] << " " << g.normals[f * 12 + 2] << "\n";
    }
    // Smoothing is off, so each face keeps its own normal.
    o << "g box\nusemtl box\ns off\n";
    for (size_t f = 0; f < 6; ++f) {
        o << "f";
        for (size_t c = 0; c < 4; ++c) {
            const size_t i = f * 4 + c + 1;
            o << " " << i << "/" << i << "/" << f + 1;
        }
        o << "\n";
    }
    const std::string text = o.str();
    return Bytes(text.begin(), text.end());
}

Bytes makeBoxMtl()
{
    // A single material named box, matching the usemtl line of makeBoxObj.
    const std::string text = "# material of box.obj\nnewmtl box\nKa 0.1 0.1 0.1\nKd 0.6 0.45 0.3\n"
                             "Ks 0.3 0.3 0.3\nNs 32\nd 1\nillum 2\n";
    return Bytes(text.begin(), text.end());
}

Bytes makeBoatObj()
{
    // A rowing boat about 6 units long: U-shaped hull sections lofted along x (narrowing to the
    // bow and the stern), the two ends closed by fans, uvs along the length and round the hull.
    constexpr int sections = 13;
    // 13 sections of 7 points each make 91 vertices. One vt per vertex, in the same order, lets
    // every face use matching v and vt indices.
    constexpr int ring = 7;
    std::ostringstream o;
    o << "# boat made by make-layer-data\no paatti\n";
    for (int s = 0; s < sections; ++s) {
        // t runs 0..1 along the boat, putting x between -3 and 3.
        const float t = static_cast<float>(s) / (sections - 1);
        const float x = (t - 0.5f) * 6.0f;
        // Half-beam grows from 0.15 at the ends to 1.2 midships, and depth from 0.3 to 0.9. The
        // sheer raises the deck edge from 1.0 midships to 1.4 at the bow and the stern.
        const float beam = 0.15f + 1.05f * std::sin(t * 3.14159265f);
        const float depth = 0.3f + 0.6f * std::sin(t * 3.14159265f);
        const float sheer = 1.0f + 0.4f * std::pow(2.0f * t - 1.0f, 2.0f);
        for (int r = 0; r < ring; ++r) {
            // The section is a half-ellipse. a = 0 and a = pi are the deck edges at height sheer,
            // and a = pi/2 is the keel at sheer - depth.
            const float a = 3.14159265f * static_cast<float>(r) / (ring - 1); // 0 = port deck, pi = starboard deck
            o << "v " << x << " " << sheer - depth * std::sin(a) << " "
              << beam * std::cos(a) << "\n";
        }
    }
    for (int s = 0; s < sections; ++s) {
        for (int r = 0; r < ring; ++r) {
            o << "vt " << static_cast<float>(s) / (sections - 1) << " " << static_cast<float>(r) / (ring - 1) << "\n";
        }
    }
    o << "g hull\ns 1\n";
    // Converts a section and ring point to the 1-based OBJ index. Example: s = 1, r = 2 gives 10.
    auto index = [](int s, int r) { return s * ring + r + 1; };
    for (int s = 0; s + 1 < sections; ++s) {
        for (int r = 0; r + 1 < ring; ++r) {
            // 12 section gaps times 6 ring gaps make 72 hull quads.
            const int a = index(s, r), b = index(s + 1, r), c = index(s + 1, r + 1), d = index(s, r + 1);
            // Counter-clockwise seen from outside the hull.
            o << "f " << a << "/" << a << " " << d << "/" << d << " " << c << "/" << c << " " << b << "/" << b << "\n";
        }
    }
    o << "g deck\n";
    for (int s = 0; s + 1 < sections; ++s) {
        // Port edge (r = 0) to starboard edge (r = ring - 1): counter-clockwise seen from above.
        const int a = index(s, 0), b = index(s + 1, 0), c = index(s + 1, ring - 1), d = index(s, ring - 1);
        // One deck quad per section gap, 12 in all, spanning between the two deck-edge points.
        o << "f " << a << "/" << a << " " << b << "/" << b << " " << c << "/" << c << " " << d << "/" << d << "\n";
    }
    o << "g ends\n";
    // Each end is one 7-sided polygon. At s = 0 the ring order is reversed, so both end caps face
    // outward from the hull.
    for (int s : {0, sections - 1}) {
        o << "f";
        for (int r = 0; r < ring; ++r) {
            const int i = index(s, s == 0 ? ring - 1 - r : r);
            o << " " << i << "/" << i;
        }
        o << "\n";
    }
    const std::string text = o.str();
    return Bytes(text.begin(), text.end());
}

} // namespace Halix::LayerData
