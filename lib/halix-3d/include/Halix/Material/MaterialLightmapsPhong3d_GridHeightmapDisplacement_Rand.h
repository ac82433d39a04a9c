#pragma once

#include <Halix/Material/MaterialLightmapsPhong3d_GridHeightmapDisplacement.h>

namespace Halix {

// The displaced grid with a scrolling relief that jumps to a new pseudo-random place
// `changesPerSecond` times a second, cross-fading between two samples across each step. The
// random places are a hash of the step number: equal times give equal pictures.
class HALIX_3D_API MaterialLightmapsPhong3d_GridHeightmapDisplacement_Rand
    : public MaterialLightmapsPhong3d_GridHeightmapDisplacement {
public:
    bool create(IWindowOpengl& window, const UString& diffusePath, const UString& specularPath,
                const UString& heightmapPath, float heightScale, const Vector2f& scrollSpeed,
                float changesPerSecond, const PhongMaterialParam& param, const UString& vertPath,
                const UString& fragPath, const UString& preamble);
    void update(const FrameTimestamp& time) override;

private:
    Vector2f scrollSpeed;
    float changesPerSecond = 1.0f;
};

} // namespace Halix
