// The one picture decoder, from a file and from the same bytes in memory: equal results, the
// channel choice, and the same refusals before any pixel is decoded.

#include <Halix/Gpu/ImageDecoder.h>

#include <Halix/System/Exceptions.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Halix;

namespace {

const std::string greyAlpha = std::string(HALIX_TEST_DATA_DIR) + "/grey-alpha-3x2.png";
const std::string notAPicture = std::string(HALIX_TEST_DATA_DIR) + "/not-an-image.txt";

std::vector<uint8_t> bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(ImageDecoderTest, FileAndMemoryDecodeAlikeIntoTheChannelsAsked)
{
    const std::vector<uint8_t> encoded = bytesOf(greyAlpha);
    ASSERT_FALSE(encoded.empty());
    struct Case {
        int asked;
        int expected;
    };
    // A grey picture with alpha becomes RGBA unless three channels are asked for.
    for (const Case& c : {Case{0, 4}, Case{3, 3}, Case{4, 4}}) {
        const ImageDecoder::Decoded file = ImageDecoder::decode(greyAlpha.c_str(), c.asked, 16);
        const ImageDecoder::Decoded memory = ImageDecoder::decode(encoded, "embedded", c.asked, 16);
        for (const ImageDecoder::Decoded* d : {&file, &memory}) {
            EXPECT_EQ(d->width, 3);
            EXPECT_EQ(d->height, 2);
            EXPECT_EQ(d->fileChannels, 2);
            EXPECT_EQ(d->channels, c.expected) << "asked " << c.asked;
            ASSERT_NE(d->pixels, nullptr);
        }
        EXPECT_EQ(0, std::memcmp(file.pixels.get(), memory.pixels.get(), static_cast<size_t>(3 * 2 * c.expected)))
            << "asked " << c.asked;
    }
}

TEST(ImageDecoderTest, RefusalsNameThePictureAndTheReason)
{
    // One pixel wider than the largest side a driver gives (a check verifies each picture of a
    // random background's folder at it, decoding none).
    const std::string wide = testing::TempDir() + "wide-16385x1.ppm";
    std::ofstream(wide, std::ios::binary) << "P6\n16385 1\n255\n" << std::string(16385 * 3, '\0');
    enum class Way { DecodeFile, DecodeBytes, VerifyFile };
    struct Case {
        const char* name;
        Way way;
        std::string path;
        std::vector<uint8_t> encoded;
        int maxSide;
        const char* message;
    };
    const Case cases[] = {
        {"file not a picture", Way::DecodeFile, notAPicture, {}, 16, "Cannot decode texture file. Reason: "},
        {"bytes not a picture", Way::DecodeBytes, "text", bytesOf(notAPicture), 16,
         "Cannot decode texture file. Reason: "},
        {"no bytes", Way::DecodeBytes, "empty", {}, 16, "Cannot decode texture file. Reason: no image data"},
        // A JPEG Huffman table of 272 codes, which the decoder would write past its arrays.
        {"bytes of an overfull JPEG table", Way::DecodeBytes, "table.jpg",
         {0xFF, 0xD8, 0xFF, 0xC4, 0x01, 0x11, 0x00, 0xFF, 0x11}, 16,
         "Cannot decode texture file. Reason: bad DHT header"},
        {"file wider than the largest side", Way::DecodeFile, greyAlpha, {}, 2,
         "Texture file size out of range: 3x2 (largest side 2)"},
        {"bytes wider than the largest side", Way::DecodeBytes, "embedded", bytesOf(greyAlpha), 2,
         "Texture file size out of range: 3x2 (largest side 2)"},
        {"file verified, not a picture", Way::VerifyFile, notAPicture, {}, 16,
         "Cannot decode texture file. Reason: "},
        {"file verified, wider than the largest side", Way::VerifyFile, wide, {}, 16384,
         "Texture file size out of range: 16385x1 (largest side 16384)"},
    };
    for (const Case& c : cases) {
        try {
            if (c.way == Way::DecodeFile) {
                ImageDecoder::decode(c.path.c_str(), 0, c.maxSide);
            } else if (c.way == Way::DecodeBytes) {
                ImageDecoder::decode(c.encoded, c.path.c_str(), 0, c.maxSide);
            } else {
                ImageDecoder::verify(c.path.c_str(), c.maxSide);
            }
            ADD_FAILURE() << c.name << ": decoded";
        } catch (const IllegalFormatException& e) {
            EXPECT_EQ(e.getMessage().rfind(c.message, 0), 0u) << c.name << ": " << e.getMessage();
            EXPECT_EQ(e.getResources(), c.path) << c.name;
            EXPECT_EQ(e.getComponent(), "halix-3d") << c.name;
        }
    }
    std::remove(wide.c_str());
    EXPECT_THROW(ImageDecoder::decode("missing-picture.png", 0, 16), FileNotFoundException);
}

// A FIFO named as a texture used to block the open; a picture named by a data: URI of megabytes
// is quoted cut to a readable length, with its length.
TEST(ImageDecoderTest, FifosAreRefusedAndLongNamesCut)
{
    const std::string fifo = testing::TempDir() + "texture-fifo.png";
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    try {
        ImageDecoder::decode(fifo.c_str(), 0, 16);
        ADD_FAILURE() << "decoded";
    } catch (const IllegalFormatException& e) {
        EXPECT_EQ(e.getMessage(), "Cannot decode texture file. Reason: it is not a regular file");
        EXPECT_EQ(e.getResources(), fifo);
    }
    std::remove(fifo.c_str());

    const std::string uri = "data:image/png;base64," + std::string(1000000, 'A');
    try {
        ImageDecoder::decode(bytesOf(notAPicture), uri.c_str(), 0, 16);
        ADD_FAILURE() << "decoded";
    } catch (const IllegalFormatException& e) {
        EXPECT_EQ(e.getResources(), uri.substr(0, 256) + "... (1000022 bytes)");
    }
}
