#include <Halix/Image/PictureDecoder.h>

#include <Halix/Image/ImageFileWriter.h>

#include "support/MeasuredChild.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Halix;

namespace {

using Bytes = std::string;

Bytes littleEndian(uint32_t value, int count)
{
    Bytes bytes;
    for (int i = 0; i < count; ++i) {
        bytes += char((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

Bytes bigEndian(uint32_t value, int count)
{
    Bytes bytes;
    for (int i = count - 1; i >= 0; --i) {
        bytes += char((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// Headers of a few dozen bytes declaring a picture of width x height, with no pixels after them.
Bytes png(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType)
{
    return Bytes("\x89PNG\r\n\x1A\n", 8) + bigEndian(13, 4) + "IHDR" + bigEndian(width, 4) + bigEndian(height, 4) +
           char(depth) + char(colourType) + Bytes(3, '\0') + Bytes(4, '\0');
}

Bytes gif(uint32_t width, uint32_t height)
{
    return "GIF89a" + littleEndian(width, 2) + littleEndian(height, 2) + Bytes(3, '\0') + ";";
}

Bytes bmp(uint32_t width, uint32_t height)
{
    return "BM" + littleEndian(54, 4) + Bytes(4, '\0') + littleEndian(54, 4) + littleEndian(40, 4) +
           littleEndian(width, 4) + littleEndian(height, 4) + littleEndian(1, 2) + littleEndian(24, 2) +
           Bytes(24, '\0');
}

Bytes jpeg(uint32_t width, uint32_t height)
{
    return Bytes("\xFF\xD8\xFF\xC0\x00\x0B\x08", 7) + bigEndian(height, 2) + bigEndian(width, 2) +
           Bytes("\x01\x01\x11\x00", 4);
}

Bytes tga(uint32_t width, uint32_t height)
{
    return Bytes("\0\0\x02", 3) + Bytes(9, '\0') + littleEndian(width, 2) + littleEndian(height, 2) + "\x18" +
           Bytes(1, '\0');
}

Bytes psd(uint32_t width, uint32_t height)
{
    return "8BPS" + bigEndian(1, 2) + Bytes(6, '\0') + bigEndian(3, 2) + bigEndian(height, 4) + bigEndian(width, 4) +
           bigEndian(8, 2) + bigEndian(3, 2);
}

Bytes ppm(uint32_t width, uint32_t height)
{
    return "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
}

Bytes readFile(const char* name)
{
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

PictureDecoder::Result decode(const Bytes& bytes, PictureDecoder::Picture& picture, std::string& reason)
{
    return PictureDecoder::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0, 16384, picture,
                                  reason);
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

// A header of a few bytes asking for gigabytes is refused before the decoder allocates: each format
// can expand a byte of the file only so far. These took 2.5 to 3.7 GB and seconds each.
TEST(PictureDecoderTest, SmallFilesDeclaringHugePicturesAreRefusedFromTheHeader)
{
    const struct {
        const char* name;
        Bytes bytes;
        const char* size;
    } cases[] = {
        {"PNG", png(16384, 16384, 8, 6), "16384x16384"},
        // It aborted the sanitizer build and gave a stale "Corrupt JPEG" in the release build.
        {"16-bit PNG", png(16384, 16384, 16, 6), "16384x16384"},
        {"1-bit grey PNG", png(16384, 16384, 1, 0), "16384x16384"},
        {"GIF canvas", gif(14593, 12288), "14593x12288"},
        {"BMP", bmp(16384, 16384), "16384x16384"},
        {"JPEG", jpeg(16384, 16384), "16384x16384"},
        {"TGA", tga(16384, 16384), "16384x16384"},
        {"PSD", psd(16384, 16384), "16384x16384"},
        {"PPM", ppm(16384, 16384), "16384x16384"},
        {"PPM one row short", ppm(100, 100) + Bytes(100 * 99 * 3, '\0'), "100x100"},
    };
    const long peakBefore = peakKilobytes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureDecoder::Picture picture;
        std::string reason;
        EXPECT_EQ(decode(c.bytes, picture, reason), PictureDecoder::Result::Refused);
        EXPECT_EQ(reason, std::string("the file is too small for its declared ") + c.size + " picture");
        EXPECT_EQ(picture.pixels, nullptr);
    }
    EXPECT_LT(peakKilobytes() - peakBefore, 64 * 1024) << "kB more at the peak";
    EXPECT_EQ(PictureDecoder::getPixelsInUse(), 0);
}

// What the formats can hold at their largest expansion still decodes.
TEST(PictureDecoderTest, FilesThatCanHoldTheirPictureDecode)
{
    const struct {
        const char* name;
        Bytes bytes;
        int width;
        int height;
    } cases[] = {
        {"PPM with every sample", ppm(100, 100) + Bytes(100 * 100 * 3, '\x7F'), 100, 100},
        {"BMP of padded rows", bmp(3, 2) + Bytes(16, '\0'), 3, 2},
        {"PNG of the tests", readFile(HALIX_TEST_DATA_DIR "/grey-alpha-3x2.png"), 3, 2},
        {"JPEG of the tests", readFile(HALIX_TEST_DATA_DIR "/colours-2x2.jpg"), 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureDecoder::Picture picture;
        std::string reason;
        ASSERT_EQ(decode(c.bytes, picture, reason), PictureDecoder::Result::Decoded) << reason;
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        EXPECT_NE(picture.pixels, nullptr);
    }
}

// A PNM header number of ten digits (past the int its reader adds it up in) is refused before it is
// read; leading zeros and comments are no digits of it.
TEST(PictureDecoderTest, PnmHeadersWithNumbersBeyondAnyPictureAreRefused)
{
    const Bytes pixels(12, '\x7F');
    const struct {
        const char* name;
        Bytes bytes;
        bool decodes;
    } cases[] = {
        {"a width of ten digits", Bytes("P6\n9550595655 2\n255\n") + pixels, false},
        {"a height of ten digits after a comment", Bytes("P6\n2 # rows\n5555555555\n255\n") + pixels, false},
        {"a largest sample of ten digits", Bytes("P5 2 2 2333444269\n") + pixels, false},
        {"a width with leading zeros", Bytes("P6\n0000000002 2\n255\n") + pixels, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureDecoder::Picture picture;
        std::string reason;
        if (c.decodes) {
            EXPECT_EQ(decode(c.bytes, picture, reason), PictureDecoder::Result::Decoded) << reason;
            EXPECT_EQ(picture.width, 2);
            continue;
        }
        EXPECT_EQ(decode(c.bytes, picture, reason), PictureDecoder::Result::Refused);
        EXPECT_EQ(reason, "the PNM header holds a number larger than any picture's");
        EXPECT_EQ(picture.pixels, nullptr);
    }
    EXPECT_EQ(PictureDecoder::getPixelsInUse(), 0);
}

#if !defined(__SANITIZE_ADDRESS__)
// (The address sanitizer's quarantine keeps what was freed: its figure tells nothing.)
// A small file declaring a large picture costs what the picture does: a PNG is inflated a row at a
// time into the picture, so decoding one holds beside the picture and its file two rows of the file
// and zlib's inflate state, under 300 kB. 4096 x 4096 RGBA of zeros here: a file of a few hundred
// kB, 64 MB of pixels (holding every inflated row beside the picture took 128 MB). A 1 x 1 picture
// decoded the same way first gives what the child's first decode costs whatever the size (the
// decoder's code paged in, the allocator's first pages: about 800 kB).
TEST(PictureDecoderTest, DecodingAPngTakesThePicturePlusAFewRows)
{
    const auto measure = [](int side) {
        const std::string fileName = "/tmp/halix-picture-decoder-zeros-" + std::to_string(::getpid()) + ".png";
        {
            const std::vector<uint8_t> zeros(size_t(side) * side * 4, 0);
            EXPECT_EQ(ImageFileWriter().write(fileName.c_str(), ImageSaveFormat::Png, side, side, 4, zeros.data()),
                      0);
        }
        const Bytes file = readFile(fileName.c_str());
        std::remove(fileName.c_str());
        return HalixTest::runMeasured([&] {
            PictureDecoder::Picture picture;
            std::string reason;
            return decode(file, picture, reason) == PictureDecoder::Result::Decoded
                       ? std::to_string(picture.width) + "x" + std::to_string(picture.height)
                       : reason;
        });
    };
    const HalixTest::MeasuredRun first = measure(1);
    const HalixTest::MeasuredRun run = measure(4096);
    ASSERT_EQ(first.outcome, "1x1");
    EXPECT_EQ(run.outcome, "4096x4096");
    const long pictureKb = 4096L * 4096 * 4 / 1024;
    const long marginKb = 300;
    EXPECT_LT(run.peakGrowthKb - first.peakGrowthKb, pictureKb + marginKb);
}
#endif

// Decoded pixels count against the budget until they are released, whichever way the picture goes.
TEST(PictureDecoderTest, DecodedPicturesHoldTheirPixelsOfTheBudget)
{
    const Bytes picture100 = ppm(100, 100) + Bytes(100 * 100 * 3, '\x7F');
    std::string reason;
    {
        PictureDecoder::Picture first;
        ASSERT_EQ(decode(picture100, first, reason), PictureDecoder::Result::Decoded) << reason;
        EXPECT_EQ(PictureDecoder::getPixelsInUse(), 100 * 100);
        PictureDecoder::Picture second;
        ASSERT_EQ(decode(picture100, second, reason), PictureDecoder::Result::Decoded) << reason;
        EXPECT_EQ(PictureDecoder::getPixelsInUse(), 2 * 100 * 100);
        second.pixels.reset();
        EXPECT_EQ(PictureDecoder::getPixelsInUse(), 100 * 100);
        PictureDecoder::Picture moved = std::move(first);
        EXPECT_EQ(PictureDecoder::getPixelsInUse(), 100 * 100);
        // A refusal or a failed decode holds nothing.
        EXPECT_EQ(decode(ppm(100, 100), second, reason), PictureDecoder::Result::Refused);
        EXPECT_EQ(decode(Bytes("P6\n2 2\n255\n", 11) + Bytes(12, '\0'), second, reason),
                  PictureDecoder::Result::Decoded)
            << reason;
        EXPECT_EQ(PictureDecoder::getPixelsInUse(), 100 * 100 + 4);
    }
    EXPECT_EQ(PictureDecoder::getPixelsInUse(), 0);
}

TEST(PictureDecoderTest, SidesOutsideTheRangeAreReportedWithTheDeclaredSize)
{
    PictureDecoder::Picture picture;
    std::string reason;
    const Bytes bytes = ppm(300, 2) + Bytes(300 * 2 * 3, '\0');
    EXPECT_EQ(PictureDecoder::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 3, 256, picture,
                                     reason),
              PictureDecoder::Result::SideOutOfRange);
    EXPECT_EQ(picture.width, 300);
    EXPECT_EQ(picture.height, 2);
    EXPECT_EQ(picture.pixels, nullptr);
}
