#include <Halix/System/Exceptions.h>
#include <Halix/System/FileReader.h>

#include "support/OpenDescriptors.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace Halix;
using HalixTest::openDescriptorCount;
using HalixTest::TempFolder;

namespace {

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
        const bool read = FileReader::read(UString(c.path.c_str()), text, reason, FileReader::maxTextFileSize);
        EXPECT_EQ(read, FileReader::read(UString(c.path.c_str()), bytes, reason, FileReader::maxTextFileSize));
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
            EXPECT_EQ(FileReader::readOrThrow(UString(c.path.c_str()), "halix-3d", "Cannot load shader file",
                                              FileReader::maxShaderFileSize),
                      c.expected);
            continue;
        }
        try {
            FileReader::readOrThrow(UString(c.path.c_str()), "halix-3d", "Cannot load shader file",
                                    FileReader::maxShaderFileSize);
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

// A file of the size the limit allows is read; one byte more is refused from its size alone: the
// 4 GB file is sparse, and reading it would take seconds and its size in memory.
TEST_F(FileReaderTest, RefusesAFileOverTheLimitFromItsSizeWithBoth)
{
    std::filesystem::resize_file(temp.write("huge", ""), std::uintmax_t(4) << 30);
    struct Case
    {
        const char* name;
        std::string path;
        int64_t limit;
        const char* reason; // null: read whole
    };
    const Case cases[] = {
        {"at the limit", temp / "large.bin", 70000, nullptr},
        {"one byte over", temp / "large.bin", 69999, "it is 70000 bytes, more than the 69999 allowed"},
        {"empty file, no bytes allowed", temp / "empty", 0, nullptr},
        {"4 GB over 1 MB", temp / "huge", FileReader::maxShaderFileSize,
         "it is 4294967296 bytes, more than the 1048576 (1 MB) allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes;
        std::string reason;
        EXPECT_EQ(FileReader::read(UString(c.path.c_str()), bytes, reason, c.limit), c.reason == nullptr);
        EXPECT_EQ(reason, c.reason == nullptr ? "" : c.reason);
        EXPECT_EQ(bytes.size(), c.reason == nullptr ? std::filesystem::file_size(c.path) : 0);
        try {
            FileReader::readOrThrow(UString(c.path.c_str()), "halix-3d", "Cannot load shader file", c.limit);
            EXPECT_EQ(c.reason, nullptr);
        } catch (const IoErrorException& e) {
            EXPECT_EQ(e.getMessage(), std::string("Cannot load shader file: ") + (c.reason ? c.reason : ""));
        }
    }
}

namespace {

// A stand-in for a format's header check: the file's first byte says how many bytes of 1 KB it may
// have; 0 is no header. Notes what it was given.
std::vector<size_t> headsSeen;
int64_t kilobytesInFirstByte(const uint8_t* head, size_t size, std::string& note)
{
    headsSeen.push_back(size);
    if (head[0] == 0) {
        note = "with no header";
        return -1;
    }
    note = " for its header";
    return int64_t(head[0]) * 1024;
}

} // namespace

// A format whose header bounds the file: a file no longer than the head is read whole without the
// check; a longer one is read past its head only when its header allows its size.
TEST_F(FileReaderTest, ReadsPastTheHeadOnlyWhatTheHeaderAllows)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* reason; // null: read whole
        std::vector<size_t> heads;
    };
    const std::string kilobyte(1024, 'x');
    const Case cases[] = {
        {"shorter than the head", std::string(1, '\0') + "abc", nullptr, {}},
        {"within what the header allows", '\2' + kilobyte, nullptr, {16}},
        {"exactly what the header allows", '\2' + kilobyte + kilobyte.substr(1), nullptr, {16}},
        {"over what the header allows",
         '\1' + kilobyte,
         "it is 1025 bytes, more than the 1024 allowed for its header",
         {16}},
        {"no header", std::string(1, '\0') + kilobyte, "it is 1025 bytes, with no header", {16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = temp.write("headed", c.bytes);
        headsSeen.clear();
        std::string text;
        std::string reason;
        const bool read = FileReader::read(UString(path.c_str()), text, reason,
                                           FileReader::Limit(1 << 20, 16, &kilobytesInFirstByte));
        EXPECT_EQ(read, c.reason == nullptr);
        EXPECT_EQ(reason, c.reason == nullptr ? "" : c.reason);
        EXPECT_EQ(text, c.reason == nullptr ? c.bytes : "");
        EXPECT_EQ(headsSeen, c.heads);
    }
}

// Tests run as root, for whom a file's mode does not count: the child acts as an unprivileged
// user. A file without read permission, or in a folder that cannot be searched, gives the system's
// reason, not "not found".
TEST_F(FileReaderTest, SaysPermissionDeniedForAFileThatIsThereButCannotBeRead)
{
    std::filesystem::create_directory(temp / "open");
    std::filesystem::create_directory(temp / "closed");
    const std::string unreadable = temp.write("open/unreadable", "text");
    const std::string hidden = temp.write("closed/hidden", "text");
    ASSERT_EQ(chmod(temp.path.c_str(), 0755), 0);
    ASSERT_EQ(chmod((temp / "open").c_str(), 0755), 0);
    ASSERT_EQ(chmod(unreadable.c_str(), 0), 0);
    ASSERT_EQ(chmod((temp / "closed").c_str(), 0700), 0);
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
                std::_Exit(2);
            }
            int failures = 0;
            for (const std::string& path : {unreadable, hidden}) {
                std::string text;
                std::string reason;
                const bool read = FileReader::read(UString(path.c_str()), text, reason, 100);
                if (read || reason != "Permission denied" ||
                    FileReader::getKind(UString(path.c_str())) == FileReader::Kind::Missing) {
                    std::fprintf(stderr, "%s: %s\n", path.c_str(), reason.c_str());
                    ++failures;
                }
            }
            std::_Exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
}
