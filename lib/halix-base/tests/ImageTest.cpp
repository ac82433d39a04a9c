/*
 * Exercises Image end to end: creating from a colour, from memory or from a file, saving and
 * reloading, pixel access, flips, clipped copies, copies and moves, aspect ratios and text forms.
 * Each refusal is checked for its exception type, message and resources, and the image is usually
 * checked to still be uncreated afterwards. The fixture gives each test its own temporary folder,
 * made in SetUp and removed in TearDown. Helpers build repeatable images from patternBytes, read a
 * buffer back, slice single pixels, and write small picture headers so that the loader's size
 * limits can be reached without large files.
 */
#include "support/PatternBytes.h"

#include <Halix/Image/Image.h>
#include <Halix/System/Exceptions.h>

#include "support/MeasuredChild.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Halix;
using HalixTest::patternBytes;

namespace {

// Builds an image from patternBytes with 3 or 4 channels. Tests call patternBytes again with the
// same size, channel count and seed to get the bytes they compare against.
Image patternImage(int width, int height, bool alpha, int seed = 11)
{
    const std::vector<uint8_t> bytes = patternBytes(width, height, alpha ? 4 : 3, seed);
    Image image;
    image.createFromMemory(width, height, alpha, bytes.data(), AspectRatio());
    return image;
}

// Copies width x height x bytes-per-pixel bytes, multiplied in size_t. A destroyed image keeps its
// resolution but has a null buffer, so this is only for images that hold pixels.
std::vector<uint8_t> pixelBytes(Image& image)
{
    const Vector2i size = image.getResolutioni();
    const uint8_t* data = image.getPixelData();
    return std::vector<uint8_t>(data, data + static_cast<size_t>(size.x) * size.y * image.getBytesPerPixel());
}

// The buffer is row-major with no row padding: for width 4 and 4 bytes per pixel, (3, 2) starts at
// byte (2 * 4 + 3) * 4 = 44. The 64-bit positions let the copy checks pass offsets computed from
// extreme ints.
std::vector<uint8_t> pixelAt(const std::vector<uint8_t>& bytes, int width, int bytesPerPixel, int64_t x, int64_t y)
{
    const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>((y * width + x) * bytesPerPixel);
    return std::vector<uint8_t>(begin, begin + bytesPerPixel);
}

class ImageTest : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable string. A fatal
    // failure here keeps the test body from running.
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "halix-image-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    // remove_all also takes away whatever a test leaves behind, such as the FIFO, the folder named
    // like a picture and the file with mode 0.
    void TearDown() override { std::filesystem::remove_all(folder); }

    UString path(const char* name) const { return UString((folder / name).string().c_str()); }

    std::filesystem::path folder;
};

} // namespace

TEST_F(ImageTest, SavedFilesLoadWithEqualPixels)
{
    struct Case {
        const char* name;
        ImageSaveFormat format;
        bool alpha;
        bool dropAlpha;
    };
    const Case cases[] = {
        {"png-rgb", ImageSaveFormat::Png, false, false},
        {"png-rgba", ImageSaveFormat::Png, true, false},
        {"png-rgba-drop-alpha", ImageSaveFormat::Png, true, true},
        {"bmp-rgb", ImageSaveFormat::Bmp, false, false},
        {"bmp-rgba", ImageSaveFormat::Bmp, true, false},
        {"bmp-rgba-drop-alpha", ImageSaveFormat::Bmp, true, true},
        {"tga-rgb", ImageSaveFormat::Tga, false, false},
        {"tga-rgba", ImageSaveFormat::Tga, true, false},
        {"tga-rgba-drop-alpha", ImageSaveFormat::Tga, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An odd width, so that rows of 3-byte pixels are not a multiple of 4 bytes.
        Image original = patternImage(7, 5, c.alpha);
        const UString file = path(c.name);
        EXPECT_TRUE(original.saveToFile(file, c.format, c.dropAlpha));

        // Dropping alpha writes a 3-channel file, so only a picture saved with its alpha kept is
        // loaded back as RGBA.
        const bool loadAlpha = c.alpha && !c.dropAlpha;
        Image loaded;
        EXPECT_TRUE(loaded.createFromFile(file, loadAlpha, AspectRatio()));
        EXPECT_EQ(loaded.getResolutioni().x, 7);
        EXPECT_EQ(loaded.getResolutioni().y, 5);
        EXPECT_EQ(loaded.getBytesPerPixel(), loadAlpha ? 4 : 3);
        EXPECT_EQ(loaded.getSourceFileName(), file);

        // All three formats are expected to round-trip exactly. With dropAlpha the expected bytes
        // are the RGBA bytes with every fourth byte removed: 7 x 5 pixels go from 140 bytes to
        // 105.
        std::vector<uint8_t> expected = pixelBytes(original);
        if (c.dropAlpha) {
            std::vector<uint8_t> rgb;
            for (size_t i = 0; i < expected.size(); i += 4) {
                rgb.insert(rgb.end(), expected.begin() + i, expected.begin() + i + 3);
            }
            expected = rgb;
        }
        EXPECT_EQ(pixelBytes(loaded), expected);
    }
}

// The decoder delivers what was asked for, whatever the file holds: a grey-and-alpha file fills
// the whole RGB or RGBA buffer.
TEST_F(ImageTest, LoadConvertsToRequestedChannels)
{
    const UString file(HALIX_TEST_DATA_DIR "/grey-alpha-3x2.png");
    const uint8_t grey[6] = {0, 128, 255, 10, 30, 50};
    const uint8_t alpha[6] = {255, 64, 0, 20, 40, 60};

    Image rgb;
    rgb.createFromFile(file, false, AspectRatio());
    Image rgba;
    rgba.createFromFile(file, true, AspectRatio());

    std::vector<uint8_t> expectedRgb;
    std::vector<uint8_t> expectedRgba;
    // Grey is copied into R, G and B; the alpha byte is added only for the RGBA load.
    for (int i = 0; i < 6; ++i) {
        expectedRgb.insert(expectedRgb.end(), {grey[i], grey[i], grey[i]});
        expectedRgba.insert(expectedRgba.end(), {grey[i], grey[i], grey[i], alpha[i]});
    }
    EXPECT_EQ(pixelBytes(rgb), expectedRgb);
    EXPECT_EQ(pixelBytes(rgba), expectedRgba);
    // No ratio is given, so the target ratio is derived from the loaded 3 x 2 size.
    EXPECT_EQ(rgba.getAspectRatioTarget().name, UString("3:2"));
}

TEST_F(ImageTest, LoadFailures)
{
    Image missing;
    const UString missingName(HALIX_TEST_DATA_DIR "/no-such-picture.png");
    try {
        missing.createFromFile(missingName, false, AspectRatio());
        FAIL() << "no exception";
    } catch (const FileNotFoundException& e) {
        // A missing file gives a plain message with the path as the resources, and the image stays
        // uncreated.
        EXPECT_EQ(e.getMessage(), "Cannot load image");
        EXPECT_EQ(e.getResources(), missingName.c_str());
    }
    EXPECT_FALSE(missing.isCreated());

    Image text;
    const UString textName(HALIX_TEST_DATA_DIR "/not-an-image.txt");
    try {
        text.createFromFile(textName, true, AspectRatio());
        FAIL() << "no exception";
    } catch (const IllegalFormatException& e) {
        // Only the prefix is fixed; the rest is the decoder's own reason, which only has to be
        // there.
        const std::string prefix = "Failed to load file. Reason: ";
        EXPECT_EQ(e.getMessage().substr(0, prefix.size()), prefix);
        EXPECT_GT(e.getMessage().size(), prefix.size()) << "the decoder's reason is missing";
        EXPECT_EQ(e.getResources(), textName.c_str());
    }
    EXPECT_FALSE(text.isCreated());
    EXPECT_EQ(text.toString(), UString("<uninitialized>"));
}

// What is not a regular file is refused before it is opened (a FIFO, say as EgaJs's start image,
// used to block the open) and says what it is.
TEST_F(ImageTest, LoadRefusesWhatIsNotARegularFile)
{
    const UString fifo = path("start.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const UString folder = path("folder.png");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // A FIFO and a folder get different messages, and both are reported as FileNotFoundException.
    for (const auto& [name, message] : {std::pair<UString, std::string>{fifo, "Cannot load image: it is not a regular file"},
                                        {folder, "Cannot load image: it is a folder"}}) {
        SCOPED_TRACE(name.c_str());
        Image image;
        try {
            image.createFromFile(name, false, AspectRatio());
            ADD_FAILURE() << "no exception";
        } catch (const FileNotFoundException& e) {
            EXPECT_EQ(e.getMessage(), message);
            EXPECT_EQ(e.getResources(), name.c_str());
        }
        EXPECT_FALSE(image.isCreated());
    }
}

namespace {

// Writes the low `count` bytes of value, least significant first, starting at `at`. For example,
// 54 in 4 bytes gives 54, 0, 0, 0. The string must already be long enough.
void putLittleEndian(std::string& bytes, size_t at, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// 100 bytes: a 24-bit picture header asking for width x height pixels, and almost no pixels.
std::string tinyPictureFile(const std::string& format, uint32_t width, uint32_t height)
{
    // Fields that are not set stay zero, so the rest of the header and the few bytes after it are
    // zeros.
    std::string bytes(100, '\0');
    if (format == "bmp") {
        bytes[0] = 'B';
        bytes[1] = 'M';
        putLittleEndian(bytes, 2, 100, 4);   // file size
        putLittleEndian(bytes, 10, 54, 4);   // offset of the pixels
        putLittleEndian(bytes, 14, 40, 4);   // info header size
        putLittleEndian(bytes, 18, width, 4);
        putLittleEndian(bytes, 22, height, 4);
        putLittleEndian(bytes, 26, 1, 2);    // planes
        putLittleEndian(bytes, 28, 24, 2);   // bits per pixel
    } else {
        bytes[2] = 2;                        // uncompressed true colour
        putLittleEndian(bytes, 12, width, 2);
        putLittleEndian(bytes, 14, height, 2);
        bytes[16] = 24;                      // bits per pixel
    }
    return bytes;
}

} // namespace

// A header asking for more than 16384 pixels on a side is refused before anything is decoded.
TEST_F(ImageTest, LoadRefusesPicturesLargerThan16384PixelsOnASide)
{
    const struct {
        const char* name;
        const char* format;
        uint32_t width;
        uint32_t height;
        bool loads;
    } cases[] = {
        {"huge", "bmp", 19205, 16387, false},
        {"wide", "bmp", 16385, 1, false},
        {"tall", "tga", 1, 16385, false},
        {"widest", "tga", 16384, 1, true},
        {"tallest", "bmp", 1, 16384, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UString file = path((std::string(c.name) + "." + c.format).c_str());
        {
            // The pictures that load hold their (padded) rows; the others are refused from the header.
            std::ofstream stream(file.c_str(), std::ios::binary);
            // Loadable files get width x height x 4 extra zero bytes. That covers their rows: a 1
            // x 16384 BMP has 3-byte rows padded to 4, which is 65536 bytes in all.
            stream << tinyPictureFile(c.format, c.width, c.height)
                   << std::string(c.loads ? size_t(c.width) * c.height * 4 : 0, '\0');
        }
        Image image;
        if (c.loads) {
            EXPECT_TRUE(image.createFromFile(file, true, AspectRatio()));
            EXPECT_EQ(image.getResolutioni().x, static_cast<int>(c.width));
            EXPECT_EQ(image.getResolutioni().y, static_cast<int>(c.height));
            continue;
        }
        try {
            image.createFromFile(file, true, AspectRatio());
            ADD_FAILURE() << "no exception";
        } catch (const IllegalFormatException& e) {
            // The message gives both declared sides, whichever of them is over the limit.
            EXPECT_EQ(e.getMessage(), "Failed to load file. Reason: picture of " + std::to_string(c.width) + " x " +
                                          std::to_string(c.height) + " pixels, larger than 16384 on a side");
            EXPECT_EQ(e.getResources(), file.c_str());
        }
        EXPECT_FALSE(image.isCreated());
    }
}

// `value` in `count` bytes, most significant first (PNG and JPEG fields).
std::string mostSignificantFirst(uint32_t value, int count)
{
    std::string bytes;
    // Writes the low `count` bytes of value, most significant first. For example, 13 in 4 bytes
    // gives 0, 0, 0, 13.
    for (int i = count - 1; i >= 0; --i) {
        bytes += char((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// A PNG's signature and header chunk (8-bit samples of `colourType`, or 16-bit), then the start of
// an IDAT chunk of `idatBytes`; the bytes after it are the file's.
std::string pngStart(uint32_t side, int depth, uint32_t idatBytes)
{
    // The 8-byte signature is followed by a 13-byte IHDR chunk: width and height both `side`, bit
    // depth `depth`, colour type 6 (RGBA), then three zero bytes for compression, filter and
    // interlace. Four zero bytes take the place of the chunk's CRC, and then come the IDAT length
    // and type.
    return std::string("\x89PNG\r\n\x1A\n", 8) + mostSignificantFirst(13, 4) + "IHDR" + mostSignificantFirst(side, 4) +
           mostSignificantFirst(side, 4) + char(depth) + char(6) + std::string(3, '\0') + std::string(4, '\0') +
           mostSignificantFirst(idatBytes, 4) + "IDAT";
}

// A baseline JPEG's start of frame of three components; the bytes after it are the file's.
std::string jpegStart(uint32_t side)
{
    return std::string("\xFF\xD8\xFF\xC0\x00\x11\x08", 7) + mostSignificantFirst(side, 2) +
           mostSignificantFirst(side, 2) + std::string("\x03\x01\x11\x00\x02\x11\x00\x03\x11\x00", 10);
}

// A picture file is read past its first 16 MB only when the header there allows its size: what its
// format can need for the declared picture, plus 64 MB of metadata. Files of zeros and a small
// header in front of gigabytes are refused without reading them (sparse here): the refusal takes
// the first 16 MB, not the file. (These were read whole, up to 2 GB, and 2.8 GB for the PNG.)
TEST_F(ImageTest, LoadReadsAFileOnlyUpToWhatItsHeaderAllows)
{
    // The allowed sizes are format need plus 64 MB. For example, a 16384 x 16384 JPEG has
    // 268435456 pixels, and 3 samples at 5/4 byte each make 1006632960 bytes; adding 67108864
    // gives 1073741824. For the 10x10 BMP, 67109664 is 67108864 plus 800. The first case's limit
    // is INT_MAX, and the zeros case's head is 16 MB, 16777216 bytes.
    const int64_t megabyte = int64_t(1) << 20;
    const struct
    {
        const char* name;
        std::string start;
        int64_t size;
        const char* reason; // null: loads
    } cases[] = {
        {"beyond what the decoder takes", "", int64_t(4) << 30,
         "it is 4294967296 bytes, more than the 2147483647 allowed"},
        {"zeros", "", 100 * megabyte,
         "it is 104857600 bytes, with no picture header in its first 16777216 bytes (unknown image type)"},
        {"a 10x10 header in front", tinyPictureFile("bmp", 10, 10), 100 * megabyte,
         "it is 104857600 bytes, more than the 67109664 allowed for its declared 10x10 picture"},
        // 5/4 byte per sample.
        {"a 16384x16384 JPEG header in front of 1.5 GB of zeros", jpegStart(16384), 1500000000,
         "it is 1500000000 bytes, more than the 1073741824 (1024 MB) allowed for its declared 16384x16384 picture"},
        // Its rows of RGBA at 9/8.
        {"a 16384x16384 PNG with 1.9 GB of IDAT", pngStart(16384, 8, 1900000000u), 1900000100,
         "it is 1900000100 bytes, more than the 1275345920 allowed for its declared 16384x16384 picture"},
        {"a 16384x16384 PNG of 16-bit samples", pngStart(16384, 16, 1000000000u), 1000000100,
         "it is 1000000100 bytes, for its declared 16384x16384 picture of 16-bit samples, too large to decode"},
        // 18 MB of rows: past the head, within the bound.
        {"a 3000x2000 picture", tinyPictureFile("bmp", 3000, 2000), 54 + 3000 * 2000 * 3, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UString file = path("picture.bmp");
        // Writes the header, then resize_file pads the file with zero bytes up to the case's size.
        // Every case reuses the same file name, truncated each time.
        std::ofstream(file.c_str(), std::ios::binary | std::ios::trunc) << c.start;
        std::filesystem::resize_file(file.c_str(), std::uintmax_t(c.size));
        // The lambda's result becomes run.outcome: the width when the load succeeds, otherwise the
        // message and resources of the IoErrorException caught.
        const HalixTest::MeasuredRun run = HalixTest::runMeasured([&]() -> std::string {
            Image image;
            try {
                image.createFromFile(file, false, AspectRatio());
                return "loaded " + std::to_string(image.getResolutioni().x);
            } catch (const IoErrorException& e) {
                return e.getMessage() + " | " + e.getResources();
            }
        });
        if (c.reason == nullptr) {
            EXPECT_EQ(run.outcome, "loaded 3000");
            continue;
        }
        EXPECT_EQ(run.outcome, std::string("Cannot load image: ") + c.reason + " | " + file.c_str());
#if !defined(__SANITIZE_ADDRESS__)
        // (The address sanitizer's quarantine keeps what was freed: its figure tells nothing.)
        EXPECT_LT(run.peakGrowthKb, 2 * 16 * 1024 + 8 * 1024) << "the first 16 MB at most";
#endif
    }
}

// Tests run as root, for whom a file's mode does not count: the child acts as an unprivileged user.
TEST_F(ImageTest, LoadSaysWhyAFileThatIsThereCannotBeRead)
{
    const UString file = path("unreadable.png");
    std::ofstream(file.c_str()) << "x";
    // Mode 0 denies even the owner read access. The folder made by mkdtemp is 0700, so it is
    // opened to 0755 for the unprivileged child to reach the file.
    ASSERT_EQ(chmod(file.c_str(), 0), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
                std::_Exit(2);
            }
            Image image;
            try {
                image.createFromFile(file, false, AspectRatio());
            } catch (const FileNotFoundException& e) {
                std::fprintf(stderr, "%s\n", e.getMessage().c_str());
                // Exit code 0 passes only on this exact message. Code 2 means the user could not
                // be switched, 3 a different message, and 1 no exception at all; the empty pattern
                // accepts any standard error.
                std::_Exit(e.getMessage() == "Cannot load image: Permission denied" ? 0 : 3);
            }
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(0), "");
}

namespace {

std::string readFile(const char* name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// The decoder builds a JPEG Huffman table without checking that its code counts add up to at most
// 256 and writes past the table when they do not: such a file is refused before decoding.
TEST_F(ImageTest, LoadRefusesJpegHuffmanTablesTheDecoderWouldOverrun)
{
    const std::string jpeg = readFile(HALIX_TEST_DATA_DIR "/colours-2x2.jpg");
    ASSERT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
    std::string oversized = jpeg;
    // The first DHT marker is found. Past it come the 2-byte marker, a 2-byte length and one
    // class/id byte, so offset 5 is the first of the 16 code counts.
    const size_t table = oversized.find("\xFF\xC4");
    ASSERT_NE(table, std::string::npos);
    oversized[table + 5] = '\xFF'; // the first code count: 255 + 12 codes
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"a sound file", jpeg, true},
        {"its first table raised to 267 codes", oversized, false},
        {"a table of 272 codes cut off after nine bytes", std::string("\xFF\xD8\xFF\xC4\x01\x11\x00\xFF\x11", 9), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UString file = path("picture.jpg");
        std::ofstream(file.c_str(), std::ios::binary | std::ios::trunc) << c.bytes;
        Image image;
        if (c.loads) {
            // The unaltered file must load as 2 x 2, so the raised count alone causes the refusal
            // in the next case.
            EXPECT_TRUE(image.createFromFile(file, false, AspectRatio()));
            EXPECT_EQ(image.getResolutioni().toString(), UString("(2, 2)"));
            continue;
        }
        try {
            image.createFromFile(file, false, AspectRatio());
            ADD_FAILURE() << "no exception";
        } catch (const IllegalFormatException& e) {
            EXPECT_EQ(e.getMessage(), "Failed to load file. Reason: bad DHT header");
            EXPECT_EQ(e.getResources(), file.c_str());
        }
        EXPECT_FALSE(image.isCreated());
    }
}

TEST_F(ImageTest, SaveFailures)
{
    Image image = patternImage(2, 2, true);
    // Unset, Size and a value past the enumerators all throw before any file is created, with
    // empty resources.
    for (ImageSaveFormat format : {ImageSaveFormat::Unset, ImageSaveFormat::Size, static_cast<ImageSaveFormat>(9)}) {
        const UString file = path("unknown-format");
        try {
            image.saveToFile(file, format, false);
            FAIL() << "no exception";
        } catch (const IllegalParametersException& e) {
            EXPECT_EQ(e.getMessage(), "Unknown ImageSaveFormat");
            EXPECT_EQ(e.getResources(), "");
        }
        EXPECT_FALSE(std::filesystem::exists(file.c_str()));
    }

    const UString unwritable = path("missing-folder/frame.png");
    try {
        // A missing folder makes the save throw IoErrorException, with the writer's reason after
        // the prefix and the path as the resources.
        image.saveToFile(unwritable, ImageSaveFormat::Png, false);
        FAIL() << "no exception";
    } catch (const IoErrorException& e) {
        const std::string prefix = "Failed to save file. Reason: ";
        EXPECT_EQ(e.getMessage().substr(0, prefix.size()), prefix);
        EXPECT_EQ(e.getResources(), unwritable.c_str());
    }
}

// A destroyed image keeps its resolution but has no buffer: nothing may reach the missing pixels.
TEST_F(ImageTest, DestroyedImage)
{
    Image image = patternImage(4, 4, false);
    image.destroy();
    EXPECT_FALSE(image.isCreated());
    EXPECT_EQ(image.getResolutioni().x, 4);
    EXPECT_EQ(image.getBytesPerPixel(), 3);
    EXPECT_EQ(image.getPixelData(), nullptr);

    // setPixel quietly does nothing outside the bounds, while getPixel throws. The bounds are
    // reported as 0 x 0 even though getResolutioni still says 4.
    image.setPixel(1, 1, RgbaColorf{1, 1, 1, 1});
    try {
        image.getPixel(1, 1);
        FAIL() << "no exception";
    } catch (const IllegalParametersException& e) {
        EXPECT_EQ(e.getMessage(), "Given position out of bounds. position=(1, 1), bounds=(0, 0), [0 x 0]");
    }
    const UString file = path("destroyed.png");
    try {
        image.saveToFile(file, ImageSaveFormat::Png, false);
        FAIL() << "no exception";
    } catch (const IoErrorException& e) {
        EXPECT_EQ(e.getMessage(), "Failed to save file. Reason: no pixel data");
        EXPECT_EQ(e.getResources(), file.c_str());
    }
    EXPECT_FALSE(std::filesystem::exists(file.c_str()));

    // Copy construction and copy assignment of a destroyed image give uncreated images with null
    // buffers, instead of reading the missing pixels.
    Image copied(image);
    EXPECT_FALSE(copied.isCreated());
    EXPECT_EQ(copied.getPixelData(), nullptr);
    Image assigned;
    assigned = image;
    EXPECT_FALSE(assigned.isCreated());
    EXPECT_EQ(assigned.getPixelData(), nullptr);
}

TEST_F(ImageTest, ClearConvertsComponentsToBytes)
{
    struct Case {
        const char* name;
        bool alpha;
        RgbaColorf color;
        std::vector<uint8_t> pixel;
    };
    // Each component is multiplied by 255 and truncated: 0.5 gives 127.5, stored as 127, and 0.25
    // gives 63.75, stored as 63.
    const Case cases[] = {
        {"rgb", false, {1.0f, 0.5f, 0.0f, 1.0f}, {255, 127, 0}},
        {"rgba", true, {0.2f, 0.4f, 0.6f, 0.8f}, {51, 102, 153, 204}},
        // No clamping: the low 8 bits of the truncated product (510, -255); NaN gives 0.
        {"out-of-range", true, {2.0f, -1.0f, NAN, 0.25f}, {254, 1, 0, 63}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        image.create(3, 2, c.alpha, AspectRatio(), c.color);
        const std::vector<uint8_t> bytes = pixelBytes(image);
        ASSERT_EQ(bytes.size(), 6 * c.pixel.size());
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(pixelAt(bytes, 3, image.getBytesPerPixel(), i % 3, i / 3), c.pixel) << "pixel " << i;
        }
    }

    Image image;
    image.create(2, 2, false, AspectRatio(), RgbaColorf{1.0f, 0.5f, 0.0f, 0.3f});
    // Reading back divides the byte by 255, so the 0.5 written returns as 127 / 255 = 0.49803922.
    // The 0.3 alpha was never stored in the RGB image.
    const RgbaColorf read = image.getPixel(1, 1);
    EXPECT_FLOAT_EQ(read.r, 1.0f);
    EXPECT_FLOAT_EQ(read.g, 0.49803922f);
    EXPECT_FLOAT_EQ(read.b, 0.0f);
    EXPECT_FLOAT_EQ(read.a, 1.0f) << "pixels without alpha read as opaque";
}

TEST_F(ImageTest, PixelAccessInsideAndOutside)
{
    Image image;
    image.create(4, 4, true, AspectRatio(), RgbaColorf{0, 0, 0, 0});
    // 0.2 and 0.6 become 51 and 153, which divide back by 255 to exactly 0.2 and 0.6, so these two
    // survive the round trip.
    image.setPixel(3, 2, RgbaColorf{1.0f, 0.0f, 0.2f, 0.6f});
    const std::vector<uint8_t> expected = {255, 0, 51, 153};
    EXPECT_EQ(pixelAt(pixelBytes(image), 4, 4, 3, 2), expected) << "pixel (x, y) starts at byte (x + y * width) * 4";
    const RgbaColorf read = image.getPixel(3, 2);
    EXPECT_FLOAT_EQ(read.b, 0.2f);
    EXPECT_FLOAT_EQ(read.a, 0.6f);

    const std::vector<uint8_t> before = pixelBytes(image);
    struct Case {
        const char* name;
        int x;
        int y;
        const char* message;
    };
    // Each position outside is first written with setPixel, which must change nothing, then read
    // with getPixel, which must throw. INT_MIN and INT_MAX must not wrap into bounds.
    const Case outside[] = {
        {"left", -1, 0, "Given position out of bounds. position=(-1, 0), bounds=(0, 0), [4 x 4]"},
        {"right", 4, 0, "Given position out of bounds. position=(4, 0), bounds=(0, 0), [4 x 4]"},
        {"above", 0, -1, "Given position out of bounds. position=(0, -1), bounds=(0, 0), [4 x 4]"},
        {"below", 5, 7, "Given position out of bounds. position=(5, 7), bounds=(0, 0), [4 x 4]"},
        {"far", INT_MIN, INT_MAX, "Given position out of bounds. position=(-2147483648, 2147483647), bounds=(0, 0), [4 x 4]"},
    };
    for (const Case& c : outside) {
        SCOPED_TRACE(c.name);
        image.setPixel(c.x, c.y, RgbaColorf{1, 1, 1, 1});
        try {
            image.getPixel(c.x, c.y);
            FAIL() << "no exception";
        } catch (const IllegalParametersException& e) {
            EXPECT_EQ(e.getMessage(), c.message);
            EXPECT_EQ(e.getResources(), "");
            EXPECT_EQ(e.getComponent(), "halix-base");
        }
    }
    EXPECT_EQ(pixelBytes(image), before);
}

TEST_F(ImageTest, SizeOutOfRangeIsRefusedBeforeAllocating)
{
    struct Case {
        const char* name;
        int width;
        int height;
        bool alpha;
        const char* resources;
    };
    // 32768 x 16384 x 4 is 2^31 bytes, one past INT_MAX. 65536 x 65536 is 2^32, which is 0 in 32
    // bits. -2 x -2 gives a positive product, yet is still refused for its negative sides.
    const Case cases[] = {
        {"negative-width", -1, 10, false, "(-1, 10)"},
        {"negative-height", 10, -3, true, "(10, -3)"},
        {"both-negative-product-positive", -2, -2, false, "(-2, -2)"},
        {"exactly-2^31-bytes", 32768, 16384, true, "(32768, 16384)"},
        {"wraps-in-32-bits", 65536, 65536, false, "(65536, 65536)"},
        {"largest-sides", INT_MAX, INT_MAX, true, "(2147483647, 2147483647)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        try {
            image.create(c.width, c.height, c.alpha, AspectRatio(), RgbaColorf{0, 0, 0, 1});
            FAIL() << "no exception";
        } catch (const IllegalParametersException& e) {
            EXPECT_EQ(e.getMessage(), "Image size out of range");
            EXPECT_EQ(e.getResources(), c.resources);
        }
        // The source is never read: the size is refused first.
        EXPECT_THROW(image.createFromMemory(c.width, c.height, c.alpha, nullptr, AspectRatio()), IllegalParametersException);
        EXPECT_FALSE(image.isCreated());
        // After a refusal the image stays fully empty: no bytes per pixel, zero width and no
        // buffer.
        EXPECT_EQ(image.getBytesPerPixel(), 0);
        EXPECT_EQ(image.getResolutioni().x, 0);
        EXPECT_EQ(image.getPixelData(), nullptr);
    }
}

TEST_F(ImageTest, CreatorsRefuseCreatedImage)
{
    Image image;
    image.create(2, 2, false, AspectRatio(), RgbaColorf{0, 0, 0, 1});
    const uint8_t bytes[12] = {};
    // Every creator asserts that the image is not created yet. Only after destroy does
    // createFromMemory succeed again.
    try {
        image.createFromMemory(2, 2, false, bytes, AspectRatio());
        FAIL() << "no exception";
    } catch (const AssertException& e) {
        EXPECT_EQ(e.getMessage(), "Already created!");
        EXPECT_EQ(e.getExpression(), "isCreated() == false");
    }
    EXPECT_THROW(image.create(2, 2, false, AspectRatio(), RgbaColorf{}), AssertException);
    EXPECT_THROW(image.createFromFile(HALIX_TEST_DATA_DIR "/grey-alpha-3x2.png", false, AspectRatio()), AssertException);

    image.destroy();
    image.createFromMemory(2, 2, false, bytes, AspectRatio());
    EXPECT_TRUE(image.isCreated());
}

TEST_F(ImageTest, AspectRatios)
{
    struct Case {
        const char* name;
        int width;
        int height;
        AspectRatio given;
        float value;
        const char* ratioName;
    };
    // 1920 x 1080 is named "16:9", while 1366 x 768 keeps its unreduced sides as the name. A given
    // ratio becomes the target, and the actual ratio is always width / height.
    const Case cases[] = {
        {"known-ratio", 1920, 1080, AspectRatio(), 16.0f / 9.0f, "16:9"},
        {"unknown-ratio", 1366, 768, AspectRatio(), 1366.0f / 768.0f, "1366:768"},
        {"given-ratio-kept", 1920, 1080, AspectRatio(2.35f, "scope"), 2.35f, "scope"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        image.create(c.width, c.height, false, c.given, RgbaColorf{});
        EXPECT_FLOAT_EQ(image.getAspectRatioTarget().value, c.value);
        EXPECT_EQ(image.getAspectRatioTarget().name, UString(c.ratioName));
        EXPECT_EQ(image.getAspectRatioActual().value, float(c.width) / float(c.height));
    }

    Image flat;
    // With a height of 0 the actual ratio is 0 with an empty name, instead of a division by zero.
    flat.create(640, 0, false, AspectRatio(), RgbaColorf{});
    EXPECT_EQ(flat.getAspectRatioActual().value, 0.0f);
    EXPECT_EQ(flat.getAspectRatioActual().name, UString(""));
}

TEST_F(ImageTest, Flips)
{
    struct Case {
        const char* name;
        int width;
        int height;
        bool alpha;
    };
    const Case cases[] = {
        {"rgb-odd-width", 5, 3, false},
        {"rgba-even-width", 4, 4, true},
        {"single-row", 3, 1, false},
        {"single-column", 1, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int bpp = c.alpha ? 4 : 3;
        const std::vector<uint8_t> original = patternBytes(c.width, c.height, bpp);

        Image image = patternImage(c.width, c.height, c.alpha);
        uint8_t* const buffer = image.getPixelData();
        // A horizontal flip moves pixel x to width - 1 - x: at width 5, 0 swaps with 4, 1 with 3,
        // and 2 stays. Flipping twice must give back the original bytes.
        image.flipHorizontally();
        std::vector<uint8_t> flipped = pixelBytes(image);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                EXPECT_EQ(pixelAt(flipped, c.width, bpp, x, y), pixelAt(original, c.width, bpp, c.width - 1 - x, y));
            }
        }
        image.flipHorizontally();
        EXPECT_EQ(pixelBytes(image), original);

        image.flipVertically();
        flipped = pixelBytes(image);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                EXPECT_EQ(pixelAt(flipped, c.width, bpp, x, y), pixelAt(original, c.width, bpp, x, c.height - 1 - y));
            }
        }
        image.flipVertically();
        EXPECT_EQ(pixelBytes(image), original);
        EXPECT_EQ(image.getPixelData(), buffer) << "a flip keeps the buffer a caller may hold";
    }

    // A flip asserts on an uncreated image, and on one with no rows, through the expression
    // "resolution.y > 0".
    Image empty;
    EXPECT_THROW(empty.flipVertically(), AssertException);
    Image noRows;
    noRows.create(3, 0, false, AspectRatio(), RgbaColorf{});
    try {
        noRows.flipHorizontally();
        FAIL() << "no exception";
    } catch (const AssertException& e) {
        EXPECT_EQ(e.getExpression(), "resolution.y > 0");
    }
}

// Copies of areas that reach outside the source or the target copy only the pixels inside both;
// the sanitizer build checks that nothing outside the buffers is touched.
TEST_F(ImageTest, CopyIsClippedToBothImages)
{
    struct Case {
        const char* name;
        int x;
        int y;
        Recti rect;
    };
    const Case cases[] = {
        {"whole-source-into-smaller", 1, 1, Recti{0, 0, 0, 0}},
        {"whole-source-at-negative-position", -3, -2, Recti{0, 0, 0, 0}},
        {"whole-source-beyond-target", 9, 0, Recti{0, 0, 0, 0}},
        {"area-inside-both", 2, 3, Recti{1, 2, 3, 2}},
        {"area-wider-than-source", 0, 0, Recti{7, 1, 8, 3}},
        {"area-starting-left-of-source", 1, 1, Recti{-2, -1, 5, 5}},
        {"area-larger-than-target", 0, 0, Recti{0, 0, 10, 10}},
        {"negative-position", -2, -1, Recti{3, 3, 4, 4}},
        {"empty-area", 1, 1, Recti{2, 2, 0, 5}},
        {"negative-size", 1, 1, Recti{2, 2, -4, -4}},
        {"extreme-values", INT_MIN, INT_MAX, Recti{INT_MAX, INT_MIN, INT_MAX, INT_MAX}},
        {"extreme-area", 0, 0, Recti{INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
    };
    const int sourceWidth = 10;
    const int sourceHeight = 10;
    const int targetWidth = 6;
    const int targetHeight = 5;
    for (bool alpha : {false, true}) {
        const int bpp = alpha ? 4 : 3;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (alpha ? " rgba" : " rgb"));
            const Image source = patternImage(sourceWidth, sourceHeight, alpha, 3);
            const std::vector<uint8_t> sourceBytes = patternBytes(sourceWidth, sourceHeight, bpp, 3);
            Image target = patternImage(targetWidth, targetHeight, alpha, 200);
            const std::vector<uint8_t> before = pixelBytes(target);

            // The last argument is false; with true the copy asserts instead (see CopyRefusals).
            target.copy(source, c.x, c.y, c.rect, false);

            // Target pixel (tx, ty) is offset (j, i) of the area; it takes source (rect.x + j, rect.y + i)
            // when the offset lies inside the area and that position inside the source.
            const bool whole = c.rect.x == 0 && c.rect.y == 0 && c.rect.width == 0 && c.rect.height == 0;
            // A zero Recti stands for the whole source, which the expected result clips to the
            // room left in the target. At x = 1 the area is min(10, 6 - 1) = 5 wide.
            const int64_t areaWidth = whole ? std::min<int64_t>(sourceWidth, int64_t{targetWidth} - c.x) : c.rect.width;
            const int64_t areaHeight = whole ? std::min<int64_t>(sourceHeight, int64_t{targetHeight} - c.y) : c.rect.height;
            const std::vector<uint8_t> after = pixelBytes(target);
            for (int ty = 0; ty < targetHeight; ++ty) {
                for (int tx = 0; tx < targetWidth; ++tx) {
                    // The offsets are 64-bit so the INT_MIN and INT_MAX cases cannot overflow
                    // here: with c.x = INT_MIN, j is tx + 2^31.
                    const int64_t j = int64_t{tx} - c.x;
                    const int64_t i = int64_t{ty} - c.y;
                    const int64_t sx = int64_t{c.rect.x} + j;
                    const int64_t sy = int64_t{c.rect.y} + i;
                    const bool copied = j >= 0 && j < areaWidth && i >= 0 && i < areaHeight && sx >= 0 && sx < sourceWidth && sy >= 0 &&
                                        sy < sourceHeight;
                    const std::vector<uint8_t> expected =
                        copied ? pixelAt(sourceBytes, sourceWidth, bpp, sx, sy) : pixelAt(before, targetWidth, bpp, tx, ty);
                    EXPECT_EQ(pixelAt(after, targetWidth, bpp, tx, ty), expected) << "target pixel (" << tx << ", " << ty << ")";
                }
            }
        }
    }
}

TEST_F(ImageTest, CopyWithinOneImage)
{
    // Each row a different colour; copying rows 0..2 one row down must spread the originals.
    Image image;
    image.create(2, 4, false, AspectRatio(), RgbaColorf{});
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 2; ++x) {
            // Adding 0.0001 keeps truncation from rounding down: (y / 255 + 0.0001) * 255 is y +
            // 0.0255, which stores as y.
            image.setPixel(x, y, RgbaColorf{y / 255.0f + 0.0001f, 0, 0, 1});
        }
    }
    // Rows 0..2 are copied to rows 1..3, so each source row has to be read before it is
    // overwritten. The expected reds are 0, 0, 1, 2; copying from the top and reading rows already
    // overwritten would give 0, 0, 0, 0.
    image.copy(image, 0, 1, Recti{0, 0, 2, 3}, false);
    const std::vector<uint8_t> bytes = pixelBytes(image);
    const uint8_t expectedRed[4] = {0, 0, 1, 2};
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(pixelAt(bytes, 2, 3, 1, y)[0], expectedRed[y]) << "row " << y;
    }
}

TEST_F(ImageTest, CopyRefusals)
{
    // The three refusals are a source with different bytes per pixel, the true flag, and a
    // destroyed source. None of them may touch the target's bytes.
    Image target = patternImage(4, 4, true);
    const std::vector<uint8_t> before = pixelBytes(target);

    const Image rgbSource = patternImage(4, 4, false);
    try {
        target.copy(rgbSource, 0, 0, Recti{0, 0, 0, 0}, false);
        FAIL() << "no exception";
    } catch (const AssertException& e) {
        EXPECT_EQ(e.getExpression(), "image.bytesPerPixel == bytesPerPixel");
    }

    const Image rgbaSource = patternImage(4, 4, true, 99);
    try {
        target.copy(rgbaSource, 0, 0, Recti{0, 0, 0, 0}, true);
        FAIL() << "no exception";
    } catch (const AssertException& e) {
        EXPECT_EQ(e.getMessage(), "Not implemented / executed invalid code block");
    }

    Image destroyed = patternImage(4, 4, true);
    destroyed.destroy();
    try {
        target.copy(destroyed, 0, 0, Recti{0, 0, 0, 0}, false);
        FAIL() << "no exception";
    } catch (const AssertException& e) {
        EXPECT_EQ(e.getExpression(), "image.pixelData != nullptr");
    }
    EXPECT_EQ(pixelBytes(target), before);
}

TEST_F(ImageTest, CopiesAndMoves)
{
    Image original = patternImage(3, 2, true);
    const std::vector<uint8_t> bytes = pixelBytes(original);

    Image copied(original);
    EXPECT_TRUE(copied.isCreated());
    EXPECT_NE(copied.getPixelData(), original.getPixelData());
    EXPECT_EQ(pixelBytes(copied), bytes);
    EXPECT_EQ(copied.getBytesPerPixel(), 4);
    original.setPixel(0, 0, RgbaColorf{0, 0, 0, 0});
    EXPECT_EQ(pixelBytes(copied), bytes) << "a copy owns its pixels";

    Image assigned;
    assigned = copied;
    EXPECT_EQ(pixelBytes(assigned), bytes);
    // Copy assignment asserts when the target is already created. Self-assignment of a created
    // image does not throw and keeps its bytes.
    EXPECT_THROW(assigned = copied, AssertException) << "assignment needs a target that is not created";
    assigned = assigned;
    EXPECT_EQ(pixelBytes(assigned), bytes);

    uint8_t* const buffer = copied.getPixelData();
    // The move constructor takes over the buffer pointer itself and leaves the source uncreated
    // with a null buffer.
    Image moved(std::move(copied));
    EXPECT_EQ(moved.getPixelData(), buffer);
    EXPECT_TRUE(moved.isCreated());
    EXPECT_FALSE(copied.isCreated());
    EXPECT_EQ(copied.getPixelData(), nullptr);

    Image moveAssigned = patternImage(1, 1, false);
    // Unlike copy assignment, move assignment into an already created 1 x 1 image succeeds. It
    // leaves the source with zero width and zero bytes per pixel.
    moveAssigned = std::move(moved);
    EXPECT_EQ(moveAssigned.getPixelData(), buffer);
    EXPECT_EQ(moveAssigned.getResolutioni().x, 3);
    EXPECT_FALSE(moved.isCreated());
    EXPECT_EQ(moved.getResolutioni().x, 0);
    EXPECT_EQ(moved.getBytesPerPixel(), 0);
    EXPECT_EQ(moved.toString(), UString("<uninitialized>"));
}

TEST_F(ImageTest, UnimplementedOperationsFail)
{
    Image image = patternImage(2, 2, true);
    // clear with an area and applyAlphaMaskFromColor both end in an assertion.
    EXPECT_THROW(image.clear(RgbaColorf{}, Recti{0, 0, 1, 1}), AssertException);
    EXPECT_THROW(image.applyAlphaMaskFromColor(RgbaColorf{}, 0), AssertException);
}

TEST_F(ImageTest, Texts)
{
    Image image;
    EXPECT_EQ(image.toString(), UString("<uninitialized>"));
    image.create(320, 200, false, AspectRatio(), RgbaColorf{});
    // Images made with create report <generated> as their source; loaded ones report the path they
    // were loaded from.
    EXPECT_EQ(image.toString(), UString("[(320, 200)] 3 bpp, sourceFileName=<generated>"));
    EXPECT_EQ(image.toStringDebug(), UString("Image([(320, 200)] 3 bpp, sourceFileName=<generated>)"));

    Image loaded;
    loaded.createFromFile(HALIX_TEST_DATA_DIR "/grey-alpha-3x2.png", true, AspectRatio());
    EXPECT_EQ(loaded.toString(), "[(3, 2)] 4 bpp, sourceFileName=" + UString(HALIX_TEST_DATA_DIR "/grey-alpha-3x2.png"));

    struct Case {
        ImageSaveFormat format;
        const char* text;
    };
    // Unset, Png, Bmp, Tga and Size have names, while 5, a value past the enumerators, gives
    // "Unknown value".
    const Case formats[] = {
        {ImageSaveFormat::Unset, "Unset"}, {ImageSaveFormat::Png, "Png"},  {ImageSaveFormat::Bmp, "Bmp"},
        {ImageSaveFormat::Tga, "Tga"},     {ImageSaveFormat::Size, "Size"}, {static_cast<ImageSaveFormat>(5), "Unknown value"},
    };
    for (const Case& c : formats) {
        EXPECT_EQ(imageSaveFormatToString(c.format), UString(c.text));
    }
}
