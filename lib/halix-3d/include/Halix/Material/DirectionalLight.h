#pragma once

#include <Halix/Image/RgbaColorf.h>
#include <Halix/Math/Vector3.h>

namespace Halix {

// A light infinitely far away: every lit shader reads it as directionalLights[i] (at most 2 are
// uploaded). `direction` points from the light into the scene; the colours use r, g, b only.
struct DirectionalLight {
    Vector3f direction;
    RgbaColorf ambient;
    RgbaColorf diffuse;
    RgbaColorf specular;
};

} // namespace Halix
