// The model loaders on the generated files of tools/make-layer-data, on hand-broken copies of
// them, and on 200 seeded random mutations of each (run under ASan in CI).

#include "loaders/model_data.h"

#include <ModelFiles.h>

#include <Halix/System/Exceptions.h>

#include <gtest/gtest.h>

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

class ModelLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "halix-models-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        folder = root + "/model/";
        std::filesystem::create_directories(folder);
        write(folder + "Cube.bin", LayerData::makeCubeBin());
        write(folder + "box.mtl", LayerData::makeBoxMtl());
        write(root + "/secret.bin", LayerData::makeCubeBin());
    }

    void TearDown() override { std::filesystem::remove_all(root); }

    static void write(const std::string& path, const Bytes& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    static Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

    static std::string str(const Bytes& b) { return std::string(b.begin(), b.end()); }

    static std::string replaced(std::string s, const std::string& from, const std::string& to)
    {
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
        return loadModelFile(UString((folder + name).c_str()));
    }

    std::string root;
    std::string folder;
};

std::string base64(const Bytes& bytes)
{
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

} // namespace

TEST_F(ModelLoaderTest, GeneratedFilesLoadWithTheirGeometryAndClip)
{
    const ModelData gltf = load("Cube.glt", LayerData::makeCubeGltf("Cube.bin"));
    ASSERT_EQ(gltf.meshes.size(), 1u);
    ASSERT_EQ(gltf.meshes[0].primitives.size(), 1u);
    const MeshPrimitive& cube = gltf.meshes[0].primitives[0];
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
    EXPECT_EQ(detectModelFormat(LayerData::makeCubeGlb()), ModelFormat::Glb);
    EXPECT_EQ(detectModelFormat(text("  \n{\"asset\": {}}")), ModelFormat::GltfJson);
    EXPECT_EQ(detectModelFormat(text("v 0 0 0\n")), ModelFormat::Obj);
    EXPECT_EQ(load("model.obj", LayerData::makeCubeGlb()).meshes.size(), 1u);
    EXPECT_EQ(load("model.glb", LayerData::makeBoxObj("box.mtl")).meshes.size(), 1u);
}

TEST_F(ModelLoaderTest, DataUriBuffersAreAccepted)
{
    const std::string json = replaced(str(LayerData::makeCubeGltf("Cube.bin")), "\"uri\": \"Cube.bin\"",
                                      "\"uri\": \"data:application/octet-stream;base64," +
                                          base64(LayerData::makeCubeBin()) + "\"");
    EXPECT_EQ(load("embedded.gltf", text(json)).meshes[0].primitives[0].getVertexCount(), 24u);
}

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
        const char* reasonPart;
    };
    const std::vector<Case> cases = {
        {"accessor past its buffer", "a.gltf",
         text(replaced(gltf, "\"count\": 24, \"type\": \"VEC3\", \"min\"", "\"count\": 2400, \"type\": \"VEC3\", \"min\"")),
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
        {"missing buffer file", "g.gltf", text(replaced(gltf, "\"Cube.bin\"", "\"Nothing.bin\"")), "glTF"},
        {"child index out of range", "h.gltf",
         text(replaced(gltf, "\"mesh\": 0}]", "\"mesh\": 0, \"children\": [7]}]")), "child"},
        {"node that is its own child", "i.gltf",
         text(replaced(gltf, "\"mesh\": 0}]", "\"mesh\": 0, \"children\": [1]}, {\"children\": [0]}]")), "twice"},
        {"mesh index out of range", "j.gltf", text(replaced(gltf, "\"mesh\": 0}", "\"mesh\": 3}")), "mesh"},
        {"accessor index out of range", "k.gltf", text(replaced(gltf, "\"indices\": 3", "\"indices\": 30")),
         "accessor"},
        {"not JSON", "l.gltf", text("{ \"asset\": "), "glTF"},
        {"truncated GLB header", "m.glb", Bytes(glb.begin(), glb.begin() + 10), "truncated"},
        {"truncated GLB JSON", "n.glb", Bytes(glb.begin(), glb.begin() + 60), "GLB"},
        {"truncated GLB binary chunk", "o.glb", Bytes(glb.begin(), glb.end() - 40), "GLB"},
        {"OBJ face index 0", "p.obj", text(obj + "f 0 1 2\n"), "OBJ"},
        {"OBJ face index beyond the list", "q.obj", text(obj + "f 1 2 99\n"), "beyond the list"},
        {"OBJ relative index beyond the list", "r.obj", text(obj + "f -1 -2 -99\n"), "beyond the list"},
        {"OBJ normal index beyond the list", "s.obj", text(obj + "f 1//1 2//2 3//70\n"), "beyond its list"},
        {"OBJ material library outside", "t.obj", text("mtllib ../secret.mtl\n" + obj), "outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            load(c.fileName, c.bytes);
            ADD_FAILURE() << "loaded";
        } catch (const IllegalFormatException& e) {
            EXPECT_NE(e.getMessage().find(c.reasonPart), std::string::npos) << e.getMessage();
            EXPECT_NE(e.getResources().find(c.fileName), std::string::npos) << e.getResources();
            EXPECT_EQ(e.getComponent(), "halix-3d");
        }
    }
    EXPECT_THROW(loadModelFile(UString((folder + "missing.glb").c_str())), FileNotFoundException);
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
    std::mt19937 random(20261214u);
    const char interesting[] = {'0', '9', '-', '.', '{', '}', '[', ']', '"', ',', ':', 'e', '/', ' ', '\n', '\0',
                                char(0xFF)};
    for (const Source& source : sources) {
        int loaded = 0;
        for (int round = 0; round < 200; ++round) {
            Bytes bytes = source.bytes;
            const int edits = 1 + int(random() % 4);
            for (int e = 0; e < edits && !bytes.empty(); ++e) {
                const size_t at = random() % bytes.size();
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
                    bytes.resize(at);
                    break;
                default: {
                    const std::string big = random() % 2 ? "4294967295" : "-2147483649";
                    bytes.insert(bytes.begin() + long(at), big.begin(), big.end());
                    break;
                }
                }
            }
            SCOPED_TRACE(std::string(source.name) + " round " + std::to_string(round));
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
