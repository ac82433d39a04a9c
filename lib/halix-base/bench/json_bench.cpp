// Reading and writing a demo-like document of about 2 MB: nested part objects, keyframe arrays of
// numbers, names and texts. nlohmann::json parses the same bytes as a yardstick for our reader.

#include "DemoLikeDocument.h"

#include <Halix/System/JSON.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace {

const DemoLikeDocument& document()
{
    // Built on first use, outside every timing loop. 185 parts at 92 per megabyte make about 2 MB.
    static const DemoLikeDocument doc(185);
    return doc;
}

void BM_HalixParse(benchmark::State& state)
{
    const std::string& text = document().text;
    for (auto _ : state) {
        // A null result means the parse failed. The tree is freed at the end of each iteration,
        // inside the timed part.
        std::unique_ptr<JSONValue> value(JSON::Parse(text.c_str()));
        if (value == nullptr) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(value.get());
    }
    // Iterations times document size gives the throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_HalixParse)->Unit(benchmark::kMillisecond);

void BM_HalixWritePretty(benchmark::State& state)
{
    const DemoLikeDocument& doc = document();
    for (auto _ : state) {
        std::wstring text = doc.tree->Stringify(true);
        benchmark::DoNotOptimize(text.data());
    }
    // Uses the narrow text's size, which equals the wide output's character count, so the rate is
    // in characters rather than wide bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(doc.text.size()));
}
BENCHMARK(BM_HalixWritePretty)->Unit(benchmark::kMillisecond);

void BM_NlohmannParse(benchmark::State& state)
{
    const std::string& text = document().text;
    for (auto _ : state) {
        nlohmann::json value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    // Counted over the same bytes as BM_HalixParse, so the two throughputs compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

}  // namespace
