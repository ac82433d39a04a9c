// Dear ImGui platform backend on the window library (feature list in the header).
//
// [SECTION] index: backend data; cursors; key mapping; platform hooks; init and shutdown;
// new frame; events
#include <Halix/Gui/imgui_impl_halix.h>

#include <Halix/Window/IWindowOpengl.h>
#include <Halix/Window/PlatformServices.h>
#include <Halix/Window/WindowOpengl.h>

#include <cfloat>
#include <cstdint>
#include <new>
#include <string>

using Halix::Event;
using Halix::IWindowOpengl;
using Halix::KeyCode;
using Halix::KeyScancode;

namespace {

// [SECTION] backend data

// One per ImGui context, hung on io.BackendPlatformUserData.
struct ImGui_ImplHalix_Data
{
    // The window passed to ImGui_ImplHalix_InitForOpenGL; every clipboard, cursor, size and warp
    // call goes to it until Shutdown frees its cursors.
    IWindowOpengl* window = nullptr;
    // Cached at init; events count only when their window id equals it, and the main viewport's
    // PlatformHandle carries it.
    uint32_t windowId = 0;
    // Counter value of the previous frame; 0 before the first frame.
    uint64_t time = 0;
    // The pointer handed to ImGui stays valid until the next read.
    std::string clipboardText;
    // Owns the text that io.BackendPlatformName points at, so the name lives exactly as long as
    // this data.
    std::string backendName;
    // Null when no text input is active.
    IWindowOpengl* textInputWindow = nullptr;
    // Text input on while no field wants it (ImGui_ImplHalix_SetTextInputKept).
    bool textInputKept = false;
    // A field wanted text input at the end of the last frame.
    bool textInputWanted = false;
    // Bit n set while ImGui mouse button n is down.
    int mouseButtonsDown = 0;
    // Engine cursor id for each ImGuiMouseCursor, copied from engineCursorIds at init; an entry of
    // 0 falls back to the Arrow id.
    uint8_t mouseCursors[ImGuiMouseCursor_COUNT] = {};
    // Last id passed to setSystemCursor, so the cursor is set again only when it changes; 0 before
    // the first set, which no table id equals.
    uint8_t mouseLastCursor = 0;
    // Frame at which a pointer leave takes effect; 0 = none.
    int mousePendingLeaveFrame = 0;
    // Reset by init and replaced by ImGui_ImplHalix_SetGamepadMode.
    ImGui_ImplHalix_GamepadMode gamepadMode = ImGui_ImplHalix_GamepadMode_AutoFirst;
};

// Null while no ImGui context is current; otherwise the current context's backend data, itself
// null before init or after shutdown. Each hook works on whichever context is current when ImGui
// calls it.
ImGui_ImplHalix_Data* getBackendData()
{
    return ImGui::GetCurrentContext() != nullptr
               ? static_cast<ImGui_ImplHalix_Data*>(ImGui::GetIO().BackendPlatformUserData)
               : nullptr;
}

// [SECTION] cursors

// Engine cursor ids (the platform's system cursor + 1) by ImGuiMouseCursor.
constexpr uint8_t engineCursorIds[ImGuiMouseCursor_COUNT] = {
    1,  // Arrow: default arrow
    2,  // TextInput: I-beam
    10, // ResizeAll: move
    9,  // ResizeNS
    8,  // ResizeEW
    7,  // ResizeNESW
    6,  // ResizeNWSE
    12, // Hand: pointer
    3,  // Wait
    5,  // Progress
    11, // NotAllowed
};

// [SECTION] platform hooks

const char* ImGui_ImplHalix_GetClipboardText(ImGuiContext*)
{
    ImGui_ImplHalix_Data* bd = getBackendData();
    // Copying into the member keeps the pointer returned below valid after this call returns, up
    // to the next clipboard read.
    bd->clipboardText = bd->window->getClipboardText().c_str();
    return bd->clipboardText.c_str();
}

void ImGui_ImplHalix_SetClipboardText(ImGuiContext*, const char* text)
{
    // A null text reaches the window as an empty string.
    getBackendData()->window->setClipboardText(text != nullptr ? text : "");
}

bool ImGui_ImplHalix_OpenInShell(ImGuiContext*, const char* url)
{
    // ImGui receives openUrl's result unchanged as its success flag.
    return Halix::PlatformServices::openUrl(url);
}

void ImGui_ImplHalix_PlatformSetImeData(ImGuiContext*, ImGuiViewport* viewport, ImGuiPlatformImeData* data)
{
    // ImGui calls this with the caret of the focused text field; the window's text input is
    // opened, moved or closed to match.
    ImGui_ImplHalix_Data* bd = getBackendData();
    // PlatformHandle holds the window id that init stored as a pointer-sized integer; casting back
    // recovers it for the lookup, which can give null.
    const auto windowId = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(viewport->PlatformHandle));
    IWindowOpengl* window = Halix::WindowOpengl::getWindowFromWindowHandle(windowId);
    // Remembered so that ImGui_ImplHalix_SetTextInputKept(false) leaves input on while a field
    // still wants it.
    bd->textInputWanted = data->WantVisible;
    // Input stops when nothing wants it and it is not kept, or when it belongs to a window other
    // than the one now asking, so the backend tracks at most one window with text input.
    if (bd->textInputWindow != nullptr &&
        ((!data->WantVisible && !bd->textInputKept) || bd->textInputWindow != window)) {
        bd->textInputWindow->stopTextInput();
        bd->textInputWindow = nullptr;
    }
    if (data->WantVisible && window != nullptr) {
        // The caret is marked as a box 1 wide and one line tall at InputPos, with a cursor offset
        // of 0.
        window->setTextInputArea(static_cast<int>(data->InputPos.x), static_cast<int>(data->InputPos.y), 1,
                                 static_cast<int>(data->InputLineHeight), 0);
        // startTextInput is called again on every update that wants input, not only on the first.
        window->startTextInput();
        bd->textInputWindow = window;
    }
}

// True when the event belongs to the backend's window and ImGui has its main viewport.
bool isOwnWindow(uint32_t windowId)
{
    return windowId == getBackendData()->windowId && ImGui::GetMainViewport() != nullptr;
}

ImGuiMouseSource mouseSourceOf(const Event::MouseEvent& mouse)
{
    // An instanceId of -1 marks a touch-generated event; every other id counts as a real mouse.
    return mouse.instanceId == -1 ? ImGuiMouseSource_TouchScreen : ImGuiMouseSource_Mouse;
}

// Engine button (1 left, 2 middle, 3 right, 4 and 5 extra) to ImGui button; -1 for others.
int imguiButtonOf(uint8_t button)
{
    // Example: engine 3 (right) gives ImGui 1 and engine 2 (middle) gives ImGui 2, following
    // ImGui's left, right, middle order.
    switch (button) {
    case 1:
        return 0;
    case 3:
        return 1;
    case 2:
        return 2;
    case 4:
        return 3;
    case 5:
        return 4;
    default:
        return -1;
    }
}

// Shift, Ctrl, Alt, Super bit masks of the engine's modifier bits.
constexpr uint32_t modShift = 0x0003;
// Each mask spans two bits, e.g. 0x00C0 is 0x0040 | 0x0080; keyModifiersMatchRules decides how an
// event's bits are tested against a mask.
constexpr uint32_t modCtrl = 0x00C0;
constexpr uint32_t modAlt = 0x0300;
constexpr uint32_t modSuper = 0x0C00;

// Runs once per frame from NewFrame to show, hide or switch the system cursor to the one ImGui
// wants, unless the app set NoMouseCursorChange.
void updateMouseCursor()
{
    ImGuiIO& io = ImGui::GetIO();
    if ((io.ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange) != 0) {
        return;
    }
    ImGui_ImplHalix_Data* bd = getBackendData();
    const ImGuiMouseCursor cursor = ImGui::GetMouseCursor();
    // When ImGui draws its own cursor or wants none, the system cursor is hidden; mouseLastCursor
    // is left as is, so a later frame with the same cursor only shows it again without setting it.
    if (io.MouseDrawCursor || cursor == ImGuiMouseCursor_None) {
        bd->window->hideCursor();
        return;
    }
    uint8_t id = bd->mouseCursors[cursor];
    if (id == 0) {
        id = bd->mouseCursors[ImGuiMouseCursor_Arrow];
    }
    if (id != bd->mouseLastCursor) {
        bd->window->setSystemCursor(id);
        bd->mouseLastCursor = id;
    }
    bd->window->showCursor();
}

} // namespace

// [SECTION] key mapping

ImGuiKey ImGui_ImplHalix_KeyEventToImGuiKey(KeyCode keyCode, KeyScancode scancode)
{
    // Key codes do not tell keypad keys apart from the main block: the scancode does.
    switch (scancode) {
    // Scancodes are tested before key codes, so a keypad key maps to its keypad ImGuiKey whatever
    // key code it carries.
    case 84:
        return ImGuiKey_KeypadDivide;
    case 85:
        return ImGuiKey_KeypadMultiply;
    case 86:
        return ImGuiKey_KeypadSubtract;
    case 87:
        return ImGuiKey_KeypadAdd;
    case 88:
        return ImGuiKey_KeypadEnter;
    case 98:
        return ImGuiKey_Keypad0;
    case 99:
        return ImGuiKey_KeypadDecimal;
    case 103:
        return ImGuiKey_KeypadEqual;
    default:
        // Scancodes 89 to 97 run in order, e.g. 93 gives ImGuiKey_Keypad1 + 4 = Keypad5.
        if (scancode >= 89 && scancode <= 97) {
            return static_cast<ImGuiKey>(ImGuiKey_Keypad1 + static_cast<int>(scancode - 89));
        }
        break;
    }
    // Digits and letters use their ASCII codes: 50 gives ImGuiKey_0 + 2 = ImGuiKey_2, and 99 ('c')
    // gives ImGuiKey_A + 2 = ImGuiKey_C; uppercase codes are not matched.
    if (keyCode >= 48 && keyCode <= 57) {
        return static_cast<ImGuiKey>(ImGuiKey_0 + static_cast<int>(keyCode - 48));
    }
    if (keyCode >= 97 && keyCode <= 122) {
        return static_cast<ImGuiKey>(ImGuiKey_A + static_cast<int>(keyCode - 97));
    }
    // Two runs of twelve consecutive codes cover F1 to F12 and F13 to F24, e.g. 0x4000003C gives
    // ImGuiKey_F1 + 2 = F3.
    if (keyCode >= 0x4000003A && keyCode <= 0x40000045) {
        return static_cast<ImGuiKey>(ImGuiKey_F1 + static_cast<int>(keyCode - 0x4000003A));
    }
    if (keyCode >= 0x40000068 && keyCode <= 0x40000073) {
        return static_cast<ImGuiKey>(ImGuiKey_F13 + static_cast<int>(keyCode - 0x40000068));
    }
    switch (keyCode) {
    case 8:
        return ImGuiKey_Backspace;
    case 9:
        return ImGuiKey_Tab;
    case 13:
        return ImGuiKey_Enter;
    case 27:
        return ImGuiKey_Escape;
    case 32:
        return ImGuiKey_Space;
    case 39:
        return ImGuiKey_Apostrophe;
    case 44:
        return ImGuiKey_Comma;
    case 45:
        return ImGuiKey_Minus;
    case 46:
        return ImGuiKey_Period;
    case 47:
        return ImGuiKey_Slash;
    case 59:
        return ImGuiKey_Semicolon;
    case 61:
        return ImGuiKey_Equal;
    case 91:
        return ImGuiKey_LeftBracket;
    case 92:
        return ImGuiKey_Backslash;
    case 93:
        return ImGuiKey_RightBracket;
    case 96:
        return ImGuiKey_GraveAccent;
    case 127:
        return ImGuiKey_Delete;
    case 0x40000039:
        return ImGuiKey_CapsLock;
    case 0x40000046:
        return ImGuiKey_PrintScreen;
    case 0x40000047:
        return ImGuiKey_ScrollLock;
    case 0x40000048:
        return ImGuiKey_Pause;
    case 0x40000049:
        return ImGuiKey_Insert;
    case 0x4000004A:
        return ImGuiKey_Home;
    case 0x4000004B:
        return ImGuiKey_PageUp;
    case 0x4000004D:
        return ImGuiKey_End;
    case 0x4000004E:
        return ImGuiKey_PageDown;
    case 0x4000004F:
        return ImGuiKey_RightArrow;
    case 0x40000050:
        return ImGuiKey_LeftArrow;
    case 0x40000051:
        return ImGuiKey_DownArrow;
    case 0x40000052:
        return ImGuiKey_UpArrow;
    case 0x40000053:
        return ImGuiKey_NumLock;
    case 0x40000065:
        return ImGuiKey_Menu;
    case 0x400000E0:
        return ImGuiKey_LeftCtrl;
    case 0x400000E1:
        return ImGuiKey_LeftShift;
    case 0x400000E2:
        return ImGuiKey_LeftAlt;
    case 0x400000E3:
        return ImGuiKey_LeftSuper;
    case 0x400000E4:
        return ImGuiKey_RightCtrl;
    case 0x400000E5:
        return ImGuiKey_RightShift;
    case 0x400000E6:
        return ImGuiKey_RightAlt;
    case 0x400000E7:
        return ImGuiKey_RightSuper;
    case 0x4000011A:
        return ImGuiKey_AppBack;
    case 0x4000011B:
        return ImGuiKey_AppForward;
    default:
        // Any unlisted code maps to ImGuiKey_None.
        return ImGuiKey_None;
    }
}

// [SECTION] init and shutdown

bool ImGui_ImplHalix_InitForOpenGL(IWindowOpengl& window, void*)
{
    IMGUI_CHECKVERSION();
    ImGuiIO& io = ImGui::GetIO();
    // One backend data per ImGui context: a second init on the same context trips this assert.
    IM_ASSERT(io.BackendPlatformUserData == nullptr && "Already initialized a platform backend!");

    // Allocated through ImGui's allocator and constructed in place; Shutdown runs the destructor
    // and frees it the same way.
    void* memory = ImGui::MemAlloc(sizeof(ImGui_ImplHalix_Data));
    auto* bd = new (memory) ImGui_ImplHalix_Data();
    bd->backendName = "imgui_impl_halix";
    io.BackendPlatformUserData = bd;
    // Points into bd->backendName, so it stays valid until Shutdown clears it.
    io.BackendPlatformName = bd->backendName.c_str();
    // HasSetMousePos is honoured in NewFrame by warping the pointer when ImGui asks.
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors | ImGuiBackendFlags_HasSetMousePos;

    bd->window = &window;
    bd->windowId = window.getWindowId();

    ImGuiPlatformIO& platformIo = ImGui::GetPlatformIO();
    // The hooks are stored on this context's platform IO and read the current context's backend
    // data when ImGui calls them.
    platformIo.Platform_GetClipboardTextFn = ImGui_ImplHalix_GetClipboardText;
    platformIo.Platform_SetClipboardTextFn = ImGui_ImplHalix_SetClipboardText;
    platformIo.Platform_OpenInShellFn = ImGui_ImplHalix_OpenInShell;
    platformIo.Platform_SetImeDataFn = ImGui_ImplHalix_PlatformSetImeData;

    bd->gamepadMode = ImGui_ImplHalix_GamepadMode_AutoFirst;

    // One system cursor is created per ImGui cursor so setSystemCursor can switch to it; Shutdown
    // frees the same ids.
    for (int cursor = 0; cursor < ImGuiMouseCursor_COUNT; ++cursor) {
        bd->mouseCursors[cursor] = engineCursorIds[cursor];
        window.createSystemCursor(engineCursorIds[cursor]);
    }

    ImGuiViewport* mainViewport = ImGui::GetMainViewport();
    // Stored as an integer in a pointer; PlatformSetImeData casts it back to find the window.
    mainViewport->PlatformHandle = reinterpret_cast<void*>(static_cast<uintptr_t>(bd->windowId));
    mainViewport->PlatformHandleRaw = window.getNativeHandle();

    // A click that focuses the window also reaches ImGui; ImGui does not need the pointer captured.
    Halix::PlatformServices::setHint("SDL_MOUSE_FOCUS_CLICKTHROUGH", "1");
    Halix::PlatformServices::setHint("SDL_MOUSE_AUTO_CAPTURE", "0");
    return true;
}

void ImGui_ImplHalix_Shutdown()
{
    ImGui_ImplHalix_Data* bd = getBackendData();
    IM_ASSERT(bd != nullptr && "No platform backend to shutdown, or already shutdown?");
    ImGuiIO& io = ImGui::GetIO();

    // Text input still on for some window is stopped before the data tracking it is freed.
    if (bd->textInputWindow != nullptr) {
        bd->textInputWindow->stopTextInput();
    }

    for (int cursor = 0; cursor < ImGuiMouseCursor_COUNT; ++cursor) {
        bd->window->freeSystemCursor(bd->mouseCursors[cursor]);
    }
    // Cleared before bd is freed, since the name points into it.
    io.BackendPlatformName = nullptr;
    io.BackendPlatformUserData = nullptr;
    io.BackendFlags &= ~(ImGuiBackendFlags_HasMouseCursors | ImGuiBackendFlags_HasSetMousePos |
                         ImGuiBackendFlags_HasGamepad);
    // Mirrors the placement new in init.
    bd->~ImGui_ImplHalix_Data();
    ImGui::MemFree(bd);
}

void ImGui_ImplHalix_SetTextInputKept(bool kept)
{
    ImGui_ImplHalix_Data* bd = getBackendData();
    IM_ASSERT(bd != nullptr && "Context or backend not initialized! Did you call ImGui_ImplHalix_InitForOpenGL()?");
    // Repeating the current value does nothing.
    if (kept == bd->textInputKept) {
        return;
    }
    bd->textInputKept = kept;
    if (kept && bd->textInputWindow == nullptr) {
        // Input is started on the backend's own window even with no field focused.
        bd->window->startTextInput();
        bd->textInputWindow = bd->window;
    } else if (!kept && bd->textInputWindow != nullptr && !bd->textInputWanted) {
        bd->textInputWindow->stopTextInput();
        bd->textInputWindow = nullptr;
    }
}

void ImGui_ImplHalix_SetGamepadMode(ImGui_ImplHalix_GamepadMode mode, SDL_Gamepad**, int)
{
    getBackendData()->gamepadMode = mode;
}

// [SECTION] new frame

void ImGui_ImplHalix_NewFrame()
{
    ImGui_ImplHalix_Data* bd = getBackendData();
    IM_ASSERT(bd != nullptr && "Context or backend not initialized! Did you call ImGui_ImplHalix_InitForOpenGL()?");
    ImGuiIO& io = ImGui::GetIO();

    // A minimized window reports a zero display size and keeps the last framebuffer scale.
    if (bd->window->isMinimized()) {
        io.DisplaySize = ImVec2(0.0f, 0.0f);
    } else {
        const Halix::Vector2i size = bd->window->getWindowSize();
        io.DisplaySize = ImVec2(static_cast<float>(size.x), static_cast<float>(size.y));
        const Halix::Vector2i drawable = bd->window->getDrawableSize();
        // Guards the division against a zero size. Example: a window of 800x600 with a drawable of
        // 1600x1200 gives a scale of 2,2.
        if (size.x > 0 && size.y > 0) {
            io.DisplayFramebufferScale = ImVec2(static_cast<float>(drawable.x) / static_cast<float>(size.x),
                                                static_cast<float>(drawable.y) / static_cast<float>(size.y));
        }
    }

    // A counter that does not advance still gives a positive frame time: ImGui refuses 0.
    static const uint64_t frequency = Halix::PlatformServices::getPerformanceFrequency();
    // The frequency in the function-local static above is read on the first call and shared by
    // every context. Example: at frequency 1,000,000 a counter going from 5,000,000 to 5,016,667
    // gives 0.016667 s; an unchanged counter gives 1/frequency.
    uint64_t now = Halix::PlatformServices::getPerformanceCounter();
    if (now <= bd->time) {
        now = bd->time + 1;
    }
    // The first frame has no previous counter (time is 0) and assumes 1/60 s.
    io.DeltaTime = bd->time > 0 ? static_cast<float>(static_cast<double>(now - bd->time) / static_cast<double>(frequency))
                                : 1.0f / 60.0f;
    bd->time = now;

    // A deferred leave fires at a NewFrame whose frame count has not passed the stored value, and
    // only with no button held; -FLT_MAX is ImGui's marker for no mouse. Example: a leave at count
    // 7 stores 8, so a NewFrame at count 7 or 8 fires it.
    if (bd->mousePendingLeaveFrame != 0 && bd->mousePendingLeaveFrame >= ImGui::GetFrameCount() &&
        bd->mouseButtonsDown == 0) {
        bd->mousePendingLeaveFrame = 0;
        io.AddMousePosEvent(-FLT_MAX, -FLT_MAX);
    }

    // ImGui wants the pointer moved, so it is warped to io.MousePos.
    if (io.WantSetMousePos) {
        bd->window->warpMouse(io.MousePos.x, io.MousePos.y);
    }

    updateMouseCursor();
}

// [SECTION] events

bool ImGui_ImplHalix_ProcessEvent(const Event& event)
{
    // Turns one window event into queued ImGui input and returns whether it was taken; events for
    // any other window return false and queue nothing.
    ImGui_ImplHalix_Data* bd = getBackendData();
    IM_ASSERT(bd != nullptr && "Context or backend not initialized! Did you call ImGui_ImplHalix_InitForOpenGL()?");
    ImGuiIO& io = ImGui::GetIO();

    switch (event.type) {
    case Event::Mouse: {
        const Event::MouseEvent& mouse = event.mouse;
        // Kind 1 carries a pointer position.
        if (mouse.kind == 1) {
            if (!isOwnWindow(mouse.windowId)) {
                return false;
            }
            // The source is queued before every position, button and wheel event so ImGui tags
            // them as mouse or touch.
            io.AddMouseSourceEvent(mouseSourceOf(mouse));
            io.AddMousePosEvent(mouse.x, mouse.y);
            return true;
        }
        if (mouse.kind == 2) {
            if (!isOwnWindow(mouse.windowId)) {
                return false;
            }
            const int button = imguiButtonOf(mouse.button);
            // Engine buttons above 5 are left to the caller.
            if (button < 0) {
                return false;
            }
            io.AddMouseSourceEvent(mouseSourceOf(mouse));
            io.AddMouseButtonEvent(button, mouse.pressed);
            if (mouse.pressed) {
                // This bit set lets NewFrame hold back a deferred leave while a button is down;
                // e.g. ImGui button 1 sets the bit of value 2.
                bd->mouseButtonsDown |= 1 << button;
            } else {
                bd->mouseButtonsDown &= ~(1 << button);
            }
            return true;
        }
        if (mouse.kind == 3) {
            if (!isOwnWindow(mouse.windowId)) {
                return false;
            }
            io.AddMouseSourceEvent(mouseSourceOf(mouse));
            // The horizontal axis is negated: a wheel of 1.5,2 is queued as -1.5,2.
            io.AddMouseWheelEvent(-mouse.wheelX, mouse.wheelY);
            return true;
        }
        return false;
    }
    case Event::Keyboard: {
        const Event::KeyboardEvent& keyboard = event.keyboard;
        if (keyboard.kind == 1) {
            if (!isOwnWindow(keyboard.windowId)) {
                return false;
            }
            // Modifier states are queued before the key, in the order Ctrl, Shift, Alt, Super, for
            // releases as well as presses, so ImGui sees them together with the key.
            io.AddKeyEvent(ImGuiMod_Ctrl, Halix::keyModifiersMatchRules(keyboard.modifiers, modCtrl));
            io.AddKeyEvent(ImGuiMod_Shift, Halix::keyModifiersMatchRules(keyboard.modifiers, modShift));
            io.AddKeyEvent(ImGuiMod_Alt, Halix::keyModifiersMatchRules(keyboard.modifiers, modAlt));
            io.AddKeyEvent(ImGuiMod_Super, Halix::keyModifiersMatchRules(keyboard.modifiers, modSuper));
            // An unmapped key yields ImGuiKey_None, yet the event still counts as taken.
            const ImGuiKey key = ImGui_ImplHalix_KeyEventToImGuiKey(keyboard.key, keyboard.scancode);
            io.AddKeyEvent(key, keyboard.pressed);
            // The native key code and the scancode, given twice, are attached to the key event
            // just queued.
            io.SetKeyEventNativeData(key, static_cast<int>(keyboard.key), static_cast<int>(keyboard.scancode),
                                     static_cast<int>(keyboard.scancode));
            return true;
        }
        if (keyboard.kind == 3) {
            if (!isOwnWindow(keyboard.windowId)) {
                return false;
            }
            // Kind 3 carries UTF-8 text, which ImGui splits into characters.
            io.AddInputCharactersUTF8(keyboard.text);
            return true;
        }
        return false;
    }
    case Event::Window: {
        const Event::WindowEvent& window = event.window;
        switch (window.kind) {
        case 11:
            if (!isOwnWindow(window.windowId)) {
                return false;
            }
            // Kind 11 cancels any deferred leave.
            bd->mousePendingLeaveFrame = 0;
            return true;
        case 12:
            if (!isOwnWindow(window.windowId)) {
                return false;
            }
            // Kind 12 defers the leave to the next NewFrame by storing the current frame count
            // plus 1.
            bd->mousePendingLeaveFrame = ImGui::GetFrameCount() + 1;
            return true;
        case 13:
        case 14:
            if (!isOwnWindow(window.windowId)) {
                return false;
            }
            // Kind 13 gains focus; kind 14 loses it.
            io.AddFocusEvent(window.kind == 13);
            return true;
        default:
            return false;
        }
    }
    case Event::Device:
        // Device kinds 3 and 4 are reported as taken although nothing is queued.
        return event.device.kind == 3 || event.device.kind == 4;
    default:
        return false;
    }
}
