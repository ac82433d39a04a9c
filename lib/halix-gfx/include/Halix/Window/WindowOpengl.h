#pragma once

#include <Halix/Display/Display.h>
#include <Halix/Display/DisplayMode.h>
#include <Halix/Display/RenderDownscaleRatio.h>
#include <Halix/Image/AspectRatio.h>
#include <Halix/Image/PixelAspectRatio.h>
#include <Halix/Math/Align.h>
#include <Halix/Window/ContextSettings.h>
#include <Halix/Window/Event.h>
#include <Halix/Window/GfxExport.h>
#include <Halix/Window/IWindowOpengl.h>

#include <cstdint>
#include <memory>

namespace Halix {

// A platform window with its OpenGL 3.3 core context. Always created hidden (show() reveals it);
// `flags` adds window flags (1 full screen, 8 hidden, 32 resizable). Full screen uses the given mode;
// the display's desktop mode gives borderless desktop full screen. No high-pixel-density flag:
// drawable and window sizes stay equal.
//
// Lifecycle: WindowOpengl(id) then create(...), or the full constructor, which creates at once. close
// releases the resource manager's objects, the cursors and the context (its GlContext generation
// ends), then the window; safe twice, and the destructor calls it. After close, cursor, clipboard
// and text-input calls do nothing. Movable, not copyable.
class HALIX_GFX_API WindowOpengl : public IWindowOpengl
{
public:
    explicit WindowOpengl(const UString& id);
    WindowOpengl(const UString& id, const DisplayMode& mode, uint32_t displayIndex, const UString& title,
                 uint32_t flags, const RenderDownscaleRatio& downscale, const AspectRatio& content,
                 const PixelAspectRatio& pixelAspect, const ContextSettings& settings, SwapInterval swapInterval,
                 const Vector2i& renderResolution);
    ~WindowOpengl() override;

    WindowOpengl(WindowOpengl&& other) noexcept;
    WindowOpengl& operator=(WindowOpengl&& other) noexcept;
    WindowOpengl(const WindowOpengl&) = delete;
    WindowOpengl& operator=(const WindowOpengl&) = delete;

    // Opens the window and its context and makes the context current. `renderResolution` other than
    // 0x0 fixes the render resolution (recording). Throws ErrorException with the platform's message.
    void create(const DisplayMode& mode, const Display& display, const UString& title, uint32_t flags,
                const RenderDownscaleRatio& downscale, const AspectRatio& content, const PixelAspectRatio& pixelAspect,
                const ContextSettings& settings, SwapInterval swapInterval, const Vector2i& renderResolution);
    // The context obtained: version, profile, depth and stencil bits, samples.
    ContextSettings getSettings() const;

    // Places a windowed window inside the display's usable bounds (Undefined = Center); full-screen
    // windows stay.
    void setPositionAlignedOnDisplay(const Display& display, const Align& align);
    // On the display the window was created on.
    void setPositionAlignedOnDisplay(const Align& align);
    void setWindowSize(const Vector2i& size);
    // Re-reads the sizes, recomputes the render resolution and resizes the manager's frame buffers.
    void onResize();
    void show();
    // Makes the context current.
    void makeActive();
    void swapScreenBuffer();
    bool isOpen() const;
    // The next event (the platform's and injected ones, in arrival order, translated); every
    // delivered event first updates this window's controller and the InputManager's controllers,
    // a resize of this window also the cached sizes. False when the queue is empty.
    bool pollEvent(Event& event);
    void close();

    // The open window with that id, else null.
    static IWindowOpengl* getWindowFromWindowHandle(uint32_t windowId);

    // IWindowOpengl
    UString getId() const override;
    uint32_t getWindowId() const override;
    void* getNativeHandle() const override;
    Vector2i getWindowSize() const override;
    Vector2i getDrawableSize() const override;
    bool isMinimized() const override;
    Vector2f getRenderResolution() const override;
    AspectRatio getAspectRatio() const override;
    Rect<float> getRenderViewport() const override;
    void applyRenderViewport(const Rect<float>& viewport) override;
    void applyScreenViewport(const Rect<float>& viewport) override;
    Rect<int> getDrawableViewporti() const override;
    UString getGlslVersionText() const override;
    ResourceManager& getResourceManager() override;
    InputController* getInputController() override;
    uint32_t getMovementButton(int query) const override;
    void setActiveTextureUnit(int unit) override;
    void setMouseCursorShown(bool shown) override;
    // Nothing / empty while the window is not open.
    void setTitle(const UString& title) override;
    // Null (and an INFO line) when the platform cannot make a shared context.
    std::unique_ptr<GlWorker> createGlWorker() override;
    UString getTitle() const override;
    void createSystemCursor(uint8_t id) override;
    void freeSystemCursor(uint8_t id) override;
    void setSystemCursor(uint8_t id) override;
    void showCursor() override;
    void hideCursor() override;
    void warpMouse(float x, float y) override;
    UString getClipboardText() const override;
    void setClipboardText(const UString& text) override;
    void setTextInputArea(int x, int y, int width, int height, int cursor) override;
    void startTextInput() override;
    void stopTextInput() override;

    // The render resolution rule, shared with tests: `record` when not 0x0; else `drawable` fitted to
    // `contentAspect` (when > 0), scaled by `downscale`; each side at least 1.
    static Vector2i computeRenderResolution(const Vector2i& drawable, const Vector2i& record, float contentAspect,
                                            const RenderDownscaleRatio& downscale);

private:
    struct Impl;
    void mapMovementButtons();
    void refreshSizes();

    std::unique_ptr<Impl> impl;
};

} // namespace Halix
