#include <Halix/System/JsonHelper.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/FileReader.h>
#include <Halix/System/JSON.h>

#include "support/MeasuredChild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Halix::UString;
namespace JsonHelper = Halix::JsonHelper;

// A fresh folder per test, removed afterwards.
class JsonHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "halix-json-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(folder, ignored);
    }

    std::string path(const std::string& name) const { return (folder / name).string(); }

    // An array of `millions` million and one zeros: 2 bytes of text a number.
    void writeNumbers(const std::string& name, int millions) const
    {
        std::ofstream out(path(name), std::ios::binary);
        std::string million;
        for (int i = 0; i < 1000000; ++i)
            million += "0,";
        out << '[';
        for (int i = 0; i < millions; ++i)
            out << million;
        out << "0]";
    }

    void writeFile(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(path(name), std::ios::binary);
        out << bytes;
    }

    static std::string readFile(const std::string& fileName)
    {
        std::ifstream in(fileName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::vector<std::string> folderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
};

std::unique_ptr<JSONValue> smallTree()
{
    JSONObject inner{{L"c", new JSONValue(true)}};
    JSONObject root{{L"a", new JSONValue(JSONArray{new JSONValue(1), new JSONValue(2)})},
                    {L"b", new JSONValue(inner)}};
    return std::make_unique<JSONValue>(root);
}

TEST_F(JsonHelperTest, LoadGivesTheRootPathOfTheFile)
{
    writeFile("demo.json", "{\"name\": \"a\xc3\xb1o\", \"list\": [1, 2]}");
    const UString fileName(path("demo.json").c_str());
    const Halix::JsonPath root = JsonHelper::loadAndParse(fileName);
    ASSERT_NE(root.value, nullptr);
    EXPECT_EQ(root.currentPath, UString("root"));
    EXPECT_EQ(root.fileName, fileName);
    EXPECT_EQ(root.value->Child(L"name")->AsString(), L"a\u00f1o");
    EXPECT_EQ(root.value->Child(L"list")->CountChildren(), 2u);
    JsonHelper::free(root);
}

TEST_F(JsonHelperTest, LoadAcceptsScalars)
{
    writeFile("number.json", " 42\n");
    Halix::JsonPath number = JsonHelper::loadAndParse(path("number.json").c_str());
    ASSERT_TRUE(number.value->IsNumber());
    EXPECT_EQ(number.value->AsNumber(), 42.0);
    JsonHelper::free(number);
}

TEST_F(JsonHelperTest, LoadOfAMissingFileThrowsFileNotFound)
{
    const std::string fileName = path("missing.json");
    try {
        JsonHelper::loadAndParse(fileName.c_str());
        FAIL() << "no exception";
    } catch (const Halix::FileNotFoundException& e) {
        EXPECT_EQ(e.getComponent(), "halix-base");
        EXPECT_EQ(e.getMessage(), "Cannot find JSON file!");
        EXPECT_EQ(e.getResources(), fileName);
        EXPECT_EQ(e.getFunction(), "Halix::JsonPath Halix::JsonHelper::loadAndParse(const Halix::UString&)");
        EXPECT_EQ(e.getFileName(), "lib/halix-base/src/Halix/System/JsonHelper.cpp");
    }
}

struct UnparsableCase {
    const char* name;
    std::string bytes;
    // Where the text stops being JSON, as the resources name it after the file.
    const char* position;
    std::string message = "Failed to parse JSON structure! Check against JSON lint.";
};

void PrintTo(const UnparsableCase& c, std::ostream* os)
{
    *os << c.name;
}

class JsonHelperUnparsableTest : public JsonHelperTest, public ::testing::WithParamInterface<UnparsableCase> {};

TEST_P(JsonHelperUnparsableTest, LoadThrowsIllegalFormat)
{
    writeFile("bad.json", GetParam().bytes);
    const std::string fileName = path("bad.json");
    try {
        JsonHelper::loadAndParse(fileName.c_str());
        FAIL() << "no exception";
    } catch (const Halix::IllegalFormatException& e) {
        EXPECT_EQ(e.getComponent(), "halix-base");
        EXPECT_EQ(e.getMessage(), GetParam().message);
        EXPECT_EQ(e.getResources(), fileName + ": " + GetParam().position);
    }
}

INSTANTIATE_TEST_SUITE_P(
    JsonHelperTest, JsonHelperUnparsableTest,
    ::testing::Values(UnparsableCase{"Empty", "", "line 1, column 1"},
                      UnparsableCase{"Blank", " \r\n\t", "line 2, column 2"},
                      UnparsableCase{"Malformed", "{\"a\": }", "line 1, column 7"},
                      UnparsableCase{"TrailingText", "{} {}", "line 1, column 4"},
                      UnparsableCase{"Latin1Byte", "[\"\xf1\"]", "line 1, column 3"},
                      UnparsableCase{"ByteOrderMark", "\xef\xbb\xbf[]", "line 1, column 1"},
                      UnparsableCase{"NulFirst", std::string("\0[]", 3), "line 1, column 1"},
                      // What follows a NUL would be lost by every save of the file.
                      UnparsableCase{"NulAfterTheValue", std::string("[\"x\"]\0 not json", 15), "line 1, column 6"},
                      UnparsableCase{"NulInAString", std::string("[\"x\0y\"]", 7), "line 1, column 4"},
                      // Lines counted at line feeds, columns in characters, not bytes.
                      UnparsableCase{"LaterLine", "{\n  \"\xc3\xa4\": [1,\n   2,,]\n}", "line 3, column 6"},
                      UnparsableCase{"CutShort", "{\"a\": [1, 2", "line 1, column 12"},
                      // Told apart from a malformed text: the limit, at the group that passes it.
                      UnparsableCase{"NestedTooDeep", std::string(3000, '[') + std::string(3000, ']'),
                                     "line 1, column 513",
                                     "Failed to parse JSON structure: arrays and objects are nested more than 512 "
                                     "deep!"}),
                         [](const ::testing::TestParamInfo<UnparsableCase>& info) {
                             return std::string(info.param.name);
                         });

// A number beyond the range of doubles is a mistake of the file, named by its path, not an infinity;
// one below the range is 0.
TEST_F(JsonHelperTest, ANumberThatOverflowsIsRefusedWithItsPath)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"({"general": {"duration": 1e400}})", "root.general.duration"},
        {R"({"a": [0, {"b": [1, -1e400]}]})", "root.a[1].b[1]"},
        {"[1e309]", "root[0]"},
    };
    for (const auto& [text, memberPath] : cases) {
        SCOPED_TRACE(text);
        writeFile("big.json", text);
        const std::string fileName = path("big.json");
        try {
            JsonHelper::free(JsonHelper::loadAndParse(fileName.c_str()));
            ADD_FAILURE() << "no exception";
        } catch (const Halix::IllegalFormatException& e) {
            EXPECT_EQ(e.getMessage(), std::string("Number out of range in field \"") + memberPath +
                                          "\"! A number's size is at most about 1.8e308.");
            EXPECT_EQ(e.getResources(), fileName);
        }
    }
    writeFile("small.json", R"({"tiny": 1e-400})");
    const JsonPath root = JsonHelper::loadAndParse(path("small.json").c_str());
    EXPECT_EQ(root.readNumberd("tiny", true, 1.0), 0.0);
    JsonHelper::free(root);
}

// Nothing but a regular file of at most 256 MB is read: a FIFO would block the open, /dev/zero would be
// read until memory runs out, a folder used to be reported as malformed text.
TEST_F(JsonHelperTest, LoadRefusesWhatIsNoTextFileOfAtMostTheLimit)
{
    fs::create_directory(path("folder.json"));
    ASSERT_EQ(mkfifo(path("fifo.json").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", path("zero.json"));
    // Sparse: the size is refused before a byte is read.
    writeFile("huge.json", "");
    fs::resize_file(path("huge.json"), std::uintmax_t(Halix::FileReader::maxTextFileSize) + 1);
    struct Case {
        const char* file;
        bool notFound; // FileNotFoundException, else IoErrorException
        std::string message;
    };
    const Case cases[] = {
        {"folder.json", true, "Cannot read JSON file: it is a folder"},
        {"fifo.json", true, "Cannot read JSON file: it is not a regular file"},
        {"zero.json", true, "Cannot read JSON file: it is not a regular file"},
        {"huge.json", false, "Cannot read JSON file: it is 268435457 bytes, more than the 268435456 (256 MB) allowed"},
    };
    for (const Case& c : cases) {
        try {
            JsonHelper::loadAndParse(path(c.file).c_str());
            ADD_FAILURE() << "no exception: " << c.file;
        } catch (const Halix::FileNotFoundException& e) {
            EXPECT_TRUE(c.notFound) << c.file;
            EXPECT_EQ(e.getMessage(), c.message);
            EXPECT_EQ(e.getResources(), path(c.file));
        } catch (const Halix::IoErrorException& e) {
            EXPECT_FALSE(c.notFound) << c.file;
            EXPECT_EQ(e.getMessage(), c.message);
            EXPECT_EQ(e.getResources(), path(c.file));
        }
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// (Under the address sanitizer every node takes a padded heap block: the figure tells nothing, and
// building half a gigabyte of them takes several times that.)
// A text of one-digit numbers costs 16 times its size as a tree: 40 MB of it, well within the
// bound for text, would take 610 MB. The tree is counted while it is built and refused at the
// bound, with the bound and the whole text's estimated cost, so that the parse takes at most its
// text and the bound.
TEST_F(JsonHelperTest, ATreeBeyondItsBoundIsRefusedWhileItIsBuilt)
{
    writeNumbers("numbers.json", 20);
    const auto textBytes = static_cast<long>(fs::file_size(path("numbers.json")));
    const HalixTest::MeasuredRun run = HalixTest::runMeasured([&]() -> std::string {
        try {
            JsonHelper::free(JsonHelper::loadAndParse(path("numbers.json").c_str()));
            return "loaded";
        } catch (const Halix::IoErrorException& e) {
            return e.getMessage() + " | " + e.getResources();
        }
    });
    EXPECT_EQ(run.outcome, "Cannot read JSON file: its tree would take about 610 MB (16 times its " +
                               std::to_string(textBytes) + " bytes of text), more than the 512 MB allowed | " +
                               path("numbers.json"));
    EXPECT_LT(run.peakGrowthKb, 2 * (long(JsonHelper::maxTreeBytes >> 10) + textBytes / 1024));
}
#endif

#if !defined(__SANITIZE_ADDRESS__)
// A string of 136 million characters takes 544 MB in the tree (4 bytes a character): it is refused
// before that copy is made, so reading the file takes its text and little more. (It took its text
// and the copy, 680 MB, before the refusal.)
TEST_F(JsonHelperTest, AStringBeyondTheTreeBoundIsRefusedBeforeItIsCopied)
{
    const std::string characters(136 * 1000 * 1000, 'a');
    const struct {
        const char* name;
        std::string start;
    } cases[] = {{"plain", "\"a"}, {"with an escape", "\"\\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::ofstream out(path("string.json"), std::ios::binary);
            out << "{\"format\": " << c.start << characters << "\"}";
        }
        const auto textBytes = static_cast<long>(fs::file_size(path("string.json")));
        const HalixTest::MeasuredRun run = HalixTest::runMeasured([&]() -> std::string {
            try {
                JsonHelper::free(JsonHelper::loadAndParse(path("string.json").c_str()));
                return "loaded";
            } catch (const Halix::IoErrorException& e) {
                return e.getMessage();
            }
        });
        EXPECT_EQ(run.outcome.rfind("Cannot read JSON file: its tree would take about 5", 0), 0u) << run.outcome;
        EXPECT_LT(run.peakGrowthKb, textBytes / 1024 + 64 * 1024);
    }
}
#endif

TEST_F(JsonHelperTest, SaveWritesExactlyTheText)
{
    const auto tree = smallTree();
    JsonHelper::saveToFile(path("pretty.json").c_str(), tree.get(), true);
    EXPECT_EQ(readFile(path("pretty.json")), "{\n  \"a\": [\n    1,2\n  ],\n  \"b\": {\n    \"c\": true\n  }\n}");
    JsonHelper::saveToFile(path("compact.json").c_str(), tree.get(), false);
    EXPECT_EQ(readFile(path("compact.json")), "{\"a\": [1,2],\n\"b\": {\"c\": true}}");

    // Non-ASCII text is saved as its escape, never as UTF-8 bytes.
    JSONValue text(L"caf\u00e9 \U0001F600");
    JsonHelper::saveToFile(path("text.json").c_str(), &text, true);
    EXPECT_EQ(readFile(path("text.json")), "\"caf\\u00E9 \\uF600\"");
    EXPECT_EQ(folderEntries().size(), 3u);  // no temporaries left behind
}

TEST_F(JsonHelperTest, SaveReplacesALongerFileAndKeepsItsPermissions)
{
    writeFile("demo.json", std::string(10000, ' ') + "[]");
    ASSERT_EQ(chmod(path("demo.json").c_str(), 0640), 0);
    JSONValue number(7);
    JsonHelper::saveToFile(path("demo.json").c_str(), &number, true);
    EXPECT_EQ(readFile(path("demo.json")), "7");
    struct stat info;
    ASSERT_EQ(stat(path("demo.json").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(JsonHelperTest, SavedFilesLoadBackToTheSameTree)
{
    JSONObject members{{L"text", new JSONValue(L"\u00f1\t\"q\"\\ \xD83D\xDE00")},
                       {L"numbers", new JSONValue(JSONArray{new JSONValue(0.5), new JSONValue(-0.0)})},
                       {L"nested", new JSONValue(JSONObject{{L"", new JSONValue()}})}};
    const JSONValue tree(members);
    for (bool pretty : {true, false}) {
        const UString fileName(path("round.json").c_str());
        JsonHelper::saveToFile(fileName, const_cast<JSONValue*>(&tree), pretty);
        Halix::JsonPath root = JsonHelper::loadAndParse(fileName);
        EXPECT_EQ(root.value->Stringify(pretty), tree.Stringify(pretty));
        EXPECT_EQ(root.value->Child(L"text")->AsString(), tree.AsObject().at(L"text")->AsString());
        JsonHelper::free(root);
    }
}

// Each case makes the save fail in another step; the exception names the file and nothing of
// the attempt is left behind.
struct SaveFailureCase {
    const char* name;
    const char* target;  // relative to the test folder
    const char* reason;
};

void PrintTo(const SaveFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class JsonHelperSaveFailureTest : public JsonHelperTest, public ::testing::WithParamInterface<SaveFailureCase> {};

TEST_P(JsonHelperSaveFailureTest, ThrowsIoErrorAndLeavesNothing)
{
    writeFile("plain", "old");
    fs::create_directory(path("folder"));
    writeFile("folder/inside", "x");
    const std::vector<std::string> before = folderEntries();

    const std::string fileName = path(GetParam().target);
    const auto tree = smallTree();
    try {
        JsonHelper::saveToFile(fileName.c_str(), tree.get(), true);
        FAIL() << "no exception";
    } catch (const Halix::IoErrorException& e) {
        EXPECT_EQ(e.getComponent(), "halix-base");
        EXPECT_EQ(e.getMessage(), std::string("Cannot save JSON file: ") + GetParam().reason);
        EXPECT_EQ(e.getResources(), fileName);
        EXPECT_EQ(e.getFunction(), "void Halix::JsonHelper::saveToFile(const Halix::UString&, JSONValue*, bool)");
    }
    EXPECT_EQ(folderEntries(), before);
    EXPECT_EQ(readFile(path("plain")), "old");
    EXPECT_EQ(readFile(path("folder/inside")), "x");
}

INSTANTIATE_TEST_SUITE_P(
    JsonHelperTest, JsonHelperSaveFailureTest,
    ::testing::Values(SaveFailureCase{"MissingFolder", "nowhere/demo.json", "no such file or directory"},
                      SaveFailureCase{"FolderIsAFile", "plain/demo.json", "not a directory"},
                      SaveFailureCase{"TargetIsAFolder", "folder", "is a directory"}),
    [](const ::testing::TestParamInfo<SaveFailureCase>& info) { return std::string(info.param.name); });

// A write that fails half-way (here: the file size limit) must not cost the previous file.
TEST_F(JsonHelperTest, FailedWriteKeepsThePreviousFile)
{
    writeFile("demo.json", "{\"previous\": true}");
    JSONArray items;
    for (int i = 0; i < 10000; ++i) {
        items.push_back(new JSONValue(L"some text to make the file larger than the limit"));
    }
    const JSONValue large(items);

    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    limited.rlim_cur = 4096;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::string message;
    try {
        JsonHelper::saveToFile(path("demo.json").c_str(), const_cast<JSONValue*>(&large), false);
    } catch (const Halix::IoErrorException& e) {
        message = e.getMessage();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(message, "Cannot save JSON file: file too large");
    EXPECT_EQ(readFile(path("demo.json")), "{\"previous\": true}");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"demo.json"});
}

// Permission bits stop nobody running as root, so under root the save runs in a child process
// that has given up root for an unprivileged user.
TEST_F(JsonHelperTest, SaveIntoAReadOnlyFolderKeepsThePreviousFile)
{
    writeFile("demo.json", "[1]");
    ASSERT_EQ(chmod(path("demo.json").c_str(), 0644), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const std::string fileName = path("demo.json");
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
                std::_Exit(2);
            }
            JSONValue value(2);
            try {
                JsonHelper::saveToFile(fileName.c_str(), &value, true);
            } catch (const Halix::IoErrorException&) {
                std::_Exit(readFile(fileName) == "[1]" ? 0 : 3);
            }
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"demo.json"});
}

// A file without read permission, or in a folder that cannot be searched, is there: it says the
// system's reason instead of "Cannot find JSON file!". Run as an unprivileged user, as above.
TEST_F(JsonHelperTest, LoadSaysWhyAFileThatIsThereCannotBeRead)
{
    writeFile("unreadable.json", "[1]");
    fs::create_directory(path("closed"));
    writeFile("closed/hidden.json", "[1]");
    ASSERT_EQ(chmod(path("unreadable.json").c_str(), 0), 0);
    ASSERT_EQ(chmod(path("closed").c_str(), 0700), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    const std::string files[] = {path("unreadable.json"), path("closed/hidden.json")};
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
                std::_Exit(2);
            }
            int failures = 0;
            for (const std::string& file : files) {
                try {
                    JsonHelper::loadAndParse(file.c_str());
                    ++failures;
                } catch (const Halix::FileNotFoundException& e) {
                    if (e.getMessage() != "Cannot read JSON file: Permission denied") {
                        std::fprintf(stderr, "%s: %s\n", file.c_str(), e.getMessage().c_str());
                        ++failures;
                    }
                }
            }
            std::_Exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
}

// A save through a symbolic link (relative, absolute, a link to a link) replaces the file it leads
// to, beside that file; the link stays a link.
TEST_F(JsonHelperTest, SaveThroughALinkReplacesTheLinkedFile)
{
    fs::create_directory(path("real"));
    writeFile("real/demo.json", "[1]");
    ASSERT_EQ(chmod(path("real/demo.json").c_str(), 0640), 0);
    fs::create_symlink("real/demo.json", path("relative.json"));
    fs::create_symlink(path("real/demo.json"), path("absolute.json"));
    fs::create_symlink("relative.json", path("chained.json"));
    int round = 0;
    for (const char* link : {"relative.json", "absolute.json", "chained.json"}) {
        const std::string text = "[" + std::to_string(++round) + "0]";
        JsonHelper::saveTextToFile(path(link).c_str(), text);
        EXPECT_TRUE(fs::is_symlink(path(link))) << link;
        EXPECT_EQ(readFile(path("real/demo.json")), text) << link;
    }
    EXPECT_EQ(fs::status(path("real/demo.json")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"absolute.json", "chained.json", "real", "relative.json"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(path("real")), fs::directory_iterator()), 1);
}

// A file without write permission is the author's protection: it is refused even where the
// folder would allow replacing it (and for root).
TEST_F(JsonHelperTest, AReadOnlyFileIsNeverReplaced)
{
    writeFile("demo.json", "[1]");
    ASSERT_EQ(chmod(path("demo.json").c_str(), 0444), 0);
    fs::create_symlink("demo.json", path("link.json"));
    for (const char* name : {"demo.json", "link.json"}) {
        try {
            JsonHelper::saveTextToFile(path(name).c_str(), "[2]");
            ADD_FAILURE() << name << ": no exception";
        } catch (const Halix::IoErrorException& e) {
            EXPECT_EQ(e.getMessage(), "Cannot save JSON file: the file is read-only") << name;
            EXPECT_EQ(e.getResources(), path(name));
        }
    }
    EXPECT_EQ(readFile(path("demo.json")), "[1]");
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"demo.json", "link.json"}));
}

TEST_F(JsonHelperTest, FreeOfAPathWithoutValueDoesNothing)
{
    JsonHelper::free(Halix::JsonPath());
    JsonHelper::free(Halix::JsonPath(nullptr, "root", "x.json"));
}

#if !defined(__SANITIZE_ADDRESS__)
// (The address sanitizer reserves terabytes of address space: a limit on it stops the sanitizer.)
// A process allowed less memory than a tree within its bound needs (a limit on its address space,
// as a container or `ulimit -v` gives) runs out while the tree is built: that is the file's error,
// naming it, not a std::bad_alloc that ends the program.
TEST_F(JsonHelperTest, MemoryRunningOutWhileATreeIsBuiltIsTheFilesError)
{
    writeNumbers("numbers.json", 10);
    const HalixTest::MeasuredRun run = HalixTest::runMeasured([&]() -> std::string {
        // Room for the text and a little more, not for its tree of about 300 MB.
        const auto room = static_cast<rlim_t>(HalixTest::statusKilobytes("VmSize") + 64 * 1024) * 1024;
        const rlimit limit{room, room};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            return "no limit";
        try {
            JsonHelper::free(JsonHelper::loadAndParse(path("numbers.json").c_str()));
            return "loaded";
        } catch (const Halix::MemoryAllocationFailedException& e) {
            return e.getMessage() + " | " + e.getResources();
        } catch (const std::bad_alloc&) {
            return "std::bad_alloc";
        }
    });
    EXPECT_EQ(run.outcome, "Cannot read JSON file: not enough memory for its tree | " + path("numbers.json"));
}
#endif

}  // namespace
