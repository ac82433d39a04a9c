// Scripts compiled ahead on another thread: handed out once, only for the file as it was compiled,
// a compile's failure handed out in its place.

#include "frostane2022/PreparedScripts.h"

#include <Halix/System/Exceptions.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace Halix {
namespace {

// Checks a static cache that compiles a script file ahead of time, possibly on another thread, and
// hands the result out through take. Entries are keyed by file path. take returns the script or
// null, rethrows a stored compile failure, and gives each entry out at most once; a file changed
// after prepare gets nothing. The fixture writes its files into a folder named after the process
// id and forgets its entry on teardown, because the cache outlives each test. This constant is the
// function name passed to prepare and to call, and a compile failure carries it back.
constexpr const char* function = "PreparedScriptsTest";

class PreparedScriptsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(folder);
        write("fill.js", "function (t, fb, first) { fb[0] = 7; }");
    }
    void TearDown() override
    {
        // Drops any entry a test left untaken, so that the next test's prepare starts afresh.
        PreparedScripts::forget(path("fill.js"));
        std::filesystem::remove_all(folder);
    }

    UString path(const std::string& name) const { return UString((folder / name).string().c_str()); }
    void write(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("halix-prepared-scripts-" + std::to_string(getpid()));
};

TEST_F(PreparedScriptsTest, AScriptCompiledOnAWorkerRunsOnTheTakingThreadOnce)
{
    // The worker is joined before take, so the script is compiled on one thread and run on
    // another.
    std::thread worker([this] { PreparedScripts::prepare(path("fill.js"), function); });
    worker.join();

    // Another spelling of the same file.
    std::unique_ptr<EgaJsScript> script = PreparedScripts::take(path("./fill.js"));
    ASSERT_TRUE(script);
    uint8_t framebuffer[4] = {};
    script->attach(framebuffer, sizeof(framebuffer));
    script->call(0.0, true, function);
    EXPECT_EQ(7, framebuffer[0]);
    // The first take consumed the entry.
    EXPECT_FALSE(PreparedScripts::take(path("fill.js")));
}

TEST_F(PreparedScriptsTest, AFileWrittenAfterItsCompileIsNotHandedTheOldScript)
{
    PreparedScripts::prepare(path("fill.js"), function);
    // Another length, so that the change shows whatever the clock's resolution.
    write("fill.js", "function (t, fb, first) { fb[0] = 12; }");
    // The rewritten text differs in length, so the file no longer matches what was compiled and
    // take returns null.
    EXPECT_FALSE(PreparedScripts::take(path("fill.js")));
}

TEST_F(PreparedScriptsTest, ACompileFailureIsHandedOutInPlaceOfTheScriptOnce)
{
    write("fill.js", "function (t, fb) { fb[0] = ; }");
    PreparedScripts::prepare(path("fill.js"), function);
    try {
        PreparedScripts::take(path("fill.js"));
        FAIL() << "the compile's failure was not handed out";
    } catch (const ErrorException& e) {
        EXPECT_EQ("Duktape JavaScript error", e.getMessage());
        EXPECT_EQ(function, e.getFunction());
        EXPECT_NE(std::string::npos, e.getResources().find("SyntaxError")) << e.getResources();
    }
    // A stored failure is also handed out only once.
    EXPECT_FALSE(PreparedScripts::take(path("fill.js")));
}

TEST_F(PreparedScriptsTest, AFileThatCannotBeReadKeepsNothing)
{
    // A directory with a .js name cannot be read as a file.
    std::filesystem::create_directories(folder / "folder.js");
    PreparedScripts::prepare(path("folder.js"), function);
    EXPECT_FALSE(PreparedScripts::take(path("folder.js")));
    PreparedScripts::prepare(path("missing.js"), function);
    EXPECT_FALSE(PreparedScripts::take(path("missing.js")));
}

} // namespace
} // namespace Halix
