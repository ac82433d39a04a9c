#include <Halix/Tavorin/Editor/MusicWaveform.h>

#include "support/AllocationCounter.h"
#include "support/MeasuredChild.h"
#include "support/ThreadsRefused.h"
#include "support/WavFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

// Memory running out on a worker (a large table it cannot have) or before it starts leaves no
// waveform and says why, while the music decodes as when a zoom level is worked out, never ending
// the program.
TEST(MusicWaveformTest, MemoryRunningOutOnAWorkerLeavesNoWaveformAndSaysWhy)
{
    const std::string outOfMemory = "Not enough memory to show the music's waveform | no table";
    struct Case
    {
        const char* name;
        void (*run)(MusicWaveform& waveform);
        std::string outcome;
    };
    std::vector<Case> cases = {
        {"decoding",
         [](MusicWaveform& waveform) {
             DecodedAudio audio = stereo(8000, 400.0, 0.0, 1.0, 0.5f, 0.5f);
             const HalixTest::AllocationsRefused refused(64 * 1024);
             waveform.load(std::move(audio));
             waveform.waitUntilIdle();
         },
         outOfMemory},
        {"a zoom level",
         [](MusicWaveform& waveform) {
             waveform.load(stereo(8000, 4.0, 0.0, 1.0, 0.5f, 0.5f));
             waveform.waitUntilIdle();
             const HalixTest::AllocationsRefused refused(64 * 1024);
             waveform.getColumns(1e-5, 2.0);
             waveform.waitUntilIdle();
         },
         outOfMemory},
    };
#if !defined(__SANITIZE_ADDRESS__)
    // (The address sanitizer reserves terabytes of address space: a limit on it stops the sanitizer.)
    cases.push_back({"no thread to be had",
                     [](MusicWaveform& waveform) {
                         const HalixTest::ThreadsRefused refused;
                         waveform.load(stereo(8000, 4.0, 0.0, 1.0, 0.5f, 0.5f));
                         waveform.waitUntilIdle();
                     },
                     "Not enough memory to start the music's waveform | no table"});
#endif
    for (const Case& c : cases) {
        const HalixTest::MeasuredRun run = HalixTest::runMeasured([&]() -> std::string {
            MusicWaveform waveform;
            c.run(waveform);
            return std::string(waveform.getError().c_str()) + " | " +
                   (waveform.getColumns(1e-5, 2.0) == nullptr ? "no table" : "a table");
        });
        EXPECT_EQ(run.outcome, c.outcome) << c.name;
    }
}

// Music files for the waveform's streaming: two minutes at 22.05 kHz, loud (0.4 mixed) from 1 s to
// 90 s, and two seconds at 0.25; removed with the fixture. The names carry the test's own name and
// the process's id: the tests of this fixture run side by side, and so does the same test in two
// builds or test programs, and one's set-up or tear-down must not rewrite or remove the file another
// reads.
class MusicWaveformFileTest : public ::testing::Test
{
protected:
    static std::filesystem::path songPath(const char* which)
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        return ::testing::TempDir() + "MusicWaveformTest." + test->name() + "." + std::to_string(getpid()) + "." +
               which + ".wav";
    }

    const std::filesystem::path longSong = songPath("long");
    const std::filesystem::path shortSong = songPath("short");

    void SetUp() override
    {
        ASSERT_TRUE(HalixTest::writeWav(longSong, stereo(22050, 120.0, 1.0, 90.0, 0.5f, 0.3f)));
        ASSERT_TRUE(HalixTest::writeWav(shortSong, stereo(22050, 2.0, 0.0, 2.0, 0.25f, 0.25f)));
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove(longSong, ignored);
        std::filesystem::remove(shortSong, ignored);
    }
};

// Whatever the worker has decoded when a frame asks, the table drawn holds the whole music's
// columns for that much of it (the last column may cover only part of its time).
TEST_F(MusicWaveformFileTest, TablesDrawnWhileTheMusicDecodesAgreeWithTheWholeWaveform)
{
    MusicWaveform waveform;
    waveform.load(UString(longSong.string().c_str()));
    std::vector<MusicWaveform::Columns> seen;
    while (!waveform.isReady() && waveform.getError().isEmpty()) {
        const MusicWaveform::Columns* columns = waveform.getColumns(1.0, 0.0);
        if (columns != nullptr && (seen.empty() || seen.back().sourceFrames != columns->sourceFrames)) {
            seen.push_back(*columns);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(waveform.isReady()) << waveform.getError().c_str();
    EXPECT_DOUBLE_EQ(waveform.getDuration(), 120.0);
    const MusicWaveform::Columns& whole = columnsAt(waveform, 1.0, 0.0);
    ASSERT_EQ(whole.minimum.size(), 120u);
    EXPECT_NEAR(whole.maximum[60], 0.4f, 1e-4f);
    for (const MusicWaveform::Columns& partial : seen) {
        SCOPED_TRACE(partial.sourceFrames);
        ASSERT_LE(partial.minimum.size(), whole.minimum.size());
        for (std::size_t i = 0; i + 1 < partial.minimum.size(); ++i) {
            ASSERT_EQ(partial.minimum[i], whole.minimum[i]) << i;
            ASSERT_EQ(partial.maximum[i], whole.maximum[i]) << i;
        }
    }
}

// The decoding under way stops when the music is replaced, dropped or the waveform destroyed, and
// nothing of it shows afterwards.
TEST_F(MusicWaveformFileTest, AnotherMusicClearOrTheEndStopTheDecodingUnderWay)
{
    MusicWaveform waveform;
    waveform.load(UString(longSong.string().c_str()));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    waveform.load(UString(shortSong.string().c_str()));
    waveform.waitUntilIdle();
    EXPECT_DOUBLE_EQ(waveform.getDuration(), 2.0);
    const MusicWaveform::Columns& columns = columnsAt(waveform, 1.0, 0.0);
    ASSERT_EQ(columns.maximum.size(), 2u);
    EXPECT_NEAR(columns.maximum[0], 0.25f, 1e-4f);

    waveform.load(UString(longSong.string().c_str()));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    waveform.clear();
    EXPECT_FALSE(waveform.isReady());
    EXPECT_EQ(waveform.getColumns(1.0, 0.0), nullptr);

    auto destroyed = std::make_unique<MusicWaveform>();
    destroyed->load(UString(longSong.string().c_str()));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    destroyed.reset();
}

} // namespace
