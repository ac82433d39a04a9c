// Loading a demo file of 2,000 parts in nested groups: parse, every part constructed through the
// factory, the timeline rows assigned, then everything released.

#include <Halix/System/File.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPlayerSettings.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

using namespace Halix;

namespace {

// A part that reads one key of its own, as real parts do, and draws nothing.
class BenchPart : public DemoPart {
public:
    // Reads params.speed with a default of 1, so each construction does a JSON lookup of its own.
    BenchPart(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
              int priorityOffset)
        : DemoPart(paths, partJson, jsonOrder, startOffset, priorityOffset)
        , speed(partJson.getAttribute("params", false).readNumberf("speed", false, 1.0f))
    {
    }
    // The destructor calls destroy, so a released part ends up not created.
    ~BenchPart() override { destroy(); }
    void create(IWindowOpengl&) override { created = true; }
    void reset(IWindowOpengl&) override {}
    void destroy() override { created = false; }
    bool isCreated() const override { return created; }
    void render(IWindowOpengl&, const FrameTimestamp&) override {}

private:
    float speed;
    bool created = false;
};

constexpr int groups = 20;
constexpr int partsPerGroup = 10;
constexpr int innerGroups = 2;
constexpr int partsPerInnerGroup = 45;
// 20 * (10 + 2 * 45) = 2,000, the count the loaded settings must match.
constexpr int partCount = groups * (partsPerGroup + innerGroups * partsPerInnerGroup);

void writePart(std::ostringstream& out, int index)
{
    // Each field is derived from the index: index 40 gives start 4.5, duration 9, priority 0 and
    // speed 5.
    out << R"({ "name": "part )" << index << R"(", "type": "bench.part", "start": )" << (index % 37) * 1.5
        << R"(, "duration": )" << 2 + index % 11 << R"(, "priority": )" << index % 5
        << R"(, "params": { "speed": )" << index % 7 << R"(, "color": [1, 0.5, 0.25], "label": "x" } })";
}

// 20 groups, each with 10 parts and 2 inner groups of 45 parts.
std::string generateDemoFile()
{
    std::ostringstream out;
    out << R"({ "format": "Tavorin04", "general": { "name": "bench", "duration": 600 }, "demoparts": [)";
    int index = 0;
    for (int g = 0; g < groups; ++g) {
        // Every group but the first is preceded by a comma.
        out << (g > 0 ? ",\n" : "\n") << R"({ "type": "halix.group", "start": )" << g * 30
            << R"(, "priority": )" << g % 3 << R"(, "demoparts": [)";
        for (int p = 0; p < partsPerGroup; ++p) {
            out << (p > 0 ? ",\n" : "\n");
            writePart(out, index++);
        }
        for (int i = 0; i < innerGroups; ++i) {
            // The leading comma relies on the group's partsPerGroup parts coming first; with 0
            // parts, the first inner group would follow "[" with a comma.
            out << R"(,
{ "type": "halix.group", "start": )" << i * 10 << R"(, "priority": 1, "demoparts": [)";
            for (int p = 0; p < partsPerInnerGroup; ++p) {
                out << (p > 0 ? ",\n" : "\n");
                writePart(out, index++);
            }
            out << "] }";
        }
        out << "] }";
    }
    out << "] }\n";
    return out.str();
}

// The generated file's name relative to the program's base path, where the loader looks.
std::string relativeToBasePath(const std::string& absolute)
{
    const std::string base = File::getBasePath().c_str();
    std::string up;
    // Adds one "../" for each '/' after the first character: a base of "/opt/app/" gives "../../",
    // so "/tmp/x" becomes "../../tmp/x" once substr(1) drops its leading slash.
    for (size_t i = 1; i < base.size(); ++i) {
        if (base[i] == '/') {
            up += "../";
        }
    }
    return up + absolute.substr(1);
}

void BM_LoadDemoFile(benchmark::State& state)
{
    // Registers the creator for "bench.part" before the file is loaded, so the factory builds
    // BenchParts; on a rerun it replaces the earlier entry.
    DemoPartFactory::instance().creators["bench.part"] = [](const DemoPaths* paths, const JsonPath& json, int order,
                                                            double start, int priority) {
        return new BenchPart(paths, json, order, start, priority);
    };
    char fileName[] = "/tmp/halix-demofile-bench-XXXXXX";
    // mkstemp replaces the XXXXXX in fileName in place with a unique name and creates the file.
    // The descriptor is closed and the file is then written by name.
    const int fd = mkstemp(fileName);
    if (fd < 0) {
        state.SkipWithError("cannot create the demo file");
        return;
    }
    close(fd);
    std::ofstream(fileName) << generateDemoFile();
    const UString name = relativeToBasePath(fileName).c_str();

    size_t parts = 0;
    // The settings are built fresh in each iteration, so parsing, constructing the parts and
    // releasing them at the end of scope are all timed.
    for (auto _ : state) {
        DemoPlayerSettings settings;
        settings.createFromFile(name);
        parts = settings.demoParts.size();
        benchmark::DoNotOptimize(parts);
    }
    std::remove(fileName);
    // The last iteration's count must equal partCount. The file is removed first, so an error skip
    // does not leave it behind.
    if (parts != static_cast<size_t>(partCount)) {
        state.SkipWithError("the demo file did not load every part");
    }
    state.counters["parts"] = static_cast<double>(parts);
}

BENCHMARK(BM_LoadDemoFile)->Unit(benchmark::kMillisecond);

} // namespace
