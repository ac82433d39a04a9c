#pragma once

#include <Halix/Gpu/GlWorker.h>
#include <Halix/Image/AspectRatio.h>
#include <Halix/Math/Rect.h>
#include <Halix/Math/Vector2.h>
#include <Halix/System/UString.h>
#include <Halix/Window/GfxExport.h>

#include <cstdint>
#include <memory>

namespace Halix {

class InputController;
class ResourceManager;

// The window with its OpenGL context as every program object sees it: sizes, the render
// resolution and viewports, the window's resource manager and input controller, cursors, the
// clipboard and text input. Render coordinates are those of the picture the demo draws (record
// resolution, or the drawable fitted to the content aspect and divided by the downscale ratio);
// screen coordinates are the drawable's pixels.
class HALIX_GFX_API IWindowOpengl {
public:
    virtual ~IWindowOpengl() = default;

    // The label given at construction ("demo").
    virtual UString getId() const = 0;
    // Equals the windowId of this window's events.
    virtual uint32_t getWindowId() const = 0;
    // The X11 window as a pointer-sized integer; null on other drivers.
    virtual void* getNativeHandle() const = 0;
    // Window coordinates.
    virtual Vector2i getWindowSize() const = 0;
    // Pixels.
    virtual Vector2i getDrawableSize() const = 0;
    virtual bool isMinimized() const = 0;
    // Each side at least 1.
    virtual Vector2f getRenderResolution() const = 0;
    // Render width x pixel aspect / height; never 0.
    virtual AspectRatio getAspectRatio() const = 0;
    // (0, 0, render width, render height).
    virtual Rect<float> getRenderViewport() const = 0;
    // Viewport into the bound frame buffer.
    virtual void applyRenderViewport(const Rect<float>& viewport) = 0;
    // Binds the default frame buffer; the rectangle is scaled from render to drawable pixels.
    virtual void applyScreenViewport(const Rect<float>& viewport) = 0;
    // (0, 0, drawable width, drawable height).
    virtual Rect<int> getDrawableViewporti() const = 0;
    // "#version 330 core".
    virtual UString getGlslVersionText() const = 0;
    // One per window.
    virtual ResourceManager& getResourceManager() = 0;
    // The window's own controller, with the movement buttons mapped.
    virtual InputController* getInputController() = 0;
    // Query 1..18 gives the movement button id; other queries throw IllegalParametersException.
    virtual uint32_t getMovementButton(int query) const = 0;
    // The unit the next texture bind uses; range-checked.
    virtual void setActiveTextureUnit(int unit) = 0;
    virtual void setMouseCursorShown(bool shown) = 0;
    // Engine cursor ids; reference-counted per window (create +1, free -1, released at 0).
    virtual void createSystemCursor(uint8_t id) = 0;
    virtual void freeSystemCursor(uint8_t id) = 0;
    virtual void setSystemCursor(uint8_t id) = 0;
    virtual void showCursor() = 0;
    virtual void hideCursor() = 0;
    // Window coordinates.
    virtual void warpMouse(float x, float y) = 0;
    // Empty when there is none.
    virtual UString getClipboardText() const = 0;
    virtual void setClipboardText(const UString& text) = 0;
    virtual void setTextInputArea(int x, int y, int width, int height, int cursor) = 0;
    virtual void startTextInput() = 0;
    virtual void stopTextInput() = 0;
    // The title bar's text; windows without one keep nothing and read empty.
    virtual void setTitle(const UString& title) { static_cast<void>(title); }
    virtual UString getTitle() const { return UString(); }
    // A thread with a context sharing this window's objects, made on this window's thread with
    // its context current; null where the window cannot give one (no shared contexts, no window).
    virtual std::unique_ptr<GlWorker> createGlWorker() { return nullptr; }
};

} // namespace Halix
