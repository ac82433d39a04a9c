#pragma once

#include <Halix/Camera/CameraFps.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Math/Vector3.h>
#include <Halix/Model/Mesh.h>
#include <Halix/Model/Model.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/Render/Vao.h>
#include <Halix/Sprite/Sprite3d.h>
#include <Halix/Tavorin/DemoPart.h>

#include <vector>

namespace Halix {

class InputController;

// "corvodrift.tunnel": a pink screen with fifty textured sprites scattered at random, a tunnel of
// ten rings of fifty tiny turning quads whose radii shrink over a five-second cycle, and ten
// spinning textured cubes, seen by a free-flying camera whose orientation wobbles every frame.
// Reads nothing from "params".
class Tunnel : public DemoPart {
public:
    static constexpr int spriteCount = 50;
    static constexpr int ringCount = 10;
    static constexpr int ringItemCount = 50;
    // The part's picture, directly in the textures folder.
    static constexpr const char* imageFile = "tunnel.png";

    Tunnel(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset, int priorityOffset);
    // Both moves keep the cube mesh on the target's own mesh texture.
    Tunnel(Tunnel&& other);
    // Destroys the target's resources first; the DemoPart base is not touched.
    virtual Tunnel& operator=(Tunnel&& other);
    Tunnel(const Tunnel&) = delete;
    Tunnel& operator=(const Tunnel&) = delete;
    ~Tunnel() override;

    // Draws six rand() values per sprite (the generator is not seeded here).
    void create(IWindowOpengl& window) override;
    void reset(IWindowOpengl& window) override;
    void destroy() override;
    bool isCreated() const override;
    void handleInput(IWindowOpengl& window, const FrameTimestamp& time) override;
    void handleEvent(IWindowOpengl& window, const FrameTimestamp& time, const Event& event) override;
    void render(IWindowOpengl& window, const FrameTimestamp& time) override;

    // Radius of ring `ring` at part time `seconds`: 0.005 - 0.001 ring, less 0.001 per second of
    // the five-second cycle; negative radii mirror the ring through the centre.
    static float ringRadius(int ring, float seconds);

    const CameraFps& getCamera() const { return camera; }
    const std::vector<Vector3f>& getCubePositions() const { return cubePositions; }
    const std::vector<Sprite3d>& getSprites() const { return sprites; }
    const Texture& getMeshTexture() const { return meshTexture; }
    Mesh& getCubeMesh() { return cubeMesh; }

private:
    // Points what the members borrow at this part's own members and empties the source.
    void finishMoveFrom(Tunnel& other);

    bool created;
    CameraFps camera;
    InputController* input;
    Vao cubeVao;
    std::vector<Vector3f> cubePositions;
    Texture texture;
    Texture meshTexture;
    Mesh cubeMesh;
    Model model;
    std::vector<Sprite3d> sprites;
    ShaderProgram program;
};

} // namespace Halix
