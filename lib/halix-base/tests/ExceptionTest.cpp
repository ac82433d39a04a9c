/*
 * Checks the exception family's rendered text and accessors, AssertException with its extra
 * expression field, the assertionFailed function and the HALIX_ASSERT macros. Each exception
 * renders as indented "Key: value" lines. Type, Component, and an Origin line followed by an "at"
 * line for file and line always appear; Message and Resources appear only when non-empty. what()
 * returns the same text as toString(). The tables vary which fields are empty so each rule is met,
 * and the macro tests record the line of each check to compare with the thrown exception.
 */
#include <Halix/System/Exceptions.h>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>

using namespace Halix;

namespace {

// Fields mirrors the six constructor arguments in their order, so maker can forward them
// positionally.
struct Fields {
    std::string component;
    std::string message;
    std::string function;
    std::string fileName;
    long line;
    std::string resources;
};

// maker<E> returns a factory for type E, letting one table hold every family member behind
// ExceptionInterface pointers.
template <typename E>
std::function<std::unique_ptr<ExceptionInterface>(const Fields&)> maker()
{
    return [](const Fields& f) {
        return std::make_unique<E>(f.component, f.message, f.function, f.fileName, f.line, f.resources);
    };
}

// Every field is set here; used by the first case and the standard-exception test.
const Fields full{"halix-base",
                  "Cannot open file",
                  "void Halix::File::open(const Halix::UString&)",
                  "lib/halix-base/src/Halix/System/File.cpp",
                  42,
                  "data/tavorin.json"};

} // namespace

// Every member of the family with the six-argument constructor, each rendered with a different
// combination of present and empty values.
TEST(ExceptionInterfaceTest, RenderedText)
{
    struct Case {
        const char* type;
        std::function<std::unique_ptr<ExceptionInterface>(const Fields&)> make;
        Fields fields;
        std::string text;
    };
    // The rows show the rendering rules. The line is printed as a signed long, -12 and LONG_MAX
    // alike. Newlines inside the message or resources are copied as they are, with no indent on
    // the next line. The Component and Origin lines stay when empty, while an empty Message or
    // Resources line is dropped.
    const Case cases[] = {
        {"FileNotFoundException", maker<FileNotFoundException>(), full,
         "  Type: FileNotFoundException\n"
         "  Component: halix-base\n"
         "  Origin: void Halix::File::open(const Halix::UString&)\n"
         "          at \"lib/halix-base/src/Halix/System/File.cpp\":42\n"
         "  Message: Cannot open file\n"
         "  Resources: data/tavorin.json"},
        {"ErrorException",
         maker<ErrorException>(),
         {"demo", "Engine failed", "int main(int, char**)", "demo/main.cpp", 7, ""},
         "  Type: ErrorException\n"
         "  Component: demo\n"
         "  Origin: int main(int, char**)\n"
         "          at \"demo/main.cpp\":7\n"
         "  Message: Engine failed"},
        {"IllegalFormatException",
         maker<IllegalFormatException>(),
         {"halix-base", "", "f()", "a.cpp", 3, "16:x"},
         "  Type: IllegalFormatException\n"
         "  Component: halix-base\n"
         "  Origin: f()\n"
         "          at \"a.cpp\":3\n"
         "  Resources: 16:x"},
        {"IllegalParametersException",
         maker<IllegalParametersException>(),
         {"halix-3d", "", "g()", "b.cpp", 12, ""},
         "  Type: IllegalParametersException\n"
         "  Component: halix-3d\n"
         "  Origin: g()\n"
         "          at \"b.cpp\":12"},
        {"IllegalStateException",
         maker<IllegalStateException>(),
         {"", "", "", "", 0, ""},
         "  Type: IllegalStateException\n"
         "  Component: \n"
         "  Origin: \n"
         "          at \"\":0"},
        {"IoErrorException",
         maker<IoErrorException>(),
         {"halix-base", "Write failed", "h()", "c.cpp", -12, "out.png"},
         "  Type: IoErrorException\n"
         "  Component: halix-base\n"
         "  Origin: h()\n"
         "          at \"c.cpp\":-12\n"
         "  Message: Write failed\n"
         "  Resources: out.png"},
        {"DeviceNotFoundException",
         maker<DeviceNotFoundException>(),
         {"halix-tavorin", "No device\nwas found", "i()", "d.cpp", LONG_MAX, "first\nsecond"},
         "  Type: DeviceNotFoundException\n"
         "  Component: halix-tavorin\n"
         "  Origin: i()\n"
         "          at \"d.cpp\":9223372036854775807\n"
         "  Message: No device\n"
         "was found\n"
         "  Resources: first\n"
         "second"},
        {"ObjectNotFoundException",
         maker<ObjectNotFoundException>(),
         {"halix-base", "Not registered", "", "", 1, "halix.x"},
         "  Type: ObjectNotFoundException\n"
         "  Component: halix-base\n"
         "  Origin: \n"
         "          at \"\":1\n"
         "  Message: Not registered\n"
         "  Resources: halix.x"},
        {"MemoryAllocationFailedException",
         maker<MemoryAllocationFailedException>(),
         {"halix-imgui", "Out of memory", "j()", "e.cpp", 5, ""},
         "  Type: MemoryAllocationFailedException\n"
         "  Component: halix-imgui\n"
         "  Origin: j()\n"
         "          at \"e.cpp\":5\n"
         "  Message: Out of memory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The accessors are expected to return the constructor arguments unchanged, whatever the
        // rendering does.
        const std::unique_ptr<ExceptionInterface> e = c.make(c.fields);
        EXPECT_EQ(e->getType(), c.type);
        EXPECT_EQ(e->toString(), c.text);
        EXPECT_STREQ(e->what(), c.text.c_str());
        EXPECT_EQ(e->getComponent(), c.fields.component);
        EXPECT_EQ(e->getMessage(), c.fields.message);
        EXPECT_EQ(e->getFunction(), c.fields.function);
        EXPECT_EQ(e->getFileName(), c.fields.fileName);
        EXPECT_EQ(e->getLine(), c.fields.line);
        EXPECT_EQ(e->getResources(), c.fields.resources);
    }
}

TEST(ExceptionInterfaceTest, CaughtAsStandardExceptionKeepsText)
{
    try {
        throw ObjectNotFoundException(full.component, full.message, full.function, full.fileName, full.line,
                                      full.resources);
    } catch (const std::runtime_error& e) {
        // Caught as std::runtime_error, what() still gives the rendered text; rfind at position 0
        // tests that it begins with the Type line.
        EXPECT_EQ(std::string(e.what()).rfind("  Type: ObjectNotFoundException\n", 0), 0u);
    }
    // A copy, as a throw makes, carries the same text.
    const IoErrorException original("c", "m", "f", "x.cpp", 1, "r");
    const IoErrorException copy(original);
    EXPECT_EQ(copy.toString(), original.toString());
    EXPECT_STREQ(copy.what(), original.what());
}

// AssertException puts an Expression line after the origin and before Message. An empty
// expression, message or resources drops its line, so the "none" row is just the four-line head.
TEST(AssertExceptionTest, RenderedText)
{
    struct Case {
        const char* name;
        std::string message;
        std::string resources;
        std::string expression;
        std::string text;
    };
    const std::string head = "  Type: AssertException\n"
                             "  Component: halix-base\n"
                             "  Origin: std::ostream& Halix::Logger::getOut() const\n"
                             "          at \"lib/halix-base/include/Halix/System/Logger.h\":76";
    const Case cases[] = {
        {"expression and message", "Internal variable 'out' was null.", "", "out != nullptr",
         head + "\n  Expression: out != nullptr\n  Message: Internal variable 'out' was null."},
        {"branch that must not run", "Not implemented / executed invalid code block", "", "",
         head + "\n  Message: Not implemented / executed invalid code block"},
        {"expression only", "", "", "index >= 0", head + "\n  Expression: index >= 0"},
        {"all three", "m", "r", "e", head + "\n  Expression: e\n  Message: m\n  Resources: r"},
        {"none", "", "", "", head},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The message comes second and the expression last.
        const AssertException e("halix-base", c.message, "std::ostream& Halix::Logger::getOut() const",
                                "lib/halix-base/include/Halix/System/Logger.h", 76, c.resources,
                                c.expression);
        EXPECT_EQ(e.toString(), c.text);
        EXPECT_STREQ(e.what(), c.text.c_str());
        EXPECT_EQ(e.getType(), "AssertException");
        EXPECT_EQ(e.getExpression(), c.expression);
        EXPECT_EQ(e.getMessage(), c.message);
        EXPECT_EQ(e.getResources(), c.resources);
    }
}

// assertionFailed takes the expression second and the message and resources last, an order that
// differs from the constructor's. Every field holds its own name, so any swap shows. Returning
// from the catch skips the FAIL, which only a call that returns reaches.
TEST(AssertExceptionTest, AssertionFailedArgumentOrder)
{
    try {
        assertionFailed("component", "expression", "function", "file", 9, "message", "resources");
    } catch (const AssertException& e) {
        EXPECT_EQ(e.getComponent(), "component");
        EXPECT_EQ(e.getExpression(), "expression");
        EXPECT_EQ(e.getFunction(), "function");
        EXPECT_EQ(e.getFileName(), "file");
        EXPECT_EQ(e.getLine(), 9);
        EXPECT_EQ(e.getMessage(), "message");
        EXPECT_EQ(e.getResources(), "resources");
        return;
    }
    FAIL() << "assertionFailed returned";
}

namespace {
// The text of the exception raise() throws, as a handler for Handler sees it.
template <typename Handler>
std::string textCaughtAs(void (*raise)())
{
    try {
        raise();
    } catch (const Handler& e) {
        return e.what();
    }
    // Reached only if raise() returns without throwing; the empty result then fails the
    // comparison.
    return "";
}

void raiseBranchAssertion()
{
    // The empty expression means the text carries no Expression line, like the branch case of the
    // macros.
    assertionFailed("halix-base", "", "f", "x.cpp", 1, "Not implemented / executed invalid code block", "");
}
} // namespace

// The same text is expected whichever of the three handlers catches it, so AssertException must be
// reachable as ExceptionInterface and as std::exception.
TEST(AssertExceptionTest, AssertionFailedReachesEveryHandler)
{
    struct Case {
        const char* handler;
        std::string (*caught)(void (*)());
    };
    const Case cases[] = {
        {"AssertException", textCaughtAs<AssertException>},
        {"ExceptionInterface", textCaughtAs<ExceptionInterface>},
        {"std::exception", textCaughtAs<std::exception>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler);
        EXPECT_EQ(c.caught(raiseBranchAssertion),
                  "  Type: AssertException\n  Component: halix-base\n  Origin: f\n"
                  "          at \"x.cpp\":1\n  Message: Not implemented / executed invalid code block");
    }
}

namespace {

// A macro inside a checked condition: the expected expression keeps the text HALIX_TEST_LIMIT
// rather than 10, so the assertion records its condition as written, before expansion.
#define HALIX_TEST_LIMIT 10

// Each returns the line of its check; the check fails for value 0. The check sits on the line
// that records __LINE__.
// clang-format off
int checkPlain(int value, long& line)
{
    line = __LINE__; HALIX_ASSERT("demo", value > 0 && value < HALIX_TEST_LIMIT);
    return value;
}

int checkWithMessage(int value, long& line)
{
    line = __LINE__; HALIX_ASSERT_MSG("halix-3d", value != 0, "value must not be zero");
    return value;
}

int checkBranch(int value, long& line)
{
    // Non-zero values return early, so only 0 reaches the unconditional failure.
    if (value != 0)
        return value;
    line = __LINE__; HALIX_ASSERT_FAIL("halix-tavorin");
}
// clang-format on

} // namespace

TEST(AssertExceptionTest, AssertionMacros)
{
    struct Case {
        const char* name;
        std::function<int(int, long&)> check;
        std::string component;
        std::string expression;
        std::string function;
        std::string message;
    };
    // The expected function texts spell the anonymous namespace as {anonymous} and long as "long
    // int", matching the signature text the macros record.
    const Case cases[] = {
        {"HALIX_ASSERT", checkPlain, "demo", "value > 0 && value < HALIX_TEST_LIMIT",
         "int {anonymous}::checkPlain(int, long int&)", ""},
        {"HALIX_ASSERT_MSG", checkWithMessage, "halix-3d", "value != 0",
         "int {anonymous}::checkWithMessage(int, long int&)", "value must not be zero"},
        {"HALIX_ASSERT_FAIL", checkBranch, "halix-tavorin", "",
         "int {anonymous}::checkBranch(int, long int&)", "Not implemented / executed invalid code block"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long line = 0;
        // 5 passes and comes back unchanged. 0 must throw, and the line recorded just before the
        // check lets the test expect the exception to point at the check itself.
        EXPECT_EQ(c.check(5, line), 5);
        try {
            c.check(0, line);
            ADD_FAILURE() << "no assertion";
        } catch (const AssertException& e) {
            EXPECT_EQ(e.getComponent(), c.component);
            EXPECT_EQ(e.getExpression(), c.expression);
            EXPECT_EQ(e.getFunction(), c.function);
            EXPECT_EQ(e.getFileName(), "lib/halix-base/tests/ExceptionTest.cpp");
            EXPECT_EQ(e.getLine(), line);
            EXPECT_EQ(e.getMessage(), c.message);
            EXPECT_EQ(e.getResources(), "");
        }
    }
}

// Each condition increments a counter, so evaluating each once leaves 2 after the two macros; a
// second evaluation would raise the count and make its == test fail.
TEST(AssertExceptionTest, ConditionEvaluatedOnce)
{
    int evaluations = 0;
    HALIX_ASSERT("demo", ++evaluations == 1);
    HALIX_ASSERT_MSG("demo", ++evaluations == 2, "");
    EXPECT_EQ(evaluations, 2);
}
