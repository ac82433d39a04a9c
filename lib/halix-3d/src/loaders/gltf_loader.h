#pragma once

// Internal to libhalix-3d: the only user of tinygltf.

#include "loaders/model_data.h"

namespace Halix::loaders {

// Parses glTF 2.0 (JSON text when `binary` is false, GLB otherwise). External buffers and images
// resolve only inside `folder` (ModelFolder's rule; one outside refuses the model); data: URIs are
// decoded. An external image that cannot be read is kept without bytes, its reason in `error`.
// Every index, count, offset and accessor type is checked; any fault -> IllegalFormatException
// naming `fileName` and the reason.
ModelData loadGltf(const std::vector<uint8_t>& bytes, bool binary, const std::string& folder,
                   const UString& fileName);

} // namespace Halix::loaders
