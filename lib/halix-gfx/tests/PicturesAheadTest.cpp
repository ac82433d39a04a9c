// A demo's pictures decoded on other threads while it is made: every decode where a picture is
// used gets the pixels a decode of its file gives, without decoding it again on its own thread;
// what nobody asked for is dropped at the end, and a broken picture is reported where it is used.

#include <Halix/Gpu/PicturesAhead.h>

#include <Halix/Gpu/ImageDecoder.h>
#include <Halix/Image/Image.h>
#include <Halix/Image/PictureDecoder.h>
#include <Halix/System/Exceptions.h>

#include "support/PinnedThread.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace Halix;

namespace {

class PicturesAheadTest : public ::testing::Test
{
protected:
    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override
    {
        PicturesAhead::stop();
        std::filesystem::remove_all(folder);
    }

    // A picture of its own pattern, with or without alpha.
    std::string writePicture(int index, bool alpha)
    {
        const int width = 40 + index * 7;
        const int height = 30 + index * 3;
        const int channels = alpha ? 4 : 3;
        std::vector<uint8_t> bytes(size_t(width) * height * channels);
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = uint8_t(i * (index + 3) + (i / size_t(width)) * 5);
        }
        Image image;
        image.createFromMemory(width, height, alpha, bytes.data(), AspectRatio());
        const std::string path = folder + "/picture-" + std::to_string(index) + ".png";
        EXPECT_TRUE(image.saveToFile(path.c_str(), ImageSaveFormat::Png, false));
        return path;
    }

    const std::string folder =
        (std::filesystem::temp_directory_path() / ("pictures-ahead-" + std::to_string(getpid()))).string();
};

// Waits until the decoded pictures alive hold `pixels`; a deadline only catches a hang.
bool pixelsInUseReach(int64_t pixels)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (PictureDecoder::getPixelsInUse() != pixels) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

} // namespace

TEST_F(PicturesAheadTest, EachPictureIsDecodedOnceElsewhereWithItsPixels)
{
    ASSERT_EQ(PictureDecoder::getPixelsInUse(), 0);
    std::vector<std::string> files;
    std::vector<ImageDecoder::Decoded> expected;
    int64_t pixels = 0;
    for (int i = 0; i < 6; ++i) {
        files.push_back(writePicture(i, i % 2 == 1));
        expected.push_back(ImageDecoder::decode(files.back().c_str(), 0, 16384));
        pixels += int64_t(expected.back().width) * expected.back().height;
    }
    std::vector<UString> paths;
    for (const std::string& file : files) {
        paths.emplace_back(file.c_str());
    }
    // Named twice, and a name of no file: each file is decoded once, the missing one never.
    paths.emplace_back(files[0].c_str());
    paths.emplace_back((folder + "/missing.png").c_str());

    PicturesAhead::start(paths, 16384, 3, 6);
    ASSERT_TRUE(pixelsInUseReach(pixels * 2));
    const uint64_t decodesBefore = ImageDecoder::getFileDecodesOnThisThread();
    for (size_t i = 0; i + 1 < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        const ImageDecoder::Decoded decoded = ImageDecoder::decode(files[i].c_str(), 0, 16384);
        ASSERT_EQ(decoded.width, expected[i].width);
        ASSERT_EQ(decoded.height, expected[i].height);
        ASSERT_EQ(decoded.channels, expected[i].channels);
        EXPECT_EQ(std::memcmp(decoded.pixels.get(), expected[i].pixels.get(),
                              size_t(decoded.width) * decoded.height * decoded.channels),
                  0);
    }
    EXPECT_EQ(ImageDecoder::getFileDecodesOnThisThread(), decodesBefore);
    // The last picture was never asked for: dropped with the end.
    EXPECT_TRUE(PicturesAhead::stop());
    EXPECT_EQ(PictureDecoder::getPixelsInUse(), pixels);
    EXPECT_FALSE(PicturesAhead::stop());
}

// Decoding ahead takes the free processors the program may use beside the one making the demo:
// pinned to one, none is started beside it (a thread there would only take turns with it).
TEST(PicturesAheadThreadsTest, OnlyWhereAProcessorIsFree)
{
    const int allowed = HalixTest::allowedProcessorCount();
    EXPECT_GE(PicturesAhead::getThreadsBeside(), 0);
    EXPECT_LE(PicturesAhead::getThreadsBeside(), std::clamp(allowed - 1, 0, 3));
    for (const int pinned : {1, 2}) {
        int threads = -1;
        ASSERT_TRUE(HalixTest::runPinned(pinned, [&] { threads = PicturesAhead::getThreadsBeside(); }));
        EXPECT_GE(threads, 0) << "pinned to " << pinned;
        EXPECT_LE(threads, std::min(pinned, allowed) - 1) << "pinned to " << pinned;
    }
}

TEST_F(PicturesAheadTest, ABrokenPictureIsReportedWhereItIsUsed)
{
    const std::string broken = folder + "/broken.png";
    std::ofstream(broken) << "\x89PNG\r\n\x1A\n but nothing after";
    const std::string good = writePicture(1, false);
    PicturesAhead::start({UString(broken.c_str()), UString(good.c_str())}, 16384, 2, 2);
    try {
        ImageDecoder::decode(broken.c_str(), 0, 16384);
        ADD_FAILURE() << "decoded";
    } catch (const IllegalFormatException& e) {
        EXPECT_EQ(e.getMessage().rfind("Cannot decode texture file. Reason: ", 0), 0u) << e.getMessage();
        EXPECT_EQ(e.getResources(), broken);
    }
    EXPECT_EQ(ImageDecoder::decode(good.c_str(), 0, 16384).width, 47);
    PicturesAhead::stop();
    EXPECT_EQ(PictureDecoder::getPixelsInUse(), 0);
}
