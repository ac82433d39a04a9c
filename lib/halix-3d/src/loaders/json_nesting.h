#pragma once

// Internal to libhalix-3d: how deep a JSON text nests, measured before a parser that recurses sees it.

#include <cstddef>

namespace Halix::loaders {

// glTF nests a handful of levels; "extras" and "extensions" are free JSON and nest as deep as a
// file likes. tinygltf converts them recursively, so a deep value would overflow the stack.
constexpr std::size_t MaxGltfJsonNesting = 256;

// Whether the arrays and objects of `text` nest deeper than `limit` (brackets inside strings do not
// count). Stops at the first level beyond the limit; a text that is not JSON is not judged
// otherwise (its parser reports that).
bool isJsonNestedDeeperThan(const char* text, std::size_t size, std::size_t limit);

} // namespace Halix::loaders
