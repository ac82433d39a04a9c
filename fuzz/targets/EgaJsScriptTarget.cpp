#include "FuzzFinding.h"
#include "FuzzTargets.h"

#include "frostane2022/EgaJsScript.h"

#include <Halix/System/ErrorException.h>

#include <chrono>
#include <memory>
#include <string>

namespace Halix::Fuzz {

namespace {

// What the part is told its failures come from; the engine's fatal errors name another function.
constexpr const char* partFunction = "EgaJs";

// A script is made, called for a few frames and ended as the part does it, under a shorter time
// limit and a smaller budget than the program's, so that endless or greedy scripts cost the fuzzer
// little while still reaching those limits.
struct FuzzLimits {
    FuzzLimits() : time(ScriptDeadline::getLimit()), budget(ScriptMemory::getBudget())
    {
        ScriptDeadline::setLimit(std::chrono::milliseconds(25));
        ScriptMemory::setBudget(std::size_t(64) << 20);
    }
    ~FuzzLimits()
    {
        ScriptDeadline::setLimit(time);
        ScriptMemory::setBudget(budget);
    }
    const std::chrono::microseconds time;
    const std::size_t budget;
};

// A script error is the script's fault, reported by the part: a normal outcome. One the engine
// raised through its fatal-error handler is a fault of the engine.
template <typename Step>
void runStep(Step&& step)
{
    try {
        step();
    } catch (const ErrorException& e) {
        if (e.getFunction() != partFunction) {
            throw FuzzFinding("egajs", "engine failure: " + e.getResources());
        }
    }
}

} // namespace

int fuzzEgaJsScript(const uint8_t* data, size_t size)
{
    const FuzzLimits limits;
    const std::string script(reinterpret_cast<const char*>(data), size);
    uint8_t framebuffer[32 * 20] = {};
    std::unique_ptr<EgaJsScript> engine;
    runStep([&] { engine = std::make_unique<EgaJsScript>(script.c_str(), framebuffer, sizeof(framebuffer),
                                                         partFunction); });
    if (engine != nullptr) {
        for (int frame = 0; frame < 3; ++frame) {
            runStep([&] { engine->call(0.5 * frame, frame == 0, partFunction); });
        }
    }
    engine.reset();
    return 0;
}

} // namespace Halix::Fuzz
