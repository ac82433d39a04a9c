#pragma once

// Internal to libhalix-3d: the still encoded images of a model file (embedded in glTF/GLB, or the
// files an OBJ material library names) decoded for its base colour textures.

#include <Halix/Image/Image.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Halix::ModelImageDecoder {

// Decodes `encoded` (any format stb_image reads) into `image` as RGBA. False with the reason when
// the bytes are not a picture or a side is outside 1..maxSide (checked from the header first).
bool decode(const std::vector<uint8_t>& encoded, int maxSide, Image& image, std::string& reason);

} // namespace Halix::ModelImageDecoder
