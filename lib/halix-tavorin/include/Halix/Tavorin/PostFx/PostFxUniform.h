#pragma once

#include <Halix/System/UString.h>

#include <vector>

namespace Halix {

// One uniform of a post-processing node: its name (the key in the node's "uniforms") and its
// numbers in file order. The graph decides how many of them it uses.
struct PostFxUniform {
    UString name;
    std::vector<float> values;
};

} // namespace Halix
