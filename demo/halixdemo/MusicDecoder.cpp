/*
 * Mixes an open decoder's output down to mono by reading ReadFrames frames at a time into one
 * reused interleaved buffer, then averaging each frame's channels into the caller's vector.
 * Samples are appended, so whatever the vector already holds is kept.
 */
#include "halixdemo/MusicDecoder.h"

#include <Halix/System/Exceptions.h>

namespace Halix {

namespace {
// A length claim above this (about 100 minutes at 44.1 kHz) is not trusted for reserving memory.
constexpr long long MaxReservedFrames = 1LL << 28;
} // namespace

void MusicDecoder::decodeMono(std::vector<float>& mono)
{
    HALIX_ASSERT_MSG("demo", decoder.isOpen(), "MusicDecoder must be opened before decoding");

    const long long frames = decoder.getFrames();
    // Memory is reserved only when the decoder reports a plausible positive length. The extra
    // ReadFrames lets one final read go past the claimed count without a reallocation.
    if (frames > 0 && frames <= MaxReservedFrames)
        mono.reserve(mono.size() + static_cast<std::size_t>(frames) + ReadFrames);

    const std::size_t chans = getChannels();
    const float divisor = static_cast<float>(chans);
    std::vector<float> buffer(chans * ReadFrames, 0.0f);
    for (;;) {
        const std::size_t got = decoder.read(buffer.data(), ReadFrames);
        if (got == 0)
            break;
        const std::size_t first = mono.size();
        mono.resize(first + got);
        float* target = mono.data() + first;
        const float* sample = buffer.data();
        for (std::size_t j = 0; j < got; ++j) {
            float sum = 0.0f;
            for (std::size_t c = 0; c < chans; ++c)
                sum += sample[c];
            target[j] = sum / divisor;
            sample += chans;
        }
        // A short read means the stream has ended, so no further empty read is issued.
        if (got < ReadFrames)
            break;
    }
}

} // namespace Halix
