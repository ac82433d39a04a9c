#pragma once

// Test support: picture files written by a test into its own temporary folder, and their names as
// a part reads them (relative to the demo's textures folder).

#include <Halix/Image/Image.h>
#include <Halix/Image/RgbaColorf.h>
#include <Halix/Tavorin/Settings/DemoPaths.h>

#include "GlHarness.h"

#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace Halix {

// A fresh folder below the system's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    explicit TempFolder(const std::string& name)
        : folder(std::filesystem::temp_directory_path() /
                 ("halix-" + name + "-" + std::to_string(static_cast<long>(::getpid()))))
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path(const std::string& name = "") const { return (folder / name).string(); }

    // A PNG (or BMP/TGA by `format`) of one colour, `width` x `height`.
    std::string writeImage(const std::string& name, int width, int height, const RgbaColorf& color,
                           ImageSaveFormat format = ImageSaveFormat::Png) const
    {
        Image image;
        image.create(width, height, true, AspectRatio(), color);
        const std::string file = path(name);
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        image.saveToFile(file.c_str(), format, false);
        return file;
    }

    void writeText(const std::string& name, const std::string& text) const
    {
        FILE* out = std::fopen(path(name).c_str(), "wb");
        if (out != nullptr) {
            std::fwrite(text.data(), 1, text.size(), out);
            std::fclose(out);
        }
    }

private:
    std::filesystem::path folder;
};

// With HALIX_TEST_FRAMES set to a folder, the frame is kept there as <name>.png for a look.
inline void keepFrame(GlHarness& harness, const std::string& name)
{
    if (const char* folder = std::getenv("HALIX_TEST_FRAMES")) {
        harness.savePng(std::string(folder) + "/" + name + ".png");
    }
}

// The depth and blend state a part leaves behind.
struct PartState {
    bool depthTest = false;
    GLint depthFunc = 0;
    GLboolean depthWrite = GL_FALSE;
    bool blend = false;
    GLint blendEquation = 0;

    static PartState read()
    {
        PartState state;
        state.depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
        glGetIntegerv(GL_DEPTH_FUNC, &state.depthFunc);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &state.depthWrite);
        state.blend = glIsEnabled(GL_BLEND) == GL_TRUE;
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &state.blendEquation);
        return state;
    }
};

// `file` as a name below the demo's textures folder ("../../.." as needed).
inline std::string relativeToTextures(const DemoPaths& paths, const std::string& file)
{
    return std::filesystem::path(file).lexically_relative(paths.pathTextures().c_str()).generic_string();
}

} // namespace Halix
