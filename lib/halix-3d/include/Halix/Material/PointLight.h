#pragma once

#include <Halix/Image/RgbaColorf.h>
#include <Halix/Math/Vector3.h>

namespace Halix {

// A light at a point with attenuation 1 / (constant + linear d + quadratic d^2): pointLights[i]
// in every lit shader (at most 10 are uploaded). The colours use r, g, b only.
struct PointLight {
    Vector3f position;
    float constant = 1.0f;
    float linear = 0.0f;
    float quadratic = 0.0f;
    RgbaColorf ambient;
    RgbaColorf diffuse;
    RgbaColorf specular;
};

} // namespace Halix
