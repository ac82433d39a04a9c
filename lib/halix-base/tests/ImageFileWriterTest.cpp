#include "support/ChildProcess.h"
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

namespace {

// Every byte differs from its neighbours, so that misplaced rows, columns or channels show.
std::vector<uint8_t> patternBytes(int width, int height, int channels)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * channels);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>((i * 37 + 11) & 0xFF);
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
// in tests/data/image-writer were written by Image::saveToFile before it went through this writer.
TEST(ImageFileWriterTest, WritesTheBytesEarlierVersionsWrote)
{
    struct Case {
        const char* file;
        ImageSaveFormat format;
        int channels;
    };
    const Case cases[] = {
        {"pattern-rgb.png", ImageSaveFormat::Png, 3}, {"pattern-rgba.png", ImageSaveFormat::Png, 4},
        {"pattern-rgb.bmp", ImageSaveFormat::Bmp, 3}, {"pattern-rgba.bmp", ImageSaveFormat::Bmp, 4},
        {"pattern-rgb.tga", ImageSaveFormat::Tga, 3}, {"pattern-rgba.tga", ImageSaveFormat::Tga, 4},
    };
    HalixTest::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // An odd width, so that rows of 3-byte pixels are not a multiple of 4 bytes.
        const std::vector<uint8_t> pixels = patternBytes(23, 17, c.channels);
        const std::string file = folder / c.file;
        ASSERT_EQ(ImageFileWriter::write(file.c_str(), c.format, 23, 17, c.channels, pixels.data()), 0);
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
        EXPECT_EQ(ImageFileWriter::write(c.file.c_str(), c.format, c.width, 17, 3, c.pixels), c.error);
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
            const int error = ImageFileWriter::write(file.c_str(), format, 64, 64, 3, pixels.data());
            std::_Exit(error == EFBIG && !std::filesystem::exists(file) ? 0 : 1);
        });
        EXPECT_TRUE(result.exitedWith(0));
    }
}
