#pragma once

#include <Halix/System/UString.h>
#include <Halix/Window/GfxExport.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Halix {

// A music file read block by block as interleaved 32-bit float at a chosen rate: stereo, or mono
// when the file is mono and the caller keeps mono. More channels are mixed down and other rates
// converted by the one converter the program has for music (SDL's stream converter), so that what
// is heard and what a video's sound track holds are the same mix. Only a few blocks are held at
// any time, however long the music; seek moves in the file instead of decoding what comes before.
class HALIX_GFX_API MusicReader
{
public:
    // Frames of the file decoded per step.
    static constexpr std::size_t BlockFrames = 8192;

    MusicReader();
    ~MusicReader();
    MusicReader(const MusicReader&) = delete;
    MusicReader& operator=(const MusicReader&) = delete;

    // A missing file throws FileNotFoundException "Cannot load audio file"; one the decoder cannot
    // open throws IllegalFormatException "Cannot decode audio file: <reason>", one SDL cannot convert
    // "Cannot convert audio file: <reason>"; each names the file. A sampleRate of 0 keeps the file's.
    // Music longer than an hour is refused ("... the music is longer than 1 hour, ...") whether the
    // file claims it or counting finds it.
    void open(const UString& fileName, int sampleRate, bool keepMono = false);
    bool isOpen() const;
    int getSampleRate() const;
    int getChannels() const;
    // The rate of the file itself.
    int getFileSampleRate() const;
    // The music's length in frames of the reader's rate: what the file claims or, for a file that
    // does not tell (a FLAC may leave it out), what open counted by reading it through once without
    // keeping its samples. -1 before open.
    int64_t getFrames() const;

    // The next read starts at `frame` (frames of the reader's rate from the start of the music).
    // Formats that cannot seek are read again from their start up to there.
    void seek(int64_t frame);
    // Up to maxFrames frames into `interleaved` (room for maxFrames * getChannels() values); fewer
    // only at the end of the music, or when decoding or converting fails there (getError says why).
    std::size_t read(float* interleaved, std::size_t maxFrames);
    // Why reading ended early; empty when it did not.
    const UString& getError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Halix
