#include "support/AudioFixtures.h"
#include "support/MeasuredChild.h"
#include "support/ThreadsRefused.h"

#include <Halix/Audio/AudioManagerDemoBass.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Window/InitWrapperSdl3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The tests run with SDL's dummy audio driver (set by the build): a device that consumes samples
// in real time, so positions move as on a sound card.

namespace Halix {
namespace {

using namespace AudioFixtures;
using namespace std::chrono_literals;

constexpr int64_t NoSound = -1;
// Positions are read after a seek or a pause exactly; while playing, within what a device buffer
// and a loaded machine allow.
constexpr double Frame = 1.0 / 44100.0;

class AudioManagerDemoBassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = folder.file("tone.wav");
        ASSERT_TRUE(writeAudio(path, stereoTone(3.0, 48000), 2, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        tonePath = path.c_str();
    }
    void TearDown() override { audio.destroy(); }

    // Waits until the track's position passes `seconds`; only a hang ends the wait (a busy machine
    // may hold the mixer's thread back for seconds).
    bool reaches(const UString& track, double seconds)
    {
        const auto end = std::chrono::steady_clock::now() + 2min;
        while (std::chrono::steady_clock::now() < end) {
            if (audio.getAudioPosition(track) > seconds)
                return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    // The default device of the list (the dummy driver's, or "No sound").
    int64_t defaultDevice()
    {
        const std::vector<AudioDevice> devices = audio.getAudioDevices();
        return std::find_if(devices.begin(), devices.end(), [](const AudioDevice& d) { return d.isDefault; })->id;
    }

    ScratchFolder folder;
    UString tonePath;
    AudioManagerDemoBass& audio = AudioManagerDemoBass::instance();
};

TEST_F(AudioManagerDemoBassTest, DeviceListEndsWithNoSoundAndHasOneDefault)
{
    ASSERT_FALSE(audio.isCreated()) << "the list is asked before create";
    const std::vector<AudioDevice> devices = audio.getAudioDevices();
    ASSERT_FALSE(devices.empty());
    EXPECT_EQ(std::count_if(devices.begin(), devices.end(), [](const AudioDevice& d) { return d.isDefault; }), 1);
    EXPECT_EQ(devices.back().id, NoSound);
    EXPECT_EQ(devices.back().name, "No sound");
    EXPECT_EQ(devices.back().isDefault, devices.size() == 1);
    if (devices.size() > 1) {
        EXPECT_EQ(devices.front().name, "System default");
        EXPECT_TRUE(devices.front().isDefault);
    }
}

TEST_F(AudioManagerDemoBassTest, EveryFormatLoadsAtTheOutputRateWithItsLength)
{
    ASSERT_TRUE(audio.create(NoSound));
    const std::vector<float> tone = stereoTone(3.0, 48000);
    for (const FormatCase& c : playableFormats()) {
        const std::string path = folder.file(c.fileName);
        ASSERT_TRUE(writeAudio(path, tone, 2, 48000, c.format)) << c.name;
        audio.loadAudio(c.name, path.c_str());
        EXPECT_NEAR(audio.getAudioLength(c.name), 3.0, 0.030) << c.name;
    }
}

TEST_F(AudioManagerDemoBassTest, SeekThenPositionOnEveryDevice)
{
    for (const AudioDevice& device : audio.getAudioDevices()) {
        SCOPED_TRACE(device.name.c_str());
        ASSERT_TRUE(audio.create(device.id));
        audio.loadAudio("main", tonePath);
        audio.playAudio("main", 1.0);
        audio.pauseAudio("main");
        struct Case {
            double seek;
            double position;
        };
        for (const Case& c : {Case{1.5, 1.5}, Case{0.25, 0.25}, Case{-2.0, 0.0}, Case{10.0, 3.0}}) {
            audio.setAudioPosition("main", c.seek);
            EXPECT_NEAR(audio.getAudioPosition("main"), c.position, Frame) << "seek " << c.seek;
        }
        audio.setAudioPosition("main", 1.0);
        audio.resumeAudio("main");
        EXPECT_TRUE(reaches("main", 1.05)) << "plays on from the seek";
        EXPECT_LT(audio.getAudioPosition("main"), 2.5);
        audio.destroy();
    }
}

TEST_F(AudioManagerDemoBassTest, PauseResumeStopAndStopAllChangeThePlayState)
{
    for (int64_t device : {defaultDevice(), NoSound}) {
        SCOPED_TRACE(device);
        ASSERT_TRUE(audio.create(device));
        audio.loadAudio("main", tonePath);
        audio.loadAudio("other", tonePath);
        audio.playAudio("main", 1.0);
        audio.playAudio("other", 0.5);
        ASSERT_TRUE(reaches("main", 0.05));

        audio.pauseAudio("main");
        const double paused = audio.getAudioPosition("main");
        std::this_thread::sleep_for(60ms);
        EXPECT_EQ(audio.getAudioPosition("main"), paused) << "paused";
        EXPECT_TRUE(reaches("other", paused + 0.03)) << "the other track plays on";

        audio.resumeAudio("main");
        EXPECT_TRUE(reaches("main", paused + 0.03)) << "resumed";

        audio.stopAudio("main");
        EXPECT_EQ(audio.getAudioPosition("main"), 0.0);
        std::this_thread::sleep_for(30ms);
        EXPECT_EQ(audio.getAudioPosition("main"), 0.0) << "stopped";

        audio.pauseAll();
        const double other = audio.getAudioPosition("other");
        std::this_thread::sleep_for(30ms);
        EXPECT_EQ(audio.getAudioPosition("other"), other) << "pauseAll";
        audio.resumeAll();
        EXPECT_TRUE(reaches("other", other + 0.02)) << "resumeAll";
        EXPECT_EQ(audio.getAudioPosition("main"), 0.0) << "resumeAll leaves a stopped track";

        audio.stopAll();
        EXPECT_EQ(audio.getAudioPosition("other"), 0.0) << "stopAll";
        audio.playAudio("main", 1.0);
        EXPECT_TRUE(reaches("main", 0.02)) << "plays again from 0";
        audio.destroy();
    }
}

TEST_F(AudioManagerDemoBassTest, MutedPlaybackKeepsMoving)
{
    for (int64_t device : {defaultDevice(), NoSound}) {
        SCOPED_TRACE(device);
        ASSERT_TRUE(audio.create(device));
        audio.setMuted(true);
        EXPECT_TRUE(audio.isMuted());
        audio.loadAudio("main", tonePath);
        audio.playAudio("main", 1.0);
        EXPECT_TRUE(reaches("main", 0.1));
        audio.destroy();
        EXPECT_FALSE(audio.isMuted()) << "destroy starts afresh";
    }
}

// What the output callback hands to the device, captured by SDL's disk driver (raw samples in a
// file, consumed in real time): zeros while muted, the tone otherwise.
TEST_F(AudioManagerDemoBassTest, MutedOutputIsSilentOnTheDevice)
{
    struct Case {
        const char* name;
        bool muted;
        bool silent;
    };
    for (const Case& c : {Case{"muted", true, true}, Case{"heard", false, false}}) {
        SCOPED_TRACE(c.name);
        const std::string capture = folder.file(std::string(c.name) + ".raw");
        InitWrapperSdl3::instance().destroy();
        ::setenv("SDL_AUDIO_DRIVER", "disk", 1);
        ::setenv("SDL_AUDIO_DISK_OUTPUT_FILE", capture.c_str(), 1);
        const bool created = audio.create(defaultDevice());
        audio.setMuted(c.muted);
        audio.loadAudio("main", tonePath);
        audio.playAudio("main", 1.0);
        const bool played = reaches("main", 0.3);
        audio.destroy();
        InitWrapperSdl3::instance().destroy();
        ::setenv("SDL_AUDIO_DRIVER", "dummy", 1);
        ::unsetenv("SDL_AUDIO_DISK_OUTPUT_FILE");
        ASSERT_TRUE(created);
        ASSERT_TRUE(played);

        std::ifstream in(capture, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 4096u) << "the device got samples";
        const bool allZero = std::all_of(bytes.begin(), bytes.end(), [](char b) { return b == 0; });
        EXPECT_EQ(allZero, c.silent);
    }
}

TEST_F(AudioManagerDemoBassTest, ADeviceThatDoesNotOpenFallsBackToNoSound)
{
    EXPECT_FALSE(audio.create(987654));
    EXPECT_TRUE(audio.isCreated());
    audio.loadAudio("main", tonePath);
    audio.playAudio("main", 1.0);
    EXPECT_TRUE(reaches("main", 0.05)) << "the clock of \"No sound\" runs";
}

TEST_F(AudioManagerDemoBassTest, MissingAndCorruptFilesThrowNamingTheFile)
{
    ASSERT_TRUE(audio.create(NoSound));
    const std::string missing = folder.file("missing.ogg");
    const std::string corrupt = folder.file("corrupt.ogg");
    writeRandomBytes(corrupt, 10000, 3);
    try {
        audio.loadAudio("main", missing.c_str());
        FAIL() << "missing file loaded";
    } catch (const FileNotFoundException& e) {
        EXPECT_EQ(e.getResources(), missing);
    }
    try {
        audio.loadAudio("main", corrupt.c_str());
        FAIL() << "corrupt file loaded";
    } catch (const IllegalFormatException& e) {
        EXPECT_EQ(e.getResources(), corrupt);
    }
    EXPECT_EQ(audio.getAudioLength("main"), 0.0) << "no track was made";
}

TEST_F(AudioManagerDemoBassTest, UnknownTrackNamesAreHarmless)
{
    ASSERT_TRUE(audio.create(defaultDevice()));
    audio.loadAudio("main", tonePath);
    for (int round = 0; round < 2; ++round) {
        audio.playAudio("nope", 1.0);
        audio.pauseAudio("nope");
        audio.resumeAudio("nope");
        audio.stopAudio("nope");
        audio.setAudioPosition("nope", 1.0);
        EXPECT_EQ(audio.getAudioPosition("nope"), 0.0);
        EXPECT_EQ(audio.getAudioLength("nope"), 0.0);
    }
    EXPECT_NEAR(audio.getAudioLength("main"), 3.0, 0.030) << "the real track is untouched";
    EXPECT_EQ(audio.getAudioPosition("main"), 0.0);
}

TEST_F(AudioManagerDemoBassTest, LifecycleCreateDestroyAndReplace)
{
    audio.destroy();
    audio.destroy();
    EXPECT_FALSE(audio.isCreated());
    ASSERT_TRUE(audio.create(defaultDevice()));
    EXPECT_THROW(audio.create(NoSound), AssertException);
    EXPECT_THROW(audio.create(NoSound, 100), AssertException) << "still created";
    audio.loadAudio("main", tonePath);
    audio.setAudioPosition("main", 2.0);

    // Loading under the same name replaces the track: stopped at 0, the new length.
    const std::string shorter = folder.file("short.flac");
    ASSERT_TRUE(writeAudio(shorter, stereoTone(1.0, 22050), 2, 22050, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    audio.loadAudio("main", shorter.c_str());
    EXPECT_NEAR(audio.getAudioLength("main"), 1.0, 0.030);
    EXPECT_EQ(audio.getAudioPosition("main"), 0.0);

    audio.destroy();
    EXPECT_FALSE(audio.isCreated());
    EXPECT_EQ(audio.getAudioLength("main"), 0.0) << "tracks freed";
    EXPECT_THROW(audio.create(NoSound, 100), IllegalParametersException);
    EXPECT_FALSE(audio.isCreated());
    ASSERT_TRUE(audio.create(NoSound, 48000));
    audio.loadAudio("main", tonePath);
    EXPECT_NEAR(audio.getAudioLength("main"), 3.0, 0.030) << "at the chosen rate";
}

// A prefetch only moves the decoding earlier: what loadAudio then gives or throws is what it gives
// or throws without one.
TEST_F(AudioManagerDemoBassTest, APrefetchedFileLoadsAsADirectLoadDoes)
{
    const std::string shorter = folder.file("short.flac");
    ASSERT_TRUE(writeAudio(shorter, stereoTone(1.0, 22050), 2, 22050, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    const std::string missing = folder.file("missing.ogg");

    ASSERT_TRUE(audio.create(NoSound));
    audio.prefetchAudio(tonePath);
    audio.loadAudio("main", tonePath);
    EXPECT_NEAR(audio.getAudioLength("main"), 3.0, 0.030) << "the prefetched file";

    audio.prefetchAudio(shorter.c_str());
    audio.loadAudio("other", tonePath);
    EXPECT_NEAR(audio.getAudioLength("other"), 3.0, 0.030) << "another file than the prefetched one";
    audio.loadAudio("short", shorter.c_str());
    EXPECT_NEAR(audio.getAudioLength("short"), 1.0, 0.030) << "the prefetch is still taken later";

    audio.prefetchAudio(missing.c_str());
    try {
        audio.loadAudio("main", missing.c_str());
        ADD_FAILURE() << "missing file loaded";
    } catch (const FileNotFoundException& e) {
        EXPECT_EQ(e.getResources(), missing);
    }
    EXPECT_NEAR(audio.getAudioLength("main"), 3.0, 0.030) << "the failed load left the track alone";

    // A prefetch dropped by destroy, then one made for the rate before create's.
    audio.prefetchAudio(tonePath);
    audio.destroy();
    audio.prefetchAudio(tonePath);
    ASSERT_TRUE(audio.create(NoSound, 48000));
    audio.loadAudio("main", tonePath);
    EXPECT_NEAR(audio.getAudioLength("main"), 3.0, 0.030) << "decoded at the output's rate";
}

#if !defined(__SANITIZE_ADDRESS__)
// (The address sanitizer reserves terabytes of address space: a limit on it stops the sanitizer.)
// Under a memory limit that leaves no room for another thread, music loads as the memory error
// naming its file: the prefetch's thread is done without, the decoding thread cannot be.
TEST_F(AudioManagerDemoBassTest, AThreadTheSystemCannotStartIsTheMemoryErrorNamingTheMusic)
{
    for (const bool prefetched : {false, true}) {
        const HalixTest::MeasuredRun run = HalixTest::runMeasured([&]() -> std::string {
            if (!audio.create(NoSound)) {
                return "no audio";
            }
            const HalixTest::ThreadsRefused refused;
            if (!refused.isRefusing()) {
                return "no limit";
            }
            try {
                if (prefetched) {
                    audio.prefetchAudio(tonePath);
                }
                audio.loadAudio("main", tonePath);
                return "loaded";
            } catch (const MemoryAllocationFailedException& e) {
                return e.getMessage() + " | " + e.getResources();
            } catch (const std::exception& e) {
                return std::string("std::exception: ") + e.what();
            }
        });
        EXPECT_EQ(run.outcome,
                  "Not enough memory to start the music's decoding thread | " + std::string(tonePath.c_str()))
            << (prefetched ? "prefetched" : "loaded");
    }
}
#endif

// The loader's outcome as text: the track's length, or the exception's message.
std::string loadOutcome(AudioManagerDemoBass& audio, const std::string& path)
{
    try {
        audio.loadAudio("music", path.c_str());
        return "loaded " + std::to_string(std::lround(audio.getAudioLength("music"))) + " s";
    } catch (const ExceptionInterface& e) {
        return e.getType() + ": " + e.getMessage();
    } catch (const std::exception& e) {
        return std::string("escaped: ") + e.what();
    }
}

// 8 channels of a minute: 92 MB of floats decoded whole, 22 MB as stereo. Music is decoded a few
// seconds ahead of where it plays, so the memory it takes does not grow with its length; music whose
// file does not tell its length is counted first, by reading it through, and then streams the same.
TEST_F(AudioManagerDemoBassTest, MusicIsDecodedWhileItPlaysInBoundedMemory)
{
    const std::string eight = folder.file("eight-channels.flac");
    ASSERT_TRUE(writeSilentFlac(eight, 8, 48000, 60.0));
    ASSERT_TRUE(audio.create(NoSound, 48000));
    struct LengthCase {
        const char* name;
        uint64_t claimedFrames;
    };
    for (const LengthCase& c : {LengthCase{"claimed", 60ull * 48000}, LengthCase{"not told", 0}}) {
        SCOPED_TRACE(c.name);
        setFlacClaimedFrames(eight, c.claimedFrames);
        const HalixTest::MeasuredRun run = HalixTest::runMeasured([&] {
            const std::string outcome = loadOutcome(audio, eight);
            audio.playAudio("music", 1.0);
            audio.setAudioPosition("music", 45.0);
            std::this_thread::sleep_for(50ms);
            return outcome;
        });
        EXPECT_EQ(run.outcome, "loaded 60 s");
#if !defined(__SANITIZE_ADDRESS__)
        // (The address sanitizer keeps freed blocks in its quarantine, resident: its figure tells nothing.)
        EXPECT_GE(run.peakGrowthKb, 0);
        EXPECT_LT(run.peakGrowthKb, 16 * 1024);
#endif
    }

    // Longer than an hour: refused as the file says so, before any sample is decoded, or once
    // counting passes the hour.
    const std::string tooLong =
        "IllegalFormatException: Cannot decode audio file: the music is longer than 1 hour, the longest the program "
        "takes";
    setFlacClaimedFrames(eight, 3601ull * 48000);
    EXPECT_EQ(loadOutcome(audio, eight), tooLong);
    const std::string mono = folder.file("an-hour-and-a-second-of-unknown-length.flac");
    ASSERT_TRUE(writeSilentFlac(mono, 1, 1000, 3601.0));
    setFlacClaimedFrames(mono, 0);
    EXPECT_EQ(loadOutcome(audio, mono), tooLong);
}

#if !defined(__SANITIZE_ADDRESS__)
// (The address sanitizer reserves terabytes of address space: no cap can be set under it.)
// At the highest output rate a minute is 184 MB of stereo: decoded whole, it would not fit beside
// a cap of 64 MB more than the process holds; streamed, it does, whether or not the file tells its
// length.
TEST_F(AudioManagerDemoBassTest, MusicPlaysWithinACapFarBelowItsDecodedSize)
{
    const std::string eight = folder.file("eight-channels.flac");
    ASSERT_TRUE(writeSilentFlac(eight, 8, 48000, 60.0));
    ASSERT_TRUE(audio.create(NoSound, 384000));
    const auto underCap = [&] {
        const rlimit cap{rlim_t(HalixTest::statusKilobytes("VmSize") + 64 * 1024) * 1024, RLIM_INFINITY};
        ::setrlimit(RLIMIT_AS, &cap);
        return loadOutcome(audio, eight);
    };
    EXPECT_EQ(HalixTest::runMeasured(underCap).outcome, "loaded 60 s");
    setFlacClaimedFrames(eight, 0);
    EXPECT_EQ(HalixTest::runMeasured(underCap).outcome, "loaded 60 s") << "a file that does not tell its length";
}
#endif

} // namespace
} // namespace Halix
