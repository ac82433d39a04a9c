/*
 * Creates a Phong material with one diffuse texture in unit 0 from the engine's texturephong3d
 * shaders, unless custom paths are given. create returns whether that texture loaded as a real
 * one.
 */
#include <Halix/Material/MaterialTexturePhong3d.h>

#include <Halix/System/Exceptions.h>

namespace Halix {

bool MaterialTexturePhong3d::create(IWindowOpengl& target, const UString& diffusePath,
                                    const PhongMaterialParam& material, const UString& vertPath,
                                    const UString& fragPath, const UString& preamble)
{
    HALIX_ASSERT_MSG("halix-3d", !created, "Already created!");
    createProgram("render/material/texturephong3d.330.vert", "render/material/texturephong3d.330.frag", vertPath,
                  fragPath, preamble);
    window = &target;
    param = material;
    created = true;
    return loadTexture(target, diffusePath, 0);
}

} // namespace Halix
