// JSON files parsed ahead on another thread: the next load of the unchanged file takes the tree,
// and only that load.

#include <Halix/System/PreparedDocuments.h>

#include <Halix/System/JSONValue.h>
#include <Halix/System/JsonHelper.h>
#include <Halix/System/JsonPath.h>

#include "support/MeasuredChild.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using namespace Halix;

namespace {

class PreparedDocumentsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(folder);
        std::ofstream(file) << R"({"name": "first"})";
    }
    void TearDown() override
    {
        PreparedDocuments::forget(file.c_str());
        std::filesystem::remove_all(folder);
    }

    // Parsed on another thread, as live reload does.
    bool prepareElsewhere() const
    {
        bool prepared = false;
        std::thread([&] { prepared = PreparedDocuments::prepare(file.c_str()); }).join();
        return prepared;
    }

    UString loadedName() const
    {
        const JsonPath root = JsonHelper::loadAndParse(file.c_str());
        const UString name = root.readString("name", true, "");
        JsonHelper::free(root);
        return name;
    }

    const std::string folder =
        (std::filesystem::temp_directory_path() / ("prepared-documents-" + std::to_string(getpid()))).string();
    const std::string file = folder + "/demo.json";
};

TEST_F(PreparedDocumentsTest, TheNextLoadOfTheUnchangedFileTakesTheTreeParsedAhead)
{
    ASSERT_TRUE(prepareElsewhere());
    EXPECT_EQ(UString("first"), loadedName());
    EXPECT_EQ(nullptr, PreparedDocuments::take(file.c_str())) << "the load did not take it";

    // Saved again after it was parsed: the load reads the file as it is.
    ASSERT_TRUE(prepareElsewhere());
    std::ofstream(file) << R"({"name": "second, and longer"})";
    EXPECT_EQ(UString("second, and longer"), loadedName());

    std::ofstream(file) << R"({"name": )";
    EXPECT_FALSE(prepareElsewhere());
    EXPECT_EQ(nullptr, PreparedDocuments::take(file.c_str()));
}

#if !defined(__SANITIZE_ADDRESS__)
// (The address sanitizer reserves terabytes of address space: a limit on it stops the sanitizer.)
// Memory running out while a file is parsed ahead (a limit on the address space) leaves the file to
// the load, which says why, instead of ending the program from a worker thread.
TEST_F(PreparedDocumentsTest, MemoryRunningOutLeavesTheFileToTheLoad)
{
    {
        std::ofstream out(file, std::ios::binary);
        out << '[';
        for (int i = 0; i < 5 * 1000 * 1000; ++i)
            out << (i > 0 ? ",0" : "0");
        out << ']';
    }
    const HalixTest::MeasuredRun run = HalixTest::runMeasured([this]() -> std::string {
        // Room for the text, a thread and a little more, not for a tree of about 160 MB.
        const auto room = static_cast<rlim_t>(HalixTest::statusKilobytes("VmSize") + 64 * 1024) * 1024;
        const rlimit limit{room, room};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            return "no limit";
        return prepareElsewhere() ? "prepared" : "left to the load";
    });
    EXPECT_EQ(run.outcome, "left to the load");
}
#endif

} // namespace
