#include <Halix/System/Exceptions.h>
#include <Halix/System/FileReader.h>

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Halix;
using HalixTest::TempFolder;

namespace {

size_t openDescriptorCount()
{
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

// Everything a demo author may name where a file is expected, beside the expected bytes or reason.
class FileReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Longer than one read of the reader's buffer, with NUL and high bytes inside.
        for (int i = 0; i < 70000; ++i) {
            large += static_cast<char>(i * 7);
        }
        temp.write("large.bin", large);
        temp.write("empty", "");
        std::filesystem::create_symlink("large.bin", temp / "link");
        std::filesystem::create_symlink("nothing", temp / "dangling");
        std::filesystem::create_directory(temp / "folder");
        std::filesystem::create_directory_symlink("folder", temp / "linkToFolder");
        ASSERT_EQ(0, mkfifo((temp / "fifo").c_str(), 0600));
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        (temp / "socket").copy(address.sun_path, sizeof(address.sun_path) - 1);
        ASSERT_EQ(0, bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)));
        close(fd);
    }

    struct Case {
        const char* name;
        std::string path;
        FileReader::Kind kind;
        const char* reason; // null: read, giving `expected`
        std::string expected;
    };

    std::vector<Case> cases() const
    {
        return {
            {"file", temp / "large.bin", FileReader::Kind::RegularFile, nullptr, large},
            {"empty file", temp / "empty", FileReader::Kind::RegularFile, nullptr, ""},
            {"link to a file", temp / "link", FileReader::Kind::RegularFile, nullptr, large},
            {"missing", temp / "missing", FileReader::Kind::Missing, "not found", ""},
            {"below a file", temp / "empty/x", FileReader::Kind::Missing, "not found", ""},
            {"dangling link", temp / "dangling", FileReader::Kind::Missing, "not found", ""},
            {"empty name", "", FileReader::Kind::Missing, "not found", ""},
            {"folder", temp / "folder", FileReader::Kind::Folder, "it is a folder", ""},
            {"folder with a slash", temp / "folder/", FileReader::Kind::Folder, "it is a folder", ""},
            {"link to a folder", temp / "linkToFolder", FileReader::Kind::Folder, "it is a folder", ""},
            {"current folder", ".", FileReader::Kind::Folder, "it is a folder", ""},
            // Opening either would block or fail in the stream.
            {"FIFO", temp / "fifo", FileReader::Kind::Other, "it is not a regular file", ""},
            {"socket", temp / "socket", FileReader::Kind::Other, "it is not a regular file", ""},
            {"device", "/dev/null", FileReader::Kind::Other, "it is not a regular file", ""},
        };
    }

    TempFolder temp;
    std::string large;
};

} // namespace

TEST_F(FileReaderTest, ReadsRegularFilesOnlyAndSaysWhatElseIsThere)
{
    const size_t descriptors = openDescriptorCount();
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileReader::getKind(UString(c.path.c_str())), c.kind);
        std::string text = "old";
        std::vector<uint8_t> bytes{1, 2, 3};
        std::string reason = "old";
        const bool read = FileReader::read(UString(c.path.c_str()), text, reason);
        EXPECT_EQ(read, FileReader::read(UString(c.path.c_str()), bytes, reason));
        if (c.reason == nullptr) {
            EXPECT_TRUE(read) << reason;
            EXPECT_EQ(text, c.expected);
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.expected);
            EXPECT_EQ(reason, "");
        } else {
            EXPECT_FALSE(read);
            EXPECT_EQ(reason, c.reason);
            EXPECT_EQ(text, "");
            EXPECT_TRUE(bytes.empty());
        }
    }
    EXPECT_EQ(openDescriptorCount(), descriptors);
}

TEST_F(FileReaderTest, ReadOrThrowKeepsTheCallersMessageForAMissingFileAndAddsTheReasonOtherwise)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        if (c.reason == nullptr) {
            EXPECT_EQ(FileReader::readOrThrow(UString(c.path.c_str()), "halix-3d", "Cannot load shader file"),
                      c.expected);
            continue;
        }
        try {
            FileReader::readOrThrow(UString(c.path.c_str()), "halix-3d", "Cannot load shader file");
            ADD_FAILURE() << "no exception";
        } catch (const FileNotFoundException& e) {
            EXPECT_EQ(e.getMessage(), c.kind == FileReader::Kind::Missing
                                          ? std::string("Cannot load shader file")
                                          : std::string("Cannot load shader file: ") + c.reason);
            EXPECT_EQ(e.getComponent(), "halix-3d");
            EXPECT_EQ(e.getResources(), c.path);
        }
    }
}
