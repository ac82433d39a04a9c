#include <Halix/Time/Datetime.h>

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

using namespace Halix;

TEST(DatetimeTest, FormatsTheCurrentTime)
{
    struct Case
    {
        const char* name;
        UString (*now)();
        // 'd' for a digit
        std::string shape;
    };
    const Case cases[] = {
        {"getNow", &Datetime::getNow, "dddd-dd-dd dd:dd:dd"},
        {"getNowFileName", &Datetime::getNowFileName, "dddd-dd-dd_dd-dd-dd"},
        {"getNowDate", &Datetime::getNowDate, "dddd-dd-dd"},
        {"getNowTime", &Datetime::getNowTime, "dd:dd:dd"},
    };
    for (const Case& c : cases)
    {
        const std::string text = c.now().c_str();
        EXPECT_EQ(c.shape.size(), text.size()) << c.name << ": " << text;
        EXPECT_TRUE(HalixTest::hasShape(text, 0, c.shape)) << c.name << ": " << text;
    }
}

TEST(DatetimeTest, UsesTheLocalTimeZone)
{
    // A zone five hours east of UTC, set in a child so the tests' own zone stays as it is. The
    // time shown lies between the clock's readings before and after the child, however long it ran.
    const std::time_t before = std::time(nullptr);
    const HalixTest::ChildResult child = HalixTest::runInChild([] {
        setenv("TZ", "<+05>-5", 1);
        tzset();
        std::cout << Datetime::getNow() << std::flush;
    });
    ASSERT_TRUE(child.exitedWith(0));

    std::tm shown{};
    ASSERT_TRUE(strptime(child.output.c_str(), "%Y-%m-%d %H:%M:%S", &shown)) << child.output;
    const std::time_t shownAsUtc = timegm(&shown);
    const std::time_t after = std::time(nullptr);
    EXPECT_GE(shownAsUtc, before + 5 * 3600) << child.output;
    EXPECT_LE(shownAsUtc, after + 5 * 3600) << child.output;
}
