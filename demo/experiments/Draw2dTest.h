#pragma once

#include <Halix/Camera/CameraFps.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Math/RefScale.h>
#include <Halix/Math/Vector2.h>
#include <Halix/Tavorin/Player/DemoPart.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Halix {

class InputController;

// "experiments.draw2dtest": an interactive test of Render::draw2d. Five test images; the selected
// one is drawn through an orthographic camera in one of four layouts (layouts 0 and 1 four copies
// around fixed points, 2 and 3 one centred copy), with a reference scale, a relative size and an
// angle changed from the keyboard (Return image, Tab layout, Caps Lock reference scale, keypad
// plus size, Backspace angle 0) and with movement buttons 3 and 4 (turn). The layouts use
// viewport fractions from -1 to 0, so every draw lies off-screen to the left: the draws count, the
// picture shows nothing. Reads nothing from "params".
class Draw2dTest : public DemoPart {
public:
    static constexpr int textureCount = 5;
    // Relative to the textures folder, in load order.
    static const char* const textureFiles[textureCount];

    Draw2dTest(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
               int priorityOffset);
    Draw2dTest(Draw2dTest&& other);
    // Destroys the target's resources first; the DemoPart base is not touched.
    virtual Draw2dTest& operator=(Draw2dTest&& other);
    Draw2dTest(const Draw2dTest&) = delete;
    Draw2dTest& operator=(const Draw2dTest&) = delete;
    ~Draw2dTest() override;

    // When an image cannot be loaded, the images loaded before it and the camera are released
    // again and the exception passes on: the part stays not created with an empty list.
    void create(IWindowOpengl& window) override;
    // Also returns every selection to its start value.
    void reset(IWindowOpengl& window) override;
    void destroy() override;
    bool isCreated() const override;
    void handleInput(IWindowOpengl& window, const FrameTimestamp& time) override;
    void handleEvent(IWindowOpengl& window, const FrameTimestamp& time, const Event& event) override;
    void render(IWindowOpengl& window, const FrameTimestamp& time) override;

    std::size_t getTextureCount() const { return textures.size(); }
    uint64_t getTextureIndex() const { return textureIndex; }
    uint64_t getLayoutMode() const { return layoutMode; }
    RefScale getRefScale() const { return refScale; }
    uint64_t getSizeMode() const { return sizeMode; }
    float getAngle() const { return angle; }
    const Vector2f& getRelSize() const { return relSize; }

private:
    void releaseTextures();

    bool created;
    CameraFps camera;
    InputController* input;
    std::vector<std::unique_ptr<Texture>> textures;
    uint64_t textureIndex;
    uint64_t layoutMode;
    RefScale refScale;
    uint64_t sizeMode;
    float angle;
    Vector2f relSize;
};

} // namespace Halix
