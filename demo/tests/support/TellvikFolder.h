#pragma once

// Test support for the Tellvik parts: a demo folder whose shader folder holds the production's
// shaders (so parts that name their shader files without a folder find them) and whose other data
// folders link to the build's data beside the test program. Removed with its content on
// destruction; the build's data is never written.

#include "support/TestAudio.h"

#include <Halix/System/File.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Halix {

class TellvikFolder {
public:
    TellvikFolder()
    {
        namespace fs = std::filesystem;
        const fs::path data = fs::path(File::getBasePath().c_str()) / "data";
        root = fs::path(scratch.path()) / "demo";
        fs::create_directories(root / "shaders");
        fs::create_directories(root / "music");
        for (const fs::directory_entry& entry : fs::directory_iterator(data / "shaders" / "tellvik")) {
            fs::create_symlink(entry.path(), root / "shaders" / entry.path().filename());
        }
        fs::create_directory_symlink(data / "shaders" / "halix", root / "shaders" / "halix");
        for (const char* folder : {"textures", "models", "tellvik"}) {
            fs::create_directory_symlink(data / folder, root / folder);
        }
    }

    // The demo folder, ending in "/".
    std::string path() const { return root.string() + "/"; }
    // Copies a file of the tests' data folder into the demo's music folder.
    void addMusicFile(const std::string& name) const
    {
        std::filesystem::copy_file(std::filesystem::path(HALIX_TEST_DATA_DIR) / name, root / "music" / name);
    }

private:
    TestAudio::ScratchFolder scratch;
    std::filesystem::path root;
};

} // namespace Halix
