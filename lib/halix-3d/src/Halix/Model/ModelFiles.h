#pragma once

// Internal to libhalix-3d: a model file's contents for the model classes, parsed ahead on another
// thread (PreparedModels) or read now.

#include "loaders/model_data.h"

namespace Halix::modelfiles {

// What PreparedModels kept for `path` while the file is unchanged (its reads noted as made
// here), else loaders::loadModelFile(path); throws as that does.
loaders::ModelData read(const UString& path);

} // namespace Halix::modelfiles
