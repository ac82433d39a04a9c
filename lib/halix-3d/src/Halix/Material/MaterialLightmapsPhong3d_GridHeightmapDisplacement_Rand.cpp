/*
 * Animates the heightmap material by scrolling its UVs at a set speed and jumping to a hashed
 * offset a set number of times per second. update derives everything from elapsed time alone, so
 * the same time always gives the same offsets. mixB blends from the current step's place towards
 * the next one's.
 */
#include <Halix/Material/MaterialLightmapsPhong3d_GridHeightmapDisplacement_Rand.h>

#include <cmath>
#include <cstdint>

namespace Halix {

namespace {

// A place in [0, 1) x [0, 1) from the step number alone.
Vector2f randomPlace(int64_t step)
{
    uint64_t z = uint64_t(step) * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The low 24 bits and the next 24 bits, each divided by 2^24, give two coordinates in [0, 1).
    return Vector2f(float(z & 0xFFFFFF) / 16777216.0f, float((z >> 24) & 0xFFFFFF) / 16777216.0f);
}

} // namespace

bool MaterialLightmapsPhong3d_GridHeightmapDisplacement_Rand::create(
    IWindowOpengl& target, const UString& diffusePath, const UString& specularPath, const UString& heightmapPath,
    float scale, const Vector2f& speed, float changes, const PhongMaterialParam& material, const UString& vertPath,
    const UString& fragPath, const UString& preamble)
{
    scrollSpeed = speed;
    changesPerSecond = changes;
    return MaterialLightmapsPhong3d_GridHeightmapDisplacement::create(target, diffusePath, specularPath, heightmapPath,
                                                                      scale, material, vertPath, fragPath, preamble);
}

void MaterialLightmapsPhong3d_GridHeightmapDisplacement_Rand::update(const FrameTimestamp& time)
{
    const double t = time.elapsed.asSeconds();
    const Vector2f scroll(float(scrollSpeed.x * t), float(scrollSpeed.y * t));
    // A zero, negative or NaN rate, or a non-finite time, falls back to pure scrolling with no
    // second layer.
    if (!(changesPerSecond > 0.0f) || !std::isfinite(t)) {
        uvOffsetA = scroll;
        uvOffsetB = scroll;
        mixB = 0.0f;
        return;
    }
    const double steps = t * double(changesPerSecond);
    const int64_t step = int64_t(std::floor(steps));
    const Vector2f a = randomPlace(step);
    const Vector2f b = randomPlace(step + 1);
    uvOffsetA = Vector2f(scroll.x + a.x, scroll.y + a.y);
    uvOffsetB = Vector2f(scroll.x + b.x, scroll.y + b.y);
    // Fraction through the current step: t = 2.3 s at 2 changes per second gives steps 4.6, step 4
    // and mixB 0.6.
    mixB = float(steps - std::floor(steps));
}

} // namespace Halix
