#include "support/AudioFixtures.h"

#include <Halix/Audio/AudioDecoder.h>
#include <Halix/Audio/MusicReader.h>
#include <Halix/System/Exceptions.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Halix {
namespace {

using namespace AudioFixtures;

// Everything a reader gives from where it stands.
std::vector<float> readAll(MusicReader& reader)
{
    std::vector<float> out;
    std::vector<float> block(MusicReader::BlockFrames * static_cast<std::size_t>(reader.getChannels()));
    for (;;) {
        const std::size_t got = reader.read(block.data(), MusicReader::BlockFrames);
        out.insert(out.end(), block.begin(), block.begin() + static_cast<long>(got) * reader.getChannels());
        if (got < MusicReader::BlockFrames)
            return out;
    }
}

float largestDifference(const std::vector<float>& a, std::size_t fromA, const std::vector<float>& b, std::size_t count)
{
    float most = 0.0f;
    for (std::size_t i = 0; i < count; ++i)
        most = std::max(most, std::abs(a[fromA + i] - b[i]));
    return most;
}

// A seek lands where reading from the start would have come, in every format and with or without a
// rate conversion; past the end there is nothing, and a seek back reads again.
TEST(MusicReaderTest, ASeekReadsWhatReadingFromTheStartReachesThere)
{
    ScratchFolder folder;
    struct RateCase
    {
        const char* name;
        int rate;
        float tolerance; // the converter starts afresh at a seek: its first frames differ a little
    };
    const RateCase rates[] = {{"the file's rate", 48000, 0.0f}, {"converted to 44.1 kHz", 44100, 0.02f}};
    for (const FormatCase& format : playableFormats()) {
        const std::string path = folder.file(format.fileName);
        ASSERT_TRUE(writeAudio(path, stereoTone(3.0, 48000), 2, 48000, format.format));
        for (const RateCase& rate : rates) {
            SCOPED_TRACE(std::string(format.name) + ", " + rate.name);
            MusicReader whole;
            whole.open(path.c_str(), rate.rate);
            ASSERT_EQ(whole.getChannels(), 2);
            const std::vector<float> all = readAll(whole);
            EXPECT_NEAR(static_cast<double>(all.size()) / 2 / rate.rate, 3.0, 0.06);

            MusicReader seeking;
            seeking.open(path.c_str(), rate.rate);
            const std::size_t at = static_cast<std::size_t>(rate.rate) * 3 / 2; // 1.5 s
            seeking.seek(static_cast<int64_t>(at));
            const std::vector<float> rest = readAll(seeking);
            ASSERT_GE(rest.size() + 2 * 256, all.size() - 2 * at);
            // Past the converter's first frames, and short of the end where lossy formats pad.
            const std::size_t settle = rate.tolerance > 0.0f ? 2 * 64 : 0;
            const std::size_t compared = 2 * static_cast<std::size_t>(rate.rate) / 2;
            EXPECT_LE(largestDifference(all, 2 * at + settle, std::vector<float>(rest.begin() + settle, rest.end()),
                                        compared),
                      rate.tolerance);

            seeking.seek(static_cast<int64_t>(rate.rate) * 10);
            std::vector<float> block(2 * 64);
            EXPECT_EQ(seeking.read(block.data(), 64), 0u) << "past the end";
            seeking.seek(0);
            EXPECT_EQ(readAll(seeking), all) << "back at the start";
        }
    }
}

// A file that does not tell its length is counted at open: the same length, the same end and the
// same seeks as when it tells, at its own rate and converted.
TEST(MusicReaderTest, AFileThatDoesNotTellItsLengthIsCounted)
{
    ScratchFolder folder;
    const std::string told = folder.file("told.flac");
    const std::string untold = folder.file("untold.flac");
    for (const std::string& path : {told, untold})
        ASSERT_TRUE(writeAudio(path, stereoTone(3.0, 48000), 2, 48000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    setFlacClaimedFrames(untold, 0);
    for (const int rate : {48000, 44100}) {
        SCOPED_TRACE(rate);
        MusicReader expected;
        expected.open(told.c_str(), rate);
        MusicReader counted;
        counted.open(untold.c_str(), rate);
        EXPECT_EQ(counted.getFrames(), expected.getFrames());
        counted.seek(rate);
        expected.seek(rate);
        EXPECT_EQ(readAll(counted), readAll(expected));
        counted.seek(int64_t(rate) * 10);
        std::vector<float> block(2 * 64);
        EXPECT_EQ(counted.read(block.data(), 64), 0u) << "past the end";
    }
}

// The one mix-down: many channels at full scale never clip in stereo, and mono stays mono only when
// asked (a video's sound track) and is heard on both sides otherwise.
TEST(MusicReaderTest, ChannelsAreMixedDownWithoutClipping)
{
    ScratchFolder folder;
    const int rate = 48000;
    for (const int channels : {3, 6, 8}) {
        SCOPED_TRACE(std::to_string(channels) + " channels");
        std::vector<float> full(static_cast<std::size_t>(channels) * rate);
        for (std::size_t n = 0; n < full.size(); ++n)
            full[n] = static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(n / channels) / rate));
        const std::string path = folder.file("full.wav");
        ASSERT_TRUE(writeAudio(path, full, channels, rate, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
        for (const int to : {rate, 44100}) {
            MusicReader reader;
            reader.open(path.c_str(), to);
            const std::vector<float> stereo = readAll(reader);
            ASSERT_FALSE(stereo.empty());
            float peak = 0.0f;
            for (const float v : stereo)
                peak = std::max(peak, std::abs(v));
            // SDL's mixing matrices are normalised: full scale in every channel stays full scale, but for
            // rounding (a thousandth of a decibel), where a sum of the channels would reach +8 dB.
            EXPECT_LE(peak, 1.002f) << "at " << to << " Hz";
            EXPECT_GT(peak, 0.25f) << "at " << to << " Hz";
        }
    }

    const std::string mono = folder.file("mono.wav");
    std::vector<float> tone(rate);
    for (std::size_t n = 0; n < tone.size(); ++n)
        tone[n] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(n) / rate));
    ASSERT_TRUE(writeAudio(mono, tone, 1, rate, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    MusicReader kept;
    kept.open(mono.c_str(), 0, true);
    EXPECT_EQ(kept.getChannels(), 1);
    EXPECT_EQ(kept.getSampleRate(), rate) << "0 keeps the file's rate";
    EXPECT_EQ(readAll(kept), tone);
    MusicReader both;
    both.open(mono.c_str(), rate);
    ASSERT_EQ(both.getChannels(), 2);
    const std::vector<float> stereo = readAll(both);
    ASSERT_EQ(stereo.size(), 2 * tone.size());
    for (std::size_t n = 0; n < tone.size(); n += 997)
        EXPECT_EQ(stereo[2 * n], stereo[2 * n + 1]) << "frame " << n;
}

TEST(MusicReaderTest, MissingAndCorruptFilesThrowNamingTheFile)
{
    ScratchFolder folder;
    const std::string missing = folder.file("missing.ogg");
    const std::string corrupt = folder.file("corrupt.wav");
    writeRandomBytes(corrupt, 4096, 7);
    MusicReader reader;
    try {
        reader.open(missing.c_str(), 44100);
        ADD_FAILURE() << "a missing file opened";
    } catch (const FileNotFoundException& e) {
        EXPECT_EQ(e.getResources(), missing);
    }
    try {
        reader.open(corrupt.c_str(), 44100);
        ADD_FAILURE() << "random bytes opened";
    } catch (const IllegalFormatException& e) {
        EXPECT_EQ(e.getResources(), corrupt);
        EXPECT_EQ(e.getMessage().rfind("Cannot decode audio file: ", 0), 0u) << e.getMessage();
    }
    EXPECT_FALSE(reader.isOpen());
}

} // namespace
} // namespace Halix
