/*
 * Supplies fixed light values for the demo scenes and keeps a sun and two point lights in lists.
 * reset fills the lists, and orbit then moves the first two point lights each frame. orbit asserts
 * that at least two point lights exist, so reset (or some other way of adding them) has to run
 * first.
 */
#include "scenes/SceneLights.h"

#include <Halix/System/Exceptions.h>

#include <cmath>

namespace Halix {

DirectionalLight SceneLights::sun()
{
    return DirectionalLight{Vector3f(1, -1, -1), RgbaColorf(0.3f, 0.3f, 0.3f, 1), RgbaColorf(0.5f, 0.5f, 0.5f, 1),
                            RgbaColorf(0.5f, 0.5f, 0.5f, 1)};
}

PointLight SceneLights::pointLightAt(const Vector3f& position)
{
    return PointLight{position,
                      1.0f,
                      0.045f,
                      0.0075f,
                      RgbaColorf(0.3f, 0.3f, 0.3f, 1),
                      RgbaColorf(0.5f, 0.5f, 0.5f, 1),
                      RgbaColorf(0.5f, 0.5f, 0.5f, 1)};
}

const std::vector<SpotLight>& SceneLights::noSpotLights()
{
    // One function-local empty list, built on the first call and returned by reference on every
    // call.
    static const std::vector<SpotLight> none;
    return none;
}

void SceneLights::reset()
{
    directional.clear();
    directional.push_back(sun());
    point.clear();
    point.push_back(pointLightAt(Vector3f(5, 10, 15)));
    point.push_back(pointLightAt(Vector3f(-10, 5, -15)));
}

void SceneLights::orbit(double seconds)
{
    HALIX_ASSERT("demo", point.size() >= 2);
    // Degrees narrowed to float first, then turned into radians in float.
    const float a = static_cast<float>(seconds * 30.0) * 0.017453292f;
    const float opposite = a + 3.1415927f;
    point[0].position = Vector3f(15.0f * std::cos(a), 10.0f, 15.0f * std::sin(a));
    point[1].position = Vector3f(20.0f * std::cos(opposite), 5.0f, 20.0f * std::sin(opposite));
}

} // namespace Halix
