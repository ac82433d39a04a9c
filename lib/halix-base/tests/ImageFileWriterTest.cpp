#include "support/ChildProcess.h"
#include "support/PatternBytes.h"
#include "support/TempFolder.h"

#include <Halix/Image/ImageFileWriter.h>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Halix;
using HalixTest::patternBytes;

namespace {

// Bands of rows of several kinds (flat, horizontal and vertical ramps, a diagonal, noise), so that
// every PNG filter type wins on some row.
std::vector<uint8_t> mixedBytes(int width, int height, int channels)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * channels);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                seed = seed * 1103515245u + 12345u;
                uint8_t value = 0;
                switch ((y / 4) % 5) {
                case 0:
                    value = static_cast<uint8_t>(40 + c);
                    break;
                case 1:
                    value = static_cast<uint8_t>(x * 4 + c * 9);
                    break;
                case 2:
                    value = static_cast<uint8_t>(y * 5 + c * 7);
                    break;
                case 3:
                    value = static_cast<uint8_t>((x + y) * 3 + ((x * y) & 7));
                    break;
                default:
                    value = static_cast<uint8_t>(seed >> 24);
                    break;
                }
                bytes[(static_cast<size_t>(y) * width + x) * channels + c] = value;
            }
        }
    }
    return bytes;
}

std::string readBytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

// Recorded frames and saved images must stay byte for byte what earlier versions wrote: the files
// in tests/data/image-writer were written by Image::saveToFile when it still wrote through the
// stb encoder alone. The mixed pictures make every PNG filter type win on some row; one writer
// writes them all, so a buffer kept from a larger picture must not leak into a smaller one.
TEST(ImageFileWriterTest, WritesTheBytesEarlierVersionsWrote)
{
    struct Case {
        const char* file;
        ImageSaveFormat format;
        int width;
        int height;
        int channels;
        std::vector<uint8_t> (*pixels)(int, int, int);
    };
    const Case cases[] = {
        {"mixed-rgb.png", ImageSaveFormat::Png, 61, 47, 3, &mixedBytes},
        {"mixed-rgba.png", ImageSaveFormat::Png, 61, 47, 4, &mixedBytes},
        // An odd width, so that rows of 3-byte pixels are not a multiple of 4 bytes.
        {"pattern-rgb.png", ImageSaveFormat::Png, 23, 17, 3, &patternBytes},
        {"pattern-rgba.png", ImageSaveFormat::Png, 23, 17, 4, &patternBytes},
        {"pattern-rgb.bmp", ImageSaveFormat::Bmp, 23, 17, 3, &patternBytes},
        {"pattern-rgba.bmp", ImageSaveFormat::Bmp, 23, 17, 4, &patternBytes},
        {"pattern-rgb.tga", ImageSaveFormat::Tga, 23, 17, 3, &patternBytes},
        {"pattern-rgba.tga", ImageSaveFormat::Tga, 23, 17, 4, &patternBytes},
    };
    HalixTest::TempFolder folder;
    ImageFileWriter writer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> pixels = c.pixels(c.width, c.height, c.channels);
        const std::string file = folder / c.file;
        ASSERT_EQ(writer.write(file.c_str(), c.format, c.width, c.height, c.channels, pixels.data()), 0);
        const std::string expected = readBytes(std::string(HALIX_TEST_DATA_DIR) + "/image-writer/" + c.file);
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(readBytes(file) == expected);
    }
}

TEST(ImageFileWriterTest, FailuresGiveTheSystemsReasonAndLeaveNoFile)
{
    HalixTest::TempFolder folder;
    std::filesystem::create_directory(folder / "a-folder.png");
    const std::vector<uint8_t> pixels = patternBytes(23, 17, 3);
    struct Case {
        const char* name;
        std::string file;
        ImageSaveFormat format;
        const uint8_t* pixels;
        int width;
        int error;
    };
    const Case cases[] = {
        {"missing folder", folder / "missing/frame.png", ImageSaveFormat::Png, pixels.data(), 23, ENOENT},
        {"a folder in the file's place", folder / "a-folder.png", ImageSaveFormat::Png, pixels.data(), 23, EISDIR},
        {"unknown format", folder / "unknown", ImageSaveFormat::Unset, pixels.data(), 23, EINVAL},
        {"no pixels", folder / "no-pixels.png", ImageSaveFormat::Png, nullptr, 23, EINVAL},
        {"no width", folder / "no-width.png", ImageSaveFormat::Png, pixels.data(), 0, EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImageFileWriter().write(c.file.c_str(), c.format, c.width, 17, 3, c.pixels), c.error);
        EXPECT_EQ(std::filesystem::is_directory(c.file), c.error == EISDIR);
        EXPECT_EQ(std::filesystem::exists(c.file), c.error == EISDIR);
    }
}

// A write that fails half-way (a full disk, here a file size limit in a child process) is
// reported and the partial file removed.
TEST(ImageFileWriterTest, AWriteFailingHalfWayRemovesThePartialFile)
{
    HalixTest::TempFolder folder;
    const std::vector<uint8_t> pixels = patternBytes(64, 64, 3);
    for (ImageSaveFormat format : {ImageSaveFormat::Png, ImageSaveFormat::Bmp, ImageSaveFormat::Tga}) {
        SCOPED_TRACE(static_cast<int>(format));
        const std::string file = folder / "limited";
        const HalixTest::ChildResult result = HalixTest::runInChild([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{100, 100};
            setrlimit(RLIMIT_FSIZE, &limit);
            const int error = ImageFileWriter().write(file.c_str(), format, 64, 64, 3, pixels.data());
            std::_Exit(error == EFBIG && !std::filesystem::exists(file) ? 0 : 1);
        });
        EXPECT_TRUE(result.exitedWith(0));
    }
}
