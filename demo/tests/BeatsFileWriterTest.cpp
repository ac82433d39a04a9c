/*
 * Tests BeatsFileWriter, whose parts are format, escapeSource and save. format turns a BeatsFile
 * into JSON text of a fixed layout, and escapeSource makes any byte string of the source name into
 * a valid JSON string. save puts text at a path and reports Written, CannotOpen or WriteFailed.
 * The format tests compare the text exactly or by substring and parse it back with nlohmann::json.
 * The save tests work in a scratch folder and check the contents, the permission bits and that
 * nothing else is left in the folder.
 */
#include "halixdemo/BeatsFileWriter.h"

#include "support/TestAudio.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <limits>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

namespace Halix {
namespace {

using TestAudio::fileExists;
using TestAudio::listFolder;
using TestAudio::readFile;

class BeatsFileWriterTest : public ::testing::Test {
protected:
    TestAudio::ScratchFolder folder;
};

// One 2048-sample window at 44.1 kHz. The duration is 2048 / 44100 s, about 0.0464, and the frame
// rate is 44100 * 0.001953125 = 44100 / 512 = 86.1328125 frames a second.
BeatsFile oneFrameFile()
{
    BeatsFile file;
    file.source = "music/song.wav";
    file.sampleRate = 44100.0;
    file.duration = 2048.0 / 44100.0;
    file.bpm = 147.5;
    file.beatOffset = 0.0;
    file.frameRate = 44100.0 * 0.001953125;
    file.frameCount = 1;
    file.kick = {1.0f};
    file.mid = {0.0f};
    file.high = {0.123456f};
    file.beats = {0.0};
    return file;
}

TEST_F(BeatsFileWriterTest, WritesTheFixedLayout)
{
    // The exact layout puts one key on each line with a one-space indent and writes sampleRate and
    // counts as integers. bpm, duration, offsets and envelope values get four decimals (0.123456
    // becomes 0.1235), frameRate gets six, and beatsPerBar is written as 4 although oneFrameFile
    // sets no bar length.
    EXPECT_EQ(BeatsFileWriter::format(oneFrameFile()), "{\n"
                                                       " \"format\": \"HalixBeats01\",\n"
                                                       " \"source\": \"music/song.wav\",\n"
                                                       " \"sampleRate\": 44100,\n"
                                                       " \"duration\": 0.0464,\n"
                                                       " \"bpm\": 147.5000,\n"
                                                       " \"beatOffset\": 0.0000,\n"
                                                       " \"beatsPerBar\": 4,\n"
                                                       " \"frameRate\": 86.132812,\n"
                                                       " \"frameCount\": 1,\n"
                                                       " \"kick\": [1.0000],\n"
                                                       " \"mid\": [0.0000],\n"
                                                       " \"high\": [0.1235],\n"
                                                       " \"beats\": [0.0000]\n"
                                                       "}\n");
}

TEST_F(BeatsFileWriterTest, ArraysOfSeveralValuesAndNone)
{
    BeatsFile file = oneFrameFile();
    file.frameCount = 3;
    file.kick = {0.25f, 0.5f, 1.0f};
    file.mid = {0.0f, 0.0f, 0.0f};
    file.high = {0.1f, 0.2f, 0.3f};
    // An empty beats list is written as [] on the last line, with no comma before the closing
    // brace.
    file.beats = {};
    const std::string text = BeatsFileWriter::format(file);
    // Values are joined by commas with no spaces.
    EXPECT_NE(text.find(" \"kick\": [0.2500,0.5000,1.0000],\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" \"high\": [0.1000,0.2000,0.3000],\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" \"beats\": []\n}\n"), std::string::npos) << text;
}

TEST_F(BeatsFileWriterTest, NonFiniteValuesAreWrittenAsZero)
{
    BeatsFile file = oneFrameFile();
    file.frameCount = 3;
    // NaN and both infinities all become 0.0000, which keeps the output valid JSON.
    file.kick = {std::numeric_limits<float>::quiet_NaN(), 0.5f, std::numeric_limits<float>::infinity()};
    file.mid = {0.0f, -std::numeric_limits<float>::infinity(), 0.0f};
    file.high = {0.1f, 0.2f, 0.3f};
    const std::string text = BeatsFileWriter::format(file);
    EXPECT_NE(text.find(" \"kick\": [0.0000,0.5000,0.0000],\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" \"mid\": [0.0000,0.0000,0.0000],\n"), std::string::npos) << text;
}

TEST_F(BeatsFileWriterTest, SourceIsAlwaysAValidJsonString)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string written;
        std::string parsedBack; // UTF-8 of what a JSON reader sees
    };
    const std::vector<Case> cases = {
        {"plain path", "dir/a b.wav", "dir/a b.wav", "dir/a b.wav"},
        {"quotation mark and reverse solidus", "C:\\x\"y\".wav", "C:\\\\x\\\"y\\\".wav", "C:\\x\"y\".wav"},
        {"control characters", "a\tb\nc\x1f", "a\\u0009b\\u000ac\\u001f", "a\tb\nc\x1f"},
        {"UTF-8 copied unchanged", "m\xc3\xbcsik \xe2\x82\xac \xf0\x9f\x98\x80.wav", "m\xc3\xbcsik \xe2\x82\xac \xf0\x9f\x98\x80.wav",
         "m\xc3\xbcsik \xe2\x82\xac \xf0\x9f\x98\x80.wav"},
        {"stray continuation and invalid bytes", "a\x80z\xff", "a\\u0080z\\u00ff", "a\xc2\x80z\xc3\xbf"},
        {"sequence cut short", "x\xe2\x82y", "x\\u00e2\\u0082y", "x\xc3\xa2\xc2\x82y"},
        {"overlong form", "\xc0\xaf", "\\u00c0\\u00af", "\xc3\x80\xc2\xaf"},
        {"encoded surrogate", "\xed\xa0\x80", "\\u00ed\\u00a0\\u0080", "\xc3\xad\xc2\xa0\xc2\x80"},
        {"cut sequence at the end", "ok\xf0\x9f", "ok\\u00f0\\u009f", "ok\xc3\xb0\xc2\x9f"},
    };
    for (const Case& c : cases) {
        const std::string written = BeatsFileWriter::escapeSource(c.bytes);
        EXPECT_EQ(written, c.written) << c.name;

        BeatsFile file = oneFrameFile();
        file.source = c.bytes.c_str();
        // With allow_exceptions set to false, parse returns a discarded value instead of throwing
        // on bad text, and the next assertion turns that into a failure for this case.
        const nlohmann::json parsed = nlohmann::json::parse(BeatsFileWriter::format(file), nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << c.name;
        EXPECT_EQ(parsed["source"].get<std::string>(), c.parsedBack) << c.name;
    }
}

TEST_F(BeatsFileWriterTest, CreatesAndReplacesWithoutLeftovers)
{
    const std::string path = folder.file("out.beats.json");
    // umask can only be read by setting it, so 022 is set and the old mask is put straight back.
    const mode_t mask = ::umask(022);
    ::umask(mask);

    ASSERT_EQ(BeatsFileWriter::save(path.c_str(), "first"), BeatsFileWriter::Result::Written);
    EXPECT_EQ(readFile(path), "first");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // A new file gets 0666 minus the umask bits, for example 0644 under 022.
    EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask);

    ASSERT_EQ(BeatsFileWriter::save(path.c_str(), "second, longer"), BeatsFileWriter::Result::Written);
    EXPECT_EQ(readFile(path), "second, longer");
    // Replacing the file leaves nothing beside it in the folder.
    EXPECT_EQ(listFolder(folder.path()), std::vector<std::string>{"out.beats.json"});
}

TEST_F(BeatsFileWriterTest, ANameThatCannotBeOpenedLeavesNothing)
{
    const std::string inMissingFolder = folder.file("missing/out.beats.json");
    // A missing parent folder gives CannotOpen and creates no file.
    EXPECT_EQ(BeatsFileWriter::save(inMissingFolder.c_str(), "x"), BeatsFileWriter::Result::CannotOpen);
    EXPECT_FALSE(fileExists(inMissingFolder));

    const std::string aFolder = folder.file("taken");
    ASSERT_EQ(::mkdir(aFolder.c_str(), 0755), 0);
    // An existing directory at the path also gives CannotOpen, and nothing is added next to it.
    EXPECT_EQ(BeatsFileWriter::save(aFolder.c_str(), "x"), BeatsFileWriter::Result::CannotOpen);
    EXPECT_EQ(listFolder(folder.path()), std::vector<std::string>{"taken"});
}

// A file-size limit makes the write itself fail, as a full disk would.
TEST_F(BeatsFileWriterTest, AFailedWriteKeepsTheOldFile)
{
    const std::string path = folder.file("out.beats.json");
    ASSERT_EQ(BeatsFileWriter::save(path.c_str(), "old content"), BeatsFileWriter::Result::Written);

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Only the soft limit is lowered, to 100 bytes, far below the 5000-byte text.
    limited.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);

    const BeatsFileWriter::Result result = BeatsFileWriter::save(path.c_str(), std::string(5000, 'x'));

    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler are restored before any check, so the reads below and later tests run
    // without them.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, BeatsFileWriter::Result::WriteFailed);
    // The old content survives and no partial file is left in the folder.
    EXPECT_EQ(readFile(path), "old content");
    EXPECT_EQ(listFolder(folder.path()), std::vector<std::string>{"out.beats.json"});
}

} // namespace
} // namespace Halix
