#pragma once

// Internal to libhalix-3d: a model file's contents for the model classes, parsed ahead on another
// thread (PreparedModels) or read now.

#include "loaders/model_data.h"

#include <string>

namespace Halix::modelfiles {

// What PreparedModels kept for `path` while the file is unchanged (its reads noted as made
// here), else loaders::loadModelFile(path); throws as that does.
loaders::ModelData read(const UString& path);

// The line that says the model `path` could not be loaded, with the loader's `message`.
UString getLoadFailureText(const UString& path, const std::string& message);
// The line that says the base colour image `source` of the model `path` could not be used:
// `what` ("Cannot decode") and the reason.
UString getImageFailureText(const char* what, const UString& path, const loaders::ModelImage& source,
                            const std::string& reason);

} // namespace Halix::modelfiles
