#pragma once

#include <Halix/Material/MaterialPhong3d.h>

namespace Halix {

// A diffuse texture times the Phong colours (render/material/texturephong3d).
class HALIX_3D_API MaterialTexturePhong3d : public MaterialPhong3d {
public:
    // False (with an ERROR line) when the texture fell back to the fallback texture; shader
    // errors throw.
    bool create(IWindowOpengl& window, const UString& diffusePath, const PhongMaterialParam& param,
                const UString& vertPath, const UString& fragPath, const UString& preamble);
};

} // namespace Halix
