/*
 * Decodes an audio file through libsndfile into interleaved float frames and refuses any file
 * longer than MaxSeconds * sampleRate frames. open checks the file through FileReader and checks
 * the header; read hands out blocks, counts framesRead against the cap and probes one frame past
 * it to set tooLong. streamFile runs open, the begin callback and the block loop in that order,
 * and turns allocation failures and over-long files into IllegalFormatException. decodeFile
 * gathers every block into one DecodedAudio. close resets all the state fields, so a closed or
 * moved-from decoder reads as never opened.
 */
#include <Halix/Audio/AudioDecoder.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/File.h>
#include <Halix/System/FileReader.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <utility>

#include <unistd.h>

namespace Halix {

namespace {
constexpr const char* Component = "halix-3d";

// A loader's error, not a crash: the samples of a file did not fit in memory.
[[noreturn]] void throwOutOfMemory(const UString& fileName)
{
    // Used for both std::bad_alloc and std::length_error in streamFile, so a file too big to hold
    // reports as a format error naming the file.
    throw IllegalFormatException(Component, "Cannot decode audio file: not enough memory for its samples",
                                 __PRETTY_FUNCTION__, __FILE__, __LINE__, fileName.c_str());
}
} // namespace

AudioDecoder::~AudioDecoder()
{
    close();
}

// The source is left in the same state close() gives (null file, frames -1), so its destructor
// releases nothing this object now owns.
AudioDecoder::AudioDecoder(AudioDecoder&& other) noexcept
    : file(std::exchange(other.file, nullptr))
    , sampleRate(std::exchange(other.sampleRate, 0))
    , channels(std::exchange(other.channels, 0))
    , frames(std::exchange(other.frames, -1))
    , framesRead(std::exchange(other.framesRead, 0))
    , tooLong(std::exchange(other.tooLong, false))
    , error(std::move(other.error))
{}

AudioDecoder& AudioDecoder::operator=(AudioDecoder&& other) noexcept
{
    if (this != &other) {
        // The handle held so far is released before the other's is taken; the self-test keeps a
        // self-move from closing the handle it would keep.
        close();
        file = std::exchange(other.file, nullptr);
        sampleRate = std::exchange(other.sampleRate, 0);
        channels = std::exchange(other.channels, 0);
        frames = std::exchange(other.frames, -1);
        framesRead = std::exchange(other.framesRead, 0);
        tooLong = std::exchange(other.tooLong, false);
        error = std::move(other.error);
    }
    return *this;
}

bool AudioDecoder::open(const UString& fileName)
{
    // Every open starts from the closed state, so a failed open leaves no file and only the new
    // error text.
    close();
    SF_INFO info{};
    // Regular files only, opened without waiting on a FIFO; libsndfile closes the descriptor.
    std::string reason;
    const int descriptor = FileReader::open(fileName, reason);
    if (descriptor < 0) {
        error = UString(reason.c_str());
        return false;
    }
    SNDFILE* opened = sf_open_fd(descriptor, SFM_READ, &info, SF_TRUE);
    if (opened == nullptr) {
        // With a null handle sf_strerror reports the error of the last failed open.
        error = sf_strerror(nullptr);
        return false;
    }
    // The cap and the block sizes are products of the rate and the channel count, so a zero in
    // either is refused here.
    if (info.channels <= 0 || info.samplerate <= 0) {
        sf_close(opened);
        error = "no channels or no sample rate";
        return false;
    }
    // A count of 0, a negative one or SF_COUNT_MAX counts as unknown (-1); such a file is held to
    // the cap only while it is read.
    const int64_t claimed = (info.frames > 0 && info.frames != SF_COUNT_MAX) ? static_cast<int64_t>(info.frames) : -1;
    if (claimed > MaxSeconds * info.samplerate) {
        sf_close(opened);
        error = describeTooLong();
        return false;
    }
    file = opened;
    sampleRate = info.samplerate;
    channels = info.channels;
    frames = claimed;
    return true;
}

void AudioDecoder::close()
{
    if (file != nullptr) {
        sf_close(file);
        file = nullptr;
    }
    sampleRate = 0;
    channels = 0;
    frames = -1;
    framesRead = 0;
    tooLong = false;
    error = UString();
}

std::size_t AudioDecoder::read(float* interleaved, std::size_t maxFrames)
{
    HALIX_ASSERT_MSG(Component, file != nullptr, "AudioDecoder must be opened before reading");
    // Returning 0 is what the caller takes for the end, so a too-long decoder stops every loop.
    if (tooLong || maxFrames == 0)
        return 0;
    // Frames still allowed under the cap; e.g. cap 100, framesRead 90, maxFrames 64 gives left 10
    // and wanted 10.
    const int64_t left = MaxSeconds * sampleRate - framesRead;
    if (left <= 0) {
        // All the music the program takes has been read: one frame more makes the file too long.
        if (sf_readf_float(file, interleaved, 1) > 0) {
            tooLong = true;
            error = describeTooLong();
        }
        return 0;
    }
    const sf_count_t wanted = static_cast<sf_count_t>(std::min<uint64_t>(maxFrames, static_cast<uint64_t>(left)));
    const sf_count_t got = sf_readf_float(file, interleaved, wanted);
    if (got <= 0)
        return 0;
    framesRead += got;
    // Continuing the example: got 10, framesRead reaches 100 and 10 < 64, so the probe writes
    // frame 11 at offset 10 * channels, still inside the 64-frame buffer. When wanted equals
    // maxFrames the block is full, the caller reads again and the left <= 0 branch probes instead.
    if (got == wanted && framesRead == MaxSeconds * sampleRate && static_cast<std::size_t>(wanted) < maxFrames) {
        // The hour is complete and this block ends short of maxFrames, so the caller would take it for the
        // end: look one frame further now, into the block's spare room.
        if (sf_readf_float(file, interleaved + got * channels, 1) > 0) {
            tooLong = true;
            error = describeTooLong();
        }
    }
    // Only the frames returned are cleaned; NaN or infinite samples become silence.
    const std::size_t count = static_cast<std::size_t>(got) * static_cast<std::size_t>(channels);
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(interleaved[i]))
            interleaved[i] = 0.0f;
    }
    return static_cast<std::size_t>(got);
}

bool AudioDecoder::seek(int64_t frame)
{
    HALIX_ASSERT_MSG(Component, file != nullptr, "AudioDecoder must be opened before seeking");
    // The target is clamped to 0..cap, and framesRead takes its value so the cap counts from the
    // new place; tooLong is cleared so reading can go on.
    const int64_t target = std::clamp<int64_t>(frame, 0, MaxSeconds * sampleRate);
    if (sf_seek(file, static_cast<sf_count_t>(target), SEEK_SET) < 0)
        return false;
    framesRead = target;
    tooLong = false;
    return true;
}

DecodedAudio AudioDecoder::decodeFile(const UString& fileName)
{
    DecodedAudio audio;
    streamFile(
        fileName,
        [&](const AudioDecoder& decoder) {
            audio.sampleRate = decoder.getSampleRate();
            audio.channels = decoder.getChannels();
            // When the header gives a length, space for it plus one block is reserved; a file with
            // more frames than it claims makes the insert grow the vector.
            if (decoder.getFrames() > 0)
                audio.samples.reserve((static_cast<std::size_t>(decoder.getFrames()) + ReadFrames) *
                                      static_cast<std::size_t>(audio.channels));
        },
        [&](const float* interleaved, std::size_t frames) {
            audio.samples.insert(audio.samples.end(), interleaved,
                                 interleaved + frames * static_cast<std::size_t>(audio.channels));
        });
    return audio;
}

void AudioDecoder::streamFile(const UString& fileName, const std::function<void(const AudioDecoder&)>& begin,
                              const std::function<void(const float* interleaved, std::size_t frames)>& block)
{
    // Checked before decoding so a missing or unreadable file reports FileNotFoundException rather
    // than a decoder message.
    AudioDecoder::requireReadable(fileName);
    AudioDecoder decoder;
    if (!decoder.open(fileName))
        throw IllegalFormatException(Component, std::string("Cannot decode audio file: ") + decoder.getError().c_str(),
                                     __PRETTY_FUNCTION__, __FILE__, __LINE__, fileName.c_str());
    // The claimed length is at most MaxSeconds (open checked it), so reserving for it is bounded.
    try {
        // begin runs after open and before any read, so getFrames() is the claimed length or -1.
        begin(decoder);
        std::vector<float> buffer(ReadFrames * static_cast<std::size_t>(decoder.getChannels()));
        for (;;) {
            const std::size_t got = decoder.read(buffer.data(), ReadFrames);
            if (got > 0)
                block(buffer.data(), got);
            // A short block means end of file, a read error, the cap or tooLong; all end the loop.
            if (got < ReadFrames)
                break;
        }
    } catch (const std::bad_alloc&) {
        // Covers begin, the buffer and every block callback, decodeFile's growing vector included.
        throwOutOfMemory(fileName);
    } catch (const std::length_error&) {
        throwOutOfMemory(fileName);
    }
    // Tested after the loop: every block up to the cap has already reached `block` when this
    // throws.
    if (decoder.isTooLong())
        throw IllegalFormatException(Component, std::string("Cannot decode audio file: ") + decoder.getError().c_str(),
                                     __PRETTY_FUNCTION__, __FILE__, __LINE__, fileName.c_str());
}

void AudioDecoder::requireReadable(const UString& fileName)
{
    // Only a missing path fails here; directories, FIFOs and the like go on to open, which gives
    // its own reason.
    const FileReader::Kind kind = FileReader::getKind(fileName);
    if (kind == FileReader::Kind::Missing)
        throw FileNotFoundException(Component, "Cannot load audio file", __PRETTY_FUNCTION__, __FILE__, __LINE__,
                                    fileName.c_str());
    // What is not a regular file is the decoder's to refuse, with its own reason.
    if (kind != FileReader::Kind::RegularFile)
        return;
    std::string reason;
    // The descriptor only proves the file can be opened and is closed at once.
    const int descriptor = FileReader::open(fileName, reason);
    if (descriptor < 0)
        throw FileNotFoundException(Component, "Cannot read audio file: " + reason, __PRETTY_FUNCTION__, __FILE__,
                                    __LINE__, fileName.c_str());
    ::close(descriptor);
}

UString AudioDecoder::describeTooLong()
{
    return "the music is longer than 1 hour, the longest the program takes";
}

} // namespace Halix
