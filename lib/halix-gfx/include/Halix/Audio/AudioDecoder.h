#pragma once

#include <Halix/System/UString.h>
#include <Halix/Window/GfxExport.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace Halix {

// A whole file decoded to memory at its own rate: `samples` holds `channels` interleaved
// 32-bit float values per frame. (Playback mixes to stereo while decoding instead.)
struct DecodedAudio {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;
};

// The one reading path for music files (WAV in every PCM and float form, FLAC, Ogg Vorbis, Ogg
// Opus, MP3) through libsndfile. Either a whole file at once (decodeFile, for playback) or
// streamed block by block (open/read, for the beat analyser, which mixes to mono on the fly).
//
// Samples are 32-bit floats, integer formats scaled to [-1, 1]. A sample that is not a finite
// number (NaN or an infinity in a float file) is read as 0, so no caller sums or sorts one.
// Music is at most MaxSeconds long: a file that claims more is refused by open, and reading stops
// there when a file goes on past it (isTooLong then says so), so a small file of many channels and
// hours of silence cannot fill the memory. Owns the libsndfile handle; move-only.
class HALIX_GFX_API AudioDecoder {
public:
    // Frames moved per block by decodeFile.
    static constexpr std::size_t ReadFrames = 65536;
    // The longest music the program takes: one hour.
    static constexpr int64_t MaxSeconds = 3600;

    AudioDecoder() = default;
    ~AudioDecoder();
    AudioDecoder(AudioDecoder&& other) noexcept;
    AudioDecoder& operator=(AudioDecoder&& other) noexcept;
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // Opens fileName (its bytes as they are) through FileReader: a folder, FIFO or device is refused.
    // False when the file cannot be opened or decoded, reports no channels or no sample rate, or claims
    // to be longer than MaxSeconds; getError then says why and nothing stays open.
    bool open(const UString& fileName);
    bool isOpen() const { return file != nullptr; }
    void close();

    int getSampleRate() const { return sampleRate; }
    int getChannels() const { return channels; }
    // The frame count the file claims, or -1 when the decoder cannot tell.
    int64_t getFrames() const { return frames; }
    // FileReader's or libsndfile's reason for the last failed open, or why reading stopped at
    // MaxSeconds; empty otherwise.
    const UString& getError() const { return error; }

    // Reads up to maxFrames frames into interleaved (room for maxFrames * channels values) and
    // returns the frames read; 0 at the end of the data, on a read error, or after MaxSeconds of
    // music. Requires an open file.
    std::size_t read(float* interleaved, std::size_t maxFrames);
    // Whether reading stopped because the music goes on past MaxSeconds.
    bool isTooLong() const { return tooLong; }
    // Moves to frame `frame` (clamped to [0, MaxSeconds of frames]) so that the next read starts there.
    // False when the format cannot seek; the position is then unchanged. Requires an open file.
    bool seek(int64_t frame);

    // The whole file. A missing file throws FileNotFoundException "Cannot load audio file"; one
    // libsndfile cannot decode, music longer than MaxSeconds, or samples beyond the memory throw
    // IllegalFormatException "Cannot decode audio file: <reason>"; both name the file.
    static DecodedAudio decodeFile(const UString& fileName);
    // The whole file block by block (ReadFrames frames at most): `begin` is given the open decoder
    // (rate, channels, claimed length), then `block` each block of interleaved frames. Throws as
    // decodeFile does, memory that runs out in the callbacks included; what they throw passes on.
    static void streamFile(const UString& fileName, const std::function<void(const AudioDecoder&)>& begin,
                           const std::function<void(const float* interleaved, std::size_t frames)>& block);
    // The reason a file is refused for its length.
    static UString describeTooLong();
    // Throws FileNotFoundException "Cannot load audio file" when nothing is at fileName, and
    // "Cannot read audio file: <the system's reason>" when a regular file is there but cannot be
    // opened for reading (no permission); both name the file.
    static void requireReadable(const UString& fileName);

private:
    SNDFILE* file = nullptr;
    int sampleRate = 0;
    int channels = 0;
    int64_t frames = -1;
    // Frames read since open, and whether reading stopped at MaxSeconds.
    int64_t framesRead = 0;
    bool tooLong = false;
    UString error;
};

} // namespace Halix
