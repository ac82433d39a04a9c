#pragma once

#include <Halix/Material/MaterialPhong3d.h>
#include <Halix/Math/Vector2.h>

namespace Halix {

// Lightmaps on a grid displaced along y by a heightmap: heightmap(uv) x heightScale x 0.1 world
// units (render/material/heightmapphong3d vertex and fragment shaders by default).
class HALIX_3D_API MaterialLightmapsPhong3d_GridHeightmapDisplacement : public MaterialPhong3d {
public:
    bool create(IWindowOpengl& window, const UString& diffusePath, const UString& specularPath,
                const UString& heightmapPath, float heightScale, const PhongMaterialParam& param,
                const UString& vertPath, const UString& fragPath, const UString& preamble);

protected:
    void applyExtra(ShaderProgram& program) override;

    float heightScale = 0.0f;
    Vector2f uvOffsetA;
    Vector2f uvOffsetB;
    float mixB = 0.0f;
    // Amplitude (world units), frequency, time.
    float wave[3] = {0.0f, 0.0f, 0.0f};
};

} // namespace Halix
