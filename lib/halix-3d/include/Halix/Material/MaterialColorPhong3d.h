#pragma once

#include <Halix/Material/MaterialPhong3d.h>

namespace Halix {

// Phong colours only (render/material/colorphong3d).
class HALIX_3D_API MaterialColorPhong3d : public MaterialPhong3d {
public:
    // True when everything loaded; shader errors throw.
    bool create(IWindowOpengl& window, const PhongMaterialParam& param, const UString& vertPath,
                const UString& fragPath, const UString& preamble);
};

} // namespace Halix
