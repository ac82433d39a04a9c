// The program's tool mode, run as a separate process exactly as a user runs it.

#include "support/RunProgram.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace Halix {
namespace {

using TestAudio::fileExists;
using TestAudio::readFile;

using TestAudio::RunResult;

// Each test gets its own scratch folder: run starts the program with `args` and hands back its
// exit code and its two streams, and clickTrack writes a mono 44100 Hz WAV of the given tempo
// there and returns its path.
class HalixdemoMainTest : public ::testing::Test {
protected:
    TestAudio::ScratchFolder folder;

    RunResult run(const std::vector<std::string>& args) { return TestAudio::runProgram(args, folder); }

    std::string clickTrack(const char* name, double bpm)
    {
        const std::string path = folder.file(name);
        TestAudio::writeWav(path, TestAudio::clickTrack(bpm, 0.25, 20.0, 44100), 1, 44100);
        return path;
    }
};

TEST_F(HalixdemoMainTest, AnalyzeWritesTheBeatsFileOfAClickTrack)
{
    const std::string input = clickTrack("click.wav", 123.0);
    const std::string output = folder.file("click.beats.json");
    // A player option in front of the tool mode is ignored.
    const RunResult result = run({"-k", "--analyze", input, output});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // Parsing with exceptions off gives a discarded value for a malformed file, so a bad beats
    // file fails the assertion below instead of throwing out of the test.
    const nlohmann::json beats = nlohmann::json::parse(readFile(output), nullptr, false);
    ASSERT_FALSE(beats.is_discarded());
    // The analysed tempo must land within a quarter BPM of the 123 BPM the click track was built
    // with.
    EXPECT_NEAR(beats["bpm"].get<double>(), 123.0, 0.25);
}

TEST_F(HalixdemoMainTest, AnalyzeFailuresReportAndLeaveNoFile)
{
    const std::string input = clickTrack("click.wav", 100.0);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string output;
        std::string message; // the start of the line after "Error: beat analysis failed: "
    };
    // The braces on the next line close the stream at once, so the text is on disk before any run
    // reads it as audio.
    const std::string notAudio = folder.file("notes.wav");
    { std::ofstream(notAudio) << "not a sound\n"; }
    // Each case gives the arguments after --analyze, the output path that must not appear, and the
    // expected start of the error message.
    const std::vector<Case> cases = {
        {"missing input", {folder.file("nothing.wav"), folder.file("a.json")}, folder.file("a.json"),
         "Could not find music file. [" + folder.file("nothing.wav") + " ("},
        {"input that is no audio", {notAudio, folder.file("n.json")}, folder.file("n.json"),
         "Could not open music file for decoding (BASS_StreamCreateFile). [" + notAudio + " ("},
        {"output in a missing folder", {input, folder.file("missing/b.json")}, folder.file("missing/b.json"),
         "Could not open output beats file for writing. [" + folder.file("missing/b.json") + " (no folder "},
        // The output is checked before the input is decoded.
        {"missing input and output folder", {folder.file("nothing.wav"), folder.file("missing/d.json")},
         folder.file("missing/d.json"), "Could not open output beats file for writing."},
        {"tempo hint 2000", {input, folder.file("c.json"), "2000"}, folder.file("c.json"),
         "Tempo hint out of range (0 to 1000 BPM)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--analyze"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult result = run(args);
        EXPECT_EQ(result.exitCode, 1);
        // rfind with position 0 is a starts-with test: the message must open standard error, not
        // just appear somewhere in it.
        EXPECT_EQ(result.err.rfind("Error: beat analysis failed: " + c.message, 0), 0u) << result.err;
        // Exactly one line feed means the error is the only line printed.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        // A failed analysis leaves no output file behind, not even an empty or partial one.
        EXPECT_FALSE(fileExists(c.output));
    }
}

TEST_F(HalixdemoMainTest, AnalyzeWithAHintThatIsNoTempoIsAUsageError)
{
    const std::string input = clickTrack("click.wav", 100.0);
    // Text, a number with a unit, an empty string and a negative tempo; the last gets its own
    // wording.
    const std::pair<const char*, const char*> hints[] = {
        {"fast", "is not a number"},
        {"128bpm", "is not a number"},
        {"", "is not a number"},
        {"-5", "is not a tempo (beats per minute above 0, or 0 for none)"},
    };
    for (const auto& [hint, why] : hints) {
        SCOPED_TRACE(hint);
        const std::string output = folder.file("hint.json");
        const RunResult result = run({"--analyze", input, output, hint});
        // A bad hint is a usage mistake (exit 2), unlike the analysis failures above, which exit
        // 1.
        EXPECT_EQ(result.exitCode, 2);
        // The leading line feed makes the error start a line of its own after earlier text on
        // standard error, not the first line.
        EXPECT_NE(result.err.find(std::string("\nError: bpmHint '") + hint + "' " + why + "\n"), std::string::npos)
            << result.err;
        EXPECT_FALSE(fileExists(output));
    }
}

TEST_F(HalixdemoMainTest, AnalyzeWithoutTwoNamesPrintsTheUsageAndTheError)
{
    const std::string usage =
        std::string("usage: ") + HALIXDEMO_PROGRAM + " --analyze <input.wav> <output.beats.json> [bpmHint]\n";
    // Without both file names the usage is printed, whether or not a player option comes first.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--analyze"}, std::vector<std::string>{"--analyze", "in.wav"},
          std::vector<std::string>{"-k", "--analyze", "in.wav"}}) {
        const RunResult result = run(args);
        EXPECT_EQ(result.exitCode, 2);
        // Standard error holds exactly the usage line and then the error, and nothing goes to
        // standard output.
        EXPECT_EQ(result.err, usage + "Error: --analyze needs an input and an output file\n");
        EXPECT_EQ(result.out, "");
    }
}

} // namespace
} // namespace Halix
