#include <Halix/Tavorin/Editor/MusicWaveform.h>

#include <gtest/gtest.h>

#include <cstdint>

using namespace Halix;

namespace {

// `seconds` of stereo silence at `rate`, with frames [from, to) set to (left, right).
DecodedAudio stereo(int rate, double seconds, double from, double to, float left, float right)
{
    DecodedAudio audio;
    audio.sampleRate = rate;
    audio.channels = 2;
    const auto frames = static_cast<std::int64_t>(seconds * rate);
    audio.samples.assign(static_cast<std::size_t>(frames * 2), 0.0f);
    for (auto f = static_cast<std::int64_t>(from * rate); f < static_cast<std::int64_t>(to * rate); ++f) {
        audio.samples[static_cast<std::size_t>(f * 2)] = left;
        audio.samples[static_cast<std::size_t>(f * 2 + 1)] = right;
    }
    return audio;
}

// The table for `secondsPerColumn`, once the workers are done.
const MusicWaveform::Columns& columnsAt(MusicWaveform& waveform, double secondsPerColumn, double time)
{
    waveform.waitUntilIdle();
    waveform.getColumns(secondsPerColumn, time);
    waveform.waitUntilIdle();
    const MusicWaveform::Columns* columns = waveform.getColumns(secondsPerColumn, time);
    EXPECT_NE(columns, nullptr);
    static const MusicWaveform::Columns none;
    return columns != nullptr ? *columns : none;
}

TEST(MusicWaveformTest, EachColumnHoldsTheLowestAndHighestOfItsTimeMixedToMono)
{
    MusicWaveform waveform;
    // A burst from 2.0 s to 2.5 s whose channels mix to 0.6 and -0.2 on alternate frames.
    DecodedAudio audio = stereo(8000, 4.0, 2.0, 2.5, 1.0f, 0.2f);
    for (std::size_t f = 16000; f < 20000; f += 2) {
        audio.samples[f * 2] = -0.6f;
        audio.samples[f * 2 + 1] = 0.2f;
    }
    waveform.load(std::move(audio));

    struct Case
    {
        const char* name;
        double secondsPerColumn;
    };
    // Columns of fewer frames than the smallest block, of several blocks, and of a whole second.
    const Case cases[] = {{"fine", 0.001}, {"medium", 0.05}, {"coarse", 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MusicWaveform::Columns& columns = columnsAt(waveform, c.secondsPerColumn, 0.0);
        EXPECT_EQ(columns.secondsPerColumn, c.secondsPerColumn);
        float low = 0.0f;
        float high = 0.0f;
        ASSERT_TRUE(MusicWaveform::findRange(columns, 2.1, 2.4, low, high));
        EXPECT_FLOAT_EQ(low, -0.2f);
        EXPECT_FLOAT_EQ(high, 0.6f);
        if (c.secondsPerColumn < 0.5) {
            ASSERT_TRUE(MusicWaveform::findRange(columns, 0.5, 1.5, low, high));
            EXPECT_EQ(low, 0.0f);
            EXPECT_EQ(high, 0.0f);
        }
    }
    EXPECT_DOUBLE_EQ(waveform.getDuration(), 4.0);
}

TEST(MusicWaveformTest, AVeryCloseViewOfALongSongCoversTheTimeAskedFor)
{
    MusicWaveform waveform;
    waveform.load(stereo(1000, 400.0, 300.0, 300.01, 0.5f, 0.5f));
    const double secondsPerColumn = 0.0001;
    const MusicWaveform::Columns& columns = columnsAt(waveform, secondsPerColumn, 300.0);
    EXPECT_EQ(columns.minimum.size(), static_cast<std::size_t>(MusicWaveform::maxColumns));
    float low = 0.0f;
    float high = 0.0f;
    ASSERT_TRUE(MusicWaveform::findRange(columns, 300.0, 300.005, low, high));
    EXPECT_FLOAT_EQ(high, 0.5f);
    EXPECT_FALSE(MusicWaveform::findRange(columns, 1.0, 2.0, low, high));
}

TEST(MusicWaveformTest, ATableOfAnotherZoomLevelIsHandedOutUntilTheNewOneIsDone)
{
    MusicWaveform waveform;
    EXPECT_EQ(waveform.getColumns(0.01, 0.0), nullptr);
    waveform.load(stereo(8000, 2.0, 0.0, 1.0, 0.5f, 0.5f));
    columnsAt(waveform, 0.01, 0.0);
    const MusicWaveform::Columns* first = waveform.getColumns(0.02, 0.0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->secondsPerColumn, 0.01);
    EXPECT_EQ(columnsAt(waveform, 0.02, 0.0).secondsPerColumn, 0.02);
}

TEST(MusicWaveformTest, MusicThatCannotBeReadLeavesNoWaveformAndSaysWhy)
{
    MusicWaveform waveform;
    waveform.load(UString("/nonexistent/music.wav"));
    waveform.waitUntilIdle();
    EXPECT_FALSE(waveform.isReady());
    EXPECT_FALSE(waveform.getError().isEmpty());
    EXPECT_EQ(waveform.getColumns(0.01, 0.0), nullptr);

    waveform.load(DecodedAudio());
    waveform.waitUntilIdle();
    EXPECT_FALSE(waveform.isReady());
    EXPECT_FALSE(waveform.getError().isEmpty());
}

} // namespace
