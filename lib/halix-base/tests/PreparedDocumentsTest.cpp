// JSON files parsed ahead on another thread: the next load of the unchanged file takes the tree,
// and only that load.

#include <Halix/System/PreparedDocuments.h>

#include <Halix/System/JSONValue.h>
#include <Halix/System/JsonHelper.h>
#include <Halix/System/JsonPath.h>

#include <gtest/gtest.h>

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

} // namespace
