#pragma once

#include <Halix/Material/DirectionalLight.h>
#include <Halix/Material/PointLight.h>
#include <Halix/Material/SpotLight.h>
#include <Halix/Math/Vector3.h>

#include <vector>

namespace Halix {

// The lights of the productions' lit scenes (the desert pyramid, the sea and the ferry): one sun
// and two point lights that circle the y axis, as the lists the materials' apply takes. Filling
// the lists allocates; moving the lights each frame does not.
struct SceneLights {
    std::vector<DirectionalLight> directional;
    std::vector<PointLight> point;

    // Direction (1, -1, -1); ambient 0.3, diffuse and specular 0.5.
    static DirectionalLight sun();
    // Attenuation 1, 0.045, 0.0075; ambient 0.3, diffuse and specular 0.5.
    static PointLight pointLightAt(const Vector3f& position);
    // The materials take a spot-light list; these scenes have none.
    static const std::vector<SpotLight>& noSpotLights();

    // Discards every light, then the sun and the two circling lights at their start positions,
    // (5, 10, 15) and (-10, 5, -15).
    void reset();
    // Puts the first two point lights on their circles at part time `seconds`: radius 15 at height
    // 10 and radius 20 at height 5 on the opposite side, turning 30 degrees a second (one turn in
    // 12 s). At 0 s they stand at (15, 10, 0) and (-20, 5, 0). Only the positions change; the
    // lists must hold the two lights.
    void orbit(double seconds);
};

} // namespace Halix
