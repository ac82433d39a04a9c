#pragma once

// Part types that exist only in the test binary, registered with the factory by its static
// initialisation exactly as the toolkit's own parts are:
//   "test.probe"    ProbePart: records how it was built, driven and released.
//   "test.failing"  FailingPart: its constructor throws unless "params" has the string "required".
//   "test.null"     a creator that returns no part.

#include <Halix/Tavorin/Player/DemoPart.h>

#include <vector>

namespace HalixTest {

class ProbePart : public Halix::DemoPart {
public:
    // Parts constructed and not yet deleted, over the whole test binary.
    static int alive;

    struct Step {
        double dt;
        double elapsed;
        uint64_t updateFrame;
    };

    int builtJsonOrder;
    double builtStartOffset;
    int builtPriorityOffset;
    const Halix::DemoPaths* builtPaths;
    // "params"."stopAfterSteps": disableIncrementalRun from inside the step with that number.
    int stopAfterSteps;
    std::vector<Step> steps;
    int resets = 0;

    ProbePart(const Halix::DemoPaths* paths, const Halix::JsonPath& partJson, int jsonOrder, double startOffset,
              int priorityOffset);
    ProbePart(ProbePart&& other);
    ~ProbePart() override;

    void create(Halix::IWindowOpengl& window) override;
    void reset(Halix::IWindowOpengl& window) override;
    void destroy() override;
    bool isCreated() const override { return created; }
    void handleInput(Halix::IWindowOpengl& window, const Halix::FrameTimestamp& time) override;
    void render(Halix::IWindowOpengl&, const Halix::FrameTimestamp&) override {}

    // For the description of large ids.
    void setInstanceIdForTest(uint64_t id) { instanceId = id; }
    const Halix::DemoPaths* getPaths() const { return paths; }

private:
    bool created = false;
};

class FailingPart : public ProbePart {
public:
    FailingPart(const Halix::DemoPaths* paths, const Halix::JsonPath& partJson, int jsonOrder,
                double startOffset, int priorityOffset);
};

} // namespace HalixTest
