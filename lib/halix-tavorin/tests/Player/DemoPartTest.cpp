/*
 * Tests DemoPart's own behaviour through ProbePart, a test part that records each update step it
 * is handed with its delta, elapsed time and update frame. The tests cover how constructor
 * arguments become settings, instance ids and their text, the half-open active interval,
 * collisions with and without priority, comparison by start, the update clock with its one-off
 * surplus and fixed-step mode, moves, and the description text. The part helper builds from inline
 * JSON, and span fills in start, duration and priority. frame varies only the delta and the update
 * frame, and stepDts reads back the deltas the part saw.
 */
#include <Halix/Tavorin/Player/DemoPart.h>

#include "support/NullWindow.h"
#include "support/SettingsFixture.h"
#include "support/TestParts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Halix;
using HalixTest::JsonDocument;
using HalixTest::ProbePart;

namespace {

// A probe part from an entry text.
std::unique_ptr<ProbePart> part(const std::string& entry, int jsonOrder = 0, double startOffset = 0.0,
                                int priorityOffset = 0)
{
    const JsonDocument document = JsonDocument::fromText(entry);
    // No DemoPaths is passed here; only the construction test hands in a real one.
    return std::make_unique<ProbePart>(nullptr, document.path(), jsonOrder, startOffset, priorityOffset);
}

std::unique_ptr<ProbePart> span(double start, double duration, int priority = 0)
{
    // std::to_string prints doubles with six decimals, for example 10.000000, which is still a
    // valid JSON number.
    return part(R"({"type": "test.probe", "start": )" + std::to_string(start) + R"(, "duration": )" +
                std::to_string(duration) + R"(, "priority": )" + std::to_string(priority) + "}");
}

FrameTimestamp frame(double dt, uint64_t updateFrame = 7)
{
    // The value passed as dt is the delta that update consumes, as the update tests show; the
    // remaining timestamp fields are fixed.
    return FrameTimestamp(updateFrame, 3, Timestamp::seconds(dt), Timestamp::seconds(100.0),
                          Timestamp::seconds(1.0 / 60.0), 0.02);
}

std::vector<double> stepDts(const ProbePart& p)
{
    std::vector<double> dts;
    for (const ProbePart::Step& step : p.steps) {
        dts.push_back(step.dt);
    }
    return dts;
}

} // namespace

TEST(DemoPartTest, ConstructionPassesItsArgumentsToTheSettings)
{
    const DemoPaths paths;
    const JsonDocument document = JsonDocument::fromText(R"({"name": "logo", "type": "test.probe", "start": 1,
                                                             "duration": 2, "priority": 1})");
    // Start 1 plus offset 10 gives 11, and the end is 11 + 2 = 13. Priority 1 plus offset 2 gives
    // 3, while jsonOrder is taken as given.
    const ProbePart p(&paths, document.path(), 4, 10.0, 2);
    EXPECT_EQ(p.getPaths(), &paths);
    EXPECT_STREQ(p.getName().c_str(), "logo");
    EXPECT_EQ(p.getStartSeconds(), 11.0);
    EXPECT_EQ(p.getDurationSeconds(), 2.0);
    EXPECT_EQ(p.getEndSeconds(), 13.0);
    EXPECT_EQ(p.getSettings().priority, 3);
    EXPECT_EQ(p.getSettings().jsonOrder, 4);
    EXPECT_EQ(p.getElapsedSeconds(), 0.0);
    EXPECT_FALSE(p.isIncrementalRun());
    EXPECT_FALSE(p.isIncrementalRender());
    EXPECT_FALSE(p.isQuitting());
}

TEST(DemoPartTest, AFailedConstructionConsumesNoId)
{
    const auto before = part(R"({"type": "test.probe"})");
    const int aliveBefore = ProbePart::alive;
    // Failing to read the type must not take an instance id, so the next part's id follows
    // directly on the one before.
    EXPECT_THROW(part(R"({"name": "no type"})"), IllegalFormatException);
    EXPECT_EQ(ProbePart::alive, aliveBefore);
    const auto after = part(R"({"type": "test.probe"})");
    EXPECT_EQ(after->getInstanceId(), before->getInstanceId() + 1);
}

TEST(DemoPartTest, InstanceStringHasAtLeastFiveDigits)
{
    const struct {
        uint64_t id;
        const char* text;
    } cases[] = {{1, "00001"}, {42, "00042"}, {99999, "99999"}, {123456, "123456"}, {0, "00000"}};
    auto p = part(R"({"type": "test.probe"})");
    for (const auto& c : cases) {
        p->setInstanceIdForTest(c.id);
        EXPECT_STREQ(p->getInstanceStr().c_str(), c.text) << c.id;
    }
}

TEST(DemoPartTest, TimingTestsUseAHalfOpenInterval)
{
    const auto p = span(10.0, 5.0);
    // Start 10 with duration 5 covers [10, 15): at 10 the part has started and is active, while at
    // 15 it has ended and is no longer active.
    const struct {
        double t;
        bool started;
        bool active;
        bool ended;
    } cases[] = {
        {9.999, false, false, false}, {10.0, true, true, false}, {14.999, true, true, false},
        {15.0, true, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(p->hasStarted(c.t), c.started) << c.t;
        EXPECT_EQ(p->isActive(c.t), c.active) << c.t;
        EXPECT_EQ(p->hasEnded(c.t), c.ended) << c.t;
    }
}

TEST(DemoPartTest, Collisions)
{
    // Each pair is checked both ways, so the answer must not depend on order. A zero-length span
    // at 5 collides with [0, 10) but not with [5, 10), which starts at the same point. Different
    // priorities collide only when priority is ignored.
    const struct {
        const char* name;
        double startA, durationA;
        int priorityA;
        double startB, durationB;
        int priorityB;
        bool withoutPriority;
        bool withPriority;
    } cases[] = {
        {"touching", 0, 10, 0, 10, 10, 0, false, false},
        {"equal", 0, 10, 0, 0, 10, 0, true, true},
        {"zero length inside", 0, 10, 0, 5, 0, 0, true, true},
        {"zero length at the start of the other", 5, 0, 0, 5, 5, 0, false, false},
        {"other priority", 0, 10, 0, 5, 10, 1, true, false},
    };
    for (const auto& c : cases) {
        const auto a = span(c.startA, c.durationA, c.priorityA);
        const auto b = span(c.startB, c.durationB, c.priorityB);
        EXPECT_EQ(a->collidesWithoutPriority(b.get()), c.withoutPriority) << c.name;
        EXPECT_EQ(b->collidesWithoutPriority(a.get()), c.withoutPriority) << c.name;
        EXPECT_EQ(a->collidesWithPriority(b.get()), c.withPriority) << c.name;
        EXPECT_EQ(b->collidesWithPriority(a.get()), c.withPriority) << c.name;
    }
}

TEST(DemoPartTest, ComparisonsLookAtTheStartOnly)
{
    // early has the higher priority and a far longer duration, yet it compares by start alone.
    // With equal starts neither is less, so <= and >= both hold.
    const auto early = span(1.0, 100.0, 9);
    const auto late = span(2.0, 1.0, 0);
    const auto sameStart = span(1.0, 3.0, 0);
    EXPECT_TRUE(*early < *late);
    EXPECT_TRUE(*early <= *late);
    EXPECT_FALSE(*early > *late);
    EXPECT_FALSE(*early >= *late);
    EXPECT_FALSE(*early < *sameStart);
    EXPECT_TRUE(*early <= *sameStart);
    EXPECT_TRUE(*early >= *sameStart);
}

TEST(DemoPartTest, UpdateUsesASurplusOnceAndHandsThePartItsOwnTime)
{
    HalixTest::NullWindow window;
    auto p = span(0.0, 10.0);
    // The two surpluses of 0.125 add up and are spent in the next update in place of that frame's
    // 0.016 delta, giving 0.25 elapsed. The following frame has no surplus left, so it adds only
    // its delta: 0.25 + 0.016 = 0.266.
    p->addSurplusSeconds(0.125);
    p->addSurplusSeconds(0.125);
    p->update(window, frame(0.016, 7));
    EXPECT_DOUBLE_EQ(p->getElapsedSeconds(), 0.25);
    p->update(window, frame(0.016, 8));
    EXPECT_DOUBLE_EQ(p->getElapsedSeconds(), 0.266);

    ASSERT_EQ(p->steps.size(), 2u);
    EXPECT_DOUBLE_EQ(p->steps[0].dt, 0.25);
    EXPECT_DOUBLE_EQ(p->steps[0].elapsed, 0.25);
    EXPECT_EQ(p->steps[0].updateFrame, 7u);
    EXPECT_DOUBLE_EQ(p->steps[1].dt, 0.016);
    EXPECT_DOUBLE_EQ(p->steps[1].elapsed, 0.266);
    EXPECT_EQ(p->steps[1].updateFrame, 8u);
}

TEST(DemoPartTest, SettingTheClockDiscardsASurplus)
{
    HalixTest::NullWindow window;
    auto p = span(0.0, 10.0);
    p->addSurplusSeconds(0.5);
    // setElapsedSeconds drops the pending 0.5, so only the frame's 0.02 counts.
    p->setElapsedSeconds(0.0);
    p->update(window, frame(0.02));
    EXPECT_DOUBLE_EQ(p->getElapsedSeconds(), 0.02);
}

TEST(DemoPartTest, FixedStepsCarryTheRemainder)
{
    HalixTest::NullWindow window;
    auto p = span(0.0, 10.0);
    // With an interval of 0.25 and no rate, a delta of 0.625 gives two steps and carries 0.125.
    // Adding 0.1 makes 0.225, still short of a step. Adding 0.025 reaches 0.25 and runs a third
    // step, for 0.75 elapsed.
    p->enableIncrementalRun(0.0, 0.25);
    p->update(window, frame(0.625));
    EXPECT_EQ(stepDts(*p), (std::vector<double>{0.25, 0.25}));
    EXPECT_DOUBLE_EQ(p->steps[1].elapsed, 0.5);
    p->update(window, frame(0.1));
    EXPECT_EQ(p->steps.size(), 2u);
    p->update(window, frame(0.025));
    EXPECT_EQ(stepDts(*p), (std::vector<double>{0.25, 0.25, 0.25}));
    EXPECT_DOUBLE_EQ(p->getElapsedSeconds(), 0.75);
}

TEST(DemoPartTest, FixedStepLengthFromRateOrInterval)
{
    // Rate 4 gives steps of 1/4 s even with an interval set, so a rate above zero wins. Interval
    // 0.5 alone splits the 1 s frame into two steps. Zero or negative values leave the mode off,
    // and the whole delta becomes one step.
    const struct {
        const char* name;
        double rate;
        double interval;
        bool on;
        std::vector<double> dts;
    } cases[] = {
        {"rate wins", 4.0, 0.5, true, {0.25, 0.25, 0.25, 0.25}},
        {"interval", 0.0, 0.5, true, {0.5, 0.5}},
        {"neither", 0.0, 0.0, false, {1.0}},
        {"negative", -2.0, -1.0, false, {1.0}},
    };
    HalixTest::NullWindow window;
    for (const auto& c : cases) {
        auto p = span(0.0, 10.0);
        p->enableIncrementalRun(c.rate, c.interval);
        p->enableIncrementalRender(c.rate, c.interval);
        EXPECT_EQ(p->isIncrementalRun(), c.on) << c.name;
        EXPECT_EQ(p->isIncrementalRender(), c.on) << c.name;
        p->update(window, frame(1.0));
        EXPECT_EQ(stepDts(*p), c.dts) << c.name;
    }
}

TEST(DemoPartTest, FixedStepLoopEndsWhenThePartSwitchesItOff)
{
    HalixTest::NullWindow window;
    // stopAfterSteps makes the probe switch fixed-step mode off after two steps, so the loop stops
    // at 0.2 s instead of running ten steps of 0.1. The remaining 0.8 s stays pending.
    const auto p = part(R"({"type": "test.probe", "params": {"stopAfterSteps": 2}})");
    p->enableIncrementalRun(0.0, 0.1);
    p->update(window, frame(1.0));
    EXPECT_EQ(p->steps.size(), 2u);
    EXPECT_FALSE(p->isIncrementalRun());
    EXPECT_DOUBLE_EQ(p->getElapsedSeconds(), 0.2);

    // Out of fixed-step mode the next delta is used as it is; the pending time stays pending
    // and counts again once the mode is back on.
    p->update(window, frame(0.05));
    EXPECT_DOUBLE_EQ(p->getElapsedSeconds(), 0.25);
    // With the mode back on at 0.5, even a zero delta yields one step: the 0.8 s pending from the
    // first frame covers one step of 0.5 and leaves 0.3 pending.
    p->enableIncrementalRun(0.0, 0.5);
    p->update(window, frame(0.0));
    EXPECT_EQ(stepDts(*p), (std::vector<double>{0.1, 0.1, 0.05, 0.5}));
}

TEST(DemoPartTest, DisablingKeepsThePendingTime)
{
    HalixTest::NullWindow window;
    auto p = span(0.0, 10.0);
    p->enableIncrementalRun(0.0, 1.0);
    // 0.75 is below the 1.0 interval, so no step runs yet. After disabling and enabling, the 0.75
    // is still pending, and 0.25 more completes exactly one step.
    p->update(window, frame(0.75));
    p->disableIncrementalRun();
    EXPECT_FALSE(p->isIncrementalRun());
    p->enableIncrementalRun(0.0, 1.0);
    p->update(window, frame(0.25));
    EXPECT_EQ(stepDts(*p), (std::vector<double>{1.0}));
}

TEST(DemoPartTest, MovesLeaveTheSourceWithoutSettings)
{
    auto source = span(3.0, 1.0);
    const uint64_t id = source->getInstanceId();
    // A base reference keeps access to the moved-from object through DemoPart's interface.
    DemoPart& base = *source;

    ProbePart moved(std::move(*source));
    EXPECT_EQ(moved.getInstanceId(), id);
    EXPECT_EQ(moved.getStartSeconds(), 3.0);
    // The moved-from part has id 0 and no settings. Its descriptions print empty braces, and
    // getSettings throws an ErrorException with no resources.
    EXPECT_EQ(base.getInstanceId(), 0u);
    EXPECT_STREQ(base.toString("").c_str(), "{ }");
    EXPECT_STREQ(base.toStringDebug("").c_str(), "DemoPart({ })");
    const auto e = HalixTest::caughtException<ErrorException>([&] { base.getSettings(); });
    EXPECT_EQ(e.getMessage(), "Internal variable 'settings' isn't initialized properly!");
    EXPECT_EQ(e.getComponent(), "halix-tavorin");
    EXPECT_EQ(e.getResources(), "");

    auto target = span(8.0, 1.0);
    // Move assignment through the base class gives the target the source's id and start. Here the
    // source keeps its id but loses its settings.
    static_cast<DemoPart&>(*target) = std::move(static_cast<DemoPart&>(moved));
    EXPECT_EQ(target->getInstanceId(), id);
    EXPECT_EQ(target->getStartSeconds(), 3.0);
    EXPECT_EQ(moved.getInstanceId(), id);
    EXPECT_STREQ(moved.toString("").c_str(), "{ }");

    DemoPart& self = *target;
    // Moving a part onto itself leaves its settings in place.
    self = std::move(self);
    EXPECT_EQ(target->getStartSeconds(), 3.0);
}

TEST(DemoPartTest, DescriptionIsTheSettingsDescription)
{
    const auto p = part(R"({"type": "test.probe", "name": "a"})", 1, 2.0, 3);
    const std::string settings = p->getSettings().toString("").c_str();
    // The part's text equals its settings' text even though the part is given a two-blank indent
    // and the settings none. The debug text wraps the same text in DemoPart(...).
    EXPECT_EQ(p->toString("  ").c_str(), settings);
    EXPECT_EQ(p->toStringDebug("").c_str(), "DemoPart(" + settings + ")");
}
