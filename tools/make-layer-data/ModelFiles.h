#pragma once

// The model files the layer's data folder holds, made from code (no third-party art): a glTF cube
// with one rotation clip ("Cube.glt" + "Cube.bin"), an OBJ box with its material library, and a
// GLB head (a squashed sphere with a nose). The tests of libhalix-3d load and mutate the same
// bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace Halix::LayerData {

using Bytes = std::vector<uint8_t>;

// glTF JSON of the cube; its buffer is the file named `binName` (the bytes of makeCubeBin).
Bytes makeCubeGltf(const std::string& binName);
Bytes makeCubeBin();
// The same cube as one self-contained GLB (JSON and binary chunk), for tests.
Bytes makeCubeGlb();
Bytes makeHeadGlb();
// OBJ box (quads, uvs, normals, a group, mtllib `mtlName`) and its material library.
Bytes makeBoxObj(const std::string& mtlName);
Bytes makeBoxMtl();
// OBJ rowing boat (lofted hull, uvs, no normals), textured with models/tmp/paatti/paatti.jpg.
Bytes makeBoatObj();

} // namespace Halix::LayerData
