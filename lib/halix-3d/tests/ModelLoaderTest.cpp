// The model loaders on the generated files of tools/make-layer-data, on hand-broken copies of
// them, and on 200 seeded random mutations of each (run under ASan in CI).

#include "loaders/model_data.h"

#include <ModelFiles.h>

#include "support/GltfOfOneMesh.h"
#include "support/MeasuredChild.h"

#include <Halix/System/Exceptions.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

using namespace Halix;
using namespace Halix::loaders;
using Halix::LayerData::Bytes;

namespace {

// Tests the loaders behind loadModelFile directly, without a window. SetUp makes a fresh temp root
// with mkdtemp. Inside it, a model/ folder holds Cube.bin, box.mtl, material libraries, a
// subfolder and symlinks that point out of the folder; the root also holds files outside it.
// TearDown removes the root. load writes bytes under a name in the folder and loads that absolute
// path. Tests check the built ModelData, the family's exceptions for bad or non-regular files,
// images that could not be read, randomised mutations, and size bounds checked before anything is
// built.
class ModelLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place, which needs a writable buffer. Each test gets its
        // own root.
        std::string pattern = (std::filesystem::temp_directory_path() / "halix-models-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        folder = root + "/model/";
        std::filesystem::create_directories(folder);
        write(folder + "Cube.bin", LayerData::makeCubeBin());
        write(folder + "box.mtl", LayerData::makeBoxMtl());
        // Copies outside the model's folder, for cases that must be refused as "outside".
        write(root + "/secret.bin", LayerData::makeCubeBin());
        write(root + "/secret.mtl", LayerData::makeBoxMtl());
        write(root + "/secret.png", text("picture"));
        std::filesystem::create_directory(folder + "sub");
        // Links inside the folder whose targets lie outside it. The links use relative targets,
        // except passwd, which points to an absolute system path.
        std::filesystem::create_symlink("../secret.bin", folder + "link-to-secret.bin");
        std::filesystem::create_symlink("../secret.mtl", folder + "link-to-secret.mtl");
        std::filesystem::create_symlink("../secret.png", folder + "link-to-secret.png");
        std::filesystem::create_symlink("/etc/passwd", folder + "passwd");
        // Libraries whose diffuse map is a link to an outside file, names no file, or is an
        // absolute path outside the folder.
        write(folder + "outside-map.mtl", text("newmtl box\nKd 1 1 1\nmap_Kd link-to-secret.png\n"));
        write(folder + "nameless-map.mtl", text("newmtl box\nKd 1 1 1\nmap_Kd\n"));
        write(folder + "absolute-map.mtl", text("newmtl box\nKd 1 1 1\nmap_Kd " + root + "/secret.png\n"));
    }

    void TearDown() override { std::filesystem::remove_all(root); }

    static void write(const std::string& path, const Bytes& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        // Raw bytes, opened in binary mode so nothing is translated.
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    static Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

    static std::string str(const Bytes& b) { return std::string(b.begin(), b.end()); }

    // The cube's glTF with its material's base colour texture taken from the image URI.
    static std::string withImage(std::string json, const std::string& imageUri)
    {
        const std::string pbr = "\"pbrMetallicRoughness\": {";
        json.replace(json.find(pbr), pbr.size(), pbr + "\"baseColorTexture\": {\"index\": 0}, ");
        json.replace(json.find('{'), 1,
                     "{\"images\": [{\"uri\": \"" + imageUri + "\"}], \"textures\": [{\"source\": 0}],");
        return json;
    }

    static std::string replaced(std::string s, const std::string& from, const std::string& to)
    {
        // Only the first match is replaced. A missing `from` is recorded as a test failure and the
        // string is returned unchanged, so a change in the generated file shows up rather than
        // leaving a case that tests nothing.
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) {
            s.replace(at, from.size(), to);
        }
        return s;
    }

    ModelData load(const std::string& name, const Bytes& bytes)
    {
        write(folder + name, bytes);
        // The path handed over is absolute, so folder checks resolve against this test's folder.
        return loadModelFile(UString((folder + name).c_str()));
    }

    std::string root;
    std::string folder;
};

std::string base64(const Bytes& bytes)
{
    // The same base64 encoding as the GL test's, over Bytes.
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t n = (uint32_t(bytes[i]) << 16) | (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? uint32_t(bytes[i + 2]) : 0);
        out += table[(n >> 18) & 63];
        out += table[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? table[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? table[n & 63] : '=';
    }
    return out;
}

// `depth` arrays, one inside the other.
// The number of the line that text appended to `text` (which ends with a line break) starts.
std::string lineAfter(const std::string& text)
{
    return std::to_string(std::count(text.begin(), text.end(), '\n') + 1);
}

std::string nestedArrays(size_t depth)
{
    // For example, nestedArrays(2) is "[[]]".
    return std::string(depth, '[') + std::string(depth, ']');
}

// A GLB of only a JSON chunk, padded with spaces as the format asks.
Bytes glbOfJson(std::string json)
{
    // Pads the JSON to a multiple of 4, e.g. 13 characters become 16.
    json.resize((json.size() + 3) / 4 * 4, ' ');
    const auto le32 = [](Bytes& out, size_t value) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(uint8_t(value >> (8 * i)));
        }
    };
    Bytes glb = {'g', 'l', 'T', 'F'};
    le32(glb, 2);
    // The header is magic, version 2 and total length (12 header bytes + 8 chunk header bytes +
    // JSON), followed by the chunk's length and type. All are little-endian.
    le32(glb, 20 + json.size());
    le32(glb, json.size());
    glb.insert(glb.end(), {'J', 'S', 'O', 'N'});
    glb.insert(glb.end(), json.begin(), json.end());
    return glb;
}

} // namespace

TEST_F(ModelLoaderTest, GeneratedFilesLoadWithTheirGeometryAndClip)
{
    const ModelData gltf = load("Cube.glt", LayerData::makeCubeGltf("Cube.bin"));
    ASSERT_EQ(gltf.meshes.size(), 1u);
    ASSERT_EQ(gltf.meshes[0].primitives.size(), 1u);
    const MeshPrimitive& cube = gltf.meshes[0].primitives[0];
    // 6 faces × 4 vertices = 24 vertices, and 6 faces × 2 triangles × 3 = 36 indices. Normals take
    // 3 floats, uvs 2 and tangents 4 per vertex.
    EXPECT_EQ(cube.getVertexCount(), 24u);
    EXPECT_EQ(cube.indices.size(), 36u);
    EXPECT_EQ(cube.normals.size(), 24u * 3);
    EXPECT_EQ(cube.uvs.size(), 24u * 2);
    EXPECT_EQ(cube.tangents.size(), 24u * 4) << "tangents are generated when the file has none";
    ASSERT_EQ(gltf.clips.size(), 1u);
    EXPECT_EQ(gltf.clips[0].name, "rotate");
    EXPECT_FLOAT_EQ(gltf.clips[0].duration, 2.0f);
    ASSERT_EQ(gltf.materials.size(), 1u);
    EXPECT_FLOAT_EQ(gltf.materials[0].baseColorFactor[0], 0.8f);

    const ModelData glb = load("cube.glb", LayerData::makeCubeGlb());
    EXPECT_EQ(glb.meshes[0].primitives[0].getVertexCount(), 24u);
    EXPECT_EQ(glb.clips.size(), 1u);

    const ModelData head = load("head.glb", LayerData::makeHeadGlb());
    // The head has many more indices than the cube and no clips.
    EXPECT_GT(head.meshes[0].primitives[0].indices.size(), 1000u);
    EXPECT_TRUE(head.clips.empty());

    const ModelData obj = load("box.obj", LayerData::makeBoxObj("box.mtl"));
    ASSERT_EQ(obj.meshes.size(), 1u);
    ASSERT_EQ(obj.meshes[0].primitives.size(), 1u);
    EXPECT_EQ(obj.meshes[0].primitives[0].getVertexCount(), 24u);
    EXPECT_EQ(obj.meshes[0].primitives[0].indices.size(), 36u) << "quads are fanned into two triangles";
    ASSERT_EQ(obj.materials.size(), 1u);
    EXPECT_FLOAT_EQ(obj.materials[0].baseColorFactor[0], 0.6f);
}

TEST_F(ModelLoaderTest, FormatComesFromTheContentNotTheName)
{
    // GLB is known by its magic, glTF JSON by a '{' after whitespace, and OBJ by its statements.
    EXPECT_EQ(detectModelFormat(LayerData::makeCubeGlb()), ModelFormat::Glb);
    EXPECT_EQ(detectModelFormat(text("  \n{\"asset\": {}}")), ModelFormat::GltfJson);
    EXPECT_EQ(detectModelFormat(text("v 0 0 0\n")), ModelFormat::Obj);
    // The name's extension is ignored: GLB bytes in a .obj file and OBJ bytes in a .glb file both
    // load.
    EXPECT_EQ(load("model.obj", LayerData::makeCubeGlb()).meshes.size(), 1u);
    EXPECT_EQ(load("model.glb", LayerData::makeBoxObj("box.mtl")).meshes.size(), 1u);
}

TEST_F(ModelLoaderTest, NestingUpToTheLimitLoads)
{
    // 256 levels with the file's own object; brackets inside a string (an escaped quote before
    // them) are text, not nesting.
    const std::string extras = "{\"extras\": {\"deep\": " + nestedArrays(254) + ", \"text\": \"\\\"" +
                               std::string(1000, '[') + "\"}, ";
    // Replaces the top-level '{' with one that opens the extras member first. Levels: the file's
    // object, the extras object and 254 arrays give 256.
    const std::string gltf = replaced(str(LayerData::makeCubeGltf("Cube.bin")), "{", extras);
    EXPECT_EQ(load("deep.gltf", text(gltf)).meshes[0].primitives[0].getVertexCount(), 24u);
}

TEST_F(ModelLoaderTest, DataUriBuffersAreAccepted)
{
    // The buffer's file name is swapped for the same bytes as a base64 data URI.
    const std::string json = replaced(str(LayerData::makeCubeGltf("Cube.bin")), "\"uri\": \"Cube.bin\"",
                                      "\"uri\": \"data:application/octet-stream;base64," +
                                          base64(LayerData::makeCubeBin()) + "\"");
    EXPECT_EQ(load("embedded.gltf", text(json)).meshes[0].primitives[0].getVertexCount(), 24u);
}

namespace {

// An OBJ face line of `corners` corners going round the first three vertices.
std::string polygon(size_t corners)
{
    std::string line = "f";
    for (size_t i = 0; i < corners; ++i) {
        // The corners go round 1, 2, 3, so polygon(4) is "f 1 2 3 1". Every corner names one of
        // the first three vertices.
        line += " " + std::to_string(1 + i % 3);
    }
    return line + "\n";
}

} // namespace

TEST_F(ModelLoaderTest, BadFilesGiveAClearException)
{
    const std::string gltf = str(LayerData::makeCubeGltf("Cube.bin"));
    const Bytes glb = LayerData::makeCubeGlb();
    const std::string obj = str(LayerData::makeBoxObj("box.mtl"));
    Bytes badIndexBin = LayerData::makeCubeBin();
    // The index list follows 24 positions, normals and uvs (32 bytes per vertex): make one 500.
    badIndexBin[24 * 32 + 4] = 0xF4;
    badIndexBin[24 * 32 + 5] = 0x01;
    write(folder + "BadIndex.bin", badIndexBin);

    struct Case {
        const char* name;
        std::string fileName;
        Bytes bytes;
        std::string reasonPart;
    };
    // Each case edits the generated glTF, GLB or OBJ text and names a part of the reason the
    // exception must give. The "outside" cases cover ../, ../ with percent-encoding, absolute
    // paths and symlinks. Count 2400 runs past a buffer sized for 24. The first GLB cut stops
    // inside its 12-byte header. 4294967299 is 2^32 + 3, which a 32-bit wrap turns into 3.
    const std::vector<Case> cases = {
        {"accessor past its buffer", "a.gltf",
         text(replaced(gltf, "\"count\": 24, \"type\": \"VEC3\", \"min\"",
                       "\"count\": 2400, \"type\": \"VEC3\", \"min\"")),
         "runs past"},
        {"buffer view past its buffer", "b.gltf",
         text(replaced(gltf, "\"byteOffset\": 0, \"byteLength\": 288", "\"byteOffset\": 4000, \"byteLength\": 288")),
         "past its buffer"},
        {"index beyond the vertex count", "c.gltf", text(replaced(gltf, "Cube.bin", "BadIndex.bin")),
         "beyond the vertex count"},
        {"buffer uri with ../", "d.gltf", text(replaced(gltf, "\"Cube.bin\"", "\"../secret.bin\"")), "outside"},
        {"buffer uri with encoded ../", "e.gltf", text(replaced(gltf, "\"Cube.bin\"", "\"%2e%2e/secret.bin\"")),
         "outside"},
        {"absolute buffer uri", "f.gltf", text(replaced(gltf, "\"Cube.bin\"", "\"" + root + "/secret.bin\"")),
         "outside"},
        // The model's path is absolute, as the program gives it: the file is missing, not outside.
        {"missing buffer file", "g.gltf", text(replaced(gltf, "\"Cube.bin\"", "\"Nothing.bin\"")),
         "File not found : Nothing.bin"},
        {"buffer without uri", "g2.gltf", text(replaced(gltf, "\"uri\": \"Cube.bin\", ", "")), "'uri' is missing"},
        {"buffer that is a folder", "g3.gltf", text(replaced(gltf, "\"Cube.bin\"", "\"sub\"")), "it is a folder"},
        {"buffer linked from outside", "g4.gltf", text(replaced(gltf, "\"Cube.bin\"", "\"link-to-secret.bin\"")),
         "outside the model's folder: \"link-to-secret.bin\""},
        {"image linked to /etc/passwd", "g5.gltf", text(withImage(gltf, "passwd")), "outside"},
        // The parser quotes the whole URI; the message shows its start and length.
        {"buffer data: URI of a megabyte that does not decode", "g6.gltf",
         text(replaced(gltf, "\"Cube.bin\"",
                       "\"data:application/octet-stream;base64," + std::string(1 << 20, 'A') + "\"")),
         "AAAA... ("},
        {"child index out of range", "h.gltf",
         text(replaced(gltf, "\"mesh\": 0}]", "\"mesh\": 0, \"children\": [7]}]")), "child"},
        {"node that is its own child", "i.gltf",
         text(replaced(gltf, "\"mesh\": 0}]", "\"mesh\": 0, \"children\": [1]}, {\"children\": [0]}]")), "twice"},
        {"mesh index out of range", "j.gltf", text(replaced(gltf, "\"mesh\": 0}", "\"mesh\": 3}")), "mesh"},
        {"accessor index out of range", "k.gltf", text(replaced(gltf, "\"indices\": 3", "\"indices\": 30")),
         "accessor"},
        {"not JSON", "l.gltf", text("{ \"asset\": "), "glTF"},
        // tinygltf converts free JSON recursively: this deep it would overflow the stack.
        {"extras nested 20000 deep", "l2.gltf", text(replaced(gltf, "{", "{\"extras\": " + nestedArrays(20000) + ", ")),
         "nested deeper than 256 levels"},
        {"GLB extensions nested 257 deep", "l3.glb",
         glbOfJson("{\"asset\": {\"version\": \"2.0\"}, \"extensions\": {\"x\": " + nestedArrays(255) + "}}"),
         "nested deeper than 256 levels"},
        {"truncated GLB header", "m.glb", Bytes(glb.begin(), glb.begin() + 10), "truncated"},
        {"truncated GLB JSON", "n.glb", Bytes(glb.begin(), glb.begin() + 60), "GLB"},
        {"truncated GLB binary chunk", "o.glb", Bytes(glb.begin(), glb.end() - 40), "GLB"},
        {"OBJ face index 0", "p.obj", text(obj + "f 0 1 2\n"), "OBJ"},
        {"OBJ face index beyond the list", "q.obj", text(obj + "f 1 2 99\n"), "beyond the list"},
        {"OBJ relative index beyond the list", "r.obj", text(obj + "f -1 -2 -99\n"), "beyond the list"},
        {"OBJ normal index beyond the list", "s.obj", text(obj + "f 1//1 2//2 3//70\n"), "beyond its list"},
        {"OBJ material library outside", "t.obj", text("mtllib ../secret.mtl\n" + obj), "outside"},
        {"OBJ material library linked from outside", "u.obj", text(replaced(obj, "box.mtl", "link-to-secret.mtl")),
         "material library outside the model's folder"},
        {"OBJ material library linked to /etc/passwd", "v.obj", text(replaced(obj, "box.mtl", "passwd")), "outside"},
        {"OBJ texture linked from outside", "w.obj", text(replaced(obj, "box.mtl", "outside-map.mtl")),
         "texture outside the model's folder: \"link-to-secret.png\""},
        {"OBJ absolute texture", "x.obj", text(replaced(obj, "box.mtl", "absolute-map.mtl")), "texture outside"},
        // atoi would wrap these into valid indices (the last vertex, vertex 3).
        {"OBJ index beyond the int range", "y1.obj", text(obj + "f 1 2 99999999999999999999\n"), "beyond the list"},
        {"OBJ index wrapping to a valid one", "y2.obj", text(obj + "f 1 2 4294967299\n"), "beyond the list"},
        {"OBJ relative index beyond the int range", "y3.obj", text(obj + "f -1 -2 -4294967299\n"), "beyond the list"},
        {"OBJ uv index beyond the int range", "y4.obj", text(obj + "f 1/4294967297 2/1 3/1\n"), "beyond the list"},
        {"OBJ normal index beyond the int range", "y5.obj", text(obj + "f 1//1 2//1 3//4294967297\r\n"), "beyond"},
        // Files cut short while they were written: what the parser would take in part or skip.
        {"OBJ cut short in a face", "z1.obj", text(obj + "f 1//1 2"),
         "line " + lineAfter(obj) + ": a face needs three corners"},
        {"OBJ cut short in a vertex", "z2.obj", text(obj + "v "), "line " + lineAfter(obj) + ": \"v\" needs 3 numbers"},
        {"OBJ normal with two numbers", "z3.obj", text(obj + "vn 0 1\n"), "\"vn\" needs 3 numbers"},
        {"OBJ face corner that is not an index", "z4.obj", text(obj + "f 1 2 x\n"), "not an index"},
        {"OBJ texture statement naming no file", "z5.obj", text(replaced(obj, "box.mtl", "nameless-map.mtl")),
         "material library \"nameless-map.mtl\" line 3: \"map_Kd\" names no file"},
        // The parser counts a face's corners in a byte.
        {"OBJ face of 256 corners", "z6.obj", text(obj + polygon(256)),
         "line " + lineAfter(obj) + ": a face has 256 corners, more than the 255 a face may have"},
        {"OBJ face of 100000 corners", "z7.obj", text(obj + polygon(100000)),
         "line " + lineAfter(obj) + ": a face has 100000 corners, more than the 255 a face may have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Reaching the next line means the bad file loaded, which fails the case.
            load(c.fileName, c.bytes);
            ADD_FAILURE() << "loaded";
        } catch (const IllegalFormatException& e) {
            // The message must hold the reason and stay under 1000 characters, even when built
            // from a megabyte URI. The resources must name the file and the component must be
            // halix-3d.
            EXPECT_NE(e.getMessage().find(c.reasonPart), std::string::npos) << e.getMessage().substr(0, 1000);
            EXPECT_LT(e.getMessage().size(), 1000u);
            EXPECT_NE(e.getResources().find(c.fileName), std::string::npos) << e.getResources();
            EXPECT_EQ(e.getComponent(), "halix-3d");
        }
    }
    // A face of the most corners a face may have loads.
    EXPECT_EQ(load("most-corners.obj", text("v 0 0 0\nv 1 0 0\nv 0 1 0\n" + polygon(255))).meshes.size(), 1u);
}

TEST_F(ModelLoaderTest, AModelFileThatIsNotARegularFileGivesTheFamilysException)
{
    struct Case {
        const char* name;
        std::string path;
        std::string message;
    };
    // Paths that are not regular files. The folder itself is passed with its trailing separator,
    // and /dev/null is a device.
    const std::vector<Case> cases = {
        {"missing", folder + "missing.glb", "Cannot load model file"},
        {"folder", folder + "sub", "Cannot load model file: it is a folder"},
        {"models folder itself", folder, "Cannot load model file: it is a folder"},
        {"device", "/dev/null", "Cannot load model file: it is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            loadModelFile(UString(c.path.c_str()));
            ADD_FAILURE() << "loaded";
        } catch (const FileNotFoundException& e) {
            // Exact messages and resources: the resources are the path as given.
            EXPECT_EQ(e.getMessage(), c.message);
            EXPECT_EQ(e.getResources(), c.path);
            EXPECT_EQ(e.getComponent(), "halix-3d");
        }
    }
}

// Textures that cannot be read leave the model untextured with the reason; so does a material
// library that cannot be read, without its materials.
TEST_F(ModelLoaderTest, UnreadableTexturesAndLibrariesLoadTheModelWithoutThem)
{
    const std::string gltf = str(LayerData::makeCubeGltf("Cube.bin"));
    const std::string obj = str(LayerData::makeBoxObj("box.mtl"));
    write(folder + "picture.png", text("picture"));
    // A file of zero bytes, for the "the file is empty" case.
    write(folder + "empty.png", Bytes());
    write(folder + "missing-map.mtl", text("newmtl box\nKd 1 1 1\nmap_Kd nothing.png\n"));
    write(folder + "folder-map.mtl", text("newmtl box\nKd 1 1 1\nmap_Kd sub\n"));
    write(folder + "good-map.mtl", text("newmtl box\nKd 1 1 1\nmap_Kd picture.png\n"));
    struct Case {
        const char* name;
        std::string fileName;
        std::string bytes;
        size_t materials;
        // The materials count says whether the library's material was kept: 0 when the library
        // itself cannot be read.
        const char* imageError; // null: no image; "": read
    };
    const std::vector<Case> cases = {
        {"glTF image file", "a.gltf", withImage(gltf, "picture.png"), 1, ""},
        {"glTF missing image", "b.gltf", withImage(gltf, "nothing.png"), 1, "not found"},
        {"glTF image that is a folder", "c.gltf", withImage(gltf, "sub"), 1, "it is a folder"},
        {"glTF empty image file", "c2.gltf", withImage(gltf, "empty.png"), 1, "the file is empty"},
        {"OBJ texture", "d.obj", replaced(obj, "box.mtl", "good-map.mtl"), 1, ""},
        {"OBJ missing texture", "e.obj", replaced(obj, "box.mtl", "missing-map.mtl"), 1, "not found"},
        {"OBJ texture that is a folder", "f.obj", replaced(obj, "box.mtl", "folder-map.mtl"), 1, "it is a folder"},
        {"OBJ missing material library", "g.obj", replaced(obj, "box.mtl", "nothing.mtl"), 0, nullptr},
        {"OBJ material library that is a folder", "h.obj", replaced(obj, "box.mtl", "sub"), 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModelData model = load(c.fileName, text(c.bytes));
        EXPECT_EQ(model.meshes.size(), 1u);
        ASSERT_EQ(model.materials.size(), c.materials);
        // No image entry at all, for example when the library was never read.
        if (c.imageError == nullptr) {
            EXPECT_TRUE(model.images.empty());
            continue;
        }
        ASSERT_EQ(model.images.size(), 1u);
        // The material points at image 0, and that entry carries the reason it could not be read.
        ASSERT_EQ(model.materials[0].baseColorImage, 0);
        EXPECT_EQ(model.images[0].error, c.imageError);
        // The bytes are kept only when the file was read: "picture" for an empty error, otherwise
        // nothing.
        EXPECT_EQ(str(model.images[0].encoded), *c.imageError == 0 ? "picture" : "");
    }
}

// Names as exporters on Windows write them ("sub\\tex.png", "./tex.png") mean the files they
// name; the folder check still holds for them.
TEST_F(ModelLoaderTest, BackslashesAndDotSegmentsInNamesAreFolderSeparators)
{
    const std::string gltf = str(LayerData::makeCubeGltf("Cube.bin"));
    const std::string obj = str(LayerData::makeBoxObj("box.mtl"));
    write(folder + "sub/picture.png", text("picture"));
    // The library names .\sub\picture.png, which must resolve to sub/picture.png.
    write(folder + "windows-map.mtl", text("newmtl box\nKd 1 1 1\nmap_Kd .\\sub\\picture.png\n"));
    write(folder + "escaping-map.mtl", text("newmtl box\nKd 1 1 1\nmap_Kd ..\\secret.png\n"));
    struct Case {
        const char* name;
        std::string fileName;
        std::string bytes;
    };
    // In the C++ source "sub\\\\picture.png" is sub\\picture.png in the JSON, which parses to
    // sub\picture.png.
    const std::vector<Case> cases = {
        {"glTF image with ./", "a.gltf", withImage(gltf, "./sub/picture.png")},
        {"glTF image with backslashes", "b.gltf", withImage(gltf, "sub\\\\picture.png")},
        {"glTF buffer with ./", "c.gltf",
         replaced(withImage(gltf, "sub/picture.png"), "\"Cube.bin\"", "\"./Cube.bin\"")},
        {"OBJ texture with .\\ and backslashes", "d.obj", replaced(obj, "box.mtl", "windows-map.mtl")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModelData model = load(c.fileName, text(c.bytes));
        ASSERT_EQ(model.images.size(), 1u);
        EXPECT_EQ(model.images[0].error, "");
        EXPECT_EQ(str(model.images[0].encoded), "picture");
    }
    // ..\secret.png climbs out of the folder once backslashes are separators, so it is refused.
    EXPECT_THROW(load("e.obj", text(replaced(obj, "box.mtl", "escaping-map.mtl"))), IllegalFormatException);
}

// Each mutation of a generated file either loads or fails with the family's exception; anything
// else (another exception, a crash, an ASan report) fails the run.
TEST_F(ModelLoaderTest, SeededMutationsLoadOrThrowTheFamilyException)
{
    struct Source {
        const char* name;
        Bytes bytes;
    };
    const std::vector<Source> sources = {{"Cube.glt", LayerData::makeCubeGltf("Cube.bin")},
                                         {"cube.glb", LayerData::makeCubeGlb()},
                                         {"box.obj", LayerData::makeBoxObj("box.mtl")}};
    // A fixed seed gives the same mutations on every run, so a failing round named by SCOPED_TRACE
    // can be repeated.
    std::mt19937 random(20261214u);
    // Digits, JSON punctuation, the exponent letter, a path separator, whitespace, NUL and 0xFF.
    const char interesting[] = {'0', '9', '-', '.', '{', '}', '[', ']', '"', ',', ':', 'e', '/', ' ', '\n', '\0',
                                char(0xFF)};
    for (const Source& source : sources) {
        int loaded = 0;
        for (int round = 0; round < 200; ++round) {
            Bytes bytes = source.bytes;
            // Each round applies 1 to 4 edits to a fresh copy of the source.
            const int edits = 1 + int(random() % 4);
            // Stops once the bytes are empty, since `random() % bytes.size()` needs a size above
            // zero.
            for (int e = 0; e < edits && !bytes.empty(); ++e) {
                const size_t at = random() % bytes.size();
                // Six kinds of edit: flip one bit, set an interesting byte, erase 1 to 16 bytes,
                // copy 1 to 32 bytes to a random place, cut the file at `at`, or insert a number
                // outside the int range.
                switch (random() % 6) {
                case 0:
                    bytes[at] ^= uint8_t(1u << (random() % 8));
                    break;
                case 1:
                    bytes[at] = uint8_t(interesting[random() % sizeof(interesting)]);
                    break;
                case 2:
                    bytes.erase(bytes.begin() + long(at), bytes.begin() + long(std::min(bytes.size(), at + 1 + random() % 16)));
                    break;
                case 3: {
                    const Bytes copy(bytes.begin() + long(at), bytes.begin() + long(std::min(bytes.size(), at + 1 + random() % 32)));
                    bytes.insert(bytes.begin() + long(random() % bytes.size()), copy.begin(), copy.end());
                    break;
                }
                case 4:
                    // A cut at 0 empties the file, which ends the edits for this round.
                    bytes.resize(at);
                    break;
                default: {
                    // 4294967295 is the largest 32-bit unsigned value and -2147483649 is one below
                    // the smallest 32-bit int.
                    const std::string big = random() % 2 ? "4294967295" : "-2147483649";
                    bytes.insert(bytes.begin() + long(at), big.begin(), big.end());
                    break;
                }
                }
            }
            SCOPED_TRACE(std::string(source.name) + " round " + std::to_string(round));
            // Family exceptions are caught first. Any other std::exception is a failure, and
            // anything else escapes to gtest and fails the test.
            try {
                load(source.name, bytes);
                ++loaded;
            } catch (const ExceptionInterface&) {
            } catch (const std::exception& e) {
                ADD_FAILURE() << "foreign exception: " << e.what();
            }
        }
        // The table must exercise both outcomes, else the mutations are too weak or too strong.
        EXPECT_GT(loaded, 0) << source.name;
        EXPECT_LT(loaded, 200) << source.name;
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// What a model builds is counted from the file before anything is built of it: a file of a few MB
// whose faces, or whose primitives reading one accessor, would build hundreds of MB is refused
// naming the file and the bound, taking little more than the file while it is looked at. A file
// at the bound is built.
TEST_F(ModelLoaderTest, AModelPastItsBoundIsRefusedBeforeItIsBuilt)
{
    // Triangles whose corners are a vertex more than the bound (an OBJ face's corners are each a
    // vertex of their own).
    const uint64_t faces = maxModelVertices / 3 + 1;
    // Three vertices, then faces that each add 3 corners. faces × 3 is past maxModelVertices by 1
    // to 3.
    std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    obj.reserve(obj.size() + faces * 8);
    for (uint64_t i = 0; i < faces; ++i) {
        obj += "f 1 2 3\n";
    }
    const HalixTest::GltfOfOneMesh vertices =
        HalixTest::gltfOfOneMesh(3000, 0, maxModelVertices / 3000 + 1, 1, "vertices.bin");
    const HalixTest::GltfOfOneMesh triangles =
        HalixTest::gltfOfOneMesh(3, 3000, maxModelTriangles / 1000 + 1, 1, "triangles.bin");
    write(folder + "vertices.bin", vertices.buffer);
    write(folder + "triangles.bin", triangles.buffer);
    // Lines listing a vertex more than the bound, positions, normals and texture coordinates in turn
    // (each kind is a vertex where the faces' corners are fewer), and one face.
    std::string listed;
    listed.reserve(maxModelVertices * 8 + 16);
    // Counting runs from 0 to the bound inclusive, so maxModelVertices + 1 lines cycle through v,
    // vn and vt.
    for (uint64_t i = 0; i <= maxModelVertices; ++i) {
        listed += i % 3 == 0 ? "v 0 0 0\n" : i % 3 == 1 ? "vn 0 0 1\n" : "vt 0\n";
    }
    listed += "f 1/1/1 4/1/1 7/1/1\n";
    // Groups of one face each, a node each, with the root one more than the bound; and one group
    // whose faces use a material more than the bound, a draw each.
    const std::string threeVertices = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    const std::string group = "g a\nf 1 2 3\n";
    std::string groups = threeVertices;
    std::string materials = threeVertices;
    // Each group adds a node, so maxModelNodes groups plus the root is one node past the bound.
    for (uint64_t i = 0; i < maxModelNodes; ++i) {
        groups += group;
    }
    // maxModelDraws + 1 materials, each used by one face, so one draw past the bound.
    for (uint64_t i = 0; i <= maxModelDraws; ++i) {
        materials += "usemtl m" + std::to_string(i) + "\nf 1 2 3\n";
    }
    // Groups each drawing the same two materials: a draw for each material of each group, one
    // group more than half the bound. As many groups as the bound with the root is within it.
    std::string shared = threeVertices;
    // maxModelDraws / 2 + 1 groups of two draws each. With an even bound that is maxModelDraws + 2
    // draws, the number the message names.
    for (uint64_t i = 0; i <= maxModelDraws / 2; ++i) {
        shared += "g a\nusemtl m0\nf 1 2 3\nusemtl m1\nf 1 2 3\n";
    }
    // Drops the last group: maxModelNodes - 1 groups plus the root is exactly the bound.
    const std::string atNodeBound = groups.substr(0, groups.size() - group.size());
    const HalixTest::GltfOfOneMesh nodes = HalixTest::gltfOfOneMesh(3, 0, 1, maxModelNodes + 1, "small.bin");
    const HalixTest::GltfOfOneMesh atBound = HalixTest::gltfOfOneMesh(3, 0, 1, maxModelNodes, "small.bin");
    // A name with an escaped quote before them, which does not end the name.
    const std::string named = replaced(nodes.json, R"({"mesh": 0})", R"({"mesh": 0, "name": "5\" pipe"})");
    const HalixTest::GltfOfOneMesh primitives = HalixTest::gltfOfOneMesh(3, 0, maxModelDraws + 1, 1, "small.bin");
    // 64 primitives drawn by a 64th as many nodes as the bound, and one more.
    const HalixTest::GltfOfOneMesh draws = HalixTest::gltfOfOneMesh(3, 0, 64, maxModelDraws / 64 + 1, "small.bin");
    // Written once for the cases that name small.bin.
    write(folder + "small.bin", nodes.buffer);
    const struct
    {
        const char* name;
        const char* file;
        Bytes bytes;
        std::string message; // empty: built
    } cases[] = {
        {"the corners of an OBJ's faces", "corners.obj", text(obj),
         "it would build " + std::to_string(faces * 3) + " vertices, more than the " +
             std::to_string(maxModelVertices)},
        {"the vertices of a glTF mesh's primitives", "vertices.gltf", text(vertices.json),
         "it would build " + std::to_string((maxModelVertices / 3000 + 1) * 3000) + " vertices, more than the " +
             std::to_string(maxModelVertices)},
        {"the triangles of a glTF mesh's primitives", "triangles.gltf", text(triangles.json),
         "it would build " + std::to_string((maxModelTriangles / 1000 + 1) * 1000) + " triangles, more than the " +
             std::to_string(maxModelTriangles)},
        {"the v, vn and vt lines of an OBJ", "listed.obj", text(listed),
         "it would build " + std::to_string(maxModelVertices + 1) + " vertices, more than the " +
             std::to_string(maxModelVertices)},
        {"the groups of an OBJ", "groups.obj", text(groups),
         "it has " + std::to_string(maxModelNodes + 1) + " nodes, more than the " + std::to_string(maxModelNodes)},
        {"the materials of an OBJ group's faces", "materials.obj", text(materials),
         "it would make " + std::to_string(maxModelDraws + 1) + " draws a frame, more than the " +
             std::to_string(maxModelDraws)},
        {"the groups of an OBJ sharing two materials", "shared.obj", text(shared),
         "it would make " + std::to_string(maxModelDraws + 2) + " draws a frame, more than the " +
             std::to_string(maxModelDraws)},
        {"as many nodes as the bound in an OBJ", "at-bound.obj", text(atNodeBound), ""},
        {"the nodes of a glTF", "nodes.gltf", text(nodes.json),
         "it has " + std::to_string(maxModelNodes + 1) + " nodes, more than the " + std::to_string(maxModelNodes)},
        {"the nodes of a glTF, a name with an escaped quote among them", "named.gltf", text(named),
         "it has " + std::to_string(maxModelNodes + 1) + " nodes, more than the " + std::to_string(maxModelNodes)},
        {"as many nodes as the bound in a glTF", "at-bound.gltf", text(atBound.json), ""},
        {"the primitives of a glTF mesh", "primitives.gltf", text(primitives.json),
         "it would make " + std::to_string(maxModelDraws + 1) + " draws a frame, more than the " +
             std::to_string(maxModelDraws)},
        {"a glTF mesh's primitives drawn by each of its nodes", "draws.gltf", text(draws.json),
         "it would make " + std::to_string(maxModelDraws + 64) + " draws a frame, more than the " +
             std::to_string(maxModelDraws)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(folder + c.file, c.bytes);
        // The load runs inside runMeasured, which returns the outcome string and the peak memory
        // growth in KB.
        const HalixTest::MeasuredRun run = HalixTest::runMeasured([&]() -> std::string {
            try {
                return "built " + std::to_string(loadModelFile(UString((folder + c.file).c_str())).meshes.size());
            } catch (const IllegalFormatException& e) {
                return e.getMessage() + " | " + e.getResources();
            }
        });
        if (c.message.empty()) {
            // A case at the bound must build, whatever its mesh count.
            EXPECT_EQ(run.outcome.rfind("built ", 0), 0u) << run.outcome;
            continue;
        }
        EXPECT_EQ(run.outcome, "Cannot load model file: " + c.message + " a model may have | " + folder + c.file);
        // Growth must stay under 4 KB per KB of file plus 32 MB, e.g. under 52 MB for a 5 MB file.
        EXPECT_LT(run.peakGrowthKb, long(c.bytes.size() / 1024) * 4 + 32 * 1024);
    }
}
#endif

#if !defined(__SANITIZE_ADDRESS__)
// One mesh of 3000 vertices drawn by 1399 nodes is 3000 vertices to load (each mesh is built once),
// and 4,197,000 once its scene is baked into one mesh (a copy for each node): that is refused naming
// the file and the bound before the copies are made, whether the nodes are the scene's roots or
// the children of one. A scene baked to exactly the bound is baked.
TEST_F(ModelLoaderTest, ASceneBakedPastTheBoundIsRefusedBeforeItIsBaked)
{
    // One node more than fits: nodes × 3000 is past maxModelVertices.
    const uint64_t nodes = maxModelVertices / 3000 + 1;
    const std::string past = " more than the " + std::to_string(maxModelVertices) + " a model may have";
    const struct
    {
        const char* name;
        HalixTest::GltfOfOneMesh file;
        std::string message; // empty: baked
    } cases[] = {
        {"roots", HalixTest::gltfOfOneMesh(3000, 0, 1, nodes, "nodes.bin"),
         "it would build " + std::to_string(nodes * 3000) + " vertices," + past},
        {"children of one root", HalixTest::gltfOfOneMesh(3000, 0, 1, nodes, "nodes.bin", true),
         "it would build " + std::to_string(nodes * 3000) + " vertices," + past},
        {"as many vertices as the bound", HalixTest::gltfOfOneMesh(4096, 3, 1, maxModelVertices / 4096, "at.bin"), ""},
        {"as many triangles as the bound",
         HalixTest::gltfOfOneMesh(3, 3 * 4096, 1, maxModelTriangles / 4096, "at.bin", true), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases to be baked name at.bin and the ones to be refused name nodes.bin, as in their
        // JSON.
        write(folder + (c.message.empty() ? "at.bin" : "nodes.bin"), c.file.buffer);
        // Loading builds each mesh once, so it succeeds; only the baking check below counts every
        // node's copy.
        const ModelData data = load("baked.gltf", text(c.file.json));
        ASSERT_EQ(data.meshes.size(), 1u);
        try {
            refuseBakedScenePastBound(data, UString((folder + "baked.gltf").c_str()));
            // Reaching here means the check did not throw, which passes only for a case expected
            // to be baked.
            EXPECT_EQ(c.message, "") << "not refused";
        } catch (const IllegalFormatException& e) {
            // The resources name the path passed in, as in loadModelFile's refusals.
            EXPECT_EQ(e.getMessage(), "Cannot load model file: " + c.message);
            EXPECT_EQ(e.getResources(), folder + "baked.gltf");
        }
    }
}
#endif
