#pragma once

// Test support for the productions' effects: a demo folder beside the test program whose data
// folders are those the build made (textures, models, the engine shaders) and whose "shaders"
// folder holds the production's own shaders, as the production's demo file names them. Also
// records a production's demo file for a given number of frames.

#include "support/RunProgram.h"

#include <string>

namespace Halix {

class ProductionFolder {
public:
    // data/<production>-test-<pid>/ with links to data/textures, data/models, data/shaders/halix
    // and to every file of data/shaders/<production>/ (nothing of the last when `production` has
    // no shader folder).
    explicit ProductionFolder(const std::string& production);
    ~ProductionFolder();
    ProductionFolder(const ProductionFolder&) = delete;
    ProductionFolder& operator=(const ProductionFolder&) = delete;

    // Absolute, ending in "/".
    const std::string& path() const { return folder; }

private:
    std::string folder;
};

// Records data/<production>.json headless at 320 x 180 into `recordDir` for `frames` frames (a
// copy of the demo file beside it with the duration cut to frames / targetFps).
TestAudio::RunResult recordProduction(const std::string& production, int frames, const std::string& recordDir,
                                      const TestAudio::ScratchFolder& scratch);

} // namespace Halix
