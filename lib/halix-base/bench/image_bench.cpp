// Saving a 1280x720 RGB frame as PNG, BMP and TGA, as record mode saves one per frame; the "fps"
// counter is frames saved per second. The stbDirect rows call the writer on the same buffer with
// no wrapper, as the reference for Image::saveToFile. The decode rows read such a frame back through
// PictureDecoder at 1280x720 and 4096x4096: as PNG (RGB, and RGBA with an alpha pattern, against
// stb_image's own PNG decoder) and as JPEG (baseline and progressive, 4:2:0 at quality 90).

#include "Halix/Image/Image.h"
#include "Halix/Image/PictureDecoder.h"

// libhalix-base keeps its copies of the writer and the decoder private, so this program compiles its own.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <benchmark/benchmark.h>

#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Halix;

namespace {

// The direct writer calls below hard-code these sizes and a row stride of frameWidth * 3, which
// matches the tightly packed RGB buffer that makeFrame builds by default.
constexpr int frameWidth = 1280;
constexpr int frameHeight = 720;

// Files go to a folder of their own, removed when the program ends.
struct TempFolder {
    TempFolder()
    {
        // mkdtemp replaces the trailing XXXXXX inside pattern's own buffer and creates that
        // directory, so pattern holds the real path only after the call succeeds.
        std::string pattern = (std::filesystem::temp_directory_path() / "halix-image-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            // A benchmark cannot run without a place for its files, so failure stops the program.
            std::abort();
        }
        path = pattern;
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

const TempFolder& tempFolder()
{
    // The folder is created on first use and removed when statics are destroyed at program exit,
    // together with every file written into it.
    static TempFolder folder;
    return folder;
}

std::string tempFile(const char* name)
{
    // Equal names give the same path, so each timed iteration overwrites the previous file rather
    // than filling the disk.
    return (tempFolder().path / name).string();
}

// Something like a rendered frame: smooth gradients with a little noise, so that PNG's filters and
// compressor work as they would on real frames (a flat colour would compress trivially).
Image makeFrame(bool alpha = false, int width = frameWidth, int height = frameHeight)
{
    const int channels = alpha ? 4 : 3;
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * channels);
    // A fixed seed makes every run encode the same pixels.
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            uint8_t* pixel = bytes.data() + (static_cast<size_t>(y) * width + x) * channels;
            // noise >> 29 adds 0..7 to red, >> 30 adds 0..3 to green and >> 28 adds 0..15 to blue;
            // blue's base is a 40-pixel checkerboard of 0 or 96.
            pixel[0] = static_cast<uint8_t>(x * 255 / width + (noise >> 29));
            pixel[1] = static_cast<uint8_t>(y * 255 / height + (noise >> 30));
            pixel[2] = static_cast<uint8_t>(((x / 40 + y / 40) % 2) * 96 + (noise >> 28));
            if (alpha) {
                // x ^ y is truncated to its low 8 bits, giving a repeating pattern in the alpha
                // channel.
                pixel[3] = static_cast<uint8_t>((x ^ y) + (noise >> 30));
            }
        }
    }
    Image image;
    // A default AspectRatio has value 0, which means no ratio is given.
    image.createFromMemory(width, height, alpha, bytes.data(), AspectRatio());
    return image;
}

void setFps(benchmark::State& state)
{
    // kIsRate divides the iteration count by the run's time, so the counter reads as frames per
    // second.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void imageSave(benchmark::State& state, ImageSaveFormat format, const char* name)
{
    const Image frame = makeFrame();
    // The path is built once outside the loop, so the timed part covers only the save itself.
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
    // Borrowed from frame, which must outlive the loop.
    const uint8_t* pixels = frame.getPixelData();
    const std::string file = tempFile("direct.png");
    for (auto _ : state) {
        benchmark::DoNotOptimize(stbi_write_png(file.c_str(), frameWidth, frameHeight, 3, pixels, frameWidth * 3));
    }
    setFps(state);
}
void stbDirectBmp(benchmark::State& state)
{
    Image frame = makeFrame();
    const uint8_t* pixels = frame.getPixelData();
    const std::string file = tempFile("direct.bmp");
    for (auto _ : state) {
        benchmark::DoNotOptimize(stbi_write_bmp(file.c_str(), frameWidth, frameHeight, 3, pixels));
    }
    setFps(state);
}
void stbDirectTga(benchmark::State& state)
{
    Image frame = makeFrame();
    const uint8_t* pixels = frame.getPixelData();
    const std::string file = tempFile("direct.tga");
    for (auto _ : state) {
        benchmark::DoNotOptimize(stbi_write_tga(file.c_str(), frameWidth, frameHeight, 3, pixels));
    }
    setFps(state);
}

// The frame saved as PNG, as the bytes of its file.
std::vector<uint8_t> framePng(bool alpha, int width = frameWidth, int height = frameHeight)
{
    // Sizes share one name per channel count; the file is read back right after it is written, so
    // later calls overwriting it do no harm.
    const std::string file = tempFile(alpha ? "decode-rgba.png" : "decode-rgb.png");
    if (!makeFrame(alpha, width, height).saveToFile(UString(file.c_str()), ImageSaveFormat::Png, false)) {
        // If the save fails, there is nothing to decode, so the program stops.
        std::abort();
    }
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The frame as a JPEG file of quality 90, 4:2:0.
std::vector<uint8_t> frameJpeg(bool progressive, int width, int height)
{
    Image frame = makeFrame(false, width, height);
    jpeg_compress_struct compress{};
    jpeg_error_mgr errors{};
    compress.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compress);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&compress, &out, &size);
    compress.image_width = JDIMENSION(width);
    compress.image_height = JDIMENSION(height);
    // The component count and colour space must be set before jpeg_set_defaults, because libjpeg
    // chooses its defaults from them. Those defaults give the 4:2:0 sampling.
    compress.input_components = 3;
    compress.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compress);
    // TRUE limits the quantisation tables to baseline-compatible values; progression, if wanted,
    // is added only afterwards.
    jpeg_set_quality(&compress, 90, TRUE);
    if (progressive) {
        jpeg_simple_progression(&compress);
    }
    jpeg_start_compress(&compress, TRUE);
    while (compress.next_scanline < compress.image_height) {
        // Each call hands libjpeg one row, found from next_scanline and a stride of width * 3.
        JSAMPROW row = frame.getPixelData() + size_t(compress.next_scanline) * size_t(width) * 3;
        jpeg_write_scanlines(&compress, &row, 1);
    }
    // Only after finishing do out and size describe the whole file. libjpeg allocated that buffer
    // with malloc, so it is copied out and then released with free.
    jpeg_finish_compress(&compress);
    jpeg_destroy_compress(&compress);
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

void decodeFile(benchmark::State& state, const std::vector<uint8_t>& file)
{
    for (auto _ : state) {
        // Declared inside the loop, so freeing the decoded pixels counts in the timed part.
        PictureDecoder::Picture picture;
        std::string reason;
        if (PictureDecoder::decode(file.data(), file.size(), 0, 16384, picture, reason) !=
            PictureDecoder::Result::Decoded) {
            // Reports the decoder's reason and leaves the loop, because later iterations would
            // fail the same way.
            state.SkipWithError(reason.c_str());
            break;
        }
        benchmark::DoNotOptimize(picture.pixels.get());
    }
    // Pixels per iteration times iterations, as a rate. For example, 1280 × 720 is 0.9216 Mpixel,
    // so 100 decodes in one second read as 92.16 Mpixel/s.
    state.counters["Mpixel/s"] = benchmark::Counter(double(state.range(0) * state.range(1)) * 1e-6 *
                                                        double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

// Arguments: width, height.
void decodePngRgb(benchmark::State& state)
{
    // The file is encoded before decodeFile's loop starts, so encoding is never timed.
    decodeFile(state, framePng(false, int(state.range(0)), int(state.range(1))));
}
void decodePngRgba(benchmark::State& state)
{
    decodeFile(state, framePng(true, int(state.range(0)), int(state.range(1))));
}
void decodeJpegBaseline(benchmark::State& state)
{
    decodeFile(state, frameJpeg(false, int(state.range(0)), int(state.range(1))));
}
void decodeJpegProgressive(benchmark::State& state)
{
    decodeFile(state, frameJpeg(true, int(state.range(0)), int(state.range(1))));
}

void pictureDecoderPng(benchmark::State& state, bool alpha)
{
    // Same decode as decodeFile at the fixed 1280x720 frame, reported as frames per second so it
    // lines up with stb's row.
    const std::vector<uint8_t> png = framePng(alpha);
    for (auto _ : state) {
        PictureDecoder::Picture picture;
        std::string reason;
        if (PictureDecoder::decode(png.data(), png.size(), 0, 16384, picture, reason) !=
            PictureDecoder::Result::Decoded) {
            state.SkipWithError(reason.c_str());
            break;
        }
        benchmark::DoNotOptimize(picture.pixels.get());
    }
    setFps(state);
}
void stbDirectDecodePng(benchmark::State& state, bool alpha)
{
    const std::vector<uint8_t> png = framePng(alpha);
    for (auto _ : state) {
        int w = 0;
        int h = 0;
        int n = 0;
        // Asking for 3 or 4 channels makes stb produce the same layout as the file, so both
        // decoders do comparable work.
        stbi_uc* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, alpha ? 4 : 3);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    setFps(state);
}
void pictureDecoderPngRgb(benchmark::State& state)
{
    pictureDecoderPng(state, false);
}
void stbDirectDecodePngRgb(benchmark::State& state)
{
    stbDirectDecodePng(state, false);
}
void pictureDecoderPngRgba(benchmark::State& state)
{
    pictureDecoderPng(state, true);
}
void stbDirectDecodePngRgba(benchmark::State& state)
{
    stbDirectDecodePng(state, true);
}

} // namespace

// Real time instead of CPU time, so the time spent waiting on file writes counts.
BENCHMARK(imageSavePng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(stbDirectPng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(imageSaveBmp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(stbDirectBmp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(imageSaveTga)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(stbDirectTga)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(pictureDecoderPngRgb)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(stbDirectDecodePngRgb)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(pictureDecoderPngRgba)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(stbDirectDecodePngRgba)->Unit(benchmark::kMillisecond)->UseRealTime();
// Each Args pair becomes range(0) and range(1): the width and height of the encoded frame.
BENCHMARK(decodePngRgb)->Args({1280, 720})->Args({4096, 4096})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(decodePngRgba)->Args({1280, 720})->Args({4096, 4096})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(decodeJpegBaseline)->Args({1280, 720})->Args({4096, 4096})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(decodeJpegProgressive)->Args({1280, 720})->Args({4096, 4096})->Unit(benchmark::kMillisecond)->UseRealTime();
