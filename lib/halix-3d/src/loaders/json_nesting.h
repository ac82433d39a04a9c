#pragma once

// Internal to libhalix-3d: how deep a JSON text nests, measured before a parser that recurses sees it,
// and how many nodes and primitives a glTF file's JSON lists, counted before a parser builds them.

#include <cstddef>
#include <cstdint>

namespace Halix::loaders {

// glTF nests a handful of levels; "extras" and "extensions" are free JSON and nest as deep as a
// file likes. tinygltf converts them recursively, so a deep value would overflow the stack.
constexpr std::size_t MaxGltfJsonNesting = 256;

// Whether the arrays and objects of `text` nest deeper than `limit` (brackets inside strings do not
// count). Stops at the first level beyond the limit; a text that is not JSON is not judged
// otherwise (its parser reports that).
bool isJsonNestedDeeperThan(const char* text, std::size_t size, std::size_t limit);

struct GltfJsonCounts
{
    std::uint64_t nodes = 0;      // elements of the root's "nodes"
    std::uint64_t primitives = 0; // elements of the "primitives" of the root's "meshes", all together
};

// Counts them from the text alone (a key as written, escapes and all). tinygltf takes close to a
// kilobyte for each, so that a file of millions would take gigabytes before it could be refused.
// A text that is not JSON is not judged otherwise.
GltfJsonCounts countGltfJson(const char* text, std::size_t size);

} // namespace Halix::loaders
