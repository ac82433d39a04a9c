// Which file a failed change is kept under, what clears it, and the strip's text. The class is
// private to the library: its source is compiled in here.

#include "../src/Halix/Tavorin/Reload/ReloadErrors.cpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace Halix {
namespace {

std::exception_ptr runtimeFailure(const char* message)
{
    return std::make_exception_ptr(std::runtime_error(message));
}

// "b.png" and "pics/b.png" are different files; the demo names them as relative paths.
void noteErrorDemoFiles(ReloadErrors& errors)
{
    errors.noteSpelling("b.png", "/demo/b.png");
    errors.noteSpelling("pics/b.png", "/demo/pics/b.png");
    errors.noteSpelling("shader.frag", "/demo/shader.frag");
}

TEST(ReloadErrorsTest, ErrorIsKeptForTheFileItNamesUntilThatFileOrItsCauseLoads)
{
    struct Case
    {
        const char* message;
        const char* cause;
        const char* clearedBy;
        bool cleared;
    };
    const Case cases[] = {
        // The longest name found wins: the error is pics/b.png's, not b.png's.
        {"cannot decode pics/b.png", "", "/demo/b.png", false},
        {"cannot decode pics/b.png", "", "/demo/pics/b.png", true},
        // Also found by its canonical name.
        {"cannot decode /demo/b.png", "", "/demo/b.png", true},
        // A message naming no known file is kept for the fallback (the demo file here)...
        {"out of memory", "", "/demo/demo.json", true},
        {"out of memory", "", "/demo/b.png", false},
        // ... and goes with the change that caused it too.
        {"shader.frag: 3: syntax error", "/demo/other.vert", "/demo/other.vert", true},
        {"shader.frag: 3: syntax error", "/demo/other.vert", "/demo/shader.frag", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.message) + " cleared by " + c.clearedBy);
        ReloadErrors errors;
        noteErrorDemoFiles(errors);
        errors.set("/demo/demo.json", c.message, c.cause);
        ASSERT_TRUE(errors.hasErrors());
        errors.clear(c.clearedBy);
        EXPECT_EQ(!errors.hasErrors(), c.cleared);
        EXPECT_EQ(std::string(errors.getText().c_str()), c.cleared ? "" : c.message);
    }
}

TEST(ReloadErrorsTest, OneErrorPerFileOneLineEach)
{
    ReloadErrors errors;
    noteErrorDemoFiles(errors);
    errors.set("/demo/demo.json", "cannot decode b.png", "");
    errors.set("/demo/demo.json", "shader.frag: 1: first", "");
    // A newer failure of the same file takes the place of the older one.
    errors.set("/demo/demo.json", "shader.frag: 2: second", "");
    EXPECT_EQ(std::string(errors.getText().c_str()), "cannot decode b.png\nshader.frag: 2: second");
    errors.clearFiles();
    EXPECT_FALSE(errors.hasErrors());
    EXPECT_EQ(std::string(errors.getText().c_str()), "");
}

TEST(ReloadErrorsTest, FailureTextLeadsWithTheFileUnlessItNamesIt)
{
    const UString file("/demo/shader.frag");
    EXPECT_EQ(std::string(ReloadErrors::failureText(file, runtimeFailure("syntax error\n")).c_str()),
              "/demo/shader.frag: syntax error");
    EXPECT_EQ(std::string(ReloadErrors::failureText(file, runtimeFailure("/demo/shader.frag: 3: syntax error")).c_str()),
              "/demo/shader.frag: 3: syntax error");
}

} // namespace
} // namespace Halix
