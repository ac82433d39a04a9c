#include <Halix/Time/Datetime.h>

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>

using namespace Halix;

TEST(DatetimeTest, FormatsTheCurrentTime)
{
    struct Case
    {
        const char* name;
        UString (*now)();
        const char* pattern;
    };
    const Case cases[] = {
        {"getNow", &Datetime::getNow, R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})"},
        {"getNowFileName", &Datetime::getNowFileName, R"(\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2})"},
        {"getNowDate", &Datetime::getNowDate, R"(\d{4}-\d{2}-\d{2})"},
        {"getNowTime", &Datetime::getNowTime, R"(\d{2}:\d{2}:\d{2})"},
    };
    for (const Case& c : cases)
    {
        const std::string text = c.now().c_str();
        EXPECT_TRUE(std::regex_match(text, std::regex(c.pattern))) << c.name << ": " << text;
    }
}

TEST(DatetimeTest, UsesTheLocalTimeZone)
{
    // A zone five hours east of UTC, set in a child so the tests' own zone stays as it is.
    const HalixTest::ChildResult child = HalixTest::runInChild([] {
        setenv("TZ", "<+05>-5", 1);
        tzset();
        std::cout << Datetime::getNow() << std::flush;
    });
    ASSERT_TRUE(child.exitedWith(0));

    std::tm shown{};
    ASSERT_TRUE(strptime(child.output.c_str(), "%Y-%m-%d %H:%M:%S", &shown)) << child.output;
    const std::time_t shownAsUtc = timegm(&shown);
    const std::time_t now = std::time(nullptr);
    EXPECT_NEAR(static_cast<double>(now + 5 * 3600), static_cast<double>(shownAsUtc), 5.0) << child.output;
}
