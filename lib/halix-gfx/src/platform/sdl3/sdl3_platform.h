#pragma once

// Private to libhalix-gfx: the layer's whole use of SDL3, behind functions that take and give the
// layer's own types. Only the files of this folder include SDL headers; the class sources call
// these functions. One file per concern: init, window, events, displays, input, cursor and
// clipboard, text input, services (hints, counter, links), message box.

#include <Halix/Math/Rect.h>
#include <Halix/Math/Vector2.h>
#include <Halix/Window/Event.h>
#include <Halix/Window/GfxExport.h>

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;

namespace Halix::Sdl3 {

// [SECTION] init (sdl3_init.cpp)
enum class Subsystem
{
    Video,
    Audio,
    Gamepad
};
// Starts the subsystem; false with the platform's message on failure.
bool startSubsystem(Subsystem subsystem, std::string& error);
// Key events carry the display server's time of the key's change where SDL stamps them with the
// time it read them (X11).
void useServerKeyTimes();
// The driver that runs without a display or sound card ("offscreen" video, "dummy" audio), or null
// for a subsystem without one.
const char* getHeadlessDriver(Subsystem subsystem);
// True when the user named the subsystem's driver (SDL_VIDEO_DRIVER / SDL_AUDIO_DRIVER, as
// environment variable or hint): such a choice is honoured as given, never replaced.
bool isDriverChosenByUser(Subsystem subsystem);
// The driver the user named, "" when none; and the variable it is named with.
std::string getDriverChosenByUser(Subsystem subsystem);
const char* getDriverVariable(Subsystem subsystem);
// Makes the next start of the subsystem use `driver`.
void chooseDriver(Subsystem subsystem, const char* driver);
// Without a sound card ALSA opens nothing and prints its own errors to the terminal: the next
// start of audio then tries the other drivers (sound servers) only. False, with the reason, when
// no other driver is left to try.
bool skipAudioDriversWithoutCard(std::string& reason);
void stopSubsystem(Subsystem subsystem);
void quitAll();
// The platform's version text and the running video / audio driver ("" when none).
std::string getVersionText();
std::string getVideoDriver();
std::string getAudioDriver();

// [SECTION] window (sdl3_window.cpp)
struct WindowRequest
{
    std::string title;
    Vector2i size;
    uint32_t flags = 0;
    uint32_t displayIndex = 0;
    bool fullscreen = false;
    // Full screen in the display's desktop mode (borderless) instead of an exclusive mode.
    bool desktopFullscreen = false;
    Vector2i modeResolution;
    float modeRefreshRate = 0.0f;
    int majorVersion = 3;
    int minorVersion = 3;
    int depthBits = 24;
    int stencilBits = 8;
    int samples = 0;
    bool debugContext = false;
    int swapInterval = 1;
};
struct WindowResult
{
    SDL_Window* window = nullptr;
    void* context = nullptr;
    uint32_t windowId = 0;
    int swapInterval = 0;
};
// Opens the window and its context and makes the context current; throws ErrorException.
WindowResult createWindow(const WindowRequest& request);
void destroyWindow(SDL_Window* window, void* context);
// A context that shares the objects of `context` (current on the calling thread, which it stays),
// on a hidden 1x1 window of its own, asked for the same version, profile and flags; the window is
// null when the platform cannot make it.
WindowResult createSharedContext(SDL_Window* window, void* context, int majorVersion, int minorVersion,
                                 bool debugContext);
// Before a thread not made by SDL ends, after its last SDL call: frees what SDL keeps for it (the
// context made current there).
void endThread();
bool makeCurrent(SDL_Window* window, void* context);
void swapWindow(SDL_Window* window);
Vector2i getWindowSize(SDL_Window* window);
Vector2i getDrawableSize(SDL_Window* window);
bool isMinimized(SDL_Window* window);
bool isFullscreen(SDL_Window* window);
void* getNativeHandle(SDL_Window* window);
void setWindowSize(SDL_Window* window, const Vector2i& size);
void setWindowPosition(SDL_Window* window, const Vector2i& position);
void showWindow(SDL_Window* window);
void setWindowTitle(SDL_Window* window, const char* title);
std::string getWindowTitle(SDL_Window* window);

// [SECTION] events (sdl3_events.cpp)
// Translates one SDL event; false for kinds the layer does not deliver.
HALIX_GFX_API bool translateSdlEvent(const SDL_Event& sdlEvent, Event& event);
// The next translatable event of the queue; false when the queue is empty.
bool pollTranslatedEvent(Event& event);

// [SECTION] displays (sdl3_displays.cpp)
struct ModeInfo
{
    Vector2i resolution;
    float refreshRate = 0.0f;
    float pixelDensity = 1.0f;
    uint32_t format = 0;
    int bitsPerPixel = 0;
};
std::vector<std::string> getDisplayNames();
std::vector<ModeInfo> getFullscreenModes(uint32_t displayIndex);
bool getDesktopMode(uint32_t displayIndex, ModeInfo& mode);
bool getCurrentMode(uint32_t displayIndex, ModeInfo& mode);
bool getUsableBounds(uint32_t displayIndex, Rect<int>& bounds);
// Index of the display under the pointer; -1 when unknown.
int getMouseDisplayIndex();

// [SECTION] input (sdl3_input.cpp)
struct JoystickInfo
{
    std::string name;
    bool gamepad = false;
};
std::vector<JoystickInfo> getJoysticks();

// [SECTION] cursor and clipboard (sdl3_cursor_clipboard.cpp)
// `engineId` = SDL_SystemCursor + 1; null for an unknown id.
SDL_Cursor* createSystemCursor(uint8_t engineId);
int getSystemCursorCount();
void destroyCursor(SDL_Cursor* cursor);
void setCursor(SDL_Cursor* cursor);
void setCursorShown(bool shown);
void warpMouse(SDL_Window* window, float x, float y);
std::string getClipboardText();
void setClipboardText(const char* text);

// [SECTION] text input (sdl3_text_input.cpp)
void setTextInputArea(SDL_Window* window, int x, int y, int width, int height, int cursor);
void startTextInput(SDL_Window* window);
void stopTextInput(SDL_Window* window);

// [SECTION] services (sdl3_services.cpp)
bool setHint(const char* name, const char* value);
uint64_t getPerformanceCounter();
uint64_t getPerformanceFrequency();
bool openUrl(const char* url);

// [SECTION] message box (sdl3_msgbox.cpp)
// True when the video driver shows windows to a user (x11, or wayland with a display).
bool isInteractiveVideoDriver();
void showErrorMessageBox(const char* title, const char* text);

} // namespace Halix::Sdl3
