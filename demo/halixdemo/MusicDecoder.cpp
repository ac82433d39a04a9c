#include "halixdemo/MusicDecoder.h"

#include <Halix/System/Exceptions.h>

#include <sndfile.h>

#include <utility>

namespace Halix {

namespace {
// A length claim above this (about 100 minutes at 44.1 kHz) is not trusted for reserving memory.
constexpr long long MaxReservedFrames = 1LL << 28;
} // namespace

MusicDecoder::~MusicDecoder()
{
    close();
}

MusicDecoder::MusicDecoder(MusicDecoder&& other) noexcept
    : file(std::exchange(other.file, nullptr)),
      sampleRate(std::exchange(other.sampleRate, 0)),
      channels(std::exchange(other.channels, 0)),
      frames(std::exchange(other.frames, -1))
{
}

MusicDecoder& MusicDecoder::operator=(MusicDecoder&& other) noexcept
{
    if (this != &other) {
        close();
        file = std::exchange(other.file, nullptr);
        sampleRate = std::exchange(other.sampleRate, 0);
        channels = std::exchange(other.channels, 0);
        frames = std::exchange(other.frames, -1);
    }
    return *this;
}

bool MusicDecoder::open(const UString& fileName)
{
    close();
    SF_INFO info{};
    SNDFILE* opened = sf_open(fileName.c_str(), SFM_READ, &info);
    if (opened == nullptr)
        return false;
    if (info.channels <= 0 || info.samplerate <= 0) {
        sf_close(opened);
        return false;
    }
    file = opened;
    sampleRate = static_cast<unsigned int>(info.samplerate);
    channels = static_cast<unsigned int>(info.channels);
    frames = (info.frames > 0 && info.frames != SF_COUNT_MAX) ? static_cast<long long>(info.frames) : -1;
    return true;
}

void MusicDecoder::close()
{
    if (file != nullptr) {
        sf_close(file);
        file = nullptr;
    }
    sampleRate = 0;
    channels = 0;
    frames = -1;
}

void MusicDecoder::decodeMono(std::vector<float>& mono)
{
    HALIX_ASSERT_MSG("demo", file != nullptr, "MusicDecoder must be opened before decoding");

    if (frames > 0 && frames <= MaxReservedFrames)
        mono.reserve(mono.size() + static_cast<std::size_t>(frames) + ReadFrames);

    const std::size_t chans = channels;
    const float divisor = static_cast<float>(chans);
    std::vector<float> buffer(chans * ReadFrames, 0.0f);
    for (;;) {
        const sf_count_t got = sf_readf_float(file, buffer.data(), static_cast<sf_count_t>(ReadFrames));
        if (got <= 0)
            break;
        const std::size_t first = mono.size();
        mono.resize(first + static_cast<std::size_t>(got));
        float* target = mono.data() + first;
        const float* sample = buffer.data();
        for (sf_count_t j = 0; j < got; ++j) {
            float sum = 0.0f;
            for (std::size_t c = 0; c < chans; ++c)
                sum += sample[c];
            target[j] = sum / divisor;
            sample += chans;
        }
        if (static_cast<std::size_t>(got) < ReadFrames)
            break;
    }
}

} // namespace Halix
