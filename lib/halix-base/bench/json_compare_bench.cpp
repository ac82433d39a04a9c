// Our JSON reader and writers beside nlohmann::json and RapidJSON on the same bytes: demo-like
// documents of 0.5, 2, 8 and 32 MB (pretty text as our writer saves it), each parsed by all three,
// then each library's own tree written compact and pretty. The runs are interleaved by size and
// operation, so the libraries of one comparison run next to each other.
//
// Reported per run: bytes_per_second over the document's size (the same bytes for every library,
// so the rates compare times directly; the time per MB is its inverse), and from one extra
// counted run outside the timing loop: peak_MB, the most bytes held at once during the
// operation, and held_MB, what stays allocated after it (the finished tree of a parse, the text
// of a write). Bytes are counted as the allocator hands them out (malloc_usable_size) by a
// counting operator new/delete and a counting RapidJSON base allocator. Freeing a parsed tree is
// outside the timed part. Our writers produce wide text (four bytes per character), the others
// UTF-8.

#include "DemoLikeDocument.h"

#include <Halix/System/JSON.h>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>

// [SECTION] Counting allocator

namespace {

// The benchmark runs on one thread: plain counters, active only during a counted run.
struct AllocationCounter {
    bool active = false;
    long long current = 0;
    long long peak = 0;

    void start()
    {
        current = 0;
        peak = 0;
        active = true;
    }
    void stop() { active = false; }
};

AllocationCounter counter;

inline void noteAllocated(void* p)
{
    if (counter.active && p != nullptr) {
        counter.current += static_cast<long long>(malloc_usable_size(p));
        counter.peak = std::max(counter.peak, counter.current);
    }
}

inline void noteFreed(void* p)
{
    if (counter.active && p != nullptr) {
        counter.current -= static_cast<long long>(malloc_usable_size(p));
    }
}

void* countedNew(std::size_t size)
{
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    noteAllocated(p);
    return p;
}

void countedDelete(void* p) noexcept
{
    noteFreed(p);
    std::free(p);
}

// RapidJSON's base allocator (chunks of its memory pool, parse stack, string buffers).
class CountingRapidAllocator {
public:
    static const bool kNeedFree = true;
    void* Malloc(std::size_t size)
    {
        if (size == 0) {
            return nullptr;
        }
        void* p = std::malloc(size);
        noteAllocated(p);
        return p;
    }
    void* Realloc(void* original, std::size_t, std::size_t newSize)
    {
        noteFreed(original);
        if (newSize == 0) {
            std::free(original);
            return nullptr;
        }
        void* p = std::realloc(original, newSize);
        noteAllocated(p != nullptr ? p : original);
        return p;
    }
    static void Free(void* p)
    {
        noteFreed(p);
        std::free(p);
    }
};

}  // namespace

void* operator new(std::size_t size)
{
    return countedNew(size);
}

void* operator new[](std::size_t size)
{
    return countedNew(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    void* p = std::malloc(size != 0 ? size : 1);
    noteAllocated(p);
    return p;
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void* p) noexcept
{
    countedDelete(p);
}

void operator delete[](void* p) noexcept
{
    countedDelete(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    countedDelete(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    countedDelete(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    countedDelete(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    countedDelete(p);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    void* p = std::aligned_alloc(static_cast<std::size_t>(alignment),
                                 (size + static_cast<std::size_t>(alignment) - 1) & ~(static_cast<std::size_t>(alignment) - 1));
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    noteAllocated(p);
    return p;
}

void operator delete(void* p, std::align_val_t) noexcept
{
    countedDelete(p);
}

void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    countedDelete(p);
}

// [SECTION] Documents and trees

namespace {

using RapidDocument = rapidjson::GenericDocument<rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<CountingRapidAllocator>,
                                                 CountingRapidAllocator>;
using RapidBuffer = rapidjson::GenericStringBuffer<rapidjson::UTF8<>, CountingRapidAllocator>;
using RapidWriter = rapidjson::Writer<RapidBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, CountingRapidAllocator>;
using RapidPrettyWriter =
    rapidjson::PrettyWriter<RapidBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, CountingRapidAllocator>;

// Sizes in tenths of a megabyte: 0.5, 2, 8, 32 MB.
const int sizeTenths[] = {5, 20, 80, 320};

// The text of each size and every library's tree of it, made once.
struct Trees {
    std::string text;
    std::unique_ptr<JSONValue> halix;
    nlohmann::json nlohmann;
    RapidDocument rapid;
};

Trees& trees(int tenths)
{
    static std::map<int, std::unique_ptr<Trees>> cache;
    std::unique_ptr<Trees>& entry = cache[tenths];
    if (entry == nullptr) {
        entry = std::make_unique<Trees>();
        entry->text = DemoLikeDocument(std::max(1, DemoLikeDocument::partsPerMegabyte * tenths / 10)).text;
        entry->halix.reset(JSON::Parse(entry->text.c_str()));
        entry->nlohmann = nlohmann::json::parse(entry->text);
        entry->rapid.Parse(entry->text.c_str());
    }
    return *entry;
}

// [SECTION] Runs

// `run` does the operation once and returns what it made; destroying that ends the operation.
template <typename Run>
void measure(benchmark::State& state, const std::string& text, Run run, bool timeFreeing)
{
    counter.start();
    {
        auto made = run();
        state.counters["held_MB"] = static_cast<double>(counter.current) / 1e6;
    }
    state.counters["peak_MB"] = static_cast<double>(counter.peak) / 1e6;
    counter.stop();

    for (auto _ : state) {
        auto made = run();
        benchmark::DoNotOptimize(made);
        if (!timeFreeing) {
            state.PauseTiming();
            made = decltype(made)();
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void parseHalix(benchmark::State& state, int tenths)
{
    const std::string& text = trees(tenths).text;
    measure(
        state, text,
        [&] {
            std::unique_ptr<JSONValue> value(JSON::Parse(text.c_str()));
            if (value == nullptr) {
                state.SkipWithError("parse failed");
            }
            return value;
        },
        false);
}

void parseNlohmann(benchmark::State& state, int tenths)
{
    const std::string& text = trees(tenths).text;
    measure(
        state, text, [&] { return std::make_unique<nlohmann::json>(nlohmann::json::parse(text)); }, false);
}

void parseRapid(benchmark::State& state, int tenths)
{
    const std::string& text = trees(tenths).text;
    measure(
        state, text,
        [&] {
            auto document = std::make_unique<RapidDocument>();
            document->Parse(text.c_str());
            if (document->HasParseError()) {
                state.SkipWithError("parse failed");
            }
            return document;
        },
        false);
}

void writeHalix(benchmark::State& state, int tenths, bool pretty)
{
    const Trees& t = trees(tenths);
    measure(
        state, t.text, [&] { return t.halix->Stringify(pretty); }, true);
}

void writeNlohmann(benchmark::State& state, int tenths, bool pretty)
{
    const Trees& t = trees(tenths);
    measure(
        state, t.text, [&] { return pretty ? t.nlohmann.dump(2) : t.nlohmann.dump(); }, true);
}

void writeRapid(benchmark::State& state, int tenths, bool pretty)
{
    const Trees& t = trees(tenths);
    measure(
        state, t.text,
        [&] {
            auto buffer = std::make_unique<RapidBuffer>();
            if (pretty) {
                RapidPrettyWriter writer(*buffer);
                writer.SetIndent(' ', 2);
                t.rapid.Accept(writer);
            } else {
                RapidWriter writer(*buffer);
                t.rapid.Accept(writer);
            }
            return buffer;
        },
        true);
}

// Registered size by size, operation by operation, library by library.
const bool registered = [] {
    for (const int tenths : sizeTenths) {
        const std::string size = std::to_string(tenths / 10) + (tenths % 10 != 0 ? "." + std::to_string(tenths % 10) : "") + "MB";
        auto add = [&](const std::string& name, auto function) {
            benchmark::RegisterBenchmark(("json_compare/" + size + "/" + name).c_str(), function)
                ->Unit(benchmark::kMillisecond);
        };
        add("Parse/Halix", [tenths](benchmark::State& s) { parseHalix(s, tenths); });
        add("Parse/nlohmann", [tenths](benchmark::State& s) { parseNlohmann(s, tenths); });
        add("Parse/RapidJSON", [tenths](benchmark::State& s) { parseRapid(s, tenths); });
        for (const bool pretty : {false, true}) {
            const std::string form = pretty ? "WritePretty/" : "WriteCompact/";
            add(form + "Halix", [tenths, pretty](benchmark::State& s) { writeHalix(s, tenths, pretty); });
            add(form + "nlohmann", [tenths, pretty](benchmark::State& s) { writeNlohmann(s, tenths, pretty); });
            add(form + "RapidJSON", [tenths, pretty](benchmark::State& s) { writeRapid(s, tenths, pretty); });
        }
    }
    return true;
}();

}  // namespace
