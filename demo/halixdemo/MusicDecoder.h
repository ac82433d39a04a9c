#pragma once

// Private to the demo program: the decoding stream of the beat analyser.

#include <Halix/System/UString.h>

#include <cstddef>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace Halix {

// A music file (WAV in every PCM and float form, FLAC, Ogg, MP3) decoded with libsndfile to
// interleaved 32-bit float samples at the file's own rate, and mixed down to mono.
// Owns the decoder; it is released by close() or the destructor on every path.
class MusicDecoder {
public:
    // Frames moved per read into the one reused buffer.
    static constexpr std::size_t ReadFrames = 65536;

    MusicDecoder() = default;
    ~MusicDecoder();
    MusicDecoder(MusicDecoder&& other) noexcept;
    MusicDecoder& operator=(MusicDecoder&& other) noexcept;
    MusicDecoder(const MusicDecoder&) = delete;
    MusicDecoder& operator=(const MusicDecoder&) = delete;

    // Opens fileName (its bytes as they are). False when the file cannot be opened or decoded, or
    // reports no channels or no sample rate; nothing stays open then.
    bool open(const UString& fileName);
    bool isOpen() const { return file != nullptr; }
    void close();

    unsigned int getSampleRate() const { return sampleRate; }
    unsigned int getChannels() const { return channels; }

    // Reads to the end and appends one sample per frame to mono: the channels summed in 32-bit
    // float in channel order, divided by the channel count as a 32-bit float. A read error ends
    // the data like the end of the file does. Requires an open decoder.
    void decodeMono(std::vector<float>& mono);

private:
    SNDFILE* file = nullptr;
    unsigned int sampleRate = 0;
    unsigned int channels = 0;
    long long frames = -1; // -1 when the decoder cannot tell
};

} // namespace Halix
