/*
 * Animates the heightmap material by scrolling UVs linearly with time and filling the wave
 * uniform. Only one UV layer is used, so both offsets match and mixB stays 0.
 */
#include <Halix/Material/MaterialLightmapsPhong3d_GridHeightmapDisplacement_SinWave.h>

namespace Halix {

bool MaterialLightmapsPhong3d_GridHeightmapDisplacement_SinWave::create(
    IWindowOpengl& target, const UString& diffusePath, const UString& specularPath, const UString& heightmapPath,
    float scale, const Vector2f& speed, float frequency, const PhongMaterialParam& material, const UString& vertPath,
    const UString& fragPath, const UString& preamble)
{
    scrollSpeed = speed;
    waveFrequency = frequency;
    return MaterialLightmapsPhong3d_GridHeightmapDisplacement::create(target, diffusePath, specularPath, heightmapPath,
                                                                      scale, material, vertPath, fragPath, preamble);
}

void MaterialLightmapsPhong3d_GridHeightmapDisplacement_SinWave::update(const FrameTimestamp& time)
{
    const float t = float(time.elapsed.asSeconds());
    uvOffsetA = Vector2f(scrollSpeed.x * t, scrollSpeed.y * t);
    uvOffsetB = uvOffsetA;
    mixB = 0.0f;
    // wave carries 0.01 times the height scale, the frequency from create and the elapsed seconds.
    wave[0] = 0.01f * heightScale;
    wave[1] = waveFrequency;
    wave[2] = t;
}

} // namespace Halix
