#pragma once

// Internal to libhalix-3d: a model file's contents for the model classes, parsed ahead on another
// thread (PreparedModels) or read now.

#include "loaders/model_data.h"

#include <Halix/Render/Vao.h>

#include <memory>
#include <string>
#include <vector>

namespace Halix::modelfiles {

// The vertex arrays' uploads of a model: for each mesh, one per primitive (null for a primitive
// without indices).
using Uploads = std::vector<std::vector<std::shared_ptr<const VaoUpload>>>;

// What PreparedModels kept for `path` while the file is unchanged (its reads noted as made
// here), with `uploads` (when given) the arrays uploaded ahead, if any and complete; else
// loaders::loadModelFile(path); throws as that does.
loaders::ModelData read(const UString& path, Uploads* uploads = nullptr);

// The line that says the model `path` could not be loaded, with the loader's `message`.
UString getLoadFailureText(const UString& path, const std::string& message);
// The line that says the base colour image `source` of the model `path` could not be used:
// `what` ("Cannot decode") and the reason.
UString getImageFailureText(const char* what, const UString& path, const loaders::ModelImage& source,
                            const std::string& reason);

} // namespace Halix::modelfiles
