#pragma once

// Records the first second of one of the productions' demo files (demo/data/<name>.json, copied to
// the build's data folder) with the program itself, headless at 320 x 180, into PNG frames.

#include "support/RunProgram.h"
#include "support/TestAudio.h"

#include <Halix/System/File.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace Halix::TestAudio {

struct RecordResult {
    RunResult run;
    std::size_t frames = 0;
};

// The demo file is copied beside itself (so its folders stay valid) with the general "duration"
// (its first "duration" key) set to 1 s; at the productions' 30 frames per second that records 30
// frames.
inline RecordResult recordFirstSecond(const std::string& demo, const ScratchFolder& folder)
{
    const std::filesystem::path data = std::filesystem::path(File::getBasePath().c_str()) / "data";
    std::string text = readFile((data / demo).string());
    const std::string key = "\"duration\": ";
    const std::size_t at = text.find(key);
    EXPECT_NE(at, std::string::npos) << demo;
    if (at != std::string::npos) {
        text.replace(at, text.find(',', at) - at, key + "1");
    }
    const std::string copy = "record-" + std::to_string(getpid()) + "-" + demo;
    std::ofstream(data / copy, std::ios::binary) << text;

    RecordResult result;
    const std::string recordDir = folder.file("rec");
    result.run = runProgram({"-k", "-U", "-e", "320", "180", "-E", "Png", "-O", recordDir, "-p", "Production", "-i",
                             "data/" + copy},
                            folder);
    result.frames = listFolder(recordDir).size();
    std::filesystem::remove(data / copy);
    return result;
}

// The production demo records 30 frames, exits with 0 and logs no ERROR line.
inline void expectRecordsThirtyFrames(const std::string& demo)
{
    ScratchFolder folder;
    const RecordResult result = recordFirstSecond(demo, folder);
    ASSERT_TRUE(result.run.exited) << result.run.err;
    ASSERT_EQ(result.run.exitCode, 0) << result.run.err;
    EXPECT_EQ(result.frames, 30u);
    EXPECT_EQ(result.run.out.find("ERROR"), std::string::npos) << result.run.out;
}

} // namespace Halix::TestAudio

namespace Halix::TestAudio {

// A demo folder for a part harness whose demo shader folder is a production's own: a fresh
// folder in the build's data folder holding "shaders/" with copies of data/shaders/<production>/
// and links to the engine shaders and the shared textures and models. Removed on destruction.
class ProductionFolder {
public:
    explicit ProductionFolder(const std::string& production)
    {
        const std::filesystem::path data = std::filesystem::path(File::getBasePath().c_str()) / "data";
        folder = data / (production + "-test-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "shaders");
        for (const auto& file : std::filesystem::directory_iterator(data / "shaders" / production)) {
            std::filesystem::copy_file(file.path(), folder / "shaders" / file.path().filename());
        }
        std::filesystem::create_directory_symlink(data / "shaders" / "halix", folder / "shaders" / "halix");
        std::filesystem::create_directory_symlink(data / "textures", folder / "textures");
        std::filesystem::create_directory_symlink(data / "models", folder / "models");
    }
    ~ProductionFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    ProductionFolder(const ProductionFolder&) = delete;
    ProductionFolder& operator=(const ProductionFolder&) = delete;

    // For PartHarness: absolute, ending in "/".
    std::string path() const { return folder.string() + "/"; }

private:
    std::filesystem::path folder;
};

} // namespace Halix::TestAudio
