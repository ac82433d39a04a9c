// Sampling cost of long keyframe tracks, as demo parts sample them once per frame.

#include "Halix/Math/FloatKeyframes.h"
#include "Halix/Math/RgbaColorfKeyframes.h"

#include <benchmark/benchmark.h>

using namespace Halix;

namespace {

constexpr int keyCount = 1000;

// Sample times spread over the whole track, so that every part of it is looked up.
double sampleTime(int i) {
    return (i * 7919 % 100000) * (keyCount - 1) / 100000.0;
}

void floatTrack1000Keys(benchmark::State& state) {
    FloatKeyframes track;
    track.interpolationType = InterpolationType::Linear;
    for (int i = 0; i < keyCount; ++i) {
        track.add({static_cast<float>(i), static_cast<float>(i % 17), 0.0f, 0.0f});
    }
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(track.getValueInterpolated(sampleTime(i++)));
    }
}
BENCHMARK(floatTrack1000Keys);

void colorTrack1000Keys(benchmark::State& state) {
    RgbaColorfKeyframes track;
    track.interpolationType = InterpolationType::QuadraticBezier;
    for (int i = 0; i < keyCount; ++i) {
        const float v = static_cast<float>(i % 17) / 16.0f;
        track.add({static_cast<float>(i), RgbaColorf(v, 1.0f - v, v, 1.0f), RgbaColorf(0.5f, 0.5f, 0.5f, 0.5f),
                   RgbaColorf()});
    }
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(track.getValueInterpolated(sampleTime(i++)));
    }
}
BENCHMARK(colorTrack1000Keys);

} // namespace
