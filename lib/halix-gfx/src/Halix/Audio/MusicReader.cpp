#include <Halix/Audio/MusicReader.h>

#include "platform/sdl3/sdl3_audio.h"

#include <Halix/Audio/AudioDecoder.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/File.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Halix {

namespace {
constexpr const char* Component = "halix-3d";
// Frames decoded and dropped before a seek's target: the first frames a compressed format decodes
// after a jump are not the music yet (an MP3 frame leans on the bytes of the frames before it).
constexpr int64_t PrerollFrames = 4096;
} // namespace

struct MusicReader::Impl
{
    UString fileName;
    AudioDecoder decoder;
    Sdl3::AudioConverter converter;
    int sampleRate = 0;
    int channels = 0;
    // The file's frames are copied as they are: same rate and channel count.
    bool passThrough = false;
    // The decoder reached the end of the file and the converter was told so.
    bool ended = false;
    std::vector<float> block;
    // The file's length in its own frames: what it claims, or what counting found.
    int64_t fileFrames = -1;
    UString error;

    [[noreturn]] void fail(const char* message, const UString& reason) const
    {
        throw IllegalFormatException(Component, std::string(message) + reason.c_str(), __PRETTY_FUNCTION__, __FILE__,
                                     __LINE__, fileName.c_str());
    }

    void openDecoder()
    {
        AudioDecoder::requireReadable(fileName);
        if (!decoder.open(fileName))
            fail("Cannot decode audio file: ", decoder.getError());
    }

    // A file that does not tell its length (a FLAC may leave it out) is read through once on a
    // decoder of its own, block by block, so that it streams like any other file: its length is
    // what the player's timeline and seeks need, and decoding it whole would hold the entire music.
    // `block` holds one block of the file's frames.
    void countFrames()
    {
        AudioDecoder counter;
        if (!counter.open(fileName))
            fail("Cannot decode audio file: ", counter.getError());
        int64_t counted = 0;
        for (std::size_t got = BlockFrames; got == BlockFrames;) {
            got = counter.read(block.data(), BlockFrames);
            counted += static_cast<int64_t>(got);
        }
        if (counter.isTooLong())
            fail("Cannot decode audio file: ", counter.getError());
        fileFrames = counted;
    }

    // Decodes one block into the converter; false at the end of the file or on an error.
    bool decodeBlock()
    {
        const std::size_t got = decoder.read(block.data(), BlockFrames);
        if (got > 0 && !converter.put(block.data(), got)) {
            error = "cannot convert: " + Sdl3::AudioConverter::lastError();
            return false;
        }
        if (got < BlockFrames) {
            if (decoder.isTooLong())
                error = decoder.getError();
            return false;
        }
        return true;
    }
};

MusicReader::MusicReader()
    : impl(std::make_unique<Impl>())
{}

MusicReader::~MusicReader() = default;

void MusicReader::open(const UString& fileName, int sampleRate, bool keepMono)
{
    HALIX_ASSERT(Component, sampleRate >= 0);
    impl = std::make_unique<Impl>();
    impl->fileName = fileName;
    impl->openDecoder();
    impl->sampleRate = sampleRate > 0 ? sampleRate : impl->decoder.getSampleRate();
    const int fileChannels = impl->decoder.getChannels();
    impl->channels = (keepMono && fileChannels == 1) ? 1 : 2;
    impl->passThrough = fileChannels == impl->channels && impl->decoder.getSampleRate() == impl->sampleRate;
    UString reason;
    if (!impl->passThrough &&
        !impl->converter.open(fileChannels, impl->decoder.getSampleRate(), impl->channels, impl->sampleRate, reason))
        impl->fail("Cannot convert audio file: ", reason);
    impl->block.resize(BlockFrames * static_cast<std::size_t>(fileChannels));
    impl->fileFrames = impl->decoder.getFrames();
    if (impl->fileFrames < 0)
        impl->countFrames();
}

bool MusicReader::isOpen() const
{
    return impl->decoder.isOpen();
}

int MusicReader::getSampleRate() const
{
    return impl->sampleRate;
}

int MusicReader::getChannels() const
{
    return impl->channels;
}

int MusicReader::getFileSampleRate() const
{
    return impl->decoder.getSampleRate();
}

int64_t MusicReader::getFrames() const
{
    const int64_t frames = impl->fileFrames;
    if (frames < 0 || !impl->decoder.isOpen())
        return -1;
    return static_cast<int64_t>(
        std::llround(static_cast<double>(frames) * impl->sampleRate / impl->decoder.getSampleRate()));
}

void MusicReader::seek(int64_t frame)
{
    HALIX_ASSERT_MSG(Component, impl->decoder.isOpen(), "MusicReader must be opened before seeking");
    const int64_t target = std::max<int64_t>(frame, 0);
    const int fileRate = impl->decoder.getSampleRate();
    const auto fileFrame =
        static_cast<int64_t>(std::llround(static_cast<double>(target) * fileRate / impl->sampleRate));
    impl->error = UString();
    impl->ended = false;
    if (!impl->passThrough)
        impl->converter.clear();
    const int64_t claimed = impl->fileFrames;
    if (claimed >= 0 && fileFrame >= claimed) {
        // Past the end: nothing more to read.
        impl->ended = true;
        impl->decoder.seek(claimed);
        return;
    }
    const int64_t from = std::max<int64_t>(fileFrame - PrerollFrames, 0);
    if (impl->decoder.seek(from)) {
        for (int64_t left = fileFrame - from; left > 0;) {
            const std::size_t want = static_cast<std::size_t>(std::min<int64_t>(left, BlockFrames));
            if (impl->decoder.read(impl->block.data(), want) < want) {
                impl->ended = true;
                return;
            }
            left -= static_cast<int64_t>(want);
        }
        return;
    }
    // A format that cannot seek: read again from the start and drop what comes before `frame`.
    impl->decoder.close();
    impl->openDecoder();
    std::vector<float> dropped(BlockFrames * static_cast<std::size_t>(impl->channels));
    for (int64_t left = target; left > 0;) {
        const std::size_t want = static_cast<std::size_t>(std::min<int64_t>(left, BlockFrames));
        const std::size_t got = read(dropped.data(), want);
        if (got < want)
            return;
        left -= static_cast<int64_t>(got);
    }
}

std::size_t MusicReader::read(float* interleaved, std::size_t maxFrames)
{
    HALIX_ASSERT_MSG(Component, impl->decoder.isOpen(), "MusicReader must be opened before reading");
    if (impl->passThrough) {
        std::size_t done = 0;
        while (done < maxFrames) {
            const std::size_t got =
                impl->decoder.read(interleaved + done * static_cast<std::size_t>(impl->channels), maxFrames - done);
            done += got;
            if (got == 0) {
                if (impl->decoder.isTooLong())
                    impl->error = impl->decoder.getError();
                break;
            }
        }
        return done;
    }
    std::size_t done = 0;
    while (done < maxFrames) {
        const long got =
            impl->converter.take(interleaved + done * static_cast<std::size_t>(impl->channels), maxFrames - done);
        if (got < 0) {
            impl->error = "cannot convert: " + Sdl3::AudioConverter::lastError();
            break;
        }
        done += static_cast<std::size_t>(got);
        if (done == maxFrames)
            break;
        if (got == 0) {
            if (impl->ended)
                break;
            if (!impl->decodeBlock()) {
                impl->ended = true;
                if (!impl->converter.flush()) {
                    impl->error = "cannot convert: " + Sdl3::AudioConverter::lastError();
                    break;
                }
            }
        }
    }
    return done;
}

const UString& MusicReader::getError() const
{
    return impl->error;
}

} // namespace Halix
