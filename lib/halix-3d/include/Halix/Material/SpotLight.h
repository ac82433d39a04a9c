#pragma once

#include <Halix/Image/RgbaColorf.h>
#include <Halix/Math/Vector3.h>

namespace Halix {

// A cone of light: spotLights[i] in every lit shader (at most 10 are uploaded). The cut-offs are
// cosines of the inner and outer half angles (the shaders compare cosines), so cutOff > outerCutOff
// for a soft edge. Attenuation as PointLight; the colours use r, g, b only.
struct SpotLight {
    Vector3f position;
    Vector3f direction;
    float cutOff = 0.0f;
    float outerCutOff = 0.0f;
    float constant = 1.0f;
    float linear = 0.0f;
    float quadratic = 0.0f;
    RgbaColorf ambient;
    RgbaColorf diffuse;
    RgbaColorf specular;
};

} // namespace Halix
