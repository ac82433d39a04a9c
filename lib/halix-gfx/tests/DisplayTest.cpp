/*
 * Checks that Display lists its displays, names them and finds them by exact or partial name in
 * any case. Also checks that InputManager returns the pointer's display as an index into the list
 * it is given.
 */
#include <Halix/Display/Display.h>
#include <Halix/Input/InputManager.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace Halix {
namespace {

TEST(DisplayTest, DisplaysAreListedAndFoundByName)
{
    const std::vector<Display> displays = Display::getDisplays();
    ASSERT_GE(displays.size(), 1u);
    EXPECT_EQ(displays[0].index, 0u);
    const std::string name = displays[0].name.c_str();
    ASSERT_FALSE(name.empty());
    // The display text is its name followed by its index in parentheses.
    EXPECT_EQ(displays[0].toString(), UString((name + " (0)").c_str()));

    const std::vector<Display> exact = Display::getDisplay(displays[0].name);
    ASSERT_FALSE(exact.empty());
    EXPECT_EQ(exact[0].index, 0u);
    // A part of the name in another case finds it too.
    std::string part = name.substr(0, std::min<size_t>(name.size(), 3));
    // Swaps the case of the name's first characters, at most three, so the lookup must ignore case
    // and match a part.
    std::transform(part.begin(), part.end(), part.begin(), [](unsigned char c) {
        return static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c));
    });
    EXPECT_FALSE(Display::getDisplay(UString(part.c_str())).empty());
    EXPECT_TRUE(Display::getDisplay(UString("no display has this name")).empty());
}

TEST(DisplayTest, PointerDisplayIsAPositionInTheGivenList)
{
    // No InputManager::create before: the query starts what it needs.
    const std::vector<Display> displays = Display::getDisplays();
    const int index = InputManager::instance().getMouseActiveDisplayIndex(displays);
    EXPECT_GE(index, 0);
    EXPECT_LT(index, static_cast<int>(displays.size()));
    // An empty list gives index 0.
    EXPECT_EQ(InputManager::instance().getMouseActiveDisplayIndex({}), 0);
}

} // namespace
} // namespace Halix
