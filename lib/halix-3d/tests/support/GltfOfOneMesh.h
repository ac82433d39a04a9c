#pragma once

// A glTF file of one mesh, for the tests of what a model builds: `primitives` triangle lists, each
// of the same `vertices` positions (all at the origin), drawn through `indices` 16-bit indices when
// that is not 0, the mesh drawn by `nodes` nodes (the scene's roots, or with `underOneRoot` the
// children of one root that draws nothing). Its buffer is the file `bufferName` beside it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace HalixTest {

struct GltfOfOneMesh
{
    std::string json;
    std::vector<uint8_t> buffer;
};

inline GltfOfOneMesh gltfOfOneMesh(std::size_t vertices, std::size_t indices, std::size_t primitives, std::size_t nodes,
                                   const std::string& bufferName, bool underOneRoot = false)
{
    GltfOfOneMesh file;
    file.buffer.assign(vertices * 12, 0);
    // One index at least, so that the index view is whole when no primitive uses it.
    for (std::size_t i = 0; i < std::max<std::size_t>(indices, 1); ++i) {
        file.buffer.push_back(uint8_t(i % 3));
        file.buffer.push_back(0);
    }
    const auto list = [](std::size_t count, const std::string& item) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            text += (i > 0 ? ", " : "") + item;
        }
        return text;
    };
    std::string roots;
    for (std::size_t n = 0; n < nodes; ++n) {
        roots += (n > 0 ? ", " : "") + std::to_string(n + (underOneRoot ? 1 : 0));
    }
    const std::string drawing = list(nodes, R"({"mesh": 0})");
    const std::string positions = std::to_string(vertices * 12);
    file.json = R"({"asset": {"version": "2.0"}, "buffers": [{"byteLength": )" + std::to_string(file.buffer.size()) +
                R"(, "uri": ")" + bufferName + R"("}], "bufferViews": [{"buffer": 0, "byteLength": )" + positions +
                R"(}, {"buffer": 0, "byteOffset": )" + positions + R"(, "byteLength": )" +
                std::to_string(indices > 0 ? indices * 2 : 2) +
                R"(}], "accessors": [{"bufferView": 0, "componentType": 5126, "count": )" + std::to_string(vertices) +
                R"(, "type": "VEC3", "min": [0, 0, 0], "max": [0, 0, 0]}, {"bufferView": 1, "componentType": 5123, )"
                R"("count": )" +
                std::to_string(indices > 0 ? indices : 1) + R"(, "type": "SCALAR"}], "meshes": [{"primitives": [)" +
                list(primitives, indices > 0 ? R"({"attributes": {"POSITION": 0}, "indices": 1})"
                                             : R"({"attributes": {"POSITION": 0}})") +
                R"(]}], "nodes": [)" + (underOneRoot ? R"({"children": [)" + roots + "]}, " + drawing : drawing) +
                R"(], "scenes": [{"nodes": [)" + (underOneRoot ? std::string("0") : roots) + R"(]}], "scene": 0})";
    return file;
}

} // namespace HalixTest
