// Reading and writing a demo-like document of about 2 MB: nested part objects, keyframe arrays of
// numbers, names and texts. nlohmann::json parses the same bytes as a yardstick for our reader.

#include <Halix/System/JSON.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace {

// Deterministic numbers so that every run measures the same document.
class Numbers {
public:
    double next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 40) / static_cast<double>(1ull << 24);
    }
    int nextInt(int limit) { return static_cast<int>(next() * limit); }

private:
    std::uint64_t state = 42;
};

JSONValue* numberArray(Numbers& numbers, int count, double scale)
{
    JSONArray items;
    for (int i = 0; i < count; ++i) {
        items.push_back(new JSONValue(numbers.next() * scale));
    }
    return new JSONValue(items);
}

JSONValue* keyframes(Numbers& numbers)
{
    JSONArray keys;
    double seconds = 0.0;
    for (int i = 0; i < 12; ++i) {
        seconds += 0.25 + numbers.next();
        JSONObject key;
        key[L"seconds"] = new JSONValue(seconds);
        key[L"value"] = numberArray(numbers, 3, 10.0);
        key[L"control1"] = numberArray(numbers, 3, 1.0);
        key[L"control2"] = numberArray(numbers, 3, 1.0);
        keys.push_back(new JSONValue(key));
    }
    JSONObject track;
    track[L"easingType"] = new JSONValue(L"EaseInOut");
    track[L"interpolationType"] = new JSONValue(L"CubicBezier");
    track[L"looping"] = new JSONValue(numbers.next() < 0.5);
    track[L"data"] = new JSONValue(keys);
    return new JSONValue(track);
}

JSONValue* demoPart(Numbers& numbers, int index)
{
    static const wchar_t* const types[] = {L"halix.shadertoy", L"halix.imageviewer", L"halix.text",
                                           L"halix.particles", L"halix.object3d"};
    JSONObject params;
    params[L"shader"] = new JSONValue(L"shaders/effect_" + std::to_wstring(index % 37) + L".frag");
    params[L"color"] = numberArray(numbers, 4, 1.0);
    params[L"position"] = keyframes(numbers);
    params[L"rotation"] = keyframes(numbers);
    params[L"text"] = new JSONValue(L"Greetings to everyone at the party \u00e9\u00f1 \"quoted\"\tline " +
                                    std::to_wstring(index));
    params[L"samples"] = numberArray(numbers, 32, 1000.0);
    params[L"enabled"] = new JSONValue(numbers.next() < 0.8);
    params[L"camera"] = new JSONValue();

    JSONObject part;
    part[L"name"] = new JSONValue(L"part " + std::to_wstring(index));
    part[L"type"] = new JSONValue(types[numbers.nextInt(5)]);
    part[L"start"] = new JSONValue(index * 2.5);
    part[L"duration"] = new JSONValue(4 + numbers.nextInt(10));
    part[L"priority"] = new JSONValue(numbers.nextInt(8));
    part[L"params"] = new JSONValue(params);
    return new JSONValue(part);
}

struct Document {
    std::unique_ptr<JSONValue> tree;
    std::string text;  // UTF-8 bytes as a saved file holds them
};

const Document& document()
{
    static const Document doc = [] {
        Numbers numbers;
        JSONArray parts;
        for (int i = 0; i < 185; ++i) {
            parts.push_back(demoPart(numbers, i));
        }
        JSONObject general;
        general[L"title"] = new JSONValue(L"Benchmark");
        general[L"targetFps"] = new JSONValue(60);
        general[L"resolution"] = numberArray(numbers, 2, 1920.0);
        JSONObject root;
        root[L"format"] = new JSONValue(L"Tavorin04");
        root[L"general"] = new JSONValue(general);
        root[L"demoparts"] = new JSONValue(parts);
        Document result;
        result.tree = std::make_unique<JSONValue>(root);
        const std::wstring wide = result.tree->Stringify(true);
        result.text.assign(wide.begin(), wide.end());  // the writer's output is ASCII
        return result;
    }();
    return doc;
}

void BM_HalixParse(benchmark::State& state)
{
    const std::string& text = document().text;
    for (auto _ : state) {
        std::unique_ptr<JSONValue> value(JSON::Parse(text.c_str()));
        if (value == nullptr) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(value.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_HalixParse)->Unit(benchmark::kMillisecond);

void BM_HalixWritePretty(benchmark::State& state)
{
    const Document& doc = document();
    for (auto _ : state) {
        std::wstring text = doc.tree->Stringify(true);
        benchmark::DoNotOptimize(text.data());
    }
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
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

}  // namespace
