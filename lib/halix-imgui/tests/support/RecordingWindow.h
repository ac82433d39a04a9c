#pragma once

// A window for backend tests without a display: sizes and the minimized state are set by the test,
// and every cursor, pointer, clipboard and text-input call is written to `calls` as a short text.

#include "support/NullWindow.h"

#include <string>
#include <vector>

namespace HalixTest {

class RecordingWindow : public NullWindow {
public:
    uint32_t windowId = 77;
    Halix::Vector2i windowSize = Halix::Vector2i(320, 180);
    Halix::Vector2i drawableSize = Halix::Vector2i(320, 180);
    bool minimized = false;
    std::string clipboard;
    std::vector<std::string> calls;

    uint32_t getWindowId() const override { return windowId; }
    Halix::Vector2i getWindowSize() const override { return windowSize; }
    Halix::Vector2i getDrawableSize() const override { return drawableSize; }
    bool isMinimized() const override { return minimized; }
    void setMouseCursorShown(bool shown) override { record(shown ? "cursorShown" : "cursorHidden"); }
    void createSystemCursor(uint8_t id) override { record("create" + std::to_string(id)); }
    void freeSystemCursor(uint8_t id) override { record("free" + std::to_string(id)); }
    void setSystemCursor(uint8_t id) override { record("set" + std::to_string(id)); }
    void showCursor() override { record("show"); }
    void hideCursor() override { record("hide"); }
    void warpMouse(float x, float y) override
    {
        record("warp" + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)));
    }
    Halix::UString getClipboardText() const override { return clipboard.c_str(); }
    void setClipboardText(const Halix::UString& text) override { clipboard = text.c_str(); }
    void setTextInputArea(int x, int y, int width, int height, int) override
    {
        record("area" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(width) + "," +
               std::to_string(height));
    }
    void startTextInput() override { record("start"); }
    void stopTextInput() override { record("stop"); }

    // The calls recorded since the last take, joined by blanks; the record is emptied.
    std::string take()
    {
        std::string text;
        for (const std::string& call : calls) {
            text += (text.empty() ? "" : " ") + call;
        }
        calls.clear();
        return text;
    }

private:
    void record(const std::string& call) { calls.push_back(call); }
};

} // namespace HalixTest
