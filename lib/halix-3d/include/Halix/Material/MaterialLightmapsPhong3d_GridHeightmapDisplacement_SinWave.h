#pragma once

#include <Halix/Material/MaterialLightmapsPhong3d_GridHeightmapDisplacement.h>

namespace Halix {

// The displaced grid scrolling at `scrollSpeed` with a travelling wave of a tenth of the full
// relief: 0.01 heightScale sin(2 pi waveFrequency u - 2 t).
class HALIX_3D_API MaterialLightmapsPhong3d_GridHeightmapDisplacement_SinWave
    : public MaterialLightmapsPhong3d_GridHeightmapDisplacement {
public:
    bool create(IWindowOpengl& window, const UString& diffusePath, const UString& specularPath,
                const UString& heightmapPath, float heightScale, const Vector2f& scrollSpeed, float waveFrequency,
                const PhongMaterialParam& param, const UString& vertPath, const UString& fragPath,
                const UString& preamble);
    void update(const FrameTimestamp& time) override;

private:
    Vector2f scrollSpeed;
    float waveFrequency = 1.0f;
};

} // namespace Halix
