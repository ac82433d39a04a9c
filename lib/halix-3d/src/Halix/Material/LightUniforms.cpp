/*
 * Sends the directional, point and spot light lists of a scene to a shader program's uniform
 * arrays. The uniform names for every array element are built once, on first use, and kept for the
 * whole program run. Each upload sends a light type's count first, then one group of uniforms per
 * light. Directional lights have no attenuation, so only point and spot lights go through both
 * shared helpers.
 */
#include <Halix/Material/LightUniforms.h>

#include <Halix/Render/ShaderProgram.h>
#include <Halix/System/UString.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

namespace Halix {

namespace {

// The element names of the light arrays, built once so that an upload allocates nothing.
struct LightNames {
    struct Directional {
        UString direction, ambient, diffuse, specular;
    };
    struct Point {
        UString position, constant, linear, quadratic, ambient, diffuse, specular;
    };
    struct Spot {
        UString position, direction, cutOff, outerCutOff, constant, linear, quadratic, ambient, diffuse, specular;
    };
    UString directionalCount{"directionalLightsCount"};
    UString pointCount{"pointLightsCount"};
    UString spotCount{"spotLightsCount"};
    // One entry per array slot, so slot i of each array holds the names for element i of that
    // light type.
    std::array<Directional, LightUniforms::maxDirectionalLights> directional;
    std::array<Point, LightUniforms::maxPointLights> point;
    std::array<Spot, LightUniforms::maxSpotLights> spot;

    LightNames()
    {
        // Builds the element prefix, for example "spotLights" and 3 give "spotLights[3].", to
        // which each member name is appended.
        const auto prefix = [](const char* array, std::size_t i) {
            return std::string(array) + "[" + std::to_string(i) + "].";
        };
        for (std::size_t i = 0; i < directional.size(); ++i) {
            const std::string p = prefix("directionalLights", i);
            // The braces fill the members in declaration order, so the order of these names must
            // match the order of the fields in Directional (and likewise for Point and Spot
            // below).
            directional[i] = {(p + "direction").c_str(), (p + "ambient").c_str(), (p + "diffuse").c_str(),
                              (p + "specular").c_str()};
        }
        for (std::size_t i = 0; i < point.size(); ++i) {
            const std::string p = prefix("pointLights", i);
            point[i] = {(p + "position").c_str(),  (p + "constant").c_str(), (p + "linear").c_str(),
                        (p + "quadratic").c_str(), (p + "ambient").c_str(),  (p + "diffuse").c_str(),
                        (p + "specular").c_str()};
        }
        for (std::size_t i = 0; i < spot.size(); ++i) {
            const std::string p = prefix("spotLights", i);
            spot[i] = {(p + "position").c_str(),    (p + "direction").c_str(), (p + "cutOff").c_str(),
                       (p + "outerCutOff").c_str(), (p + "constant").c_str(),  (p + "linear").c_str(),
                       (p + "quadratic").c_str(),   (p + "ambient").c_str(),   (p + "diffuse").c_str(),
                       (p + "specular").c_str()};
        }
    }
};

const LightNames& lightNames()
{
    // A function-local static: built on the first call only, and C++ makes that first construction
    // happen once even when several threads call at the same time.
    static const LightNames names;
    return names;
}

// The attenuation and the colours, in the order every light type sends them.
template <typename Names, typename Light>
void setAttenuation(ShaderProgram& program, const Names& n, const Light& light)
{
    // Names is one of the Point or Spot name groups; both name their members the same, which is
    // what lets one template serve them.
    program.setUniformf(n.constant, light.constant, false);
    program.setUniformf(n.linear, light.linear, false);
    program.setUniformf(n.quadratic, light.quadratic, false);
}

template <typename Names, typename Light>
void setColours(ShaderProgram& program, const Names& n, const Light& light)
{
    program.setUniformRgb(n.ambient, light.ambient, false);
    program.setUniformRgb(n.diffuse, light.diffuse, false);
    program.setUniformRgb(n.specular, light.specular, false);
}

} // namespace

void LightUniforms::upload(ShaderProgram& program, const std::vector<DirectionalLight>& directionalLights,
                           const std::vector<PointLight>& pointLights, const std::vector<SpotLight>& spotLights)
{
    const LightNames& names = lightNames();
    // Lights past the array size are dropped without notice; the count sent is the number of
    // elements actually set, never more than the array holds.
    const std::size_t directionalCount = std::min(directionalLights.size(), names.directional.size());
    program.setUniformi(names.directionalCount, static_cast<int>(directionalCount), false);
    // Only the first directionalCount slots are written; slots left over from an earlier, longer
    // upload keep their old values in the program.
    for (std::size_t i = 0; i < directionalCount; ++i) {
        const LightNames::Directional& n = names.directional[i];
        const DirectionalLight& light = directionalLights[i];
        program.setUniform(n.direction, light.direction, false);
        setColours(program, n, light);
    }
    const std::size_t pointCount = std::min(pointLights.size(), names.point.size());
    program.setUniformi(names.pointCount, static_cast<int>(pointCount), false);
    for (std::size_t i = 0; i < pointCount; ++i) {
        const LightNames::Point& n = names.point[i];
        const PointLight& light = pointLights[i];
        program.setUniform(n.position, light.position, false);
        setAttenuation(program, n, light);
        setColours(program, n, light);
    }
    const std::size_t spotCount = std::min(spotLights.size(), names.spot.size());
    program.setUniformi(names.spotCount, static_cast<int>(spotCount), false);
    // Spot lights send position, direction and both cut-off angles, then the same attenuation and
    // colours as point lights.
    for (std::size_t i = 0; i < spotCount; ++i) {
        const LightNames::Spot& n = names.spot[i];
        const SpotLight& light = spotLights[i];
        program.setUniform(n.position, light.position, false);
        program.setUniform(n.direction, light.direction, false);
        program.setUniformf(n.cutOff, light.cutOff, false);
        program.setUniformf(n.outerCutOff, light.outerCutOff, false);
        setAttenuation(program, n, light);
        setColours(program, n, light);
    }
}

} // namespace Halix
