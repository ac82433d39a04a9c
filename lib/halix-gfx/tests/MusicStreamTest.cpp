#include "support/AudioFixtures.h"

#include "Halix/Audio/AudioMixer.h"
#include "Halix/Audio/MusicStream.h"

#include <Halix/Audio/MusicReader.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Halix {
namespace {

using namespace AudioFixtures;

constexpr int Rate = 44100;
constexpr std::size_t Block = 1024;

std::vector<float> decodeWhole(const std::string& path)
{
    MusicReader reader;
    reader.open(path.c_str(), Rate);
    std::vector<float> out(2 * static_cast<std::size_t>(reader.getFrames()) + 2 * MusicReader::BlockFrames);
    out.resize(2 * reader.read(out.data(), out.size() / 2));
    return out;
}

// A streamed track plays the same frames as the music decoded whole: across the ring's wrap (the
// music is longer than the ring), after seeks back and forward, and to its end, where it stops.
TEST(MusicStreamTest, AStreamedTrackMixesWhatTheWholeMusicHolds)
{
    ScratchFolder folder;
    const std::string path = folder.file("long.wav");
    const double seconds = MusicStream::RingSeconds + 2.5;
    ASSERT_TRUE(writeAudio(path, stereoTone(seconds, Rate, 330.0), 2, Rate, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    const std::vector<float> whole = decodeWhole(path);

    AudioMixer mixer(Rate);
    auto owned = std::make_unique<MusicStream>(path.c_str(), Rate);
    MusicStream& stream = *owned;
    EXPECT_EQ(stream.getFrames(), whole.size() / 2);
    mixer.setTrack("music", std::move(owned));
    EXPECT_NEAR(mixer.getLength("music"), seconds, 1e-4);

    // Mixes from `second` to the end at volume 1, each block once its frames are decoded, and
    // compares with the whole music.
    const auto playFrom = [&](double second, const char* what) {
        SCOPED_TRACE(what);
        mixer.setPosition("music", second);
        mixer.resume("music");
        std::size_t at = static_cast<std::size_t>(std::llround(second * Rate));
        std::vector<float> out(2 * Block);
        std::size_t mismatches = 0;
        while (mixer.getState("music") == AudioMixer::State::Playing) {
            ASSERT_TRUE(stream.waitReady(at, 5000)) << "frame " << at;
            std::fill(out.begin(), out.end(), 0.0f);
            mixer.mix(out.data(), Block);
            const std::size_t count = std::min(Block, whole.size() / 2 - at);
            for (std::size_t i = 0; i < 2 * count; ++i)
                mismatches += out[i] != whole[2 * at + i];
            at += count;
        }
        EXPECT_EQ(mismatches, 0u);
        EXPECT_EQ(at, whole.size() / 2) << "played to the end";
    };
    mixer.play("music", 1.0);
    playFrom(0.0, "from the start");
    playFrom(1.25, "a seek back");
    playFrom(seconds - 1.0, "a seek forward, past what the ring held");
}

// The audio thread never waits for decoding: frames far from what is decoded are silence at once,
// and the worker then goes there.
TEST(MusicStreamTest, FramesNotDecodedYetAreSilenceAndTheWorkerGoesThere)
{
    ScratchFolder folder;
    const std::string path = folder.file("long.wav");
    const double seconds = 3 * MusicStream::RingSeconds;
    ASSERT_TRUE(writeAudio(path, stereoTone(seconds, Rate, 330.0), 2, Rate, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    const std::vector<float> whole = decodeWhole(path);
    MusicStream stream(path.c_str(), Rate);

    const std::size_t far = static_cast<std::size_t>(2 * MusicStream::RingSeconds * Rate) + 17;
    std::vector<float> out(2 * Block, 0.0f);
    ASSERT_TRUE(stream.waitReady(0, 5000));
    stream.mixInto(out.data(), far, Block, 1.0f);
    EXPECT_EQ(out, std::vector<float>(2 * Block, 0.0f)) << "silence, not the frames of another time";
    ASSERT_TRUE(stream.waitReady(far + Block, 5000));
    stream.mixInto(out.data(), far + Block, Block, 1.0f);
    EXPECT_EQ(std::vector<float>(out.begin(), out.end()),
              std::vector<float>(whole.begin() + 2 * static_cast<long>(far + Block),
                                 whole.begin() + 2 * static_cast<long>(far + 2 * Block)));
}

} // namespace
} // namespace Halix
