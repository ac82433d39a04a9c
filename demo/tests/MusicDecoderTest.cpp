/*
 * Checks that MusicDecoder opens audio files written by the test helpers, reports their sample
 * rate and channel count, and turns them into one channel through decodeMono, the mean of each
 * frame's samples. Lossless formats are compared sample by sample. Lossy formats are compared by
 * length and by RMS level over the middle of the signal. Further tests cover input longer than
 * several reads of ReadFrames, NaN and infinite samples, and files that open() must refuse. Each
 * case calls open before decodeMono.
 */
#include "halixdemo/MusicDecoder.h"

#include "support/TestAudio.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <vector>

namespace Halix {
namespace {

// Left 440 Hz, right 660 Hz, interleaved.
std::vector<float> twoTones(std::size_t frames, int sampleRate)
{
    // Amplitudes 0.5 and 0.25 keep the channel mean within -0.375 to 0.375.
    std::vector<float> out(2 * frames);
    for (std::size_t n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / sampleRate;
        out[2 * n] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 440.0 * t));
        out[2 * n + 1] = static_cast<float>(0.25 * std::sin(2.0 * M_PI * 660.0 * t));
    }
    return out;
}

// Root mean square over [from, to). The range must not be empty, or the division is by zero.
double rms(const std::vector<float>& values, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(values[i]) * values[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

TEST(MusicDecoderTest, DecodesEveryFormatToTheChannelMean)
{
    struct Case {
        const char* name;
        const char* fileName;
        int format;
        int sampleRate;
        double tolerance; // per sample; 0 for lossy formats, which are compared by level only
    };
    // Tolerances are about two quantisation steps. 8-bit has steps of 2/256 = 1/128, so 1/64
    // allows two; 16-bit has steps of 1/32768, so 1/16384 allows two.
    const Case cases[] = {
        {"WAV 8-bit unsigned", "u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 44100, 1.0 / 64},
        {"WAV 16-bit", "s16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1.0 / 16384},
        {"WAV 24-bit", "s24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 1e-6},
        {"WAV 32-bit", "s32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 44100, 1e-7},
        {"WAV float", "f32.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1e-7},
        {"WAV double", "f64.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 22050, 1e-7},
        {"FLAC", "s16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1.0 / 16384},
        {"Ogg Vorbis", "v.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 0.0},
        {"Ogg Opus", "o.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 0.0},
        {"MP3", "m.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 0.0},
    };
    TestAudio::ScratchFolder folder;
    for (const Case& c : cases) {
        // One second of audio for each format.
        const std::size_t frames = static_cast<std::size_t>(c.sampleRate);
        const std::vector<float> stereo = twoTones(frames, c.sampleRate);
        const std::string path = folder.file(c.fileName);
        ASSERT_TRUE(TestAudio::writeAudio(path, stereo, 2, c.sampleRate, c.format)) << c.name;

        MusicDecoder decoder;
        ASSERT_TRUE(decoder.open(path.c_str())) << c.name;
        EXPECT_EQ(decoder.getSampleRate(), static_cast<unsigned int>(c.sampleRate)) << c.name;
        EXPECT_EQ(decoder.getChannels(), 2u) << c.name;
        std::vector<float> mono;
        decoder.decodeMono(mono);

        if (c.tolerance > 0.0) {
            ASSERT_EQ(mono.size(), frames) << c.name;
            for (std::size_t n = 0; n < frames; ++n)
                ASSERT_NEAR(mono[n], (stereo[2 * n] + stereo[2 * n + 1]) / 2.0f, c.tolerance) << c.name << ", frame " << n;
        } else {
            // Encoder delay and padding shift and lengthen lossy streams a little.
            ASSERT_NEAR(static_cast<double>(mono.size()), static_cast<double>(frames), 0.1 * frames) << c.name;
            std::vector<float> expected(frames);
            for (std::size_t n = 0; n < frames; ++n)
                expected[n] = (stereo[2 * n] + stereo[2 * n + 1]) / 2.0f;
            // For 44100 frames, samples 11025 to 33075 are compared, away from the shifted edges.
            // The expected mean is 0.25 sin plus 0.125 sin of another frequency, an RMS of about
            // sqrt(0.03125 + 0.0078125), which is 0.198, so 0.02 is about 10 %.
            EXPECT_NEAR(rms(mono, frames / 4, frames * 3 / 4), rms(expected, frames / 4, frames * 3 / 4), 0.02)
                << c.name;
        }
    }
}

TEST(MusicDecoderTest, SamplesOfManyChannelsAndReadsAreAllMixed)
{
    // Three channels, more frames than one read moves, float so the mean is exact.
    const std::size_t frames = MusicDecoder::ReadFrames * 2 + 17;
    std::vector<float> interleaved = TestAudio::noise(frames * 3, 11);
    TestAudio::ScratchFolder folder;
    const std::string path = folder.file("three.wav");
    ASSERT_TRUE(TestAudio::writeWav(path, interleaved, 3, 8000));

    MusicDecoder decoder;
    ASSERT_TRUE(decoder.open(path.c_str()));
    std::vector<float> mono;
    decoder.decodeMono(mono);
    ASSERT_EQ(mono.size(), frames);
    for (std::size_t n = 0; n < frames; ++n) {
        const float expected = (0.0f + interleaved[3 * n] + interleaved[3 * n + 1] + interleaved[3 * n + 2]) / 3.0f;
        // Exact equality holds because the file stores floats and the expected mean is also
        // computed in float.
        ASSERT_EQ(mono[n], expected) << "frame " << n;
    }
}

TEST(MusicDecoderTest, SamplesThatAreNoNumberReadAsZero)
{
    // A float file may hold NaN and infinities; none of them may reach the analyser's sums and sorts.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> stereo = {0.5f, nan, inf, 0.25f, -inf, -inf, nan, nan, 0.5f, -0.25f};
    // Frame by frame: (0.5, NaN) gives 0.25; (inf, 0.25) gives 0.125; (-inf, -inf) and (NaN, NaN)
    // give 0; (0.5, -0.25) gives 0.125.
    const std::vector<float> expected = {0.25f, 0.125f, 0.0f, 0.0f, 0.125f};
    TestAudio::ScratchFolder folder;
    const std::string path = folder.file("odd.wav");
    ASSERT_TRUE(TestAudio::writeWav(path, stereo, 2, 44100));

    MusicDecoder decoder;
    ASSERT_TRUE(decoder.open(path.c_str()));
    std::vector<float> mono;
    decoder.decodeMono(mono);
    ASSERT_EQ(mono.size(), expected.size());
    for (std::size_t n = 0; n < expected.size(); ++n)
        EXPECT_EQ(mono[n], expected[n]) << "frame " << n;
}

TEST(MusicDecoderTest, FilesThatAreNoAudioDoNotOpen)
{
    TestAudio::ScratchFolder folder;
    const std::string text = folder.file("notes.wav");
    // The temporary stream writes its line and closes at the end of the statement;
    // std::ofstream{empty} likewise leaves an empty file.
    std::ofstream(text) << "these are no samples\n";
    const std::string empty = folder.file("empty.wav");
    std::ofstream{empty};

    // A path that does not exist, a text file, an empty file and a folder must each fail to open
    // and leave the decoder closed.
    for (const std::string& path : {folder.file("missing.wav"), text, empty, folder.path()}) {
        MusicDecoder decoder;
        EXPECT_FALSE(decoder.open(path.c_str())) << path;
        EXPECT_FALSE(decoder.isOpen()) << path;
    }
}

} // namespace
} // namespace Halix
