#pragma once

// Test support: decoded music written as a 16-bit PCM WAV file, for what reads music from a file.

#include <Halix/Audio/AudioDecoder.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace HalixTest {

// Samples are clamped to [-1, 1]; false when the file could not be written.
inline bool writeWav(const std::filesystem::path& fileName, const Halix::DecodedAudio& audio)
{
    std::ofstream out(fileName, std::ios::binary);
    const auto put32 = [&out](std::uint32_t value) { out.write(reinterpret_cast<const char*>(&value), 4); };
    const auto put16 = [&out](std::uint16_t value) { out.write(reinterpret_cast<const char*>(&value), 2); };
    const auto dataBytes = static_cast<std::uint32_t>(audio.samples.size() * 2);
    out.write("RIFF", 4);
    put32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(static_cast<std::uint16_t>(audio.channels));
    put32(static_cast<std::uint32_t>(audio.sampleRate));
    put32(static_cast<std::uint32_t>(audio.sampleRate * audio.channels * 2));
    put16(static_cast<std::uint16_t>(audio.channels * 2));
    put16(16);
    out.write("data", 4);
    put32(dataBytes);
    std::vector<std::int16_t> pcm(audio.samples.size());
    std::transform(audio.samples.begin(), audio.samples.end(), pcm.begin(), [](float value) {
        return static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
    });
    out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * 2));
    return static_cast<bool>(out);
}

} // namespace HalixTest
