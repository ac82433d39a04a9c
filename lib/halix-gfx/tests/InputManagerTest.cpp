/*
 * Checks that InputManager's singleton tolerates repeated create and destroy calls and passes
 * events to the controllers it created. It also checks that Midi only prints a no-devices line in
 * this build.
 */
#include <Halix/Input/InputManager.h>
#include <Halix/Input/Midi.h>

#include <SDL3/SDL_keycode.h>
#include <gtest/gtest.h>

namespace Halix {
namespace {

TEST(InputManagerTest, CreateTwiceIsHarmlessAndControllersSeeEvents)
{
    InputManager& manager = InputManager::instance();
    manager.create();
    manager.create();
    EXPECT_TRUE(manager.isCreated());
    InputController* controller = manager.createInputController(UString("hotkeys"));
    ASSERT_NE(controller, nullptr);
    const uint32_t id = controller->mapKeyboardToButton(UString("play"), SDLK_P, InputController::AnyModifiers, true);
    // The event goes to the manager, and the hotkeys controller it created gets the pressed edge.
    manager.processEvent(Event::key(1, SDLK_P, 0, 0, true, false));
    EXPECT_TRUE(controller->getButtonPressedDown(id));
    const UString info = manager.getJoystickInfo();
    EXPECT_TRUE(info.beginsWith(UString("Joysticks: ")));
    manager.destroy();
    manager.destroy();
    EXPECT_FALSE(manager.isCreated());
}

TEST(InputManagerTest, MidiReportsNoDevices)
{
    // Standard output is captured because Midi reports its missing support by printing, not by
    // returning a value.
    testing::internal::CaptureStdout();
    Midi midi;
    midi.printMidiDevices();
    midi.createAll();
    midi.destroy();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("MIDI: no devices (not supported in this build)"),
              std::string::npos);
}

} // namespace
} // namespace Halix
