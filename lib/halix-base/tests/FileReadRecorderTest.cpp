#include <Halix/System/FileReadRecorder.h>

#include <Halix/System/FileReader.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

using namespace Halix;

namespace {

class FileReadRecorderTest : public ::testing::Test {
protected:
    std::string file = (std::filesystem::temp_directory_path() /
                        ("file-read-recorder-test-" + std::to_string(getpid()) + ".txt"))
                           .string();

    void SetUp() override { std::ofstream(file) << "x"; }
    void TearDown() override { std::filesystem::remove(file); }

    void read(const std::string& path)
    {
        std::string bytes;
        std::string reason;
        FileReader::read(path.c_str(), bytes, reason, FileReader::maxTextFileSize);
    }
};

TEST_F(FileReadRecorderTest, ReadsGoToTheInnermostRecorderUnderTheirOwner)
{
    const int partA = 0;
    const int partB = 0;
    read(file); // no recorder: nothing happens
    FileReadRecorder outer;
    read(file);
    {
        const FileReadRecorder::OwnerScope owner(&partA);
        read(file);
        read(file); // once per owner
        {
            const FileReadRecorder::Pause paused;
            read("/no/such/file");
        }
        // A missing file is noted too: saving it later is what fixes the load.
        read(file + ".missing");
        FileReadRecorder inner;
        {
            const FileReadRecorder::OwnerScope nested(&partB);
            read(file);
        }
        ASSERT_EQ(1u, inner.getReads().size());
        EXPECT_EQ(&partB, inner.getReads()[0].owner);
    }
    // Reads on another thread belong to no recorder of this one.
    std::thread([this] { read(file); }).join();

    ASSERT_EQ(3u, outer.getReads().size());
    EXPECT_EQ(nullptr, outer.getReads()[0].owner);
    EXPECT_EQ(&partA, outer.getReads()[1].owner);
    EXPECT_EQ(UString(file.c_str()), outer.getReads()[1].path);
    EXPECT_EQ(UString((file + ".missing").c_str()), outer.getReads()[2].path);
}

TEST_F(FileReadRecorderTest, FailuresGoOnlyToTheInnermostRecorderThatNotesThem)
{
    const int part = 0;
    // Without a recorder, or with one that does not note failures, the caller's fallback stands.
    EXPECT_FALSE(FileReadRecorder::noteFailure("a.png", "Cannot decode a.png"));
    FileReadRecorder outer;
    EXPECT_FALSE(FileReadRecorder::noteFailure("a.png", "Cannot decode a.png"));
    {
        FileReadRecorder noting;
        noting.setNotesFailures(true);
        const FileReadRecorder::OwnerScope owner(&part);
        EXPECT_TRUE(FileReadRecorder::noteFailure("b.ttf", "Cannot use font b.ttf"));
        {
            // A recorder nested inside one that notes failures decides for itself.
            FileReadRecorder inner;
            EXPECT_FALSE(FileReadRecorder::noteFailure("c.obj", "Cannot load c.obj"));
        }
        ASSERT_EQ(1u, noting.getFailures().size());
        EXPECT_EQ(&part, noting.getFailures()[0].owner);
        EXPECT_EQ(UString("b.ttf"), noting.getFailures()[0].path);
        EXPECT_EQ(UString("Cannot use font b.ttf"), noting.getFailures()[0].message);
    }
    EXPECT_TRUE(outer.getFailures().empty());
}

// A namer adds its words while it lives, the one it hides takes over again, and another thread
// has none.
TEST_F(FileReadRecorderTest, FailureTextsAreNamedByTheInnermostNamerOfTheThread)
{
    struct Suffix : FileReadRecorder::FailureNamer {
        explicit Suffix(const char* words) : words(words) {}
        UString nameFailure(const UString& path, const UString& message) const override
        {
            return message + " (" + path + words + ")";
        }
        const char* words;
    };
    EXPECT_EQ(UString("Cannot load a.obj"), FileReadRecorder::nameFailure("a.obj", "Cannot load a.obj"));
    const Suffix outerWords(" outer");
    const FileReadRecorder::NamerScope outer(outerWords);
    {
        const Suffix innerWords(" inner");
        const FileReadRecorder::NamerScope inner(innerWords);
        EXPECT_EQ(UString("Cannot load a.obj (a.obj inner)"),
                  FileReadRecorder::nameFailure("a.obj", "Cannot load a.obj"));
        UString elsewhere;
        std::thread([&elsewhere] { elsewhere = FileReadRecorder::nameFailure("b.png", "Cannot load b.png"); }).join();
        EXPECT_EQ(UString("Cannot load b.png"), elsewhere);
    }
    EXPECT_EQ(UString("Cannot load a.obj (a.obj outer)"), FileReadRecorder::nameFailure("a.obj", "Cannot load a.obj"));
}

} // namespace
