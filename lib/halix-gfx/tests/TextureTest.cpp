/*
 * Checks Texture::isSupportedByFileExtension against a table of paths: only the last extension of
 * the file name counts, in any letter case. Dots in folder names and a trailing second extension
 * do not make a file supported.
 */
#include <Halix/Gpu/Texture.h>

#include <gtest/gtest.h>

using namespace Halix;

TEST(TextureTest, SupportedExtensions)
{
    const struct {
        const char* path;
        bool supported;
    } cases[] = {{"a.png", true},      {"a.JPG", true},   {"dir.v2/a.Jpeg", true}, {"a.bmp", true},
                 {"a.tga", true},      {"a.gif", true},   {"a.psd", true},         {"a.ppm", true},
                 {"a.pgm", true},      {"a.webp", false}, {"a", false},            {"dir.png/a", false},
                 {"a.png.txt", false}};
    for (const auto& c : cases) {
        // Streaming the path into the failure message names the case that failed.
        EXPECT_EQ(Texture::isSupportedByFileExtension(c.path), c.supported) << c.path;
    }
}
