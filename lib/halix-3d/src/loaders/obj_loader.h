#pragma once

// Internal to libhalix-3d: the only user of tinyobjloader.

#include "loaders/model_data.h"

namespace Halix::loaders {

// Parses Wavefront OBJ text: polygons fanned into triangles, negative (relative) indices, one
// primitive per group and material. Material libraries and textures resolve only inside `folder`
// (ModelFolder's rule; one outside refuses the model); a texture that cannot be read is kept
// without bytes, its reason in `error`. An index of 0 or beyond its list (the int range included)
// -> IllegalFormatException naming `fileName`.
ModelData loadObj(const std::vector<uint8_t>& bytes, const std::string& folder, const UString& fileName);

} // namespace Halix::loaders
