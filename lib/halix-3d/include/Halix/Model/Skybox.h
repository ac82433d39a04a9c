#pragma once

#include <Halix/Render/Halix3dExport.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/Render/Vao.h>
#include <Halix/System/UString.h>
#include <Halix/Window/FrameTimestamp.h>

#include <array>

namespace Halix {

class ICamera;
class IWindowOpengl;
class Texture;

// A background box of six textured faces seen from inside. The faces are the files posx, negx,
// posy, negy, posz and negz (".jpg", else ".png") of one folder, loaded through the window's
// resource manager and handed back by destroy. Drawn with the engine's texture3d shaders, or with
// the pair given to changeShaders: the program gets "model", "view", "projection" and the face's
// texture on unit 0 as "material.diffuseTexture" (each optional in the shaders).
class HALIX_3D_API Skybox {
public:
    Skybox();
    ~Skybox();
    Skybox(Skybox&& other) noexcept;
    Skybox& operator=(Skybox&& other) noexcept;
    Skybox(const Skybox&) = delete;
    Skybox& operator=(const Skybox&) = delete;

    // Every face is looked up before anything is loaded: a missing one throws
    // FileNotFoundException naming the face, and nothing is kept. `depthTest` and `depthWrite`
    // are the depth state of its draw (the state before is restored afterwards); with
    // `followCamera` the box is centred on the camera. Render must be created; a second create
    // fails the assertion "Already created!". The camera is not kept.
    void createFromPath(IWindowOpengl& window, const UString& folderWithSlash, ICamera& camera, bool depthTest,
                        bool depthWrite, bool followCamera);
    // Replaces the program by the pair of files; shader errors throw and keep the old program.
    void changeShaders(const UString& vertPath, const UString& fragPath);
    // The box's half size fits between the near and far planes of the camera's projection.
    // Nothing when not created.
    void render(IWindowOpengl& window, const FrameTimestamp& time, ICamera& camera);
    void destroy();
    bool isCreated() const;

private:
    IWindowOpengl* window = nullptr;
    std::array<Texture*, 6> faces{};
    Vao box{"halix.skybox/box"};
    ShaderProgram program;
    bool depthTest = false;
    bool depthWrite = false;
    bool followCamera = true;
    bool created = false;
};

} // namespace Halix
