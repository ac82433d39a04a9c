#pragma once

// Internal to libhalix-3d: the only user of tinygltf.

#include "loaders/model_data.h"

namespace Halix::loaders {

// Parses glTF 2.0 (JSON text when `binary` is false, GLB otherwise). External buffers and images
// resolve only inside `folder` (no "..", no absolute path); data: URIs are decoded. Every index,
// count, offset and accessor type is checked; any fault -> IllegalFormatException naming
// `fileName` and the reason.
ModelData loadGltf(const std::vector<uint8_t>& bytes, bool binary, const std::string& folder,
                   const UString& fileName);

} // namespace Halix::loaders
