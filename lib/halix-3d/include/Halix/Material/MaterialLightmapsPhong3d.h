/*
 * A MaterialPhong3d subclass that adds only a create taking two map file paths.
 */
#pragma once

#include <Halix/Material/MaterialPhong3d.h>

namespace Halix {

// Diffuse and specular maps (render/material/lightmapsphong3d).
class HALIX_3D_API MaterialLightmapsPhong3d : public MaterialPhong3d {
public:
    // After the window, the two map paths come before the same arguments
    // MaterialColorPhong3d::create takes.
    bool create(IWindowOpengl& window, const UString& diffusePath, const UString& specularPath,
                const PhongMaterialParam& param, const UString& vertPath, const UString& fragPath,
                const UString& preamble);
};

} // namespace Halix
