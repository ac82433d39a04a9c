/*
 * Pushes synthetic key and window events onto the platform queue with EventInjector and drains
 * them through the harness window's pollEvent, so InputControllers receive them the way they
 * receive typed keys. The tests check edge states on the window's own controller and on one
 * created through InputManager. They also cover key repeats on a hotkey that ignores them, release
 * of every key on a window event, and which movement button the Up key drives with no modifier,
 * with Shift and with Ctrl.
 */
#include "EventInjector.h"
#include "GlHarness.h"

#include <Halix/Input/InputController.h>
#include <Halix/Input/InputManager.h>

#include <SDL3/SDL_keycode.h>
#include <gtest/gtest.h>

namespace Halix {
namespace {

// Keys go through the platform's queue and WindowOpengl::pollEvent, as typed keys do.
class InputControllerTest : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // Events left over from earlier tests are dropped so that each test starts with an empty
        // queue.
        injector.flush();
    }

    // Polls everything queued; returns the number of events delivered.
    int pump()
    {
        int count = 0;
        Event event;
        // Every queued event is polled in one go; tests only check state after the queue is empty.
        while (harness().getWindow().pollEvent(event)) {
            ++count;
        }
        return count;
    }

    uint32_t windowId() { return harness().getWindow().getWindowId(); }

    EventInjector injector;
};

TEST_F(InputControllerTest, InjectedKeyGivesOnePressedEdgePerPress)
{
    WindowOpengl& window = harness().getWindow();
    InputController* controller = window.getInputController();
    ASSERT_NE(controller, nullptr);
    // In these tests the W key drives movement button 1.
    const uint32_t forward = window.getMovementButton(1);

    ASSERT_TRUE(injector.pushKey(windowId(), SDLK_W, 0, true));
    EXPECT_GE(pump(), 1);
    EXPECT_TRUE(controller->getButtonDown(forward));
    EXPECT_TRUE(controller->getButtonPressedDown(forward));
    // resetBoth clears the pressed edge but leaves the held state, since no release came.
    controller->resetBoth();
    EXPECT_FALSE(controller->getButtonPressedDown(forward));
    EXPECT_TRUE(controller->getButtonDown(forward));

    // A held key repeating is no new press for an ignore-repeat hotkey.
    InputController* hotkeys = InputManager::instance().createInputController(UString("hotkeys"));
    // The final true makes this hotkey ignore key repeats.
    const uint32_t save = hotkeys->mapKeyboardToButton(UString("save"), SDLK_F2, InputController::AnyModifiers, true);
    ASSERT_TRUE(injector.pushKey(windowId(), SDLK_F2, 0, true));
    pump();
    EXPECT_TRUE(hotkeys->getButtonPressedDown(save));
    hotkeys->resetBoth();
    // The extra true marks this push as a repeat, which gives no new pressed edge but keeps the
    // button down.
    ASSERT_TRUE(injector.pushKey(windowId(), SDLK_F2, 0, true, true));
    pump();
    EXPECT_FALSE(hotkeys->getButtonPressedDown(save));
    EXPECT_TRUE(hotkeys->getButtonDown(save));

    // Losing focus releases everything.
    ASSERT_TRUE(injector.push(Event::windowEvent(14, windowId(), 0, 0)));
    // This single window event releases held buttons in both controllers at once and leaves a
    // released edge.
    pump();
    EXPECT_FALSE(controller->getButtonDown(forward));
    EXPECT_TRUE(controller->getButtonReleasedUp(forward));
    EXPECT_FALSE(hotkeys->getButtonDown(save));
    controller->resetBoth();
    // InputManager is process-wide, so it is destroyed here to keep the hotkeys controller out of
    // later tests.
    InputManager::instance().destroy();
}

TEST_F(InputControllerTest, MovementButtonsWithNoneShiftAndCtrl)
{
    WindowOpengl& window = harness().getWindow();
    InputController* controller = window.getInputController();
    struct Case
    {
        const char* name;
        // A modifier key code of 0 means the case presses no modifier key.
        KeyCode modifierKey; // 0: none
        uint32_t modifiers;
        bool plain;
        bool shift;
        bool ctrl;
    };
    const Case cases[] = {
        {"none", 0, 0, true, false, false},
        {"Shift", SDLK_LSHIFT, SDL_KMOD_LSHIFT, false, true, false},
        {"Ctrl", SDLK_RCTRL, SDL_KMOD_RCTRL, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.modifierKey != 0) {
            // The modifier key goes down first, with its own bit already in the modifier mask, as
            // a real keyboard reports it.
            injector.pushKey(windowId(), c.modifierKey, c.modifiers, true);
        }
        injector.pushKey(windowId(), SDLK_UP, c.modifiers, true);
        pump();
        // Up alone drives button 1, Up with Shift drives button 7 and Up with Ctrl drives button
        // 13; only one of them is down in each case, and button 2 never is.
        EXPECT_EQ(controller->getButtonDown(window.getMovementButton(1)), c.plain);
        EXPECT_EQ(controller->getButtonDown(window.getMovementButton(7)), c.shift);
        EXPECT_EQ(controller->getButtonDown(window.getMovementButton(13)), c.ctrl);
        EXPECT_FALSE(controller->getButtonDown(window.getMovementButton(2)));
        // Up is released before the modifier, and both happen in one pump, after which all three
        // buttons must read up.
        injector.pushKey(windowId(), SDLK_UP, c.modifiers, false);
        if (c.modifierKey != 0) {
            injector.pushKey(windowId(), c.modifierKey, 0, false);
        }
        pump();
        EXPECT_FALSE(controller->getButtonDown(window.getMovementButton(1)));
        EXPECT_FALSE(controller->getButtonDown(window.getMovementButton(7)));
        EXPECT_FALSE(controller->getButtonDown(window.getMovementButton(13)));
        // Edges are cleared so the next case starts idle.
        controller->resetBoth();
    }
}

} // namespace
} // namespace Halix
