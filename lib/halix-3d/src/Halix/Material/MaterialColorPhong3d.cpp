/*
 * Creates a plain-colour Phong material with no textures. It builds the program from the engine's
 * colorphong3d shaders unless custom paths are given, then keeps the window and colour parameters.
 */
#include <Halix/Material/MaterialColorPhong3d.h>

#include <Halix/System/Exceptions.h>

namespace Halix {

bool MaterialColorPhong3d::create(IWindowOpengl& target, const PhongMaterialParam& material, const UString& vertPath,
                                  const UString& fragPath, const UString& preamble)
{
    HALIX_ASSERT_MSG("halix-3d", !created, "Already created!");
    createProgram("render/material/colorphong3d.330.vert", "render/material/colorphong3d.330.frag", vertPath,
                  fragPath, preamble);
    window = &target;
    param = material;
    created = true;
    return true;
}

} // namespace Halix
