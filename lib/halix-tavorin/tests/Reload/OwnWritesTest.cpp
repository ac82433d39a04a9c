// A change is the program's own only while the file is as its own write left it. The class is
// private to the library: its source is compiled in here.

#include "../src/Halix/Tavorin/Reload/OwnWrites.cpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace Halix {
namespace {

class OwnWritesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = std::filesystem::path(::testing::TempDir()) / ("OwnWritesTest-" + std::to_string(getpid()) + ".json");
        write("{}");
    }
    void TearDown() override { std::filesystem::remove(path); }
    void write(const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    UString file() const { return UString(path.string().c_str()); }

    std::filesystem::path path;
};

TEST_F(OwnWritesTest, OwnUntilTheFileChangesAgain)
{
    OwnWrites writes;
    EXPECT_FALSE(writes.isOwn(file()));
    writes.note(file(), true);
    EXPECT_TRUE(writes.isOwn(file()));
    // Someone else's write after it.
    write("{\"general\": {}}");
    EXPECT_FALSE(writes.isOwn(file()));
}

TEST_F(OwnWritesTest, UnwatchedOrMissingFileIsNeverOwn)
{
    OwnWrites writes;
    writes.note(file(), true);
    // Written again by the program while not watched: the earlier write no longer counts.
    writes.note(file(), false);
    EXPECT_FALSE(writes.isOwn(file()));

    writes.note(file(), true);
    std::filesystem::remove(path);
    EXPECT_FALSE(writes.isOwn(file()));
}

} // namespace
} // namespace Halix
