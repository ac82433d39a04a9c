// The timeline player on a heavy demo: 10,000 parts spread over a ten-minute timeline, each 1 to
// 10 s long (about 90 run at any time), on ten priorities. Measures one frame at 60 fps (the
// update alone, and the update with drawing) and one seek to a random time. A counting
// operator new proves that the frame path allocates nothing: a frame benchmark that sees an
// allocation fails.

#include "../tests/support/NullWindow.h"

#include <Halix/Audio/IAudioManagerDemo.h>
#include <Halix/System/File.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <unistd.h>

namespace {

std::atomic<uint64_t> allocations{0};

} // namespace

// Every unaligned form is replaced (also the nothrow ones that temporary buffers use), so that
// what one form allocates another frees consistently, under AddressSanitizer too. None is
// inlined: GCC would otherwise pair the malloc() it sees inside operator new with the free()
// inside operator delete and warn about a mismatch.
namespace {

__attribute__((noinline)) void* countedAllocation(std::size_t size) noexcept
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

} // namespace

__attribute__((noinline)) void* operator new(std::size_t size)
{
    if (void* memory = countedAllocation(size)) {
        return memory;
    }
    throw std::bad_alloc();
}

__attribute__((noinline)) void* operator new[](std::size_t size)
{
    return operator new(size);
}

__attribute__((noinline)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return countedAllocation(size);
}

__attribute__((noinline)) void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return countedAllocation(size);
}

__attribute__((noinline)) void operator delete(void* memory) noexcept
{
    std::free(memory);
}

__attribute__((noinline)) void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

__attribute__((noinline)) void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

__attribute__((noinline)) void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

__attribute__((noinline)) void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

__attribute__((noinline)) void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

using namespace Halix;

namespace {

// Does what a light part does per step: reads its clock.
class IdlePart : public DemoPart {
public:
    using DemoPart::DemoPart;
    ~IdlePart() override { destroy(); }

    void create(IWindowOpengl& window) override
    {
        created = true;
        reset(window);
    }
    void reset(IWindowOpengl&) override { sum = 0.0; }
    void destroy() override { created = false; }
    bool isCreated() const override { return created; }
    void handleInput(IWindowOpengl&, const FrameTimestamp& time) override { sum += time.dt.asSeconds(); }
    void render(IWindowOpengl&, const FrameTimestamp& time) override
    {
        benchmark::DoNotOptimize(sum + time.elapsed.asSeconds());
    }

private:
    bool created = false;
    double sum = 0.0;
};

class SilentAudioManager : public IAudioManagerDemo {
public:
    void loadAudio(const UString&, const UString&) override {}
    void playAudio(const UString&, double) override {}
    void pauseAudio(const UString&) override {}
    void resumeAudio(const UString&) override {}
    void stopAudio(const UString&) override {}
    void setAudioPosition(const UString&, double) override {}
    double getAudioPosition(const UString&) override { return 0.0; }
    double getAudioLength(const UString&) override { return 600.0; }
    void pauseAll() override {}
    void resumeAll() override {}
    void stopAll() override {}
    void setMuted(bool) override {}
    bool isMuted() const override { return false; }
    void destroy() override {}
};

const bool registered = [] {
    DemoPartFactory::instance().creators["bench.idle"] = [](const DemoPaths* paths, const JsonPath& json, int order,
                                                            double start, int priority) {
        return new IdlePart(paths, json, order, start, priority);
    };
    return true;
}();

const int partCount = 10000;
const double timelineSeconds = 600.0;
const double frameSeconds = 1.0 / 60.0;

// The demo file, written once to the temporary folder; the loader takes names relative to the
// program's folder.
UString writeDemoFile()
{
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / ("halix-player-bench-" + std::to_string(getpid()) + ".json");
    std::mt19937 random(20240601);
    std::uniform_real_distribution<double> length(1.0, 10.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> priority(0, 9);
    std::ofstream out(file);
    out << "{\"format\": \"Tavorin04\", \"general\": {\"targetFps\": 60, \"duration\": " << timelineSeconds
        << ", \"loop\": true}, \"debug\": {\"playMode\": \"Development\"}, \"demoparts\": [";
    for (int i = 0; i < partCount; ++i) {
        const double duration = length(random);
        const double start = unit(random) * (timelineSeconds - duration);
        out << (i == 0 ? "" : ",") << "{\"type\": \"bench.idle\", \"start\": " << start << ", \"duration\": " << duration
            << ", \"priority\": " << priority(random) << "}";
    }
    out << "]}";
    out.close();
    return UString(fs::relative(file, fs::path(File::getBasePath().c_str())).string().c_str());
}

struct Demo {
    HalixTest::NullWindow window;
    SilentAudioManager audio;
    DemoPlayer player;

    Demo()
    {
        const UString name = writeDemoFile();
        player.createFromFile(name);
        std::filesystem::remove(std::filesystem::path(File::getBasePath().c_str()) / name.c_str());
        player.createDemoParts(window, audio);
        player.startDemo(window);
    }
};

Demo& demo()
{
    static Demo instance;
    return instance;
}

const FrameTimestamp frame(1, 1, Timestamp::seconds(frameSeconds), Timestamp::Zero(), Timestamp::seconds(frameSeconds),
                           frameSeconds);

// The timeline loops, so the frames cover all of it (and one seek per ten minutes of frames).
void runFrames(benchmark::State& state, bool draw)
{
    Demo& d = demo();
    size_t running = 0;
    const uint64_t before = allocations.load();
    if (before == 0) {
        // Loading the demo allocates plenty; seeing none means the counter is not in use.
        state.SkipWithError("operator new is not the counting one");
        return;
    }
    for (auto _ : state) {
        d.player.handleInput(d.window, frame);
        if (draw) {
            d.player.render(d.window, frame);
        }
        running += d.player.currentDemoParts.size();
    }
    const uint64_t allocated = allocations.load() - before;
    state.counters["running_parts"] = static_cast<double>(running) / static_cast<double>(state.iterations());
    state.counters["allocations"] = static_cast<double>(allocated);
    if (allocated != 0) {
        state.SkipWithError("the frame path allocated memory");
    }
}

void BM_PlayerFrameUpdate(benchmark::State& state)
{
    runFrames(state, false);
}

void BM_PlayerFrameUpdateAndRender(benchmark::State& state)
{
    runFrames(state, true);
}

void BM_PlayerSeek(benchmark::State& state)
{
    Demo& d = demo();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> time(0.0, timelineSeconds);
    for (auto _ : state) {
        d.player.gotoAbsolute(d.window, time(random));
    }
}

} // namespace

BENCHMARK(BM_PlayerFrameUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayerFrameUpdateAndRender)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayerSeek)->Unit(benchmark::kMicrosecond);
