// Saving a 1280x720 RGB frame as PNG, BMP and TGA, as record mode saves one per frame; the "fps"
// counter is frames saved per second. The stbDirect rows call the writer on the same buffer with
// no wrapper, as the reference for Image::saveToFile.

#include "Halix/Image/Image.h"

// libhalix-base keeps its copy of the writer private, so this program compiles its own.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Halix;

namespace {

constexpr int width = 1280;
constexpr int height = 720;

// Files go to a folder of their own, removed when the program ends.
struct TempFolder {
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "halix-image-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path = pattern;
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

const TempFolder& tempFolder()
{
    static TempFolder folder;
    return folder;
}

std::string tempFile(const char* name)
{
    return (tempFolder().path / name).string();
}

// Something like a rendered frame: smooth gradients with a little noise, so that PNG's filters and
// compressor work as they would on real frames (a flat colour would compress trivially).
Image makeFrame()
{
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 3);
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            uint8_t* pixel = bytes.data() + (static_cast<size_t>(y) * width + x) * 3;
            pixel[0] = static_cast<uint8_t>(x * 255 / width + (noise >> 29));
            pixel[1] = static_cast<uint8_t>(y * 255 / height + (noise >> 30));
            pixel[2] = static_cast<uint8_t>(((x / 40 + y / 40) % 2) * 96 + (noise >> 28));
        }
    }
    Image image;
    image.createFromMemory(width, height, false, bytes.data(), AspectRatio());
    return image;
}

void setFps(benchmark::State& state)
{
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void imageSave(benchmark::State& state, ImageSaveFormat format, const char* name)
{
    const Image frame = makeFrame();
    const UString file(tempFile(name).c_str());
    for (auto _ : state) {
        benchmark::DoNotOptimize(frame.saveToFile(file, format, false));
    }
    setFps(state);
}

void imageSavePng(benchmark::State& state)
{
    imageSave(state, ImageSaveFormat::Png, "image.png");
}
void imageSaveBmp(benchmark::State& state)
{
    imageSave(state, ImageSaveFormat::Bmp, "image.bmp");
}
void imageSaveTga(benchmark::State& state)
{
    imageSave(state, ImageSaveFormat::Tga, "image.tga");
}

void stbDirectPng(benchmark::State& state)
{
    Image frame = makeFrame();
    const uint8_t* pixels = frame.getPixelData();
    const std::string file = tempFile("direct.png");
    for (auto _ : state) {
        benchmark::DoNotOptimize(stbi_write_png(file.c_str(), width, height, 3, pixels, width * 3));
    }
    setFps(state);
}
void stbDirectBmp(benchmark::State& state)
{
    Image frame = makeFrame();
    const uint8_t* pixels = frame.getPixelData();
    const std::string file = tempFile("direct.bmp");
    for (auto _ : state) {
        benchmark::DoNotOptimize(stbi_write_bmp(file.c_str(), width, height, 3, pixels));
    }
    setFps(state);
}
void stbDirectTga(benchmark::State& state)
{
    Image frame = makeFrame();
    const uint8_t* pixels = frame.getPixelData();
    const std::string file = tempFile("direct.tga");
    for (auto _ : state) {
        benchmark::DoNotOptimize(stbi_write_tga(file.c_str(), width, height, 3, pixels));
    }
    setFps(state);
}

} // namespace

BENCHMARK(imageSavePng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(stbDirectPng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(imageSaveBmp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(stbDirectBmp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(imageSaveTga)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(stbDirectTga)->Unit(benchmark::kMillisecond)->UseRealTime();
