/*
 * Tests the beat grid: snapping a time to the nearest beat, half beat, quarter beat or video
 * frame; finding beat indices, beat times and bar starts; building a grid from a loaded beat
 * state; and stepping through the snap settings. The snap cases are rows in a table that one test
 * walks, and each row's name is traced so a failure shows which row broke.
 */
#include <Halix/Tavorin/Beat/BeatGrid.h>

#include <Halix/Tavorin/Beat/BeatState.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace Halix;

namespace {

// One snap row; the result must match expected within 1e-9.
struct SnapCase
{
    const char* name;
    BeatGrid grid;
    double time;
    BeatGrid::Snap snap;
    double frameRate;
    double expected;
};

// 120 bpm (half a second per beat) with the first beat at 0.1 s.
const BeatGrid offsetGrid(120.0, 0.1, 4);

// Beats fall at 0.1, 0.6, … s. 0.34 is 0.24 s past 0.1, under half a beat, so it goes down to 0.1.
// 0.36 is 0.26 s past, so it goes up to 0.6. Quarter beats step 0.125 s: 0.35, then 0.475, and
// 0.42 is nearer 0.475. At 10 fps frames step 0.1 s from zero, so 0.52 goes to 0.5.
const SnapCase snapCases[] = {
    {"BeatRoundsDown", offsetGrid, 0.34, BeatGrid::Snap::Beat, 30.0, 0.1},
    {"BeatRoundsUp", offsetGrid, 0.36, BeatGrid::Snap::Beat, 30.0, 0.6},
    {"HalfBeat", offsetGrid, 0.36, BeatGrid::Snap::HalfBeat, 30.0, 0.35},
    {"QuarterBeat", offsetGrid, 0.42, BeatGrid::Snap::QuarterBeat, 30.0, 0.475},
    // The grid runs on before the first beat for snapping.
    {"BeforeFirstBeat", offsetGrid, -0.38, BeatGrid::Snap::Beat, 30.0, -0.4},
    {"FrameCountsFromZero", offsetGrid, 0.52, BeatGrid::Snap::Frame, 10.0, 0.5},
    {"OffKeepsTheTime", offsetGrid, 0.123, BeatGrid::Snap::Off, 30.0, 0.123},
    {"NoTempoKeepsTheTime", BeatGrid(0.0, 0.0, 4), 0.123, BeatGrid::Snap::Beat, 30.0, 0.123},
    {"NoFrameRateKeepsTheTime", offsetGrid, 0.123, BeatGrid::Snap::Frame, 0.0, 0.123},
};

TEST(BeatGridTest, SnapsToTheNearestPointOfTheSetting)
{
    for (const SnapCase& c : snapCases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.grid.snapTime(c.time, c.snap, c.frameRate), c.expected, 1e-9);
    }
}

// Beats are every 0.5 s from 0.1, and bars every 3 beats. A time before the first beat gives beat
// 0, and 0.11 is just past beat 0, so it gives 1. Beat 4 is at 0.1 + 4 × 0.5 = 2.1.
TEST(BeatGridTest, BeatsStartAtTheOffsetAndBarsEveryBeatsPerBar)
{
    const BeatGrid grid(120.0, 0.1, 3);
    EXPECT_EQ(grid.getFirstBeatFrom(-5.0), 0);
    EXPECT_EQ(grid.getFirstBeatFrom(0.1), 0);
    EXPECT_EQ(grid.getFirstBeatFrom(0.11), 1);
    EXPECT_DOUBLE_EQ(grid.getBeatTime(4), 2.1);
    EXPECT_TRUE(grid.isBarStart(0));
    EXPECT_FALSE(grid.isBarStart(2));
    EXPECT_TRUE(grid.isBarStart(3));
}

// A state never loaded gives no beats and -1 as the first beat. At 90 bpm a beat lasts 60 / 90 ≈
// 0.667 s. An infinite tempo also counts as no beats.
TEST(BeatGridTest, AClockWithoutABeatsFileGivesNoBeats)
{
    const BeatState empty;
    EXPECT_FALSE(BeatGrid::fromState(empty).hasBeats());
    EXPECT_EQ(BeatGrid::fromState(empty).getFirstBeatFrom(1.0), -1);

    BeatState loaded;
    loaded.valid = true;
    loaded.bpm = 90.0;
    loaded.beatOffset = 0.25;
    loaded.beatsPerBar = 0;
    const BeatGrid grid = BeatGrid::fromState(loaded);
    EXPECT_TRUE(grid.hasBeats());
    EXPECT_DOUBLE_EQ(grid.getBeatSeconds(), 60.0 / 90.0);
    // A bar of no beats would divide by zero.
    EXPECT_EQ(grid.getBeatsPerBar(), 1);
    EXPECT_FALSE(BeatGrid(std::numeric_limits<double>::infinity(), 0.0, 4).hasBeats());
}

// Six steps pass all five settings and wrap once, so the order and the wrap back to beat are both
// checked.
TEST(BeatGridTest, SnappingStepsFromCoarseToOffAndRoundTheClock)
{
    BeatGrid::Snap snap = BeatGrid::Snap::Beat;
    std::string order;
    for (int i = 0; i < 6; ++i) {
        order += std::string(BeatGrid::snapName(snap)) + ",";
        snap = BeatGrid::nextSnap(snap);
    }
    EXPECT_EQ(order, "beat,1/2 beat,1/4 beat,frame,off,beat,");
}

} // namespace
