#pragma once

#include <Halix/Material/DirectionalLight.h>
#include <Halix/Material/PointLight.h>
#include <Halix/Material/SpotLight.h>
#include <Halix/Render/Halix3dExport.h>

#include <vector>

namespace Halix {

class ShaderProgram;

// The light arrays every lit shader declares: directionalLights[2], pointLights[10], spotLights[10]
// with the counts directionalLightsCount, pointLightsCount and spotLightsCount. The materials, the
// model shaders of the effects and the productions all upload their lights through here.
class HALIX_3D_API LightUniforms {
public:
    static constexpr int maxDirectionalLights = 2;
    static constexpr int maxPointLights = 10;
    static constexpr int maxSpotLights = 10;

    // Sets the three counts (each clamped to its array size: lights beyond it are not sent) and,
    // in this order, every field of each light sent: directional direction, ambient, diffuse,
    // specular; point position, constant, linear, quadratic, ambient, diffuse, specular; spot
    // position, direction, cutOff, outerCutOff, constant, linear, quadratic, ambient, diffuse,
    // specular. Colours go as r, g, b. Uniforms the program lacks are skipped. The program must be
    // current. Allocates nothing.
    static void upload(ShaderProgram& program, const std::vector<DirectionalLight>& directionalLights,
                       const std::vector<PointLight>& pointLights, const std::vector<SpotLight>& spotLights);
};

} // namespace Halix
