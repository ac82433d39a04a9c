/*
 * Tests File's path helpers, folder listing, whole-file helpers and the open/close/load state of a
 * File object, each against real files made in its own TempFolder. Most tests walk a table of
 * cases and stream the case name into any failure. FileListTest builds one folder holding a file,
 * a hidden file, a non-UTF-8 name, a folder, a link to it, a dangling link and a socket, then asks
 * File::ls for subsets of it. Tests about descriptors compare openDescriptorCount before and
 * after. Several depend on Linux: mkfifo, /dev/full, a FileLinux function name in an assertion,
 * and a probe program run from "/".
 */
#include <Halix/System/Exceptions.h>
#include <Halix/System/File.h>

#include "support/OpenDescriptors.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Halix;
using HalixTest::openDescriptorCount;
using HalixTest::TempFolder;

namespace {

// Binary mode keeps bytes such as NUL and "\r\n" as they are; a file that cannot be opened yields
// an empty string, because the iterator is at its end at once.
std::string readFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

// Every character, zero characters included (c_str() ends at the first one).
std::wstring charactersOf(const UString& text)
{
    return text.toUtf8Wstring();
}

// Binding an AF_UNIX socket leaves a socket file at the path after the descriptor is closed. The
// copy stops one byte short of sun_path so the zeroed address stays NUL-terminated. A failed
// ASSERT_EQ here returns from makeSocket only, not from the calling test.
void makeSocket(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    ASSERT_EQ(0, bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)));
    close(fd);
}

} // namespace

// [Paths]

TEST(FileTest, AddsAndRemovesTrailingSlashes)
{
    struct Case
    {
        const char* path;
        const char* added;
        const char* removed;
    };
    // A backslash counts as a slash both ways. "data//" gains nothing and loses only one slash,
    // giving "data/". A lone "/" or "\\" is left unchanged by both helpers. "dé" checks a name
    // whose last character takes two bytes.
    const Case cases[] = {
        {"", "", ""},
        {"data", "data/", "data"},
        {"data/", "data/", "data"},
        {"data\\", "data\\", "data"},
        {"data//", "data//", "data/"},
        {"/", "/", "/"},
        {"\\", "\\", "\\"},
        {"dé", "dé/", "dé"},
        {"dé/", "dé/", "dé"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(UString(c.added), File::addSlashToPathIfNeeded(UString(c.path))) << '"' << c.path << '"';
        EXPECT_EQ(UString(c.removed), File::removeSlashFromPathIfNeeded(UString(c.path))) << '"' << c.path << '"';
    }
}

TEST(FileTest, FileNamePathIsTheFolderWithASlash)
{
    struct Case
    {
        std::string name;
        std::string expected;
    };
    // 2,500 two-byte characters: within the 4096-character limit, but more than 4095 bytes.
    std::string longFolder;
    for (int i = 0; i < 2500; ++i)
    {
        longFolder += "é";
    }
    // A name with no folder, or an empty one, gives "./". "/demo.json" gives "//", the root folder
    // plus a slash. The last case is exactly 4,096 characters, the most the limit allows.
    const Case cases[] = {
        {"data/demo.json", "data/"},
        {"demo.json", "./"},
        {"/demo.json", "//"},
        {"a/b/", "a/"},
        {"", "./"},
        {longFolder + "/x", longFolder + "/"},
        {std::string(4094, 'a') + "/b", std::string(4094, 'a') + "/"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, File::getFileNamePath(UString(c.name.c_str())).c_str()) << c.name.substr(0, 40);
    }
}

// 4,097 characters is one over the limit; the assertion raises an AssertException carrying its
// expression and the full function signature, both checked word for word.
TEST(FileTest, FileNamePathRefusesNamesOfMoreThan4096Characters)
{
    try
    {
        File::getFileNamePath(UString(std::string(4097, 'a').c_str()));
        FAIL() << "no assertion";
    }
    catch (const AssertException& e)
    {
        EXPECT_EQ("4096 >= fileName.size()", e.getExpression());
        EXPECT_EQ("static Halix::UString Halix::priv::FileLinux::getFileNamePath(const Halix::UString&)",
                  e.getFunction());
    }
}

TEST(FileTest, BasePathIsTheFolderOfTheRunningProgram)
{
    // A copy of a small program (with the library beside it, found through its $ORIGIN run path)
    // in a folder of its own, started from another working folder.
    const TempFolder temp;
    // The space and the "é" in the folder name check quoting and non-ASCII paths; the command
    // wraps the path in single quotes.
    const std::string folder = temp / "program folder é";
    std::filesystem::create_directory(folder);
    const std::filesystem::path library(HALIX_BASE_LIBRARY);
    std::filesystem::copy_file(HALIX_BASEPATH_PROBE, folder + "/probe");
    std::filesystem::copy_file(library, folder + "/" + library.filename().string());

    const std::string command = "cd / && '" + folder + "/probe'";
    // The pclose deleter closes the pipe if an assertion leaves the test early; release() before
    // the explicit pclose keeps it from being closed twice.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    ASSERT_TRUE(pipe);
    std::string output;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof(buffer), pipe.get()))
    {
        output.append(buffer, n);
    }
    EXPECT_EQ(0, pclose(pipe.release()));
    // The probe prints two lines, and each must be the copied program's folder with a trailing
    // slash, not the test's folder or the working folder "/".
    EXPECT_EQ(folder + "/\n" + folder + "/\n", output);
}

TEST(FileTest, BasePathIsCachedAndEndsInASlash)
{
    const UString first = File::getBasePath();
    const std::string path = first.c_str();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ('/', path.back());
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(first, File::getBasePath());
    // The preferences path is the same as the base path.
    EXPECT_EQ(first, File::getPreferencesPath());
}

// 4000 + 1 + 94 gives 4,095 bytes, so a readSymLink that cut the text at a smaller buffer would
// fail here.
TEST(FileTest, ReadsWholeSymbolicLinkTexts)
{
    const TempFolder temp;
    // 4095 bytes: the longest link text Linux stores.
    const std::string longTarget = std::string(4000, 'x') + "/" + std::string(94, 'y');
    std::filesystem::create_symlink(longTarget, temp / "long");
    std::filesystem::create_symlink("target.txt", temp / "short");

    EXPECT_EQ(longTarget, File::readSymLink(UString((temp / "long").c_str())).c_str());
    EXPECT_EQ(std::string("target.txt"), File::readSymLink(UString((temp / "short").c_str())).c_str());
}

// Reading a regular file as a link raises IoErrorException, with the path as its resource.
TEST(FileTest, ReadSymLinkOfAnythingElseRaises)
{
    const TempFolder temp;
    const std::string plain = temp.write("plain.txt", "x");
    try
    {
        File::readSymLink(UString(plain.c_str()));
        FAIL() << "no exception";
    }
    catch (const IoErrorException& e)
    {
        EXPECT_EQ("Cannot read given symbolic link", e.getMessage());
        EXPECT_EQ(plain, e.getResources());
    }
}

TEST(FileTest, MkdirCreatesOnlyWhatIsMissing)
{
    const TempFolder temp;
    temp.write("file.txt", "abc");
    struct Case
    {
        const char* name;
        std::string path;
        bool expected;
        bool folderAfterwards;
    };
    // mkdir returns true when the folder was made or a folder is already there, and also for an
    // existing regular file, which is left a file. With a missing parent it returns false and
    // creates no parents.
    const Case cases[] = {
        {"new folder", temp / "new", true, true},
        {"existing folder", temp.path, true, true},
        {"existing file stays a file", temp / "file.txt", true, false},
        {"missing parent", temp / "missing/child", false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, File::mkdir(UString(c.path.c_str()))) << c.name;
        EXPECT_EQ(c.folderAfterwards, std::filesystem::is_directory(c.path)) << c.name;
    }
    EXPECT_EQ("abc", readFile(temp / "file.txt"));
    // The new folder has every group and other permission bit clear.
    EXPECT_EQ(std::filesystem::perms::none,
              std::filesystem::status(temp / "new").permissions() &
                  (std::filesystem::perms::group_all | std::filesystem::perms::others_all));
}

// [ls]

class FileListTest : public ::testing::Test
{
protected:
    // Each entry falls under a different selection: a regular file, a hidden file, a non-UTF-8
    // name, a folder, a link to a folder, a dangling link and a socket.
    void SetUp() override
    {
        temp.write("file.txt", "f");
        temp.write(".hidden", "h");
        // Not UTF-8: listed like any other name.
        temp.write("bad\xff", "b");
        std::filesystem::create_directory(temp / "sub");
        std::filesystem::create_directory_symlink("sub", temp / "linkToSub");
        std::filesystem::create_symlink("nowhere", temp / "dangling");
        makeSocket(temp / "sock");
    }

    // Names go into a set, so the order ls returns does not matter.
    std::set<std::string> list(bool files, bool directories, bool hidden) const
    {
        std::set<std::string> names;
        for (const UString& name : File::ls(UString(temp.path.c_str()), files, directories, hidden))
        {
            names.insert(name.c_str());
        }
        return names;
    }

    TempFolder temp;
};

TEST_F(FileListTest, SelectsEntriesByKind)
{
    struct Case
    {
        const char* name;
        bool files;
        bool directories;
        bool hidden;
        std::set<std::string> expected;
    };
    // The socket is listed as a file. The link to a folder counts as a folder. The dangling link
    // is in no expected set, not even "everything". The hidden flag adds names starting with a
    // dot, "." and ".." among them, but those appear only when folders are also selected. With
    // both kinds off nothing is listed, even with hidden on.
    const Case cases[] = {
        {"files only", true, false, false, {"file.txt", "bad\xff", "sock"}},
        {"folders only, a link to a folder counts", false, true, false, {"sub", "linkToSub"}},
        {"everything visible", true, true, false, {"file.txt", "bad\xff", "sock", "sub", "linkToSub"}},
        {"everything", true, true, true, {".", "..", ".hidden", "file.txt", "bad\xff", "sock", "sub", "linkToSub"}},
        {"hidden files", true, false, true, {".hidden", "file.txt", "bad\xff", "sock"}},
        {"nothing", false, false, true, {}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, list(c.files, c.directories, c.hidden)) << c.name;
    }
}

// A regular file and a missing path both raise FileNotFoundException with the same message.
TEST_F(FileListTest, RaisesForWhatIsNoFolder)
{
    const std::string paths[] = {temp / "file.txt", temp / "missing"};
    for (const std::string& path : paths)
    {
        try
        {
            File::ls(UString(path.c_str()), true, true, true);
            ADD_FAILURE() << "no exception for " << path;
        }
        catch (const FileNotFoundException& e)
        {
            EXPECT_EQ("Cannot open directory", e.getMessage());
            EXPECT_EQ(path, e.getResources());
        }
    }
}

// Three rounds of a full listing and a failed one; an unchanged descriptor count shows the folder
// is closed on both the success and the failure path.
TEST_F(FileListTest, ClosesItsFolder)
{
    const size_t before = openDescriptorCount();
    for (int i = 0; i < 3; ++i)
    {
        list(true, true, true);
        EXPECT_THROW(File::ls(UString((temp / "missing").c_str()), true, true, true), FileNotFoundException);
    }
    EXPECT_EQ(before, openDescriptorCount());
}

// [Whole files]

TEST(FileTest, ExistsWhenItCanBeOpenedForReading)
{
    // A folder counts as existing.
    const TempFolder temp;
    EXPECT_TRUE(File::exists(temp.write("a.txt", "a")));
    EXPECT_TRUE(File::exists(UString(temp.path.c_str())));
    EXPECT_FALSE(File::exists(std::string(temp / "missing")));
    // Asked of the file system only: opening a FIFO to find out would wait for a writer.
    ASSERT_EQ(0, mkfifo((temp / "fifo").c_str(), 0600));
    EXPECT_TRUE(File::exists(std::string(temp / "fifo")));
    // Root can read a file whatever its mode, so the write-only (0200) case runs only for another
    // user, where exists returns false.
    if (geteuid() != 0)
    {
        const std::string locked = temp.write("locked.txt", "x");
        chmod(locked.c_str(), 0200);
        EXPECT_FALSE(File::exists(locked));
    }
}

TEST(FileTest, GetSizeMeasuresRegularFilesOnly)
{
    const TempFolder temp;
    temp.write("empty", "");
    temp.write("five", "12345");
    std::filesystem::create_symlink("five", temp / "linkToFive");
    ASSERT_EQ(0, mkfifo((temp / "fifo").c_str(), 0600));

    struct Case
    {
        const char* name;
        std::string path;
        int64_t expected; // -1: raises
    };
    // A link is followed, so its size is the target's 5 bytes. A folder and a FIFO raise the same
    // "non-existing file" exception as a missing path, with the path in quotes.
    const Case cases[] = {
        {"empty file", temp / "empty", 0},
        {"file", temp / "five", 5},
        {"link to a file", temp / "linkToFive", 5},
        {"missing", temp / "missing", -1},
        // Neither may be opened: a folder reads as a 9.2e18-byte file, a FIFO blocks.
        {"folder", temp.path, -1},
        {"FIFO", temp / "fifo", -1},
    };
    for (const Case& c : cases)
    {
        if (c.expected >= 0)
        {
            EXPECT_EQ(c.expected, File::getSize(c.path)) << c.name;
            continue;
        }
        try
        {
            File::getSize(UString(c.path.c_str()));
            ADD_FAILURE() << "no exception: " << c.name;
        }
        catch (const FileNotFoundException& e)
        {
            EXPECT_EQ("Cannot get size of non-existing file: \"" + c.path + "\"", e.getMessage()) << c.name;
            EXPECT_EQ(c.path, e.getResources()) << c.name;
            EXPECT_EQ("static int64_t Halix::priv::FileLinux::getSize(const char*)", e.getFunction()) << c.name;
        }
    }
}

TEST(FileTest, LoadBytesGivesExactlyTheFileBytes)
{
    const TempFolder temp;
    const std::string content("a\0b\xff", 4);
    // Presetting size to 99 catches a loader that leaves it untouched. The returned array belongs
    // to the caller and is freed with delete[] through unique_ptr<char[]>.
    size_t size = 99;
    std::unique_ptr<char[]> bytes(File::loadBytes(temp.write("data.bin", content), size));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(content, std::string(bytes.get(), size));

    size = 99;
    bytes.reset(File::loadBytes(UString(temp.write("empty", "").c_str()), size));
    // An empty file still gives a non-null buffer, with size 0.
    EXPECT_TRUE(bytes);
    EXPECT_EQ(0u, size);

    EXPECT_THROW(File::loadBytes((temp / "missing").c_str(), size), FileNotFoundException);
}

TEST(FileTest, SaveBytesReportsEveryFailure)
{
    const TempFolder temp;
    const std::string longer = temp.write("longer.txt", "0123456789");
    const char data[] = "abc";
    struct Case
    {
        const char* name;
        std::string path;
        bool expected;
    };
    // Only 3 bytes are written, not the array's final NUL. The longer file must end up exactly
    // "abc", which shows it is truncated, not overwritten in place.
    const Case cases[] = {
        {"new file", temp / "new.txt", true},
        {"truncates a longer file", longer, true},
        {"folder missing", temp / "missing/file.txt", false},
        // Opens and buffers fine; the bytes are refused only when the stream is flushed and closed.
        {"device that is always full", "/dev/full", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, File::saveBytes(c.path, data, 3)) << c.name;
        if (c.expected)
        {
            EXPECT_EQ("abc", readFile(c.path)) << c.name;
        }
    }
}

TEST(FileTest, EqualsComparesBytes)
{
    const TempFolder temp;
    const std::string abc = temp.write("abc", "abc");
    struct Case
    {
        const char* name;
        std::string other;
        bool expected;
    };
    // A file compared with itself is equal. The same size with other bytes, or another size, is
    // not. A missing file raises rather than returning false.
    const Case cases[] = {
        {"itself", abc, true},
        {"same bytes", temp.write("abc2", "abc"), true},
        {"same size, other bytes", temp.write("abd", "abd"), false},
        {"other size", temp.write("abcd", "abcd"), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, File::equals(abc, c.other)) << c.name;
    }
    EXPECT_THROW(File::equals(UString(abc.c_str()), UString((temp / "missing").c_str())), FileNotFoundException);
}

TEST(FileTest, RemoveDeletesFilesAndEmptyFolders)
{
    const TempFolder temp;
    std::filesystem::create_directory(temp / "empty");
    std::filesystem::create_directory(temp / "full");
    temp.write("full/x", "x");

    // remove returns false for a folder that is not empty and for a missing path.
    EXPECT_TRUE(File::remove(temp.write("a.txt", "a")));
    EXPECT_TRUE(File::remove(temp / "empty"));
    EXPECT_FALSE(File::remove(temp / "full"));
    EXPECT_FALSE(File::remove(temp / "missing"));
    EXPECT_FALSE(std::filesystem::exists(temp / "a.txt"));
}

TEST(FileTest, ReadsLittleEndianIntegers)
{
    // The integers are read little-endian: at offset 1, readUint16 takes 02 then 03, giving
    // 0x0302. readUint64 takes 02 through 08 and then ff, the last byte the highest, giving
    // 0xff08070605040302. readUint8 at offset 8 gives 0xff as an unsigned value.
    const char data[] = "\x01\x02\x03\x04\x05\x06\x07\x08\xff";
    EXPECT_EQ(0xffu, File::readUint8(data, 8));
    EXPECT_EQ(0x0302u, File::readUint16(data, 1));
    EXPECT_EQ(0x04030201u, File::readUint32(data, 0));
    EXPECT_EQ(0xff08070605040302ull, File::readUint64(data, 1));
}

// [Object]

TEST(FileTest, LoadToStringOpensAndClosesOnItsOwn)
{
    const TempFolder temp;
    const std::string path = temp.write("text.txt", std::string("a\0\r\nb", 5));
    // Built with a name only, the object is not open; loadToString opens the file, reads it and
    // closes it again.
    File file{UString(path.c_str())};
    UString text("old");

    EXPECT_TRUE(file.loadToString(text));
    // NUL, "\r" and "\n" come back as they are: no line-ending conversion and no stop at the first
    // NUL.
    EXPECT_EQ(std::wstring(L"a\0\r\nb", 5), charactersOf(text));
    EXPECT_FALSE(file.isOpen());
    // Closing forgot the name: a second load has nothing to open.
    EXPECT_EQ(UString(), file.getFileName());
    text = UString("kept");
    // A failed load leaves the caller's text unchanged.
    EXPECT_FALSE(file.loadToString(text));
    EXPECT_EQ(UString("kept"), text);
}

TEST(FileTest, LoadToStringOfAnOpenFileReadsFromTheStart)
{
    const TempFolder temp;
    const std::string path = temp.write("text.txt", "hello");
    File file;
    ASSERT_TRUE(file.open(UString("rb"), UString(path.c_str())));
    UString text;

    // Each load of an open object starts from the beginning, so the second one gives "hello"
    // again, not an empty text, and the object stays open with its name.
    EXPECT_TRUE(file.loadToString(text));
    EXPECT_TRUE(file.loadToString(text));
    EXPECT_EQ(UString("hello"), text);
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(UString(path.c_str()), file.getFileName());
}

TEST(FileTest, LoadToStringOfAnEmptyFile)
{
    const TempFolder temp;
    File file{UString(temp.write("empty.txt", "").c_str())};
    UString text("old");
    // An empty file gives an empty text in place of "old", and counts as a successful load.
    EXPECT_TRUE(file.loadToString(text));
    EXPECT_EQ(UString(), text);
}

TEST(FileTest, OpenAndCloseKeepNameAndStreamTogether)
{
    const TempFolder temp;
    const UString first(temp.write("first.txt", "first").c_str());
    const UString second(temp.write("second.txt", "second").c_str());
    const UString missing((temp / "missing.txt").c_str());

    File unnamed;
    // Opening with an empty name fails when the object has no name of its own to fall back on.
    EXPECT_FALSE(unnamed.open(UString("rb"), UString()));

    File closed(first);
    closed.close();
    EXPECT_EQ(first, closed.getFileName()) << "closing a closed object keeps its name";
    EXPECT_FALSE(closed.open(UString("rb"), missing));
    EXPECT_EQ(missing, closed.getFileName()) << "a failed open of a closed object keeps the new name";
    EXPECT_FALSE(closed.exists());

    File file;
    ASSERT_TRUE(file.open(UString("rb"), first));
    ASSERT_TRUE(file.open(UString("rb"), second));
    EXPECT_EQ(second, file.getFileName());
    // A failed re-open leaves the open object as it was: its stream and the name that belongs to it.
    EXPECT_FALSE(file.open(UString("rb"), missing));
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(second, file.getFileName());
    UString text;
    EXPECT_TRUE(file.loadToString(text));
    EXPECT_EQ(UString("second"), text);

    // An open object exists even when its file has gone.
    File::remove(second);
    // exists of an open object answers from its stream, not from the file system.
    EXPECT_TRUE(file.exists());
    // changeFileName closes the stream and takes the new name; exists then answers for that path.
    file.changeFileName(first);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(first, file.getFileName());
    EXPECT_TRUE(file.exists());
    // An empty name reopens the stored name; closing an object that was open clears its name.
    ASSERT_TRUE(file.open(UString("rb"), UString()));
    file.close();
    EXPECT_EQ(UString(), file.getFileName());
}
