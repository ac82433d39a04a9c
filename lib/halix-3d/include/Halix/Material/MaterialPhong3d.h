#pragma once

#include <Halix/Material/DirectionalLight.h>
#include <Halix/Material/PhongMaterialParam.h>
#include <Halix/Material/PointLight.h>
#include <Halix/Material/SpotLight.h>
#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Render/Halix3dExport.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/Window/FrameTimestamp.h>

#include <array>
#include <vector>

namespace Halix {

class ICamera;
class IWindowOpengl;
class Texture;

// The common part of the Phong materials: a shader program, the Phong colours, up to three
// textures from the window's resource manager (diffuse on unit 0, specular 1, heightmap 2) and the
// light upload. Not copyable; destroy() (also from the destructor) releases the textures.
class HALIX_3D_API MaterialPhong3d {
public:
    MaterialPhong3d();
    virtual ~MaterialPhong3d();
    MaterialPhong3d(const MaterialPhong3d&) = delete;
    MaterialPhong3d& operator=(const MaterialPhong3d&) = delete;

    // Makes the program current, turns the depth test on with GL_LEQUAL and depth writes on (the
    // effects that draw through materials set no depth state), sets view, projection, viewPos, the
    // material, the texture units and the lights (LightUniforms::upload: at most 2 directional,
    // 10 point, 10 spot), and binds the textures; the active texture unit is left at 0. Nothing on
    // a material not created.
    void apply(IWindowOpengl& window, const FrameTimestamp& time, const ICamera& camera,
               const std::vector<DirectionalLight>& directionalLights, const std::vector<PointLight>& pointLights,
               const std::vector<SpotLight>& spotLights);
    // Sets "model" (the program must be current: call after apply).
    void updateModelMatrix(const Matrix4x4f& model);
    // Time-dependent state of the variants; nothing here.
    virtual void update(const FrameTimestamp& time);
    void destroy();
    bool isCreated() const;
    ShaderProgram& getShaderProgram();

protected:
    // Builds the program from `vertPath`/`fragPath`, or the engine's default files (relative to
    // the engine shader folder) when empty; `preamble` goes right after the "#version" line.
    // Render must be created. Shader errors throw.
    void createProgram(const UString& defaultVert, const UString& defaultFrag, const UString& vertPath,
                       const UString& fragPath, const UString& preamble);
    // Loads `path` into texture `unit` through the window's resource manager; false (with the
    // manager's ERROR line) when it fell back to the fallback texture.
    bool loadTexture(IWindowOpengl& window, const UString& path, int unit);
    // Variant uniforms, set by apply with the program current.
    virtual void applyExtra(ShaderProgram& program);

    PhongMaterialParam param;
    ShaderProgram program;
    IWindowOpengl* window = nullptr;
    std::array<Texture*, 3> textures{};
    bool created = false;
};

} // namespace Halix
