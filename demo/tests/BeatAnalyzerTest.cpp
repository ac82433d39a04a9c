/*
 * Tests analyzeBeats end to end. Each test writes small WAV or FLAC files into a scratch folder,
 * runs the analyser, and checks the JSON beats file, the exception or the log lines it produces.
 * The cases cover error texts, and that a failure leaves either no output or the old one. They
 * also cover exact results for short and silent inputs, channel and sample-rate handling, samples
 * that are not numbers, released file descriptors, byte-exact recorded files, and tempo and phase
 * on click tracks. gtest builds a new fixture, and so a new ScratchFolder, for each test.
 */
#include "halixdemo/BeatAnalyzer.h"

#include "CapturedLog.h"
#include "support/TestAudio.h"

#include <Halix/System/Exceptions.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace Halix {
namespace {

using TestAudio::fileExists;
using TestAudio::readFile;
using TestAudio::writeWav;

// Parses without throwing (no callback, exceptions off), so bad JSON becomes a discarded value.
// The check is non-fatal, so the caller's lookups still run after a parse failure.
nlohmann::json readBeats(const std::string& path)
{
    const nlohmann::json parsed = nlohmann::json::parse(readFile(path), nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << path << " is not valid JSON";
    return parsed;
}

// Counts this process's open descriptors through /proc/self/fd. The iterator's own descriptor is
// counted on every call, so two counts still compare equal.
std::size_t openDescriptors()
{
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

class BeatAnalyzerTest : public ::testing::Test {
protected:
    TestAudio::ScratchFolder folder;

    // A mono WAV of frames zero samples; 2047 frames is one short of 2048, the shortest input the
    // other tests analyse successfully.
    std::string silence(const char* name, std::size_t frames, int sampleRate = 44100)
    {
        const std::string path = folder.file(name);
        writeWav(path, std::vector<float>(frames, 0.0f), 1, sampleRate);
        return path;
    }
};

TEST_F(BeatAnalyzerTest, FailuresAndTheirTexts)
{
    const std::string shortInput = silence("short.wav", 2047);
    const std::string goodInput = silence("good.wav", 4096);
    const std::string missingInput = folder.file("missing.wav");
    const std::string output = folder.file("out.beats.json");
    const std::string outputInMissingFolder = folder.file("missing/out.beats.json");
    const double inf = std::numeric_limits<double>::infinity();
    // Over an hour: one says so in its header, one does not tell its length.
    const std::string claimsAnHour = folder.file("claims-an-hour-and-a-second.flac");
    // Half a second of audio whose header is then patched to claim 3601 s at 48 kHz, so only the
    // claimed length is over an hour.
    ASSERT_TRUE(AudioFixtures::writeSilentFlac(claimsAnHour, 8, 48000, 0.5));
    AudioFixtures::setFlacClaimedFrames(claimsAnHour, 3601ull * 48000);
    const std::string unknownLength = folder.file("an-hour-and-a-second.flac");
    // A real 3601 s at 1000 Hz whose header claims 0 frames, so the limit can only be hit while
    // decoding.
    ASSERT_TRUE(AudioFixtures::writeSilentFlac(unknownLength, 1, 1000, 3601.0));
    AudioFixtures::setFlacClaimedFrames(unknownLength, 0);
    const std::string tooLong = "the music is longer than 1 hour, the longest the program takes)";

    struct Case {
        const char* name;
        std::string input;
        std::string output;
        double hint;
        const char* message;
        std::string resources; // the start of the resources (a decoder's reason may follow)
    };
    // The third case pairs a missing input with hint 1000.5 and still expects the hint message,
    // which shows the hint is checked before the input.
    const std::vector<Case> cases = {
        {"missing input", missingInput, output, 0.0, "Could not find music file.", missingInput + " ("},
        {"2047 sample frames", shortInput, output, 0.0, "Decoded audio is too short to analyze.", shortInput},
        {"hint above 1000, checked before the input", missingInput, output, 1000.5,
         "Tempo hint out of range (0 to 1000 BPM).", missingInput},
        {"infinite hint", goodInput, output, inf, "Tempo hint out of range (0 to 1000 BPM).", goodInput},
        {"output folder missing", goodInput, outputInMissingFolder, 0.0,
         "Could not open output beats file for writing.",
         outputInMissingFolder + " (no folder " + folder.file("missing") + ")"},
        {"claims over an hour", claimsAnHour, output, 0.0,
         "Could not open music file for decoding (BASS_StreamCreateFile).", claimsAnHour + " (" + tooLong},
        {"goes on past an hour", unknownLength, output, 0.0, "Could not decode music file.",
         unknownLength + " (" + tooLong},
    };
    for (const Case& c : cases) {
        try {
            analyzeBeats(c.input.c_str(), c.output.c_str(), c.hint);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const ErrorException& e) {
            EXPECT_EQ(e.getMessage(), c.message) << c.name;
            // rfind at position 0 acts as a starts-with test: it returns 0 only when the resources
            // begin with the expected text.
            EXPECT_EQ(e.getResources().rfind(c.resources, 0), 0u) << c.name << ": " << e.getResources();
            EXPECT_EQ(e.getComponent(), "demo") << c.name;
            EXPECT_EQ(e.getFileName(), "demo/halixdemo/BeatAnalyzer.cpp") << c.name;
            EXPECT_EQ(e.getFunction(), "int Halix::analyzeBeats(const UString&, const UString&, double)") << c.name;
        }
        // No case may leave an output file behind, not even a partial one.
        EXPECT_FALSE(fileExists(c.output)) << c.name << ": output written";
    }
}

TEST_F(BeatAnalyzerTest, AFailedWriteLeavesTheOldOutput)
{
    const std::string input = folder.file("noise.wav");
    writeWav(input, TestAudio::noise(44100, 1), 1, 44100);
    const std::string output = folder.file("out.beats.json");
    // A 3-byte earlier output that the failing run has to leave as it is.
    std::ofstream(output) << "old";

    // The input is written before the limit is lowered, so only files written during the call are
    // held to 200 bytes.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The limit holds for every file of the process: the log lines written meanwhile fail when
    // standard output or error is a file longer than the limit, and a failed write leaves the
    // stream refusing all later output, so their states are restored with the limit.
    const std::ios::iostate outState = std::cout.rdstate();
    const std::ios::iostate errState = std::cerr.rdstate();
    // Going over the limit raises SIGXFSZ, which by default ends the process; while it is ignored,
    // the write fails with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 200;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::string message;
    try {
        analyzeBeats(input.c_str(), output.c_str(), 0.0);
    } catch (const ErrorException& e) {
        message = e.getMessage();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    std::cout.clear(outState);
    std::cerr.clear(errState);

    EXPECT_EQ(message, "Could not write output beats file.");
    EXPECT_EQ(readFile(output), "old");
    // Only the input and the old output remain; the failed write leaves no other file in the
    // folder.
    EXPECT_EQ(TestAudio::listFolder(folder.path()).size(), 2u);
}

TEST_F(BeatAnalyzerTest, ShortAndSilentInputs)
{
    struct Case {
        const char* name;
        std::size_t frames;
        double hint;
        double bpm;
        bool silent;
    };
    // 60 x 44100 / 512 = 5167.96875 is the BPM of a one-frame lag. A lag of 38 frames gives
    // 135.999, and the expected result is 4 below that, about 131.999.
    const double lag38 = 60.0 * 44100.0 / 512.0 / 38.0;
    // The 187.40625 entries follow the same rule with a lag of 27: 5167.96875 / 27 = 191.40625
    // coarse and 4 less refined, matching LogsItsSteps.
    const Case cases[] = {
        {"2048 frames of noise: one envelope frame", 2048, 0.0, 147.5, false},
        {"2048 frames of silence", 2048, 0.0, 147.5, true},
        {"silence of 28 frames", 27 * 512 + 2048, 0.0, 187.40625, true},
        {"silence of 41 frames, hint 128", 40 * 512 + 2048, 128.0, lag38 - 4.0, true},
        {"silence of 41 frames, hint 0", 40 * 512 + 2048, 0.0, 187.40625, true},
        {"silence of 41 frames, negative hint", 40 * 512 + 2048, -20.0, 187.40625, true},
        {"silence of 41 frames, NaN hint", 40 * 512 + 2048, std::nan(""), 187.40625, true},
    };
    for (const Case& c : cases) {
        const std::string input = folder.file("in.wav");
        writeWav(input, c.silent ? std::vector<float>(c.frames, 0.0f) : TestAudio::noise(c.frames, 5), 1, 44100);
        const std::string output = folder.file("in.beats.json");
        ASSERT_EQ(analyzeBeats(input.c_str(), output.c_str(), c.hint), 0) << c.name;

        const nlohmann::json beats = readBeats(output);
        // One envelope frame per 512 samples after the first 2048, so 27 x 512 + 2048 samples give
        // 28 frames.
        const std::size_t frames = (c.frames - 2048) / 512 + 1;
        const double duration = static_cast<double>(c.frames) / 44100.0;
        EXPECT_EQ(beats["frameCount"], frames) << c.name;
        EXPECT_NEAR(beats["bpm"].get<double>(), c.bpm, 0.00005) << c.name;
        EXPECT_EQ(beats["beatOffset"], 0.0) << c.name;
        for (const char* key : {"kick", "mid", "high"})
            EXPECT_EQ(beats[key], std::vector<double>(frames, c.silent ? 0.0 : 1.0)) << c.name << ", " << key;

        const double period = 60.0 / c.bpm;
        std::vector<double> grid;
        // The expected grid steps by the period up to the duration, rounded to four decimals. For
        // 28 frames (0.3599 s, period 0.3202 s) it holds 0 and 0.3202.
        for (double t = 0.0; t < duration; t += period)
            grid.push_back(std::round(t * 10000.0) / 10000.0);
        EXPECT_EQ(beats["beats"], grid) << c.name;
    }
}

TEST_F(BeatAnalyzerTest, StereoAndMonoOfTheSameSignalGiveTheSameFile)
{
    // 4 s of clicks at 128 BPM on the left and noise at a tenth on the right. The mono file is the
    // per-sample average of the two channels, so equal outputs show that stereo input is reduced
    // the same way.
    const std::vector<float> left = TestAudio::clickTrack(128.0, 0.1, 4.0, 44100);
    const std::vector<float> right = TestAudio::noise(left.size(), 3);
    std::vector<float> stereo(2 * left.size());
    std::vector<float> mono(left.size());
    for (std::size_t n = 0; n < left.size(); ++n) {
        stereo[2 * n] = left[n];
        stereo[2 * n + 1] = 0.1f * right[n];
        mono[n] = (stereo[2 * n] + stereo[2 * n + 1]) / 2.0f;
    }
    writeWav(folder.file("stereo.wav"), stereo, 2, 44100);
    writeWav(folder.file("mono.wav"), mono, 1, 44100);

    analyzeBeats(folder.file("stereo.wav").c_str(), folder.file("stereo.beats.json").c_str(), 0.0);
    analyzeBeats(folder.file("mono.wav").c_str(), folder.file("mono.beats.json").c_str(), 0.0);
    nlohmann::json fromStereo = readBeats(folder.file("stereo.beats.json"));
    nlohmann::json fromMono = readBeats(folder.file("mono.beats.json"));
    // The source field holds the differing file name, so it is dropped before comparing.
    fromStereo.erase("source");
    fromMono.erase("source");
    EXPECT_EQ(fromStereo, fromMono);
    // 4 s at 44100 Hz make (176400 - 2048) / 512 + 1 = 341 frames, above the 300 checked.
    EXPECT_GT(fromMono["kick"].size(), 300u);
}

TEST_F(BeatAnalyzerTest, SamplesThatAreNoNumberAnalyseAsSilence)
{
    // A float file with NaN and infinities gives the file its zeros would give: nothing of them
    // reaches the envelopes, their sorting or the output.
    std::vector<float> odd = TestAudio::clickTrack(120.0, 0.2, 4.0, 44100);
    std::vector<float> zeroed = odd;
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    // Every 7919th sample from 1000 on becomes NaN, +inf and -inf in turn; the other file puts 0
    // in the same places.
    for (std::size_t n = 1000, i = 0; n < odd.size(); n += 7919, ++i) {
        odd[n] = values[i % 3];
        zeroed[n] = 0.0f;
    }
    writeWav(folder.file("odd.wav"), odd, 1, 44100);
    writeWav(folder.file("zeroed.wav"), zeroed, 1, 44100);

    ASSERT_EQ(analyzeBeats(folder.file("odd.wav").c_str(), folder.file("odd.beats.json").c_str(), 0.0), 0);
    ASSERT_EQ(analyzeBeats(folder.file("zeroed.wav").c_str(), folder.file("zeroed.beats.json").c_str(), 0.0), 0);
    nlohmann::json fromOdd = readBeats(folder.file("odd.beats.json"));
    nlohmann::json fromZeroed = readBeats(folder.file("zeroed.beats.json"));
    fromOdd.erase("source");
    fromZeroed.erase("source");
    EXPECT_EQ(fromOdd, fromZeroed);
    EXPECT_GT(fromOdd["beats"].size(), 4u);
}

TEST_F(BeatAnalyzerTest, TheSampleRateSetsTheFrameScale)
{
    struct Case {
        int sampleRate;
        const char* frameRateLine;
        const char* durationLine;
    };
    // The frame rate is sampleRate / 512 printed with six decimals, so 44100 / 512 = 86.1328125
    // appears as 86.132812. The raw text is searched so that the formatting itself is checked.
    const Case cases[] = {
        {44100, " \"frameRate\": 86.132812,\n", " \"duration\": 1.5000,\n"},
        {48000, " \"frameRate\": 93.750000,\n", " \"duration\": 1.5000,\n"},
        {22050, " \"frameRate\": 43.066406,\n", " \"duration\": 1.5000,\n"},
    };
    for (const Case& c : cases) {
        // 1.5 s at each rate, e.g. 72000 frames at 48 kHz.
        const std::size_t frames = static_cast<std::size_t>(c.sampleRate) * 3 / 2;
        const std::string input = folder.file("in.wav");
        writeWav(input, TestAudio::noise(frames, 2), 1, c.sampleRate);
        analyzeBeats(input.c_str(), folder.file("in.beats.json").c_str(), 0.0);
        const std::string text = readFile(folder.file("in.beats.json"));
        EXPECT_NE(text.find(c.frameRateLine), std::string::npos) << text.substr(0, 300);
        EXPECT_NE(text.find(c.durationLine), std::string::npos) << text.substr(0, 300);
        const nlohmann::json beats = readBeats(folder.file("in.beats.json"));
        EXPECT_EQ(beats["sampleRate"], c.sampleRate);
        EXPECT_EQ(beats["frameCount"], (frames - 2048) / 512 + 1);
        EXPECT_EQ(beats["kick"].size(), (frames - 2048) / 512 + 1);
    }
}

TEST_F(BeatAnalyzerTest, LogsItsSteps)
{
    // 28 frames of silence: the input whose 187.406 BPM ShortAndSilentInputs also expects.
    const std::string input = silence("in.wav", 27 * 512 + 2048);
    const std::string output = folder.file("out.beats.json");
    HalixTest::captureLog();
    analyzeBeats(input.c_str(), output.c_str(), 0.0);
    const std::string log = HalixTest::capturedLog();

    // The messages of this program's decorated lines: "INFO [demo] <message> [<n> ms]".
    std::vector<std::string> lines;
    const std::string prefix = "INFO [demo] ";
    std::istringstream stream(log);
    for (std::string line; std::getline(stream, line);) {
        const std::size_t suffix = line.rfind(" [");
        // Keeps only decorated lines and strips the trailing timing, which varies from run to run.
        if (line.compare(0, prefix.size(), prefix) == 0 && suffix != std::string::npos && line.size() > 4
            && line.compare(line.size() - 4, 4, " ms]") == 0)
            lines.push_back(line.substr(prefix.size(), suffix - prefix.size()));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "beat analysis: input \"" + input + "\" -> \"" + output + "\" (bpmHint=0)",
                         "decoding: 44100 Hz, 1 ch",
                         "tempo: coarse 191.406 bpm -> refined 187.406 bpm",
                         "beat analysis result: bpm=187.406 offset=0s beats=2 frames=28 dur=0.359909s",
                         "beat analysis: wrote \"" + output + "\"",
                     }))
        << log;
}

TEST_F(BeatAnalyzerTest, TheDecoderIsReleasedOnEveryPath)
{
    const std::string shortInput = silence("short.wav", 2047);
    const std::string goodInput = silence("good.wav", 4096);
    // Taken after the inputs are written, so only descriptors the analyser leaves open can change
    // the count.
    const std::size_t before = openDescriptors();
    // Two failures (input too short, output folder missing) and one success; each one has to
    // release what it opened.
    EXPECT_THROW(analyzeBeats(shortInput.c_str(), folder.file("a.beats.json").c_str(), 0.0), ErrorException);
    EXPECT_THROW(analyzeBeats(goodInput.c_str(), folder.file("missing/a.beats.json").c_str(), 0.0), ErrorException);
    EXPECT_EQ(analyzeBeats(goodInput.c_str(), folder.file("a.beats.json").c_str(), 0.0), 0);
    EXPECT_EQ(openDescriptors(), before);
}

// Tiny fixed inputs at 8 kHz, every sample a multiple of 2^-16 (exact in float): 80 Hz square
// bursts fading over 1024 samples every `period` samples from sample `first` on, over quiet noise.
std::vector<float> burstTrack(std::size_t count, std::size_t first, std::size_t period)
{
    std::vector<float> samples(count);
    unsigned int state = 1;
    for (std::size_t n = 0; n < samples.size(); ++n) {
        // A fixed-seed linear congruential step gives the same samples on every run; the top 12
        // bits minus 2048 give noise in -2048..2047.
        state = state * 1664525u + 1013904223u;
        int value = static_cast<int>(state >> 20) - 2048;
        // For n < first this wraps around, but the burst is added only when n >= first.
        const std::size_t sinceBeat = (n - first) % period;
        if (n >= first && sinceBeat < 1024)
            value += ((sinceBeat / 50) % 2 ? -32 : 32) * static_cast<int>(1024 - sinceBeat);
        samples[n] = static_cast<float>(value) / 65536.0f;
    }
    return samples;
}

// Analysed under a relative name, each beats file must come out byte for byte as recorded, after
// the logged coarse and refined tempo.
TEST_F(BeatAnalyzerTest, GoldenBeatsFiles)
{
    // A 3429-sample period at 8 kHz is 60 x 8000 / 3429 ≈ 139.98 BPM, and 4000 samples is exactly
    // 120 BPM.
    const struct {
        const char* name;
        std::vector<float> samples;
        const char* tempoLine;
    } cases[] = {
        // One second, a burst every 3429 samples (140 BPM) from sample 0.
        {"tiny", burstTrack(8000, 0, 3429), "tempo: coarse 133.929 bpm -> refined 135.879 bpm"},
        // Two seconds of clicks from time 0 at 120 BPM: the very first frame holds a kick, which
        // decides the offset.
        {"clicks-from-zero", burstTrack(16000, 0, 4000), "tempo: coarse 133.929 bpm -> refined 129.929 bpm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = std::string(c.name) + ".wav";
        const std::string output = std::string(c.name) + ".beats.json";
        writeWav(folder.file(input), c.samples, 1, 8000);

        // The analyser runs from inside the scratch folder so both names stay relative. The old
        // directory is restored before the ASSERT below, which could return early.
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
        HalixTest::captureLog();
        const int result = analyzeBeats(input.c_str(), output.c_str(), 0.0);
        const std::string log = HalixTest::capturedLog();
        std::filesystem::current_path(previous);

        ASSERT_EQ(result, 0);
        EXPECT_NE(log.find(std::string("INFO [demo] ") + c.tempoLine + " ["), std::string::npos) << log;
        // Compared with the recorded file of the same bare name under HALIX_TEST_DATA_DIR.
        EXPECT_EQ(readFile(folder.file(output)), readFile(std::string(HALIX_TEST_DATA_DIR "/") + output));
    }
}

struct ClickTrack {
    double bpm;
    double hint;
};

// gtest uses this to print a failing parameter, e.g. 128 BPM, hint 0.
void PrintTo(const ClickTrack& track, std::ostream* out)
{
    *out << track.bpm << " BPM, hint " << track.hint;
}

class BeatAnalyzerClickTrackTest : public ::testing::TestWithParam<ClickTrack> {};

// 30 s of clicks starting at 0.1 s: the tempo within 0.25 BPM, the grid at most 30 ms early and
// 5 ms late (the kick envelope's frames start before the burst they peak on).
TEST_P(BeatAnalyzerClickTrackTest, FindsTempoAndPhase)
{
    const ClickTrack track = GetParam();
    const double firstBeat = 0.1;
    TestAudio::ScratchFolder folder;
    const std::string input = folder.file("clicks.wav");
    const std::string output = folder.file("clicks.beats.json");
    writeWav(input, TestAudio::clickTrack(track.bpm, firstBeat, 30.0, 44100), 1, 44100);

    ASSERT_EQ(analyzeBeats(input.c_str(), output.c_str(), track.hint), 0);
    const nlohmann::json beats = readBeats(output);
    EXPECT_NEAR(beats["bpm"].get<double>(), track.bpm, 0.25);
    // A positive error means the grid starts after the first click; being early by up to 30 ms
    // passes, while being late by more than 5 ms fails.
    const double offsetError = beats["beatOffset"].get<double>() - firstBeat;
    EXPECT_GE(offsetError, -0.030);
    EXPECT_LE(offsetError, 0.005);
}

// Names each instance by its BPM as an integer, e.g. 174bpm; these five run with hint 0.
INSTANTIATE_TEST_SUITE_P(WithoutHint, BeatAnalyzerClickTrackTest,
                         ::testing::Values(ClickTrack{120.0, 0.0}, ClickTrack{128.0, 0.0}, ClickTrack{140.0, 0.0},
                                           ClickTrack{150.0, 0.0}, ClickTrack{174.0, 0.0}),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param.bpm)) + "bpm"; });
// 90 and 100 BPM run only with a hint equal to their tempo.
INSTANTIATE_TEST_SUITE_P(WithHint, BeatAnalyzerClickTrackTest,
                         ::testing::Values(ClickTrack{90.0, 90.0}, ClickTrack{100.0, 100.0}),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param.bpm)) + "bpm"; });

} // namespace
} // namespace Halix
