/*
 * Tests AudioDecoder on files the fixtures write: whole decoding in each playable format, streamed
 * block reads, the exceptions for missing, corrupt and non-regular files, the one-hour limit and
 * files that cannot be read. Each test works in its own ScratchFolder, and writeAudio,
 * writeSilentFlac and setFlacClaimedFrames build inputs whose lengths, rates and headers the test
 * chose, so every expected value follows from those choices.
 */
#include "support/AudioFixtures.h"

#include <Halix/Audio/AudioDecoder.h>
#include <Halix/Audio/MusicReader.h>
#include <Halix/System/Exceptions.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>

namespace Halix {
namespace {

using namespace AudioFixtures;

TEST(AudioDecoderTest, DecodesEveryPlayableFormatAtItsOwnRate)
{
    ScratchFolder folder;
    // The levels are compared below with 0.5/√2 ≈ 0.354 and 0.25/√2 ≈ 0.177, the RMS of sines
    // peaking at 0.5 and 0.25.
    const std::vector<float> tone = stereoTone(3.0, 48000);
    for (const FormatCase& c : playableFormats()) {
        const std::string path = folder.file(c.fileName);
        ASSERT_TRUE(writeAudio(path, tone, 2, 48000, c.format)) << c.name;

        const DecodedAudio audio = AudioDecoder::decodeFile(path.c_str());
        EXPECT_EQ(audio.sampleRate, 48000) << c.name;
        ASSERT_EQ(audio.channels, 2) << c.name;
        // Samples are interleaved, so frames are half the sample count: 144000 frames at 48000 Hz
        // is 3.0 s, and up to 30 ms of encoder padding or trimming passes.
        const double seconds = static_cast<double>(audio.samples.size() / 2) / audio.sampleRate;
        EXPECT_NEAR(seconds, 3.0, 0.030) << c.name;

        // The tone is there (encoders shift lossy streams a little, so compare levels).
        double left = 0.0, right = 0.0;
        // Only the middle half is measured, away from encoder lead-in and tail, and the start is
        // made even so i stays on a left sample. Example: 288000 samples give from 72000, to
        // 216000 and 72000 frames.
        const std::size_t from = audio.samples.size() / 4 & ~std::size_t(1), to = audio.samples.size() * 3 / 4;
        for (std::size_t i = from; i + 1 < to; i += 2) {
            left += audio.samples[i] * audio.samples[i];
            right += audio.samples[i + 1] * audio.samples[i + 1];
        }
        const double frames = static_cast<double>(to - from) / 2.0;
        EXPECT_NEAR(std::sqrt(left / frames), 0.5 / std::sqrt(2.0), 0.03) << c.name;
        EXPECT_NEAR(std::sqrt(right / frames), 0.25 / std::sqrt(2.0), 0.03) << c.name;
    }
}

TEST(AudioDecoderTest, StreamedBlocksReadNonFiniteSamplesAsZero)
{
    ScratchFolder folder;
    const float inf = std::numeric_limits<float>::infinity();
    // Three stereo frames: NaN and both infinities must read as 0, while the finite samples pass
    // unchanged.
    const std::vector<float> samples = {0.5f, std::numeric_limits<float>::quiet_NaN(), -inf, 0.25f, inf, -0.5f};
    const std::string path = folder.file("odd.wav");
    ASSERT_TRUE(writeAudio(path, samples, 2, 22050, SF_FORMAT_WAV | SF_FORMAT_FLOAT));

    AudioDecoder decoder;
    ASSERT_TRUE(decoder.open(path.c_str()));
    EXPECT_EQ(decoder.getSampleRate(), 22050);
    EXPECT_EQ(decoder.getFrames(), 3);
    float block[4] = {};
    // read counts frames, not samples: two frames fill four floats, the next call returns 1 for
    // the last frame, then 0 at the end.
    ASSERT_EQ(decoder.read(block, 2), 2u);
    EXPECT_EQ(std::vector<float>(block, block + 4), (std::vector<float>{0.5f, 0.0f, 0.0f, 0.25f}));
    ASSERT_EQ(decoder.read(block, 2), 1u);
    EXPECT_EQ(std::vector<float>(block, block + 2), (std::vector<float>{0.0f, -0.5f}));
    EXPECT_EQ(decoder.read(block, 2), 0u);

    // A moved-from decoder is left closed, and close ends the open state of the new one.
    AudioDecoder moved(std::move(decoder));
    EXPECT_FALSE(decoder.isOpen());
    EXPECT_TRUE(moved.isOpen());
    moved.close();
    EXPECT_FALSE(moved.isOpen());
}

TEST(AudioDecoderTest, MissingAndCorruptFilesThrowNamingTheFile)
{
    ScratchFolder folder;
    const std::string missing = folder.file("missing.ogg");
    try {
        AudioDecoder::decodeFile(missing.c_str());
        FAIL() << "no exception for a missing file";
    } catch (const FileNotFoundException& e) {
        EXPECT_EQ(e.getMessage(), "Cannot load audio file");
        EXPECT_EQ(e.getResources(), missing);
    }

    const std::string corrupt = folder.file("noise.ogg");
    writeRandomBytes(corrupt, 4096, 5);
    try {
        AudioDecoder::decodeFile(corrupt.c_str());
        FAIL() << "no exception for a corrupt file";
    } catch (const IllegalFormatException& e) {
        EXPECT_NE(e.getMessage().find("Cannot decode audio file: "), std::string::npos) << e.getMessage();
        // A corrupt file must give a non-empty reason after the prefix, which the size check
        // proves.
        EXPECT_GT(e.getMessage().size(), std::string("Cannot decode audio file: ").size());
        EXPECT_EQ(e.getResources(), corrupt);
    }

    AudioDecoder decoder;
    // open reports the same failure without throwing, through isOpen and getError.
    EXPECT_FALSE(decoder.open(corrupt.c_str()));
    EXPECT_FALSE(decoder.isOpen());
    EXPECT_FALSE(decoder.getError().isEmpty());
}

TEST(AudioDecoderTest, MusicLongerThanAnHourIsRefused)
{
    ScratchFolder folder;
    EXPECT_EQ(AudioDecoder::MaxSeconds, 3600);
    const std::string refusal = "the music is longer than 1 hour, the longest the program takes";

    // 8 channels of an hour and a second: 5.5 GB of floats decoded whole. Judged by the length the
    // file claims, before any sample is read.
    const std::string claimed = folder.file("claims-an-hour-and-a-second.flac");
    ASSERT_TRUE(writeSilentFlac(claimed, 8, 48000, 0.5));
    // 3601 s of 48000 Hz frames is claimed while the file holds only 0.5 s, so the refusal can
    // come only from the header's count.
    setFlacClaimedFrames(claimed, 3601ull * 48000);
    AudioDecoder decoder;
    EXPECT_FALSE(decoder.open(claimed.c_str()));
    EXPECT_EQ(std::string(decoder.getError().c_str()), refusal);
    try {
        AudioDecoder::decodeFile(claimed.c_str());
        FAIL() << "decoded";
    } catch (const IllegalFormatException& e) {
        EXPECT_EQ(e.getMessage(), "Cannot decode audio file: " + refusal);
        EXPECT_EQ(e.getResources(), claimed);
    }
    // 3600 s, exactly MaxSeconds, is accepted: the limit is inclusive.
    setFlacClaimedFrames(claimed, 3600ull * 48000);
    EXPECT_TRUE(decoder.open(claimed.c_str())) << "an hour exactly is taken";

    // A file that does not tell its length is read up to the hour and no further.
    const std::string unknown = folder.file("an-hour-and-a-second-of-unknown-length.flac");
    ASSERT_TRUE(writeSilentFlac(unknown, 1, 1000, 3601.0));
    // A claimed count of 0 leaves the length unknown, which the first callback sees as getFrames()
    // == -1.
    setFlacClaimedFrames(unknown, 0);
    int64_t frames = 0;
    try {
        AudioDecoder::streamFile(
            unknown.c_str(), [](const AudioDecoder& d) { EXPECT_EQ(d.getFrames(), -1); },
            [&frames](const float*, std::size_t count) { frames += static_cast<int64_t>(count); });
        FAIL() << "decoded";
    } catch (const IllegalFormatException& e) {
        EXPECT_EQ(e.getMessage(), "Cannot decode audio file: " + refusal);
    }
    // Exactly one hour at 1000 Hz, 3600000 frames, reaches the block callback before the refusal
    // is thrown.
    EXPECT_EQ(frames, 3600 * 1000);
}

// Music named by a demo file is opened only as a regular file: a FIFO used to block the open.
TEST(AudioDecoderTest, WhatIsNotARegularFileIsRefusedWithoutWaiting)
{
    ScratchFolder folder;
    const std::string fifo = folder.file("music.ogg");
    // Opening a FIFO for reading would wait for a writer, so the test finishing at all shows the
    // FIFO is refused before any open.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string sub = folder.file("folder.ogg");
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    for (const auto& [path, reason] :
         {std::pair<std::string, std::string>{fifo, "it is not a regular file"}, {sub, "it is a folder"}}) {
        SCOPED_TRACE(path);
        AudioDecoder decoder;
        EXPECT_FALSE(decoder.open(path.c_str()));
        EXPECT_EQ(std::string(decoder.getError().c_str()), reason);
        try {
            AudioDecoder::decodeFile(path.c_str());
            ADD_FAILURE() << "no exception";
        } catch (const IllegalFormatException& e) {
            EXPECT_EQ(e.getMessage(), "Cannot decode audio file: " + reason);
        }
    }
}

// Music that is there but cannot be read (no read permission) says the system's reason instead of
// "Cannot load audio file", through every way music is loaded. Run as an unprivileged user, since
// permissions do not hold for root.
TEST(AudioDecoderTest, MusicThatIsThereButCannotBeReadSaysWhy)
{
    ScratchFolder folder;
    const std::string path = folder.file("locked.wav");
    ASSERT_TRUE(writeAudio(path, stereoTone(0.1, 8000), 2, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    // The folder is opened to everyone so the unprivileged user below can reach the file, making
    // the failure one of reading it rather than finding it.
    ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
    const std::vector<std::pair<const char*, std::function<void()>>> loads = {
        {"decodeFile", [&] { AudioDecoder::decodeFile(path.c_str()); }},
        {"MusicReader", [&] { MusicReader().open(path.c_str(), 44100); }},
    };
    // Runs in a child process, so dropping to uid and gid 65534 leaves the other tests untouched.
    // Exit code 2 means the drop failed; any other code counts the loads that did not throw the
    // expected exception, and 0 is required.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                std::_Exit(2);
            int failures = 0;
            for (const auto& [name, load] : loads) {
                try {
                    load();
                    // The load succeeded, which counts as a failure here.
                    ++failures;
                } catch (const FileNotFoundException& e) {
                    if (e.getMessage() != "Cannot read audio file: Permission denied" || e.getResources() != path) {
                        std::fprintf(stderr, "%s: %s\n", name, e.getMessage().c_str());
                        ++failures;
                    }
                }
            }
            std::_Exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace Halix
