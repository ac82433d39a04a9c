// A demo's pictures decoded on other threads while it is made: every decode where a picture is
// used gets the pixels a decode of its file gives, without decoding it again on its own thread;
// what nobody asked for is dropped at the end, and a broken picture is reported where it is used.

#include <Halix/Gpu/PicturesAhead.h>

#include <Halix/Gpu/ImageDecoder.h>
#include <Halix/Gpu/PreparedPictures.h>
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

    // A picture of its own pattern, with or without alpha, `scale` times its sides.
    std::string writePicture(int index, bool alpha, int scale = 1)
    {
        const int width = (40 + index * 7) * scale;
        const int height = (30 + index * 3) * scale;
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

// Waits until the decoded pictures alive no longer hold `pixels`, and gives what they hold then.
int64_t pixelsInUseAfter(int64_t pixels)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (PictureDecoder::getPixelsInUse() == pixels && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    return PictureDecoder::getPixelsInUse();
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

// Decoding ahead takes the free processors the program may use, the one making the demo among
// them once another is free: pinned to one, none is started beside it (a thread there would only
// take turns with it).
TEST(PicturesAheadThreadsTest, OnlyWhereAProcessorIsFree)
{
    const int allowed = HalixTest::allowedProcessorCount();
    EXPECT_GE(PicturesAhead::getThreadsBeside(), 0);
    EXPECT_LE(PicturesAhead::getThreadsBeside(), std::min(allowed, 3));
    for (const int pinned : {1, 2}) {
        int threads = -1;
        ASSERT_TRUE(HalixTest::runPinned(pinned, [&] { threads = PicturesAhead::getThreadsBeside(); }));
        EXPECT_GE(threads, 0) << "pinned to " << pinned;
        EXPECT_LE(threads, pinned == 1 ? 0 : std::min(pinned, allowed)) << "pinned to " << pinned;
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

// One thread decoding ahead, one picture held at most: what is decoded ahead after the test takes
// what it asked for is the next picture in the list that no one decodes already, and nothing else.
// Every picture has its own size, so the pixels in use tell which was decoded.
TEST_F(PicturesAheadTest, WhatIsDecodedAheadIsTheNextPictureNoOneDecodesYet)
{
    ASSERT_EQ(PictureDecoder::getPixelsInUse(), 0);
    std::vector<std::string> files;
    std::vector<int64_t> pixels;
    for (int i = 0; i < 3; ++i) {
        files.push_back(writePicture(i, false));
        pixels.push_back(int64_t(40 + i * 7) * (30 + i * 3));
    }
    const struct
    {
        const char* name;
        std::vector<int> list;     // the pictures queued, by index
        int decodedHere;           // -1, or the picture the test decodes itself before taking the first
        std::vector<int> expected; // what is decoded after, by the test or ahead
    } cases[] = {
        {"a file named twice is queued once", {0, 0, 2}, -1, {0, 2}},
        {"one decoded where it is used is not decoded ahead", {0, 1, 2}, 1, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UString> paths;
        for (const int i : c.list) {
            paths.emplace_back(files[size_t(i)].c_str());
        }
        PicturesAhead::start(paths, 16384, 1, 1);
        // The first is decoded ahead; the thread waits for it to be asked for.
        ASSERT_EQ(pixelsInUseAfter(0), pixels[0]);
        std::vector<ImageDecoder::Decoded> held;
        const uint64_t decodesBefore = ImageDecoder::getFileDecodesOnThisThread();
        if (c.decodedHere >= 0) {
            held.push_back(ImageDecoder::decode(files[size_t(c.decodedHere)].c_str(), 0, 16384));
        }
        held.push_back(ImageDecoder::decode(files[0].c_str(), 0, 16384));
        EXPECT_EQ(ImageDecoder::getFileDecodesOnThisThread(), decodesBefore + (c.decodedHere >= 0 ? 1 : 0));
        // Taking it lets the thread decode one more, beside what the test holds.
        const int64_t holding = pixels[0] + (c.decodedHere >= 0 ? pixels[size_t(c.decodedHere)] : 0);
        int64_t expected = 0;
        for (const int i : c.expected) {
            expected += pixels[size_t(i)];
        }
        EXPECT_EQ(pixelsInUseAfter(holding), expected);
        PicturesAhead::stop();
        held.clear();
        EXPECT_EQ(PictureDecoder::getPixelsInUse(), 0);
    }
}

// Two threads and one picture held at most: while the first picture is decoded ahead or waits to
// be asked for, the second is left to its user, who decodes it itself. The first is large and is
// taken from where it is kept, not asked for, so that the other thread has long been waiting.
TEST_F(PicturesAheadTest, NoMorePicturesAreDecodedAheadThanHeld)
{
    ASSERT_EQ(PictureDecoder::getPixelsInUse(), 0);
    const std::string first = writePicture(0, false, 20);
    const std::string second = writePicture(1, false);
    PicturesAhead::start({UString(first.c_str()), UString(second.c_str())}, 16384, 2, 1);
    PictureDecoder::Picture kept;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!PreparedPictures::take(UString(first.c_str()), 0, 16384, kept)) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::yield();
    }
    const uint64_t decodesBefore = ImageDecoder::getFileDecodesOnThisThread();
    const ImageDecoder::Decoded decodedHere = ImageDecoder::decode(second.c_str(), 0, 16384);
    EXPECT_EQ(ImageDecoder::getFileDecodesOnThisThread(), decodesBefore + 1);
    PicturesAhead::stop();
}
