// The timeline player driven without a window or a sound card: test-only parts write every reset,
// update, render and event they receive into one shared trace, and a recording audio manager logs
// every call the player makes on it.

#include "support/DemoFiles.h"
#include "support/NullWindow.h"

#include <Halix/Audio/IAudioManagerDemo.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>
#include <Halix/Tavorin/Player/PlayState.h>
#include <Halix/Time/RecordFrameTimer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace Halix;

namespace {

// Formats through a 64-byte buffer; the default %g keeps six significant digits, so 10.0 prints as
// "10" and 0.25 as "0.25".
std::string number(double value, const char* format = "%g")
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

// Every call is logged as "operation track [value]"; positions with 12 significant digits, so the
// single-precision margin before the end of the music shows.
class RecordingAudioManager : public IAudioManagerDemo {
public:
    // Every call in order, including the getters; setMuted is logged but isMuted is not.
    std::vector<std::string> calls;
    // Returned by getAudioLength; tests set it so a seek can run past the end of the music.
    double length = 300.0;

    void loadAudio(const UString& track, const UString& file) override
    {
        log("loadAudio " + std::string(track.c_str()) + " " + file.c_str());
    }
    void playAudio(const UString& track, double volume) override
    {
        log("playAudio " + std::string(track.c_str()) + " " + number(volume));
    }
    void pauseAudio(const UString& track) override { log("pauseAudio " + std::string(track.c_str())); }
    void resumeAudio(const UString& track) override { log("resumeAudio " + std::string(track.c_str())); }
    void stopAudio(const UString& track) override { log("stopAudio " + std::string(track.c_str())); }
    void setAudioPosition(const UString& track, double seconds) override
    {
        // Twelve significant digits let a position that falls just short of a whole value, such as
        // "9.39999999851", show as such instead of rounding.
        log("setAudioPosition " + std::string(track.c_str()) + " " + number(seconds, "%.12g"));
    }
    double getAudioPosition(const UString& track) override
    {
        log("getAudioPosition " + std::string(track.c_str()));
        // A fixed 0, so nothing the player computes can depend on a real playback position.
        return 0.0;
    }
    double getAudioLength(const UString& track) override
    {
        log("getAudioLength " + std::string(track.c_str()));
        return length;
    }
    void pauseAll() override { log("pauseAll"); }
    void resumeAll() override { log("resumeAll"); }
    void stopAll() override { log("stopAll"); }
    void setMuted(bool muted) override { log(muted ? "setMuted true" : "setMuted false"); }
    bool isMuted() const override { return false; }
    void destroy() override { log("destroy"); }

private:
    void log(const std::string& call) { calls.push_back(call); }
};

// A window whose render viewport is a recognisable rectangle; applying it is traced.
class ViewportWindow : public HalixTest::NullWindow {
public:
    // Must be set before the player applies a viewport; applyRenderViewport writes through it
    // without a null check.
    std::vector<std::string>* trace = nullptr;

    // An unusual rectangle, so the trace shows that the player applies the window's own viewport
    // and not a computed one.
    Rect<float> getRenderViewport() const override { return Rect<float>(1, 2, 300, 150); }
    void applyRenderViewport(const Rect<float>& viewport) override
    {
        trace->push_back("viewport " + number(viewport.x) + " " + number(viewport.y) + " " +
                         number(viewport.width) + " " + number(viewport.height));
    }
};

// The test part "test.timeline": traces what the player does to it as "<name> <what> [times]",
// with the timestamps' dt and elapsed in seconds, and keeps the last timestamps it received.
class TimelinePart : public DemoPart {
public:
    // Shared by every instance; the fixture points it at its own vector for the length of a test.
    static std::vector<std::string>* trace;
    // Live instances across all tests; tests compare it with a value taken at their start to see
    // that parts are freed.
    static int alive;

    FrameTimestamp lastUpdate;
    FrameTimestamp lastRender;
    FrameTimestamp lastEvent;

    TimelinePart(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
                 int priorityOffset)
        : DemoPart(paths, partJson, jsonOrder, startOffset, priorityOffset)
    {
        ++alive;
    }
    ~TimelinePart() override
    {
        // Resets the created flag; the destructor writes nothing to the trace.
        destroy();
        --alive;
    }

    // Creating twice asserts; creating resets the part once, which is where each "reset" after
    // createDemoParts comes from.
    void create(IWindowOpengl& window) override
    {
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == false, "Already created!");
        created = true;
        reset(window);
    }
    void reset(IWindowOpengl&) override
    {
        // A reset before create asserts instead of being traced.
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == true, "DemoPart must be created before calling reset()");
        note("reset");
    }
    void destroy() override { created = false; }
    bool isCreated() const override { return created; }
    void handleInput(IWindowOpengl&, const FrameTimestamp& time) override
    {
        // Each handler keeps the last timestamp it received, so a test can inspect every field and
        // not only the traced times.
        lastUpdate = time;
        note("update " + number(time.dt.asSeconds()) + " " + number(time.elapsed.asSeconds()));
    }
    void handleEvent(IWindowOpengl&, const FrameTimestamp& time, const Event&) override
    {
        lastEvent = time;
        note("event " + number(time.elapsed.asSeconds()));
    }
    void render(IWindowOpengl&, const FrameTimestamp& time) override
    {
        lastRender = time;
        note("render " + number(time.elapsed.asSeconds()));
    }

private:
    bool created = false;

    void note(const std::string& what)
    {
        // Parts made while no fixture is running still work; they just trace nothing.
        if (trace != nullptr) {
            trace->push_back(std::string(getName().c_str()) + " " + what);
        }
    }
};

std::vector<std::string>* TimelinePart::trace = nullptr;
int TimelinePart::alive = 0;

} // namespace

namespace reg_TimelinePart {
// Runs during static initialisation and maps "test.timeline" to a creator, so the loader can build
// this part from any fixture before a test starts.
static bool registered_TimelinePart = [] {
    DemoPartFactory::instance().creators["test.timeline"] = [](const DemoPaths* paths, const JsonPath& json,
                                                               int order, double start, int priority) {
        // The part is returned as a raw pointer; the destroy test shows the player deletes it,
        // since alive drops back afterwards.
        return new TimelinePart(paths, json, order, start, priority);
    };
    return true;
}();
} // namespace reg_TimelinePart

namespace {

// A fixture of tests/data/player as the loader takes it: relative to the program's folder.
UString fixture(const std::string& name)
{
    // HALIX_TEST_DATA_DIR is the data root, and relativeToBasePath turns the absolute path into
    // the relative form the loader expects.
    return UString(HalixTest::relativeToBasePath(std::string(HALIX_TEST_DATA_DIR) + "/player/" + name).c_str());
}

// A frame of the main loop: its own frame numbers and elapsed time, which the player must not pass
// on to the parts.
FrameTimestamp frameOf(double dt)
{
    // Update frame 7, render frame 9, an elapsed time of 100 s and a 1/60 target, none of which a
    // part's own update timestamp may show; averageDt is set to dt.
    return FrameTimestamp(7, 9, Timestamp::seconds(dt), Timestamp::seconds(100.0), Timestamp::seconds(1.0 / 60.0),
                          dt);
}

// Each list as " name=elapsed" per part, in list order.
std::string listsOf(const DemoPlayer& player)
{
    // Each entry is the part's own elapsed seconds, formatted with %g like the trace.
    auto list = [](const char* label, const std::list<DemoPart*>& parts) {
        std::string text = label;
        for (const DemoPart* part : parts) {
            text += " " + std::string(part->getName().c_str()) + "=" + number(part->getElapsedSeconds());
        }
        return text;
    };
    // All three lists go on one line, so a part that is in the wrong list or out of order fails a
    // single comparison.
    return list("future:", player.futureDemoParts) + " | " + list("current:", player.currentDemoParts) + " | " +
           list("past:", player.pastDemoParts);
}

struct PlayerSetup {
    // Development is the default; the production constant below changes only this field.
    PlayMode playMode = PlayMode::Development;
    bool loop = false;
    // Enabled when start < end.
    double rangeStart = 0.0;
    double rangeEnd = 0.0;
    double musicLength = 300.0;
};

struct Action {
    enum Kind { Start, Stop, Frame, Draw, Seek, SeekBy, State, SendEvent };
    Kind kind;
    double value;
    // Only read by State actions; value is only read by Frame, Seek and SeekBy.
    PlayState state;
};

Action start() { return {Action::Start, 0.0, PlayState::Unset}; }
Action stop() { return {Action::Stop, 0.0, PlayState::Unset}; }
// handleInput and render with a frame of that delta, as the main loop calls them.
Action frame(double dt) { return {Action::Frame, dt, PlayState::Unset}; }
Action draw() { return {Action::Draw, 0.0, PlayState::Unset}; }
Action seek(double time) { return {Action::Seek, time, PlayState::Unset}; }
Action seekBy(double delta) { return {Action::SeekBy, delta, PlayState::Unset}; }
Action setState(PlayState state) { return {Action::State, 0.0, state}; }
Action sendEvent() { return {Action::SendEvent, 0.0, PlayState::Unset}; }

struct Expect {
    double time;
    std::string lists;
    std::vector<std::string> trace;
    std::vector<std::string> audio;
    // handleInput of the last frame.
    bool lastResult = true;
    // player.quitting after the actions; only the production end and the stop scenario expect
    // true.
    bool quitting = false;
};

struct Scenario {
    const char* name;
    // A file name under the player data folder, resolved by fixture().
    const char* fixture;
    PlayerSetup setup;
    std::vector<Action> actions;
    Expect expect;
};

class DemoPlayerTest : public testing::Test {
protected:
    HalixTest::NullWindow window;
    RecordingAudioManager audio;
    std::vector<std::string> trace;

    // Only this fixture's parts trace; TearDown clears the pointer so nothing writes into a
    // destroyed vector.
    void SetUp() override { TimelinePart::trace = &trace; }
    void TearDown() override { TimelinePart::trace = nullptr; }

    // Loaded and created; the trace and the audio log start empty after that.
    void load(DemoPlayer& player, const char* name, const PlayerSetup& setup = PlayerSetup())
    {
        // Settings from the file come first, then the setup overrides them, and createDemoParts
        // runs only after that, so the parts see the overridden values.
        player.createFromFile(fixture(name));
        player.debug.playMode = setup.playMode;
        player.general.loop = setup.loop;
        player.debug.playbackRange = Ranged(setup.rangeStart, setup.rangeEnd);
        // A zero-width range such as the default 0 to 0 leaves playback limits off.
        player.debug.playbackRangeEnabled = setup.rangeStart < setup.rangeEnd;
        audio.length = setup.musicLength;
        player.createDemoParts(window, audio);
        // Clearing here drops the loadAudio call and the create-time resets, so each expectation
        // starts with the scenario's first action.
        trace.clear();
        audio.calls.clear();
    }

    // Looks the part up by name in load order; the cast assumes the named part was built as a
    // TimelinePart. On a miss it records a failure and returns null.
    static TimelinePart* part(DemoPlayer& player, const char* name)
    {
        for (DemoPart* part : player.demoParts) {
            if (part->getName() == name) {
                return static_cast<TimelinePart*>(part);
            }
        }
        ADD_FAILURE() << "no part " << name;
        return nullptr;
    }
};

// The audio calls a seek produces: a length query, the new position with 12 digits, then a resume
// unless the player is paused or rewinding.
std::vector<std::string> seekAudio(const char* position, bool resume = true)
{
    std::vector<std::string> calls = {"getAudioLength main", std::string("setAudioPosition main ") + position};
    if (resume) {
        calls.push_back("resumeAudio main");
    }
    return calls;
}

// Joins two expected call lists so scenario tables can chain the calls of several seeks.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const PlayerSetup development;
const PlayerSetup production{PlayMode::Production};

} // namespace

TEST_F(DemoPlayerTest, PlaysScenarios)
{
    // Used by SeekToNotANumberGoesToZero, which expects the same result as seeking to 0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In the first scenario, A starts at 2, so a seek to 1.75 plus one 0.5 frame gives demo time
    // 2.25; A runs only for the 0.25 after its start and is updated and drawn at 0.25.
    const std::vector<Scenario> scenarios = {
        {"PartStartingInsideAStepRunsOnlyThePartAfterItsStart", "starts-at-2.json", development,
         {seek(1.75), frame(0.5)},
         {2.25, "future: | current: A=0.25 | past:", {"A reset", "A update 0.25 0.25", "A render 0.25"},
          seekAudio("1.75")}},
        {"PartEndingBetweenFramesCompletesItsDurationAndLeavesOneStepLater", "ends-at-11.25.json", development,
         {seek(9.5), frame(0.5), frame(0.5), frame(0.5), frame(0.5), frame(0.5)},
         {12.0, "future: | current: | past: A=1.25",
          {"A reset", "A update 0 0", "A render 0", "A update 0.5 0.5", "A render 0.5", "A update 0.5 1",
           "A render 1", "A update 0.25 1.25", "A render 1.5"},
          seekAudio("9.5")}},
        {"SeekRebuildsTheLists", "three-parts.json", development, {seek(10.0)},
         {10.0, "future: C=0 | current: B=2 | past: A=0", {"A reset", "B reset", "B update 2 2"},
          seekAudio("10")}},
        {"SeekBeyondTheMusicStopsShortOfItsEnd", "three-parts.json", {PlayMode::Development, false, 0, 0, 9.5},
         {seek(10.0)},
         {10.0, "future: C=0 | current: B=2 | past: A=0", {"A reset", "B reset", "B update 2 2"},
          seekAudio("9.39999999851")}},
        {"NegativeSeekGoesToZero", "three-parts.json", development, {seek(8.5), seek(-3.0)},
         {0.0, "future: B=0 C=0 | current: A=0 | past:",
          {"A reset", "B reset", "B update 0.5 0.5", "A reset", "A update 0 0"}, seekAudio("8.5") + seekAudio("0")}},
        {"SeekToNotANumberGoesToZero", "three-parts.json", development, {seek(nan)},
         {0.0, "future: B=0 C=0 | current: A=0 | past:", {"A reset", "A update 0 0"}, seekAudio("0")}},
        {"RelativeSeekForwardIsOneStepPastTheRange", "three-parts.json", {PlayMode::Development, false, 0, 5},
         {start(), seekBy(9.0)},
         {9.0, "future: C=0 | current: B=1 | past: A=0",
          {"A reset", "A update 0 0", "B reset", "B update 1 1"},
          std::vector<std::string>{"playAudio main 1"} + seekAudio("0") + seekAudio("9")}},
        {"RelativeSeekBackwardSeeks", "three-parts.json", development, {seek(12.0), seekBy(-3.5)},
         {8.5, "future: C=0 | current: B=0.5 | past: A=0",
          {"A reset", "B reset", "C reset", "C update 1 1", "A reset", "B reset", "B update 0.5 0.5"},
          seekAudio("12") + seekAudio("8.5")}},
        {"LoopStopsAtTheRangeEndThenSeeksToItsStart", "loop.json", {PlayMode::Development, true, 10, 20},
         {seek(19.75), frame(0.5), frame(0.5)},
         {10.0, "future: B=0 | current: A=10 | past:",
          {"A reset", "A update 19.75 19.75", "B reset", "A update 0.25 20", "A render 20", "A reset",
           "A update 10 10", "A render 10"},
          seekAudio("19.75") + seekAudio("10")}},
        {"ProductionEndsAtItsDuration", "production.json", production, {seek(179.75), frame(0.5)},
         {180.0, "future: | current: A=9.75 | past:", {"A reset", "A update 9.75 9.75", "A render 10"},
          seekAudio("179.75"), false, true}},
        {"ProductionJumpsToTheRangeStartOnItsFirstFrame", "range.json", {PlayMode::Production, false, 30, 40},
         {start(), frame(0.5)},
         {30.5, "future: | current: B=5.5 | past: A=0",
          {"A reset", "A update 0 0", "B reset", "B update 5.5 5.5", "B render 5.5"},
          std::vector<std::string>{"playAudio main 1"} + seekAudio("0") + seekAudio("30")}},
        {"DevelopmentStartsAtTheRangeStart", "range.json", {PlayMode::Development, false, 30, 40}, {start()},
         {30.0, "future: | current: B=5 | past: A=0", {"A reset", "B reset", "B update 5 5"},
          std::vector<std::string>{"playAudio main 1"} + seekAudio("30")}},
        {"DevelopmentHoldsTheDurationWithDeltaZero", "production.json", development,
         {seek(179.75), frame(0.5), frame(0.5)},
         {180.0, "future: | current: A=10 | past:",
          {"A reset", "A update 9.75 9.75", "A update 0.25 10", "A render 10", "A update 0 10", "A render 10"},
          seekAudio("179.75")}},
        {"ProductionHoldsARangeEndBeforeItsDuration", "range.json", {PlayMode::Production, false, 30, 40},
         {seek(39.75), frame(0.5), frame(0.5)},
         {40.0, "future: | current: B=15 | past: A=0",
          {"A reset", "B reset", "B update 14.75 14.75", "B update 0.25 15", "B render 15", "B update 0 15",
           "B render 15"},
          seekAudio("39.75")}},
        // The demo time is held at the range end and the step is 0, never negative: the part keeps
        // the elapsed time the seek gave it.
        {"DevelopmentSeekedPastTheRangeEndPlaysAFrameOfStepZero", "range.json", {PlayMode::Development, false, 30, 40},
         {seek(45.0), frame(0.5)},
         {40.0, "future: | current: B=20 | past: A=0",
          {"A reset", "B reset", "B update 20 20", "B update 0 20", "B render 15"}, seekAudio("45")}},
        {"PausedKeepsTimeAndPartsButStillDraws", "three-parts.json", development,
         {start(), frame(0.5), setState(PlayState::Paused), frame(0.5), sendEvent(), setState(PlayState::Playing),
          frame(0.5)},
         {1.0, "future: B=0 C=0 | current: A=1 | past:",
          {"A reset", "A update 0 0", "A update 0.5 0.5", "A render 0.5", "A render 0.5", "A event 0.5",
           "A update 0.5 1", "A render 1"},
          std::vector<std::string>{"playAudio main 1"} + seekAudio("0")}},
        {"SeekWhilePausedLeavesTheMusicPaused", "three-parts.json", development,
         {setState(PlayState::Paused), seek(3.0)},
         {3.0, "future: B=0 C=0 | current: A=3 | past:", {"A reset", "A update 3 3"}, seekAudio("3", false)}},
        {"RewindStatePlaysOnButSeeksDoNotResumeTheMusic", "three-parts.json", development,
         {setState(PlayState::Rewind), frame(0.5), seek(8.5)},
         {8.5, "future: C=0 | current: B=0.5 | past: A=0",
          {"A reset", "A update 0.5 0.5", "A render 0.5", "A reset", "B reset", "B update 0.5 0.5"},
          seekAudio("8.5", false)}},
        {"PartsRunInPriorityThenFileOrderAndStartInTimelineOrder", "ordering.json", development,
         {seek(6.0), draw()},
         {6.0, "future: | current: Q=4 R=5 T=1 U=1 P=6 S=1 | past:",
          {"P reset", "R reset", "Q reset", "T reset", "U reset", "S reset", "Q update 4 4", "R update 5 5",
           "T update 1 1", "U update 1 1", "P update 6 6", "S update 1 1", "Q render 4", "R render 5",
           "T render 1", "U render 1", "P render 6", "S render 1"},
          seekAudio("6")}},
        {"StopEndsTheMusicAndQuits", "three-parts.json", development, {start(), stop()},
         {0.0, "future: B=0 C=0 | current: A=0 | past:", {"A reset", "A update 0 0"},
          std::vector<std::string>{"playAudio main 1"} + seekAudio("0") + std::vector<std::string>{"stopAll"}, true,
          true}},
    };

    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // Each scenario gets a new player, but the window, audio log and trace are the fixture's;
        // load() empties the log and trace first.
        DemoPlayer player;
        load(player, scenario.fixture, scenario.setup);
        bool lastResult = true;
        for (const Action& action : scenario.actions) {
            switch (action.kind) {
            case Action::Start:
                player.startDemo(window);
                break;
            case Action::Stop:
                player.stopDemo();
                break;
            case Action::Frame:
                // Only handleInput's result is kept; render's result, if any, is ignored.
                lastResult = player.handleInput(window, frameOf(action.value));
                player.render(window, frameOf(action.value));
                break;
            case Action::Draw:
                // Renders without handleInput, so the demo time does not move and parts are drawn
                // where the seek left them.
                player.render(window, frameOf(0.02));
                break;
            case Action::Seek:
                player.gotoAbsolute(window, action.value);
                break;
            case Action::SeekBy:
                player.gotoRelative(window, action.value);
                break;
            case Action::State:
                // Writes the state field directly, so no pause or resume reaches the audio
                // manager; the Paused scenarios expect no such call.
                player.playState = action.state;
                break;
            case Action::SendEvent:
                // Any event will do; the player forwards it to the current parts.
                player.handleEvent(window, frameOf(0.02), Event::quit());
                break;
            }
        }
        // A double comparison allowing for rounding, since the demo time is built from many steps.
        EXPECT_DOUBLE_EQ(player.currentSeconds, scenario.expect.time);
        EXPECT_EQ(listsOf(player), scenario.expect.lists);
        EXPECT_EQ(trace, scenario.expect.trace);
        EXPECT_EQ(audio.calls, scenario.expect.audio);
        EXPECT_EQ(lastResult, scenario.expect.lastResult);
        EXPECT_EQ(player.quitting, scenario.expect.quitting);
    }
}

// Parts see their own clock, never the main loop's elapsed time; drawn and handed events, they see
// the main loop's frame numbers (a shader's iFrame counts them), updated in the player's steps
// none. The target delta is the player's maximum step (1 / targetFps 50). Each part is drawn into the viewport the
// window reports, re-applied unchanged right before it.
TEST_F(DemoPlayerTest, PartsGetTimestampsOfTheirOwn)
{
    ViewportWindow viewportWindow;
    viewportWindow.trace = &trace;
    DemoPlayer player;
    load(player, "three-parts.json");
    // At 11.5, B (from 8) is 3.5 s in and C (from 11) 0.5 s in; A is already past.
    player.gotoAbsolute(viewportWindow, 11.5);
    // A render frame of 0.04 s: the parts receive this dt and the main loop's frame numbers, but
    // their own elapsed time.
    player.render(viewportWindow, frameOf(0.04));
    player.handleEvent(viewportWindow, frameOf(0.04), Event::quit());

    EXPECT_EQ(trace, (std::vector<std::string>{"A reset", "B reset", "C reset", "B update 3.5 3.5",
                                               "C update 0.5 0.5", "viewport 1 2 300 150", "B render 3.5",
                                               "viewport 1 2 300 150", "C render 0.5", "B event 11.5",
                                               "C event 11.5"}));
    // 20000 µs is 0.02 s, the player's maximum step, unlike the 1/60 target in frameOf.
    const Timestamp target = Timestamp::microseconds(20000);
    const TimelinePart* c = part(player, "C");
    struct Seen {
        const char* name;
        // Holds a reference to the part's stored timestamp, which stays valid while the player
        // lives.
        const FrameTimestamp& time;
        uint64_t updateFrame;
        uint64_t renderFrame;
        int64_t dtMicroseconds;
        int64_t elapsedMicroseconds;
        double averageDt;
    };
    // The update came from the seek's step of 0.5 s, so it has frame numbers 0 and averageDt 0.5;
    // render and event use 0.04 and frames 7 and 9.
    for (const Seen& seen : {Seen{"update", c->lastUpdate, 0, 0, 500000, 500000, 0.5},
                             Seen{"render", c->lastRender, 7, 9, 40000, 500000, 0.04},
                             Seen{"event", c->lastEvent, 7, 9, 40000, 11500000, 0.04}}) {
        SCOPED_TRACE(seen.name);
        EXPECT_EQ(seen.time.updateFrame, seen.updateFrame);
        EXPECT_EQ(seen.time.renderFrame, seen.renderFrame);
        EXPECT_EQ(seen.time.dt.asMicroseconds(), seen.dtMicroseconds);
        EXPECT_EQ(seen.time.elapsed.asMicroseconds(), seen.elapsedMicroseconds);
        EXPECT_EQ(seen.time.targetDt, target);
        EXPECT_DOUBLE_EQ(seen.time.averageDt, seen.averageDt);
    }
}

TEST_F(DemoPlayerTest, CreateDemoPartsLoadsTheMusicAndQueuesEveryPart)
{
    DemoPlayer player;
    player.createFromFile(fixture("ordering.json"));
    player.createDemoParts(window, audio);

    EXPECT_EQ(audio.calls,
              std::vector<std::string>{"loadAudio main " + std::string((player.paths.pathMusic() + "music.ogg").c_str())});
    EXPECT_EQ(player.audioManager, &audio);
    // The maximum step length set from the loaded settings.
    EXPECT_DOUBLE_EQ(player.maxStepSeconds, 0.02);
    // Every part waits in the future list at elapsed 0; their order there differs from the file
    // order the resets show below.
    EXPECT_EQ(listsOf(player), "future: P=0 R=0 Q=0 T=0 U=0 S=0 | current: | past:");
    // create resets each part once, in file order.
    EXPECT_EQ(trace, (std::vector<std::string>{"P reset", "Q reset", "R reset", "S reset", "T reset", "U reset"}));
}

TEST_F(DemoPlayerTest, DestroyReleasesThePartsAndForgetsTheAudioManager)
{
    // alive also counts parts that outlive other tests, so only the change matters.
    const int aliveBefore = TimelinePart::alive;
    DemoPlayer player;
    load(player, "three-parts.json");
    player.startDemo(window);
    // A single 9-second frame puts the demo past A and into B.
    player.handleInput(window, frameOf(9.0));
    ASSERT_EQ(TimelinePart::alive, aliveBefore + 3);

    player.destroy();
    EXPECT_EQ(listsOf(player), "future: | current: | past:");
    EXPECT_TRUE(player.demoParts.empty());
    EXPECT_EQ(player.audioManager, nullptr);
    EXPECT_DOUBLE_EQ(player.currentSeconds, 0.0);
    EXPECT_FALSE(player.playerCreated);
    EXPECT_FALSE(player.isCreated());
    EXPECT_EQ(TimelinePart::alive, aliveBefore);

    // A second destroy, and one on a player that never loaded, do nothing.
    player.destroy();
    DemoPlayer empty;
    empty.destroy();
    EXPECT_FALSE(empty.playerCreated);
}

TEST_F(DemoPlayerTest, MovesTakeOverTheTimeline)
{
    const int aliveBefore = TimelinePart::alive;
    DemoPlayer source;
    load(source, "three-parts.json");
    source.gotoAbsolute(window, 10.0);
    source.playState = PlayState::Paused;

    // The moved-to player gets the lists, audio manager, time, step length and state; the source
    // is left with empty lists and no audio manager.
    DemoPlayer moved(std::move(source));
    EXPECT_EQ(listsOf(moved), "future: C=0 | current: B=2 | past: A=0");
    EXPECT_EQ(moved.audioManager, &audio);
    EXPECT_DOUBLE_EQ(moved.currentSeconds, 10.0);
    EXPECT_DOUBLE_EQ(moved.maxStepSeconds, 0.02);
    EXPECT_EQ(moved.playState, PlayState::Paused);
    EXPECT_TRUE(moved.playerCreated);
    EXPECT_EQ(listsOf(source), "future: | current: | past:");
    EXPECT_EQ(source.audioManager, nullptr);

    // The target's own parts are released, and it plays the source's timeline on.
    DemoPlayer target;
    load(target, "ordering.json");
    // Three parts from three-parts.json plus six from ordering.json.
    ASSERT_EQ(TimelinePart::alive, aliveBefore + 9);
    // Assigning frees the target's six parts first, so only the source's three remain.
    target = std::move(moved);
    EXPECT_EQ(TimelinePart::alive, aliveBefore + 3);
    EXPECT_EQ(listsOf(target), "future: C=0 | current: B=2 | past: A=0");
    EXPECT_EQ(listsOf(moved), "future: | current: | past:");
    EXPECT_EQ(moved.audioManager, nullptr);
    target.playState = PlayState::Playing;
    trace.clear();
    // A frame of 1.5 s from 10 s reaches 11.5 s: B goes from 2 to 3.5, and C starts at 11, so it
    // is reset and run for 0.5.
    target.handleInput(window, frameOf(1.5));
    EXPECT_EQ(trace, (std::vector<std::string>{"C reset", "B update 1.5 3.5", "C update 0.5 0.5"}));

    DemoPlayer& self = target;
    // A self-move through a reference must leave the timeline and the audio manager in place.
    target = std::move(self);
    EXPECT_EQ(listsOf(target), "future: | current: B=3.5 C=0.5 | past: A=0");
    EXPECT_EQ(target.audioManager, &audio);
}

TEST_F(DemoPlayerTest, DescribesTheRunningParts)
{
    DemoPlayer player;
    load(player, "intro.json");
    // Empty before startDemo, because no part is current yet.
    EXPECT_EQ(player.getActiveDemoParts(), "");
    player.startDemo(window);
    EXPECT_EQ(player.getActiveDemoParts(), "* intro (0-10)\n");

    DemoPlayer three;
    load(three, "three-parts.json");
    three.gotoAbsolute(window, 11.5);
    // One "* name (start-end)" line per current part, in the current list's order.
    EXPECT_EQ(three.getActiveDemoParts(), "* B (8-12)\n* C (11-20)\n");
}

// Record mode as the main loop drives it: one RecordFrameTimer step per frame, then input and
// render. All through a ten-minute demo, a part whose start is frame n's time (n / fps as the
// nearest double, so at 60 and 144 fps not a whole microsecond) is first drawn on frame n, at its
// own time 0, and the demo time of frame n is the timer's frame time.
TEST_F(DemoPlayerTest, PartsStartingOnAFrameTimeAreDrawnOnThatFrame)
{
    HalixTest::TempFolder folder;
    for (double fps : {10.0, 30.0, 60.0, 144.0}) {
        SCOPED_TRACE(fps);
        // At 60 fps this is 36000 frames; the demo's duration of 600 s ends exactly on the last
        // frame.
        const uint64_t lastFrame = static_cast<uint64_t>(600.0 * fps);
        const uint64_t second = static_cast<uint64_t>(fps);
        // Starts spread over the demo: early frames, whole seconds, one frame past a second, the
        // middle and the frame before the end.
        const std::vector<uint64_t> startFrames = {1, 7, second, 3 * second + 1, lastFrame / 2 + 3, lastFrame - 1};
        std::string demo = R"({"format": "Tavorin04", "general": {"music": "music.ogg", "duration": 600, "targetFps": )" +
                           number(fps) + R"(}, "debug": {"playMode": "Development"}, "demoparts": [)";
        for (uint64_t frame : startFrames) {
            // %.17g writes the double so it reads back as the same nearest double to frame / fps.
            demo += std::string(frame == startFrames.front() ? "" : ",") + R"({"name": "F)" + std::to_string(frame) +
                    R"(", "type": "test.timeline", "duration": 1, "start": )" +
                    number(static_cast<double>(frame) / fps, "%.17g") + "}";
        }
        const std::string file = folder.path("frame-times-" + std::to_string(second) + ".json");
        HalixTest::writeBytes(file, demo + "]}");

        DemoPlayer player;
        player.createFromFile(UString(HalixTest::relativeToBasePath(file).c_str()));
        player.createDemoParts(window, audio);
        player.startDemo(window);
        trace.clear();

        // The timer advances by exactly one frame per update, as when recording.
        RecordFrameTimer timer(fps);
        std::vector<std::string> firstDrawn;
        for (uint64_t frame = 1; frame <= lastFrame; ++frame) {
            timer.update();
            const FrameTimestamp time(timer.getUpdateFrame(), timer.getRenderFrame(), timer.getDt(),
                                      timer.getElapsed(), timer.getTargetDt(), timer.getDt().asSeconds());
            player.handleInput(window, time);
            player.render(window, time);
            // The demo time rounded to a Timestamp must equal the timer's time for this frame.
            ASSERT_EQ(Timestamp::secondsRounded(player.currentSeconds), timer.getFrameTime(frame)) << frame;
            for (const std::string& line : trace) {
                const std::string name = line.substr(0, line.find(' '));
                if (line.find(" render ") != std::string::npos &&
                    std::find_if(firstDrawn.begin(), firstDrawn.end(), [&](const std::string& seen) {
                        // Matching the name plus a space keeps F1 from matching a line of F10 or
                        // F144.
                        return seen.compare(0, name.size() + 1, name + " ") == 0;
                    }) == firstDrawn.end()) {
                    // Only the first render of each part is kept, with the part's elapsed time as
                    // traced.
                    firstDrawn.push_back(name + " on frame " + std::to_string(frame) + line.substr(line.find(" render")));
                }
            }
            trace.clear();
            // Counts the frame as drawn, as the main loop does after rendering.
            timer.addRenderFrame();
        }

        std::vector<std::string> expected;
        for (uint64_t frame : startFrames) {
            expected.push_back("F" + std::to_string(frame) + " on frame " + std::to_string(frame) + " render 0");
        }
        EXPECT_EQ(firstDrawn, expected);
        // After the last frame the demo time is exactly the 600-second duration.
        EXPECT_DOUBLE_EQ(player.currentSeconds, 600.0);
    }
}

TEST_F(DemoPlayerTest, DividesADeltaIntoMaximumSteps)
{
    struct Case {
        const char* name;
        double delta;
        std::vector<double> steps;
    };
    // At a maximum step of 0.02, 0.05 becomes 0.02, 0.02 and 0.01; a delta of 0 still gives one
    // step of 0.
    const std::vector<Case> cases = {
        {"LongerThanAStep", 0.05, {0.02, 0.02, 0.01}},
        {"WholeSteps", 0.04, {0.02, 0.02}},
        {"ShorterThanAStep", 0.005, {0.005}},
        {"Zero", 0.0, {0.0}},
    };
    DemoPlayer player;
    load(player, "intro.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The -1 shows that divideDeltaTime appends to the vector and keeps what it already held.
        std::vector<double> steps = {-1.0};
        player.divideDeltaTime(c.delta, steps);
        ASSERT_EQ(steps.size(), c.steps.size() + 1);
        EXPECT_EQ(steps.front(), -1.0);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_NEAR(steps[i + 1], c.steps[i], 1e-12);
        }
    }

    std::vector<double> steps;
    // An infinite delta asserts instead of looping.
    EXPECT_THROW(player.divideDeltaTime(std::numeric_limits<double>::infinity(), steps), AssertException);
    DemoPlayer unstarted;
    EXPECT_THROW(unstarted.divideDeltaTime(1.0, steps), AssertException);
    // Neither refused call appended anything to the vector.
    EXPECT_TRUE(steps.empty());
}

TEST_F(DemoPlayerTest, RefusesCallsBeforeItsPreconditions)
{
    struct Case {
        const char* name;
        bool loaded;
        std::function<void(DemoPlayer&)> call;
        const char* function;
    };
    HalixTest::NullWindow& w = window;
    RecordingAudioManager& a = audio;
    const std::vector<Case> cases = {
        {"HandleInputBeforeLoading", false, [&](DemoPlayer& p) { p.handleInput(w, frameOf(0.1)); },
         "handleInput"},
        {"HandleEventBeforeLoading", false,
         [&](DemoPlayer& p) { p.handleEvent(w, frameOf(0.1), Event::quit()); }, "handleEvent"},
        {"RenderBeforeLoading", false, [&](DemoPlayer& p) { p.render(w, frameOf(0.1)); }, "render"},
        {"CreateDemoPartsBeforeLoading", false, [&](DemoPlayer& p) { p.createDemoParts(w, a); }, "createDemoParts"},
        {"DestroyDemoPartsBeforeLoading", false, [&](DemoPlayer& p) { p.destroyDemoParts(); }, "destroyDemoParts"},
        {"StartBeforeCreatingParts", true, [&](DemoPlayer& p) { p.startDemo(w); }, "startDemo"},
        {"StopBeforeCreatingParts", true, [&](DemoPlayer& p) { p.stopDemo(); }, "stopDemo"},
        {"FrameBeforeCreatingParts", true, [&](DemoPlayer& p) { p.handleInput(w, frameOf(0.1)); },
         "updatePlayerModel"},
        {"SeekBeforeCreatingParts", true, [&](DemoPlayer& p) { p.gotoAbsolute(w, 1.0); }, "gotoAbsolute"},
        {"RelativeSeekBeforeCreatingParts", true, [&](DemoPlayer& p) { p.gotoRelative(w, 1.0); }, "gotoRelative"},
        {"MusicSeekBeforeCreatingParts", true, [&](DemoPlayer& p) { p.rewindAudio(1.0); }, "rewindAudio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoPlayer player;
        if (c.loaded) {
            // Loaded cases stop before createDemoParts, so they hit the second precondition.
            player.createFromFile(fixture("intro.json"));
        }
        try {
            c.call(player);
            ADD_FAILURE() << "no exception";
        } catch (const ErrorException& e) {
            EXPECT_FALSE(c.loaded);
            EXPECT_EQ(e.getMessage(), "createFromFile() must be called before this method.");
            EXPECT_EQ(e.getComponent(), "halix-tavorin");
            EXPECT_EQ(e.getResources(), "");
            // The reported function is the one that checks the precondition; a frame before parts
            // are created is reported from updatePlayerModel, not handleInput.
            EXPECT_NE(e.getFunction().find(std::string("DemoPlayer::") + c.function + "("), std::string::npos)
                << e.getFunction();
        } catch (const AssertException& e) {
            EXPECT_TRUE(c.loaded);
            EXPECT_EQ(e.getMessage(), "createDemoParts() must be called before this method.");
            EXPECT_NE(e.getFunction().find(std::string("DemoPlayer::") + c.function + "("), std::string::npos)
                << e.getFunction();
        }
        // No refused call may reach the audio manager.
        EXPECT_TRUE(audio.calls.empty());
    }
}

TEST(PlayStateTest, NamesEveryStateAndNothingElse)
{
    const char* names[] = {"Unset",   "Stopped",    "Paused",      "Playing",    "Rewind",
                           "Forward", "RewindFine", "ForwardFine", "RewindFast", "ForwardFast"};
    // Values 0 to 9 each have their own name; 10 and 255 fall outside and read "Unknown value".
    for (int value = 0; value < 10; ++value) {
        EXPECT_EQ(playStateToString(static_cast<PlayState>(value)), names[value]);
    }
    EXPECT_EQ(playStateToString(static_cast<PlayState>(10)), "Unknown value");
    EXPECT_EQ(playStateToString(static_cast<PlayState>(255)), "Unknown value");
}
