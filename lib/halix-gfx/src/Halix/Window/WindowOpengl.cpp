// [SECTION] index: registry and state | construction and moves | create and close | sizes and viewports |
//                  events and input | cursors, clipboard, text input
#include <Halix/Window/WindowOpengl.h>

#include <Halix/Gpu/GlContext.h>
#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Input/InputController.h>
#include <Halix/Input/InputManager.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/Logger.h>
#include <Halix/Window/InitWrapperSdl3.h>

#include "platform/sdl3/sdl3_platform.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Halix {

// [SECTION] registry and state

namespace {

// Three groups (plain, Shift, Ctrl) of six directions each; getMovementButton accepts 1 to 18.
constexpr int movementButtonCount = 18;
// Keys of the six movement directions (platform key codes): W/Up, S/Down, A/Left, D/Right,
// E/Page Up, Q/Page Down.
constexpr KeyCode keyW = 'w', keyS = 's', keyA = 'a', keyD = 'd', keyE = 'e', keyQ = 'q';
constexpr KeyCode keyUp = 0x40000052u, keyDown = 0x40000051u, keyLeft = 0x40000050u, keyRight = 0x4000004Fu;
constexpr KeyCode keyPageUp = 0x4000004Bu, keyPageDown = 0x4000004Eu;
constexpr uint32_t modShift = 0x0003;
constexpr uint32_t modCtrl = 0x00C0;

constexpr uint8_t windowResized = 5;

// Maps platform window ids to the objects that own them, so events carrying a window id can find
// their window; the function-local static is built on first use.
std::vector<std::pair<uint32_t, WindowOpengl*>>& openWindows()
{
    static std::vector<std::pair<uint32_t, WindowOpengl*>> windows;
    return windows;
}

// An id already present gets its pointer replaced, which lets a moved window point its entry at
// the new object.
void registerWindow(uint32_t windowId, WindowOpengl* window)
{
    auto& windows = openWindows();
    for (auto& entry : windows) {
        if (entry.first == windowId) {
            entry.second = window;
            return;
        }
    }
    windows.emplace_back(windowId, window);
}

// Removes every entry with this id; an unknown id changes nothing.
void unregisterWindow(uint32_t windowId)
{
    auto& windows = openWindows();
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [&](const std::pair<uint32_t, WindowOpengl*>& e) { return e.first == windowId; }),
                  windows.end());
}

} // namespace

// Holds all state of one window, so moving a WindowOpengl moves a single pointer. A moved-from
// object has a null impl, and every method that checks impl or isOpen then does nothing.
struct WindowOpengl::Impl
{
    UString id;
    SDL_Window* window = nullptr;
    void* context = nullptr;
    uint32_t windowId = 0;
    // Comes from GlContext::begin and is used to mark this context current and to end it on close;
    // None while the window is closed.
    uint64_t generation = GlContext::None;
    uint32_t displayIndex = 0;
    uint32_t flags = 0;
    // Holds the settings read back from the created context, not the ones requested.
    ContextSettings settings;
    RenderDownscaleRatio downscale;
    AspectRatio content;
    PixelAspectRatio pixelAspect;
    // Requested render resolution; when both axes are positive it overrides the size computed from
    // the drawable.
    Vector2i record;
    Vector2i windowSize;
    Vector2i drawableSize;
    Vector2i renderResolution{1, 1};
    ResourceManager resourceManager;
    InputController inputController{UString("window")};
    // Ids of the eighteen movement buttons, stored at group * 6 + direction and filled by
    // mapMovementButtons.
    std::array<uint32_t, movementButtonCount> movementButtons{};
    // Reference-counted system cursors by engine id.
    struct CursorEntry
    {
        uint8_t id;
        SDL_Cursor* cursor;
        // Number of createSystemCursor calls not yet matched by freeSystemCursor; the cursor is
        // destroyed when this reaches zero.
        int count;
    };
    std::vector<CursorEntry> cursors;
    // Cursor ids already logged as failed, so each id is reported at most once across
    // createSystemCursor and setSystemCursor.
    std::vector<uint8_t> reportedCursorIds;
    bool cursorsUnavailableReported = false;

    bool isOpen() const { return window != nullptr; }
};

// [SECTION] construction and moves

WindowOpengl::WindowOpengl(const UString& id)
    : impl(std::make_unique<Impl>())
{
    impl->id = id;
    // Mapping here means the movement buttons exist before create and are the first entries in the
    // controller.
    mapMovementButtons();
}

WindowOpengl::WindowOpengl(const UString& id, const DisplayMode& mode, uint32_t displayIndex, const UString& title,
                           uint32_t flags, const RenderDownscaleRatio& downscale, const AspectRatio& content,
                           const PixelAspectRatio& pixelAspect, const ContextSettings& settings,
                           SwapInterval swapInterval, const Vector2i& renderResolution)
    : WindowOpengl(id)
{
    // create uses only the display's index, so its name is left empty.
    create(mode, Display(displayIndex, UString()), title, flags, downscale, content, pixelAspect, settings,
           swapInterval, renderResolution);
}

WindowOpengl::~WindowOpengl()
{
    // close does nothing when the window never opened or was moved from.
    close();
}

WindowOpengl::WindowOpengl(WindowOpengl&& other) noexcept
    : impl(std::move(other.impl))
{
    // The registry still points at the moved-from object; registering the same id again points it
    // here.
    if (impl && impl->isOpen()) {
        registerWindow(impl->windowId, this);
    }
}

WindowOpengl& WindowOpengl::operator=(WindowOpengl&& other) noexcept
{
    if (this != &other) {
        // The current window closes first, so its GL resources and registry entry are gone before
        // the other window's state takes their place.
        close();
        impl = std::move(other.impl);
        if (impl && impl->isOpen()) {
            registerWindow(impl->windowId, this);
        }
    }
    return *this;
}

void WindowOpengl::mapMovementButtons()
{
    struct Direction
    {
        const char* name;
        KeyCode first;
        KeyCode second;
    };
    // Each direction gets a letter key and an arrow or page key, and both bind to one button name.
    static const Direction directions[6] = {{"forward", keyW, keyUp}, {"back", keyS, keyDown},
                                            {"left", keyA, keyLeft},  {"right", keyD, keyRight},
                                            {"up", keyE, keyPageUp},  {"down", keyQ, keyPageDown}};
    static const char* const prefixes[3] = {"movement.", "movement.shift.", "movement.ctrl."};
    static const uint32_t rules[3] = {0, modShift, modCtrl};
    InputController& controller = impl->inputController;
    for (int group = 0; group < 3; ++group) {
        for (int d = 0; d < 6; ++d) {
            const UString name = UString(prefixes[group]) + directions[d].name;
            // The second call with the same name returns the same id as this one, so keeping only
            // the second result is enough. Example: group 1, direction 0 gives
            // "movement.shift.forward" at index 6, which is query 7 of getMovementButton.
            controller.mapKeyboardToButton(name, directions[d].first, rules[group], false);
            impl->movementButtons[group * 6 + d] =
                controller.mapKeyboardToButton(name, directions[d].second, rules[group], false);
        }
    }
}

// [SECTION] create and close

void WindowOpengl::create(const DisplayMode& mode, const Display& display, const UString& title, uint32_t flags,
                          const RenderDownscaleRatio& downscale, const AspectRatio& content,
                          const PixelAspectRatio& pixelAspect, const ContextSettings& settings,
                          SwapInterval swapInterval, const Vector2i& renderResolution)
{
    // A window can be created only once; it must be closed before it is created again.
    HALIX_ASSERT_MSG("halix-3d", impl != nullptr && !impl->isOpen(), "Already created!");
    InitWrapperSdl3::instance().requireVideo();

    Sdl3::WindowRequest request;
    request.title = title.c_str();
    request.size = mode.resolution;
    request.flags = flags;
    request.displayIndex = display.index;
    // The lowest bit of flags selects fullscreen.
    request.fullscreen = (flags & 1u) != 0;
    if (request.fullscreen) {
        // A mode that matches the desktop's size and refresh rate within 0.01 requests desktop
        // fullscreen. Example: 1920x1080 at 59.999 against a 1920x1080 desktop at 60 qualifies.
        const DisplayMode desktop = DisplayMode::getDesktopMode(display.index);
        request.desktopFullscreen = mode.resolution.x == desktop.resolution.x &&
                                    mode.resolution.y == desktop.resolution.y &&
                                    std::fabs(mode.refreshRate - desktop.refreshRate) <= 0.01f;
    }
    request.modeResolution = mode.resolution;
    request.modeRefreshRate = mode.refreshRate;
    request.majorVersion = settings.majorVersion;
    request.minorVersion = settings.minorVersion;
    request.depthBits = settings.depthBits;
    request.stencilBits = settings.stencilBits;
    request.samples = settings.msaa.getSamples();
    request.debugContext = settings.debugContext;
    request.swapInterval = swapInterval;

    const Sdl3::WindowResult result = Sdl3::createWindow(request);
    impl->window = result.window;
    impl->context = result.context;
    impl->windowId = result.windowId;
    impl->generation = GlContext::begin();
    impl->displayIndex = display.index;
    impl->flags = flags;
    impl->downscale = downscale;
    impl->content = content;
    impl->pixelAspect = pixelAspect;
    impl->record = renderResolution;
    registerWindow(impl->windowId, this);

    // What the context really is.
    ContextSettings obtained;
    GLint value = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &value);
    obtained.majorVersion = value;
    glGetIntegerv(GL_MINOR_VERSION, &value);
    obtained.minorVersion = value;
    value = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &value);
    obtained.coreProfile = (value & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
    value = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &value);
    obtained.debugContext = (value & GL_CONTEXT_FLAG_DEBUG_BIT) != 0;
    GLint bits = 0;
    // Depth and stencil sizes are read from the default framebuffer's attachments.
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits);
    obtained.depthBits = bits;
    bits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &bits);
    obtained.stencilBits = bits;
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    obtained.msaa = MultisampleAntialiasLevel::Msaa(samples);
    // Drains any errors the queries above raised, so later error checks do not pick them up.
    while (glGetError() != GL_NO_ERROR) {
    }
    impl->settings = obtained;

    // Sizes are computed only after record, content and downscale are stored, because
    // computeRenderResolution reads them.
    refreshSizes();
    LOG_INFO("halix-3d", "Window \"" << impl->id << "\" " << impl->windowSize.x << "x" << impl->windowSize.y
                                     << ", render " << impl->renderResolution.x << "x" << impl->renderResolution.y
                                     << ", " << obtained.toStringDebug() << ", swap interval " << result.swapInterval);
}

ContextSettings WindowOpengl::getSettings() const
{
    return impl ? impl->settings : ContextSettings();
}

bool WindowOpengl::isOpen() const
{
    return impl && impl->isOpen();
}

void WindowOpengl::close()
{
    if (!isOpen()) {
        return;
    }
    // The window's context is made current first, so the resource manager deletes its GL objects
    // in the context that owns them.
    Sdl3::makeCurrent(impl->window, impl->context);
    GlContext::setCurrent(impl->generation);
    impl->resourceManager.destroyAll();
    for (const Impl::CursorEntry& entry : impl->cursors) {
        Sdl3::destroyCursor(entry.cursor);
    }
    impl->cursors.clear();
    GlContext::end(impl->generation);
    Sdl3::destroyWindow(impl->window, impl->context);
    unregisterWindow(impl->windowId);
    impl->window = nullptr;
    impl->context = nullptr;
    impl->generation = GlContext::None;
}

// Searches the registry linearly; closed windows have been removed, so their ids give nullptr.
IWindowOpengl* WindowOpengl::getWindowFromWindowHandle(uint32_t windowId)
{
    for (const auto& entry : openWindows()) {
        if (entry.first == windowId) {
            return entry.second;
        }
    }
    return nullptr;
}

void WindowOpengl::show()
{
    if (isOpen()) {
        Sdl3::showWindow(impl->window);
    }
}

void WindowOpengl::makeActive()
{
    // The generation is marked current only when the platform call succeeded.
    if (isOpen() && Sdl3::makeCurrent(impl->window, impl->context)) {
        GlContext::setCurrent(impl->generation);
    }
}

// Returns nullptr when the window is closed, when no context sharing this one can be made, or when
// GlWorker's constructor throws an ExceptionInterface; any other exception passes through to the
// caller.
std::unique_ptr<GlWorker> WindowOpengl::createGlWorker()
{
    if (!isOpen()) {
        return nullptr;
    }
    const Sdl3::WindowResult shared = Sdl3::createSharedContext(
        impl->window, impl->context, impl->settings.majorVersion, impl->settings.minorVersion,
        impl->settings.debugContext);
    if (shared.window == nullptr) {
        LOG_INFO("halix-3d", "No OpenGL context sharing the window's can be made");
        return nullptr;
    }
    try {
        return std::make_unique<GlWorker>(shared.window, shared.context, impl->generation);
    } catch (const ExceptionInterface& e) {
        LOG_INFO("halix-3d", e.getMessage().c_str());
    }
    return nullptr;
}

void WindowOpengl::swapScreenBuffer()
{
    if (isOpen()) {
        Sdl3::swapWindow(impl->window);
    }
}

// [SECTION] sizes and viewports

Vector2i WindowOpengl::computeRenderResolution(const Vector2i& drawable, const Vector2i& record, float contentAspect,
                                               const RenderDownscaleRatio& downscale)
{
    // A requested resolution is returned as is, without fitting or downscaling.
    if (record.x > 0 && record.y > 0) {
        return record;
    }
    // Drawable sizes below 1 become 1 so the aspect division cannot divide by zero. With a content
    // aspect the wider side is cut to match it: a 1920x1200 drawable with aspect 16/9 gives
    // 1920x1080, because 1.6 is not above 1.778.
    Vector2i fitted(std::max(drawable.x, 1), std::max(drawable.y, 1));
    if (contentAspect > 0.0f) {
        const float drawableAspect = static_cast<float>(fitted.x) / static_cast<float>(fitted.y);
        if (drawableAspect > contentAspect) {
            fitted.x = static_cast<int>(std::lround(static_cast<float>(fitted.y) * contentAspect));
        } else {
            fitted.y = static_cast<int>(std::lround(static_cast<float>(fitted.x) / contentAspect));
        }
    }
    // Downscaling runs after fitting, and the result is again kept at least 1x1.
    const Vector2i scaled = downscale.apply(fitted);
    return Vector2i(std::max(scaled.x, 1), std::max(scaled.y, 1));
}

// Caches the window and drawable sizes and the render resolution; the getters read these caches,
// so their values change only when this runs.
void WindowOpengl::refreshSizes()
{
    impl->windowSize = Sdl3::getWindowSize(impl->window);
    impl->drawableSize = Sdl3::getDrawableSize(impl->window);
    impl->renderResolution =
        computeRenderResolution(impl->drawableSize, impl->record, impl->content.value, impl->downscale);
}

void WindowOpengl::setPositionAlignedOnDisplay(const Display& display, const Align& align)
{
    // Fullscreen windows are not moved, and a display whose usable bounds cannot be read leaves
    // the position unchanged.
    if (!isOpen() || Sdl3::isFullscreen(impl->window)) {
        return;
    }
    Rect<int> bounds;
    if (!Sdl3::getUsableBounds(display.index, bounds)) {
        return;
    }
    const Vector2i size = Sdl3::getWindowSize(impl->window);
    // The window is centred by default; bounds at x 0 with width 1920 and a window 800 wide give x
    // 560. Left, Right, Top and Bottom then override each axis on its own.
    int x = bounds.x + (bounds.width - size.x) / 2;
    int y = bounds.y + (bounds.height - size.y) / 2;
    if (align.horizontal == AlignHorizontal::Left) {
        x = bounds.x;
    } else if (align.horizontal == AlignHorizontal::Right) {
        x = bounds.x + bounds.width - size.x;
    }
    if (align.vertical == AlignVertical::Top) {
        y = bounds.y;
    } else if (align.vertical == AlignVertical::Bottom) {
        y = bounds.y + bounds.height - size.y;
    }
    Sdl3::setWindowPosition(impl->window, Vector2i(x, y));
}

void WindowOpengl::setPositionAlignedOnDisplay(const Align& align)
{
    if (isOpen()) {
        setPositionAlignedOnDisplay(Display(impl->displayIndex, UString()), align);
    }
}

void WindowOpengl::setWindowSize(const Vector2i& size)
{
    // Non-positive sizes are ignored.
    if (isOpen() && size.x > 0 && size.y > 0) {
        Sdl3::setWindowSize(impl->window, size);
    }
}

// Unlike the refresh done in pollEvent, this also tells the resource manager about the new size.
void WindowOpengl::onResize()
{
    if (!isOpen()) {
        return;
    }
    refreshSizes();
    impl->resourceManager.onResize();
}

UString WindowOpengl::getId() const
{
    return impl ? impl->id : UString();
}

uint32_t WindowOpengl::getWindowId() const
{
    return isOpen() ? impl->windowId : 0;
}

void* WindowOpengl::getNativeHandle() const
{
    return isOpen() ? Sdl3::getNativeHandle(impl->window) : nullptr;
}

Vector2i WindowOpengl::getWindowSize() const
{
    return impl ? impl->windowSize : Vector2i();
}

Vector2i WindowOpengl::getDrawableSize() const
{
    return impl ? impl->drawableSize : Vector2i();
}

bool WindowOpengl::isMinimized() const
{
    return isOpen() && Sdl3::isMinimized(impl->window);
}

// After close, the last render size is kept; without an impl the result is 1x1, so callers never
// divide by zero.
Vector2f WindowOpengl::getRenderResolution() const
{
    const Vector2i size = impl ? impl->renderResolution : Vector2i(1, 1);
    return Vector2f(static_cast<float>(size.x), static_cast<float>(size.y));
}

// Width over height times the pixel aspect, which counts as 1 when it is not positive. The
// content's name is kept when the values differ by less than 0.01: render 1920x1080 with a content
// value of 1.7778 gives 1.7778 and that content's name.
AspectRatio WindowOpengl::getAspectRatio() const
{
    const Vector2f size = getRenderResolution();
    const float pixelAspect = impl && impl->pixelAspect.value > 0.0f ? impl->pixelAspect.value : 1.0f;
    const float value = size.x * pixelAspect / size.y;
    if (impl && impl->content.value > 0.0f && std::fabs(impl->content.value - value) < 0.01f) {
        return AspectRatio(value, impl->content.name);
    }
    return AspectRatio(value, UString());
}

Rect<float> WindowOpengl::getRenderViewport() const
{
    const Vector2f size = getRenderResolution();
    return Rect<float>(0.0f, 0.0f, size.x, size.y);
}

// Applies the viewport unchanged, in render pixels, to whatever framebuffer is bound.
void WindowOpengl::applyRenderViewport(const Rect<float>& viewport)
{
    glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y), static_cast<GLsizei>(viewport.width),
               static_cast<GLsizei>(viewport.height));
}

// Binds the default framebuffer and scales render coordinates to drawable pixels. Example: render
// 960x540 and drawable 1920x1080 give factors of 2, so (10, 10, 100, 50) becomes (20, 20, 200,
// 100).
void WindowOpengl::applyScreenViewport(const Rect<float>& viewport)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const Vector2f render = getRenderResolution();
    const Vector2i drawable = getDrawableSize();
    const float sx = static_cast<float>(drawable.x) / render.x;
    const float sy = static_cast<float>(drawable.y) / render.y;
    glViewport(static_cast<GLint>(std::lround(viewport.x * sx)), static_cast<GLint>(std::lround(viewport.y * sy)),
               static_cast<GLsizei>(std::lround(viewport.width * sx)),
               static_cast<GLsizei>(std::lround(viewport.height * sy)));
}

Rect<int> WindowOpengl::getDrawableViewporti() const
{
    const Vector2i drawable = getDrawableSize();
    return Rect<int>(0, 0, drawable.x, drawable.y);
}

UString WindowOpengl::getGlslVersionText() const
{
    return UString("#version 330 core");
}

ResourceManager& WindowOpengl::getResourceManager()
{
    return impl->resourceManager;
}

void WindowOpengl::setActiveTextureUnit(int unit)
{
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    // The unit is checked against the context's combined unit count before glActiveTexture, and
    // the exception carries the unit as text.
    if (unit < 0 || unit >= units) {
        UString value;
        value.append2(unit);
        throw IllegalParametersException("halix-3d", "Texture unit out of range", __PRETTY_FUNCTION__, __FILE__,
                                         __LINE__, value.c_str());
    }
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
}

// [SECTION] events and input

bool WindowOpengl::pollEvent(Event& event)
{
    // Polling starts video if needed. Each event goes first to this window's controller, then to
    // every controller of InputManager, so both see the same stream.
    InitWrapperSdl3::instance().requireVideo();
    if (!Sdl3::pollTranslatedEvent(event)) {
        return false;
    }
    if (impl) {
        // Only resize events for this window's id refresh its cached sizes; unlike onResize, this
        // does not tell the resource manager.
        if (isOpen() && event.type == Event::Window && event.window.kind == windowResized &&
            event.window.windowId == impl->windowId) {
            refreshSizes();
        }
        impl->inputController.processEvent(event);
    }
    InputManager::instance().processEvent(event);
    return true;
}

InputController* WindowOpengl::getInputController()
{
    return impl ? &impl->inputController : nullptr;
}

uint32_t WindowOpengl::getMovementButton(int query) const
{
    // Queries are 1-based, so 1 to 18 map to indexes 0 to 17; an out-of-range query, or an object
    // with no impl, throws.
    if (query < 1 || query > movementButtonCount || !impl) {
        UString value;
        value.append2(query);
        throw IllegalParametersException("halix-3d", "Unknown movement button query", __PRETTY_FUNCTION__, __FILE__,
                                         __LINE__, value.c_str());
    }
    return impl->movementButtons[static_cast<size_t>(query - 1)];
}

// [SECTION] cursors, clipboard, text input

void WindowOpengl::setTitle(const UString& title)
{
    if (isOpen()) {
        Sdl3::setWindowTitle(impl->window, title.c_str());
    }
}

UString WindowOpengl::getTitle() const
{
    return isOpen() ? UString(Sdl3::getWindowTitle(impl->window).c_str()) : UString();
}

void WindowOpengl::setMouseCursorShown(bool shown)
{
    if (isOpen()) {
        Sdl3::setCursorShown(shown);
    }
}

void WindowOpengl::createSystemCursor(uint8_t id)
{
    if (!isOpen()) {
        return;
    }
    // A cursor id already created just gains one more reference.
    for (Impl::CursorEntry& entry : impl->cursors) {
        if (entry.id == id) {
            ++entry.count;
            return;
        }
    }
    SDL_Cursor* cursor = Sdl3::createSystemCursor(id);
    if (cursor == nullptr) {
        if (std::find(impl->reportedCursorIds.begin(), impl->reportedCursorIds.end(), id) ==
            impl->reportedCursorIds.end()) {
            impl->reportedCursorIds.push_back(id);
            // An id outside 1 to the platform's cursor count is logged as unknown. A valid id that
            // fails means the driver offers no cursors, which is logged once per window.
            if (id < 1 || id > Sdl3::getSystemCursorCount()) {
                LOG_ERROR_AT_SOURCE("halix-3d", "Unknown system cursor id " << static_cast<int>(id));
            } else if (!impl->cursorsUnavailableReported) {
                // A video driver without pointer support (the headless one) has none of them: one
                // line says so for all.
                impl->cursorsUnavailableReported = true;
                LOG_INFO("halix-3d",
                         "System cursors are not available with the \"" << Sdl3::getVideoDriver() << "\" video driver");
            }
        }
        return;
    }
    impl->cursors.push_back(Impl::CursorEntry{id, cursor, 1});
}

void WindowOpengl::freeSystemCursor(uint8_t id)
{
    if (!isOpen()) {
        return;
    }
    // Erasing invalidates the iterator, so the loop returns at once; unknown ids are ignored.
    for (auto it = impl->cursors.begin(); it != impl->cursors.end(); ++it) {
        if (it->id == id) {
            if (--it->count == 0) {
                Sdl3::destroyCursor(it->cursor);
                impl->cursors.erase(it);
            }
            return;
        }
    }
}

// Only cursors made by createSystemCursor can be set. A missing one is logged once per id, as info
// on a headless driver and as an error otherwise.
void WindowOpengl::setSystemCursor(uint8_t id)
{
    if (!isOpen()) {
        return;
    }
    for (const Impl::CursorEntry& entry : impl->cursors) {
        if (entry.id == id) {
            Sdl3::setCursor(entry.cursor);
            return;
        }
    }
    if (std::find(impl->reportedCursorIds.begin(), impl->reportedCursorIds.end(), id) ==
        impl->reportedCursorIds.end()) {
        impl->reportedCursorIds.push_back(id);
        // A driver whose windows nobody sees has no cursors at all: nothing anyone can mend.
        if (InitWrapperSdl3::instance().isVideoHeadless()) {
            LOG_INFO("halix-3d", "System cursor " << static_cast<int>(id)
                                                  << " was not created (no cursors on this "
                                                     "video driver)");
        } else {
            LOG_ERROR("halix-3d", "System cursor " << static_cast<int>(id) << " was not created");
        }
    }
}

void WindowOpengl::showCursor()
{
    setMouseCursorShown(true);
}

void WindowOpengl::hideCursor()
{
    setMouseCursorShown(false);
}

void WindowOpengl::warpMouse(float x, float y)
{
    if (isOpen()) {
        Sdl3::warpMouse(impl->window, x, y);
    }
}

UString WindowOpengl::getClipboardText() const
{
    // A closed window reads an empty clipboard.
    if (!isOpen()) {
        return UString();
    }
    return UString(Sdl3::getClipboardText().c_str());
}

void WindowOpengl::setClipboardText(const UString& text)
{
    if (isOpen()) {
        Sdl3::setClipboardText(text.c_str());
    }
}

void WindowOpengl::setTextInputArea(int x, int y, int width, int height, int cursor)
{
    if (isOpen()) {
        Sdl3::setTextInputArea(impl->window, x, y, width, height, cursor);
    }
}

void WindowOpengl::startTextInput()
{
    if (isOpen()) {
        Sdl3::startTextInput(impl->window);
    }
}

void WindowOpengl::stopTextInput()
{
    if (isOpen()) {
        Sdl3::stopTextInput(impl->window);
    }
}

} // namespace Halix
