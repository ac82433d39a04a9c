/*
 * Drives a bare InputController, with no window, by handing it synthetic events through
 * processEvent. The checks read button state at three levels: held (getButtonDown), pressed since
 * the last resetBoth (getButtonPressedDown) and released since the last resetBoth
 * (getButtonReleasedUp). Between them the tests cover key repeats, modifier rules, releasing a
 * modifier, focus loss, id sharing and unknown ids.
 */
#include <Halix/Input/InputController.h>

#include <SDL3/SDL_keycode.h>
#include <gtest/gtest.h>

namespace Halix {
namespace {

// Shorthand for a key event whose first and third fields are fixed; repeat defaults to false.
Event key(KeyCode code, uint32_t modifiers, bool pressed, bool repeat = false)
{
    return Event::key(1, code, 0, modifiers, pressed, repeat);
}

TEST(InputControllerTest, PressedEdgeLastsOneResetCycleAndReleaseGivesReleasedEdge)
{
    InputController controller;
    // The last argument true makes repeats of this key give no new pressed edge.
    const uint32_t fire =
        controller.mapKeyboardToButton(UString("fire"), SDLK_SPACE, InputController::AnyModifiers, true);
    controller.processEvent(key(SDLK_SPACE, 0, true));
    EXPECT_TRUE(controller.getButtonDown(fire));
    EXPECT_TRUE(controller.getButtonPressedDown(fire));
    // resetBoth ends the one-cycle pressed edge while the key stays held.
    controller.resetBoth();
    EXPECT_TRUE(controller.getButtonDown(fire));
    EXPECT_FALSE(controller.getButtonPressedDown(fire));
    // Repeats are ignored for this button.
    controller.processEvent(key(SDLK_SPACE, 0, true, true));
    EXPECT_FALSE(controller.getButtonPressedDown(fire));
    // A release gives a released edge that lasts until the next resetBoth.
    controller.processEvent(key(SDLK_SPACE, 0, false));
    EXPECT_FALSE(controller.getButtonDown(fire));
    EXPECT_TRUE(controller.getButtonReleasedUp(fire));
    controller.resetBoth();
    EXPECT_FALSE(controller.getButtonReleasedUp(fire));
}

TEST(InputControllerTest, RepeatsGiveNewEdgesUnlessIgnored)
{
    InputController controller;
    // With false, a repeat after a reset counts as a new press.
    const uint32_t step = controller.mapKeyboardToButton(UString("step"), SDLK_N, InputController::AnyModifiers, false);
    controller.processEvent(key(SDLK_N, 0, true));
    controller.resetBoth();
    controller.processEvent(key(SDLK_N, 0, true, true));
    EXPECT_TRUE(controller.getButtonPressedDown(step));
}

TEST(InputControllerTest, ModifierRules)
{
    struct Case
    {
        const char* name;
        // The rule is AnyModifiers, 0 for no modifiers, or a modifier mask.
        uint32_t rule;
        uint32_t modifiers;
        bool down;
    };
    const Case cases[] = {
        {"any, none held", InputController::AnyModifiers, 0, true},
        {"any, Ctrl held", InputController::AnyModifiers, SDL_KMOD_LCTRL, true},
        {"none, none held", 0, 0, true},
        {"none, Num Lock only", 0, SDL_KMOD_NUM, true},
        {"none, Shift held", 0, SDL_KMOD_RSHIFT, false},
        {"Ctrl, right Ctrl held", SDL_KMOD_CTRL, SDL_KMOD_RCTRL, true},
        {"Ctrl, Alt held", SDL_KMOD_CTRL, SDL_KMOD_LALT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputController controller;
        const uint32_t id = controller.mapKeyboardToButton(UString("b"), SDLK_S, c.rule, true);
        controller.processEvent(key(SDLK_S, c.modifiers, true));
        EXPECT_EQ(controller.getButtonDown(id), c.down);
        // A match gives both a held state and a pressed edge on the first event.
        EXPECT_EQ(controller.getButtonPressedDown(id), c.down);
    }
}

TEST(InputControllerTest, ReleasingTheModifierReleasesAModifiedButton)
{
    InputController controller;
    const uint32_t fast = controller.mapKeyboardToButton(UString("fast"), SDLK_W, SDL_KMOD_SHIFT, false);
    controller.processEvent(key(SDLK_LSHIFT, SDL_KMOD_LSHIFT, true));
    controller.processEvent(key(SDLK_W, SDL_KMOD_LSHIFT, true));
    EXPECT_TRUE(controller.getButtonDown(fast));
    // Releasing Shift alone releases the Shift-bound button, even though W was never let go.
    controller.processEvent(key(SDLK_LSHIFT, 0, false));
    EXPECT_FALSE(controller.getButtonDown(fast));
    EXPECT_TRUE(controller.getButtonReleasedUp(fast));
}

TEST(InputControllerTest, FocusLossReleasesEveryKey)
{
    InputController controller;
    const uint32_t a = controller.mapKeyboardToButton(UString("a"), SDLK_A, InputController::AnyModifiers, true);
    const uint32_t b = controller.mapKeyboardToButton(UString("b"), SDLK_B, InputController::AnyModifiers, true);
    controller.processEvent(key(SDLK_A, 0, true));
    controller.processEvent(key(SDLK_B, 0, true));
    // Reset first so that the released edge checked below can only come from the focus event.
    controller.resetBoth();
    controller.processEvent(Event::windowEvent(14, 1, 0, 0));
    EXPECT_FALSE(controller.getButtonDown(a));
    EXPECT_FALSE(controller.getButtonDown(b));
    EXPECT_TRUE(controller.getButtonReleasedUp(a));
    // A press after focus returns is a new press.
    controller.processEvent(key(SDLK_A, 0, true));
    // After the released state, pressing the key again gives a fresh pressed edge.
    EXPECT_TRUE(controller.getButtonPressedDown(a));
}

TEST(InputControllerTest, IdsAreSharedPerNameAndUnknownIdsReadIdle)
{
    InputController controller;
    const uint32_t first = controller.mapKeyboardToButton(UString("up"), SDLK_W, 0, false);
    // A second key mapped under the same name returns the same id, and the first id given out is
    // 1.
    const uint32_t second = controller.mapKeyboardToButton(UString("up"), SDLK_UP, 0, false);
    const uint32_t axis = controller.mapJoystickAxisToAxis(UString("x"), 0);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(first, second);
    // An axis gets its own id, distinct from the button's.
    EXPECT_NE(axis, first);
    controller.processEvent(key(SDLK_UP, 0, true));
    EXPECT_TRUE(controller.getButtonDown(first));
    controller.processEvent(key(SDLK_W, 0, true));
    // The button stays down while any key bound to it is still held.
    controller.processEvent(key(SDLK_UP, 0, false));
    EXPECT_TRUE(controller.getButtonDown(first)); // W still held
    // An id that was never given out reads as idle, and an axis with no events reads 0.
    EXPECT_FALSE(controller.getButtonDown(999));
    EXPECT_FALSE(controller.getButtonPressedDown(999));
    EXPECT_EQ(controller.getAxis(axis), 0.0f);
    EXPECT_EQ(controller.getAxis(999), 0.0f);
}

} // namespace
} // namespace Halix
