/*
 * Creates a Phong material lit through two maps. After building the program and storing the window
 * and parameters, it loads the diffuse map into unit 0 and the specular map into unit 1.
 */
#include <Halix/Material/MaterialLightmapsPhong3d.h>

#include <Halix/System/Exceptions.h>

namespace Halix {

bool MaterialLightmapsPhong3d::create(IWindowOpengl& target, const UString& diffusePath, const UString& specularPath,
                                      const PhongMaterialParam& material, const UString& vertPath,
                                      const UString& fragPath, const UString& preamble)
{
    HALIX_ASSERT_MSG("halix-3d", !created, "Already created!");
    createProgram("render/material/lightmapsphong3d.330.vert", "render/material/lightmapsphong3d.330.frag",
                  vertPath, fragPath, preamble);
    window = &target;
    param = material;
    created = true;
    // Both loads run even when the first fails, and the material stays created either way.
    const bool diffuse = loadTexture(target, diffusePath, 0);
    const bool specular = loadTexture(target, specularPath, 1);
    return diffuse && specular;
}

} // namespace Halix
