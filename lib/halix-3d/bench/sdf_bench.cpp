// SdfFont's processor work: building the atlas of 96 glyphs at 64 px, and laying out 1,000
// characters (the per-frame path: no allocation once the buffers have grown).

#include "Halix/Font/SdfAtlas.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>

namespace {

std::vector<uint8_t> fontBytes()
{
    std::ifstream in(HALIX_FONT_FILE, std::ios::binary);
    // The extra parentheses around the first iterator keep this from parsing as a function
    // declaration; a file that cannot be opened gives an empty vector.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void BM_SdfAtlasBuild96Glyphs64px(benchmark::State& state)
{
    // The font is read once, outside the loop, so only buildAtlas is timed.
    const std::vector<uint8_t> font = fontBytes();
    for (auto _ : state) {
        Halix::sdf::Atlas atlas;
        std::string error;
        benchmark::DoNotOptimize(Halix::sdf::buildAtlas(font, 64.0f, 32, 96, 8, 128, 0.0f, 0, atlas, error));
    }
}
BENCHMARK(BM_SdfAtlasBuild96Glyphs64px)->Unit(benchmark::kMillisecond);

void BM_SdfUpdateText1000Characters(benchmark::State& state)
{
    Halix::sdf::Atlas atlas;
    std::string error;
    Halix::sdf::buildAtlas(fontBytes(), 64.0f, 32, 96, 8, 128, 0.0f, 0, atlas, error);
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        // Every 50th character (i = 49, 99, ...) is a line feed, giving 20 lines of 49 printable
        // characters that cycle from '!' (33) to '~' (126).
        text += (i % 50 == 49) ? '\n' : char(33 + i % 94);
    }
    const Halix::UString utext(text.c_str());
    // The layout is kept across iterations, so its buffers grow on the first call and later calls
    // time the path that does not allocate.
    Halix::sdf::Layout layout;
    for (auto _ : state) {
        Halix::sdf::layoutText(atlas, utext, 1.0f, 0.0f, 4, layout);
        benchmark::DoNotOptimize(layout.vertices.data());
    }
}
BENCHMARK(BM_SdfUpdateText1000Characters);

} // namespace
