/*
 * Opens the layer's OpenGL windows through SDL and wraps the per-window calls the rest of the
 * layer makes. createWindow sets every GL attribute afresh, creates the window hidden, centres it
 * on the asked display and switches to full screen if asked. It then creates the context, makes it
 * current and pins the loaded Mesa driver modules before settling the swap interval.
 * createSharedContext needs the window's context current on the calling thread: it makes a second
 * context sharing objects with it on a hidden 1x1 window and makes the first current again.
 * createWindow frees what it made before throwing; the smaller calls forward to SDL directly.
 */
#include "platform/sdl3/sdl3_platform.h"

#include <Halix/System/Exceptions.h>
#include <Halix/System/ThreadStart.h>

#include <SDL3/SDL.h>

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

namespace Halix::Sdl3 {

namespace {

// dl_iterate_phdr callback: records each loaded module whose path contains both "/dri/" and
// "_dri.so"; returning 0 lets the walk go on over every module.
int collectDriverModule(struct dl_phdr_info* info, size_t, void* data)
{
    const char* name = info->dlpi_name;
    if (name != nullptr && std::strstr(name, "/dri/") != nullptr && std::strstr(name, "_dri.so") != nullptr) {
        static_cast<std::vector<std::string>*>(data)->emplace_back(name);
    }
    return 0;
}

// Keeps the loaded Mesa driver modules in memory until the process ends. When the driver is unloaded at
// exit, its allocations lose the only pointers to them and LeakSanitizer reports them as leaks of ours.
// The names are collected first: the loader must not be re-entered while it walks its module list.
void pinGlDriverModules()
{
    std::vector<std::string> modules;
    dl_iterate_phdr(&collectDriverModule, &modules);
    for (const std::string& module : modules) {
        // RTLD_NOLOAD: only a module that is loaded already; RTLD_NODELETE: never unloaded. The handle
        // is an extra reference that is deliberately kept.
        dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

// Attaches SDL's last error text, so it must be called right after the failing SDL call, before
// another call replaces that text; function and line come from the caller, the file is this one.
[[noreturn]] void throwSdlError(const char* message, const char* function, long line)
{
    throw ErrorException("halix-3d", message, function, __FILE__, line, SDL_GetError());
}

// Maps a display index to SDL's display id: an index past the end falls back to the first display,
// and 0 (no display) comes back when SDL lists none. Example: with two displays, index 5 gives the
// id of display 0.
SDL_DisplayID displayIdOf(uint32_t displayIndex)
{
    int count = 0;
    SDL_DisplayID* displays = SDL_GetDisplays(&count);
    SDL_DisplayID id = 0;
    if (displays != nullptr && count > 0) {
        id = displays[displayIndex < static_cast<uint32_t>(count) ? displayIndex : 0];
    }
    SDL_free(displays);
    return id;
}

} // namespace

WindowResult createWindow(const WindowRequest& request)
{
    // The reset keeps attributes set for an earlier window, such as depth or samples, from
    // carrying over into this one; the core profile is always asked for.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, request.majorVersion);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, request.minorVersion);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, request.debugContext ? SDL_GL_CONTEXT_DEBUG_FLAG : 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, request.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, request.stencilBits);
    // Multisampling is switched on only for a positive sample count; 0 asks for no multisample
    // buffer and 0 samples.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, request.samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, request.samples);

    // Full screen is taken out of the caller's flags and applied once the window exists; the
    // window starts hidden, so it is not seen before its mode and context are set, and showWindow
    // reveals it.
    const SDL_WindowFlags flags =
        static_cast<SDL_WindowFlags>(request.flags & ~SDL_WINDOW_FULLSCREEN) | SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    // A full-screen window is created at the mode's resolution; a zero or negative side becomes 1.
    const Vector2i size = request.fullscreen ? request.modeResolution : request.size;
    SDL_Window* window =
        SDL_CreateWindow(request.title.c_str(), size.x > 0 ? size.x : 1, size.y > 0 ? size.y : 1, flags);
    if (window == nullptr) {
        throwSdlError("Cannot create window", __PRETTY_FUNCTION__, __LINE__);
    }
    // Centred on the chosen display; when SDL reports no display the window keeps SDL's default
    // position.
    const SDL_DisplayID display = displayIdOf(request.displayIndex);
    if (display != 0) {
        SDL_SetWindowPosition(window, static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display)),
                              static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display)));
    }
    // The exclusive mode closest to the asked resolution and refresh rate is tried first; when
    // desktop full screen is asked, or no such mode is found or set, a null mode gives borderless
    // full screen in the desktop mode.
    if (request.fullscreen) {
        bool set = false;
        if (!request.desktopFullscreen) {
            SDL_DisplayMode mode;
            if (SDL_GetClosestFullscreenDisplayMode(display, request.modeResolution.x, request.modeResolution.y,
                                                    request.modeRefreshRate, false, &mode)) {
                set = SDL_SetWindowFullscreenMode(window, &mode);
            }
        }
        if (!set) {
            SDL_SetWindowFullscreenMode(window, nullptr);
        }
        SDL_SetWindowFullscreen(window, true);
    }

    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        // The error text is copied first, because SDL_DestroyWindow can replace SDL's last error.
        const std::string error = SDL_GetError();
        SDL_DestroyWindow(window);
        // EGL and GLX name a driver out of memory so (under a limit on the address space, say).
        if (error.find("BAD_ALLOC") != std::string::npos || error.find("BadAlloc") != std::string::npos) {
            throwNotEnoughMemory("halix-3d", "make the OpenGL context (the graphics driver refused it)", error);
        }
        throw ErrorException("halix-3d", "Cannot create OpenGL context", __PRETTY_FUNCTION__, __FILE__, __LINE__,
                             error);
    }
    // Context and window are both freed before throwing, so a caller never holds half-made
    // objects.
    if (!SDL_GL_MakeCurrent(window, context)) {
        const std::string error = SDL_GetError();
        SDL_GL_DestroyContext(context);
        SDL_DestroyWindow(window);
        throw ErrorException("halix-3d", "Cannot make OpenGL context current", __PRETTY_FUNCTION__, __FILE__, __LINE__,
                             error);
    }

    // RTLD_NOLOAD reaches only modules already loaded, so this comes after the context is made and
    // current.
    pinGlDriverModules();

    WindowResult result;
    result.window = window;
    result.context = context;
    result.windowId = SDL_GetWindowID(window);
    // A negative interval asks for adaptive vsync; if the driver refuses it, plain vsync (1) is
    // set instead, while other refused values are left as they are. The reported interval is what
    // SDL reads back, else the one last asked for: -1 refused and unreadable gives 1.
    int interval = request.swapInterval;
    if (!SDL_GL_SetSwapInterval(interval) && interval < 0) {
        interval = 1;
        SDL_GL_SetSwapInterval(interval);
    }
    if (!SDL_GL_GetSwapInterval(&result.swapInterval)) {
        result.swapInterval = interval;
    }
    return result;
}

WindowResult createSharedContext(SDL_Window* window, void* context, int majorVersion, int minorVersion,
                                 bool debugContext)
{
    WindowResult result;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, majorVersion);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minorVersion);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, debugContext ? SDL_GL_CONTEXT_DEBUG_FLAG : 0);
    // The share flag is on only around this one creation and switched off after, so later contexts
    // do not share by accident.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_Window* hidden = SDL_CreateWindow("", 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext shared = hidden != nullptr ? SDL_GL_CreateContext(hidden) : nullptr;
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    // Making a context restores none: the window's stays current.
    SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context));
    // On failure the hidden window, if made, is destroyed and the result is returned with window
    // and context null.
    if (shared == nullptr) {
        if (hidden != nullptr) {
            SDL_DestroyWindow(hidden);
        }
        return result;
    }
    result.window = hidden;
    result.context = shared;
    result.windowId = SDL_GetWindowID(hidden);
    return result;
}

void endThread()
{
    // Frees SDL's per-thread storage for the calling thread only.
    SDL_CleanupTLS();
}

void destroyWindow(SDL_Window* window, void* context)
{
    // The context is first released from this thread when it is current here, then destroyed;
    // either pointer may be null and is then skipped.
    if (context != nullptr) {
        if (SDL_GL_GetCurrentContext() == static_cast<SDL_GLContext>(context)) {
            SDL_GL_MakeCurrent(window, nullptr);
        }
        SDL_GL_DestroyContext(static_cast<SDL_GLContext>(context));
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
    }
}

bool makeCurrent(SDL_Window* window, void* context)
{
    return SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context));
}

void swapWindow(SDL_Window* window)
{
    SDL_GL_SwapWindow(window);
}

Vector2i getWindowSize(SDL_Window* window)
{
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    return Vector2i(width, height);
}

// Size in pixels, which differs from getWindowSize on scaled displays.
Vector2i getDrawableSize(SDL_Window* window)
{
    int width = 0;
    int height = 0;
    SDL_GetWindowSizeInPixels(window, &width, &height);
    return Vector2i(width, height);
}

bool isMinimized(SDL_Window* window)
{
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
}

bool isFullscreen(SDL_Window* window)
{
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void* getNativeHandle(SDL_Window* window)
{
    // The X11 window number from the window's properties; 0, a null handle, when the window is not
    // on X11.
    const Sint64 x11Window =
        SDL_GetNumberProperty(SDL_GetWindowProperties(window), SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0);
    return reinterpret_cast<void*>(static_cast<uintptr_t>(x11Window));
}

void setWindowSize(SDL_Window* window, const Vector2i& size)
{
    SDL_SetWindowSize(window, size.x, size.y);
    // Waits for the pending size change to be applied, so a size read right after sees the new
    // one.
    SDL_SyncWindow(window);
}

void setWindowPosition(SDL_Window* window, const Vector2i& position)
{
    SDL_SetWindowPosition(window, position.x, position.y);
}

void setWindowTitle(SDL_Window* window, const char* title)
{
    SDL_SetWindowTitle(window, title);
}

std::string getWindowTitle(SDL_Window* window)
{
    const char* title = SDL_GetWindowTitle(window);
    return title != nullptr ? std::string(title) : std::string();
}

void showWindow(SDL_Window* window)
{
    SDL_ShowWindow(window);
}

} // namespace Halix::Sdl3
