/*
 * Defines the part types used only by tests and registers their creators in the part factory
 * during static initialisation. ProbePart counts live instances, keeps its constructor arguments,
 * counts resets and logs one step per handleInput call. A move hands the created flag to the new
 * object. FailingPart is built as a probe first, then reads a required string.
 */
#include "TestParts.h"

#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>

#include <utility>

using namespace Halix;

namespace HalixTest {

// Constructed minus destroyed ProbeParts; moves and FailingParts count too.
int ProbePart::alive = 0;

ProbePart::ProbePart(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
                     int priorityOffset)
    : DemoPart(paths, partJson, jsonOrder, startOffset, priorityOffset)
    , builtJsonOrder(jsonOrder)
    , builtStartOffset(startOffset)
    , builtPriorityOffset(priorityOffset)
    , builtPaths(paths)
    , stopAfterSteps(partJson.getAttribute("params", false).readNumberi("stopAfterSteps", false, -1))
{
    ++alive;
}

ProbePart::ProbePart(ProbePart&& other)
    : DemoPart(std::move(other))
    , builtJsonOrder(other.builtJsonOrder)
    , builtStartOffset(other.builtStartOffset)
    , builtPriorityOffset(other.builtPriorityOffset)
    , builtPaths(other.builtPaths)
    , stopAfterSteps(other.stopAfterSteps)
    , steps(std::move(other.steps))
    , resets(other.resets)
    , created(other.created)
{
    other.created = false;
    // A moved-to object counts as a new live part; each destructor, including the moved-from
    // one's, decrements.
    ++alive;
}

ProbePart::~ProbePart()
{
    destroy();
    --alive;
}

void ProbePart::create(IWindowOpengl& window)
{
    HALIX_ASSERT_MSG("halix-tavorin", isCreated() == false, "Already created!");
    created = true;
    // A fresh part therefore has resets == 1 straight after create.
    reset(window);
}

void ProbePart::reset(IWindowOpengl&)
{
    HALIX_ASSERT_MSG("halix-tavorin", isCreated() == true, "DemoPart must be created before calling reset()");
    ++resets;
}

void ProbePart::destroy()
{
    created = false;
}

void ProbePart::handleInput(IWindowOpengl&, const FrameTimestamp& time)
{
    steps.push_back({time.dt.asSeconds(), time.elapsed.asSeconds(), time.updateFrame});
    // With stopAfterSteps 3, the third call disables incremental runs; the default -1 never
    // matches because size is at least 1 here.
    if (static_cast<int>(steps.size()) == stopAfterSteps) {
        disableIncrementalRun();
    }
}

FailingPart::FailingPart(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
                         int priorityOffset)
    : ProbePart(paths, partJson, jsonOrder, startOffset, priorityOffset)
{
    // If this throws, the fully built ProbePart base is destroyed, so alive returns to its earlier
    // value.
    partJson.getAttribute("params", false).readString("required", true, "");
}

} // namespace HalixTest

namespace reg_ProbePart {
static bool registered_ProbePart = [] {
    DemoPartFactory::instance().creators["test.probe"] = [](const DemoPaths* paths, const JsonPath& json,
                                                            int order, double start, int priority) {
        return new HalixTest::ProbePart(paths, json, order, start, priority);
    };
    return true;
}();
} // namespace reg_ProbePart

namespace reg_FailingPart {
static bool registered_FailingPart = [] {
    DemoPartFactory::instance().creators["test.failing"] = [](const DemoPaths* paths, const JsonPath& json,
                                                              int order, double start, int priority) {
        return new HalixTest::FailingPart(paths, json, order, start, priority);
    };
    return true;
}();
} // namespace reg_FailingPart

namespace reg_NullPart {
static bool registered_NullPart = [] {
    // Returns no part at all, so a caller receives a null pointer for "test.null".
    DemoPartFactory::instance().creators["test.null"] = [](const DemoPaths*, const JsonPath&, int, double,
                                                           int) -> DemoPart* { return nullptr; };
    return true;
}();
} // namespace reg_NullPart
