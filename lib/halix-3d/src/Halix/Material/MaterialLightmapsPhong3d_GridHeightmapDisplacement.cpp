/*
 * Extends the lightmapped Phong material with a heightmap in texture unit 2 and five extra
 * uniforms. create builds the heightmap shaders and loads three textures. The base apply calls
 * applyExtra each frame after the shared uniforms. applyExtra uploads the height scale, two UV
 * offsets, their mix weight and a three-float wave vector, which subclasses fill in update.
 */
#include <Halix/Material/MaterialLightmapsPhong3d_GridHeightmapDisplacement.h>

#include <Halix/System/Exceptions.h>

namespace Halix {

namespace {

// Built once in a function-local static, so applyExtra allocates no name strings per frame.
struct UniformNames {
    const UString heightScale{"uHeightScale"};
    const UString uvOffsetA{"uUvOffsetA"};
    const UString uvOffsetB{"uUvOffsetB"};
    const UString mixB{"uMixB"};
    const UString wave{"uWave"};
};

const UniformNames& uniformNames()
{
    static const UniformNames names;
    return names;
}

} // namespace

bool MaterialLightmapsPhong3d_GridHeightmapDisplacement::create(IWindowOpengl& target, const UString& diffusePath,
                                                                const UString& specularPath,
                                                                const UString& heightmapPath, float scale,
                                                                const PhongMaterialParam& material,
                                                                const UString& vertPath, const UString& fragPath,
                                                                const UString& preamble)
{
    HALIX_ASSERT_MSG("halix-3d", !created, "Already created!");
    createProgram("render/material/heightmapphong3d.330.vert", "render/material/heightmapphong3d.330.frag",
                  vertPath, fragPath, preamble);
    window = &target;
    param = material;
    // Stored here and sent by applyExtra on every apply.
    heightScale = scale;
    created = true;
    const bool diffuse = loadTexture(target, diffusePath, 0);
    const bool specular = loadTexture(target, specularPath, 1);
    const bool heightmap = loadTexture(target, heightmapPath, 2);
    // True only if all three loads gave a texture other than the manager's default one.
    return diffuse && specular && heightmap;
}

void MaterialLightmapsPhong3d_GridHeightmapDisplacement::applyExtra(ShaderProgram& shader)
{
    const UniformNames& u = uniformNames();
    shader.setUniformf(u.heightScale, heightScale, false);
    shader.setUniform(u.uvOffsetA, uvOffsetA, false);
    shader.setUniform(u.uvOffsetB, uvOffsetB, false);
    shader.setUniformf(u.mixB, mixB, false);
    shader.setUniformf(u.wave, wave[0], wave[1], wave[2], false);
}

} // namespace Halix
