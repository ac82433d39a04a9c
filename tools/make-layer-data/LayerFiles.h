#pragma once

// Every generated data file of the graphics layer and the demos except the fallback texture:
// procedural textures, the bitmap font texture drawn from the TrueType font, the overlay's icon
// atlases, sky-box faces, the theme, the setup logo, the model files and the music tone.

#include <string>
#include <vector>

namespace Halix::LayerData {

// Writes below `dataFolder` (created as needed). `fontFile` is the TrueType font the bitmap font
// texture is drawn from; it is also copied to fonts/ and gui/fonts/. Returns the failures, one
// text each (empty on success).
std::vector<std::string> writeLayerFiles(const std::string& dataFolder, const std::string& fontFile);

} // namespace Halix::LayerData
