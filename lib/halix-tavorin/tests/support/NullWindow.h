/*
 * Implements IWindowOpengl for parts driven without a display. Every size and viewport query
 * answers the same 320 x 180 rectangle at the origin, so a part that sizes itself from any of them
 * sees one consistent frame. Every command is an empty body. getResourceManager throws
 * std::logic_error, so a path that reaches resources through the window fails loudly here.
 */
#pragma once

// A window for tests that drive parts without a display: every query answers a fixed value and
// every command does nothing.

#include <Halix/Window/IWindowOpengl.h>

#include <stdexcept>

namespace HalixTest {

class NullWindow : public Halix::IWindowOpengl {
public:
    Halix::UString getId() const override { return "null"; }
    uint32_t getWindowId() const override { return 0; }
    void* getNativeHandle() const override { return nullptr; }
    // The window, drawable, render-resolution and viewport answers must stay equal. A part mixing,
    // say, drawable size with render resolution would otherwise see a scaled frame.
    Halix::Vector2i getWindowSize() const override { return Halix::Vector2i(320, 180); }
    Halix::Vector2i getDrawableSize() const override { return Halix::Vector2i(320, 180); }
    bool isMinimized() const override { return false; }
    Halix::Vector2f getRenderResolution() const override { return Halix::Vector2f(320.0f, 180.0f); }
    Halix::AspectRatio getAspectRatio() const override { return Halix::AspectRatio(); }
    Halix::Rect<float> getRenderViewport() const override { return Halix::Rect<float>(0, 0, 320, 180); }
    void applyRenderViewport(const Halix::Rect<float>&) override {}
    void applyScreenViewport(const Halix::Rect<float>&) override {}
    Halix::Rect<int> getDrawableViewporti() const override { return Halix::Rect<int>(0, 0, 320, 180); }
    Halix::UString getGlslVersionText() const override { return "#version 330 core"; }
    // There is no resource manager to return a reference to, so this throws rather than returning;
    // a caller must not reach it.
    Halix::ResourceManager& getResourceManager() override
    {
        throw std::logic_error("NullWindow has no resource manager");
    }
    // Code using this must accept a null input controller.
    Halix::InputController* getInputController() override { return nullptr; }
    // No movement button is mapped for any index.
    uint32_t getMovementButton(int) const override { return 0; }
    void setActiveTextureUnit(int) override {}
    void setMouseCursorShown(bool) override {}
    void createSystemCursor(uint8_t) override {}
    void freeSystemCursor(uint8_t) override {}
    void setSystemCursor(uint8_t) override {}
    void showCursor() override {}
    void hideCursor() override {}
    void warpMouse(float, float) override {}
    Halix::UString getClipboardText() const override { return ""; }
    void setClipboardText(const Halix::UString&) override {}
    void setTextInputArea(int, int, int, int, int) override {}
    void startTextInput() override {}
    void stopTextInput() override {}
};

} // namespace HalixTest
