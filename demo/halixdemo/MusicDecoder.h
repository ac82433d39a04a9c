#pragma once

// Private to the demo program: the decoding stream of the beat analyser.

#include <Halix/Audio/AudioDecoder.h>
#include <Halix/System/UString.h>

#include <cstddef>
#include <vector>

namespace Halix {

// A music file (WAV in every PCM and float form, FLAC, Ogg, MP3) read through the toolkit's
// AudioDecoder at the file's own rate and mixed down to mono. Samples that are no finite number
// read as 0. Owns the decoder; it is released by close() or the destructor on every path.
class MusicDecoder {
public:
    // Frames moved per read into the one reused buffer.
    static constexpr std::size_t ReadFrames = 65536;

    MusicDecoder() = default;
    MusicDecoder(MusicDecoder&& other) noexcept = default;
    MusicDecoder& operator=(MusicDecoder&& other) noexcept = default;
    MusicDecoder(const MusicDecoder&) = delete;
    MusicDecoder& operator=(const MusicDecoder&) = delete;

    // Opens fileName (its bytes as they are). False when the file cannot be opened or decoded, or
    // reports no channels or no sample rate; nothing stays open then.
    bool open(const UString& fileName) { return decoder.open(fileName); }
    bool isOpen() const { return decoder.isOpen(); }
    // The decoder's reason for the last failed open.
    const UString& getError() const { return decoder.getError(); }
    void close() { decoder.close(); }

    unsigned int getSampleRate() const { return static_cast<unsigned int>(decoder.getSampleRate()); }
    unsigned int getChannels() const { return static_cast<unsigned int>(decoder.getChannels()); }

    // Reads to the end and appends one sample per frame to mono: the channels summed in 32-bit
    // float in channel order, divided by the channel count as a 32-bit float. A read error ends
    // the data like the end of the file does; so does AudioDecoder::MaxSeconds, after which
    // isTooLong says whether the music went on. Requires an open decoder.
    void decodeMono(std::vector<float>& mono);
    bool isTooLong() const { return decoder.isTooLong(); }

private:
    AudioDecoder decoder;
};

} // namespace Halix
