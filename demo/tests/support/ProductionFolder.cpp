/*
 * Builds a per-process demo folder under the data folder that links the shared data and the
 * production's shaders, and removes it on destruction. recordProduction writes a copy of a
 * production's demo file with a shortened duration, runs the player to record it as PNGs into
 * recordDir, and then deletes that copy.
 */
#include "support/ProductionFolder.h"

#include <Halix/System/File.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace Halix {

namespace {

std::filesystem::path dataFolder() { return std::filesystem::path(File::getBasePath().c_str()) / "data"; }

} // namespace

ProductionFolder::ProductionFolder(const std::string& production)
{
    const std::filesystem::path data = dataFolder();
    // The process id in the name keeps concurrent test processes apart; remove_all first clears a
    // folder left behind by an earlier process with the same id.
    const std::filesystem::path root = data / (production + "-test-" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "shaders");
    std::filesystem::create_directory_symlink(data / "textures", root / "textures");
    std::filesystem::create_directory_symlink(data / "models", root / "models");
    std::filesystem::create_directory_symlink(data / "shaders" / "halix", root / "shaders" / "halix");
    // The production's own shaders are linked one by one straight into shaders/, beside the halix
    // link, rather than as a subfolder.
    const std::filesystem::path own = data / "shaders" / production;
    if (std::filesystem::is_directory(own)) {
        for (const auto& entry : std::filesystem::directory_iterator(own)) {
            std::filesystem::create_symlink(entry.path(), root / "shaders" / entry.path().filename());
        }
    }
    folder = root.string() + "/";
}

ProductionFolder::~ProductionFolder()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(folder, ignored);
}

TestAudio::RunResult recordProduction(const std::string& production, int frames, const std::string& recordDir,
                                      const TestAudio::ScratchFolder& scratch)
{
    const std::filesystem::path data = dataFolder();
    std::ifstream in(data / (production + ".json"));
    std::stringstream text;
    text << in.rdbuf();
    // The demo files give "targetFps": 30 and the general section's duration first.
    std::string demo = text.str();
    const std::string key = "\"duration\": ";
    // Only the first "duration": is rewritten; for 30 frames a value of 12 becomes 1.000000.
    const size_t at = demo.find(key);
    if (at != std::string::npos) {
        const size_t value = at + key.size();
        const size_t end = demo.find_first_not_of("0123456789.", value);
        demo.replace(value, end - value, std::to_string(frames / 30.0));
    }
    const std::string name = production + "-record-" + std::to_string(getpid()) + ".json";
    std::ofstream(data / name) << demo;
    TestAudio::RunResult result = TestAudio::runProgram(
        {"-k", "-U", "-e", "320", "180", "-E", "Png", "-O", recordDir, "-p", "Production", "-i", "data/" + name},
        scratch);
    // The copy is removed after the run whatever its result.
    std::filesystem::remove(data / name);
    return result;
}

} // namespace Halix
