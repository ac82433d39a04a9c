#pragma once

#include <Halix/Image/RgbaColorf.h>
#include <Halix/Math/Vector3.h>
#include <Halix/Render/BlendMode.h>

#include <cstdint>

namespace Halix {

// The settings of a GPU particle fountain (plain record; the effect fills it from its JSON).
struct GpuParticleParams {
    int32_t maxParticles = 8192;
    Vector3f emitterPosition{0.0f, 0.0f, 0.0f};
    Vector3f emitterPositionSpread{0.1f, 0.1f, 0.1f};
    Vector3f velocity{0.0f, 2.5f, 0.0f};
    Vector3f velocitySpread{1.0f, 0.6f, 1.0f};
    Vector3f gravity{0.0f, -1.2f, 0.0f};
    float lifeMin = 1.2f;
    float lifeMax = 3.0f;
    float sizeStart = 0.35f;
    float sizeEnd = 0.04f;
    RgbaColorf colorStart{1.0f, 0.85f, 0.35f, 1.0f};
    RgbaColorf colorEnd{1.0f, 0.15f, 0.0f, 0.0f};
    BlendMode blend = BlendMode::Additive;
};

} // namespace Halix
