#pragma once

#include <Halix/Image/RgbaColorf.h>
#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/UString.h>

namespace Halix {

// The colours of a Phong surface as the lit shaders read them (material.ambient, .diffuse,
// .specular use r, g, b; material.shininess is the specular exponent). A plain copyable record.
class HALIX_3D_API PhongMaterialParam {
public:
    RgbaColorf ambient;
    RgbaColorf diffuse;
    RgbaColorf specular;
    float shininess;

    // White rubber.
    PhongMaterialParam();
    PhongMaterialParam(const RgbaColorf& ambient, const RgbaColorf& diffuse, const RgbaColorf& specular,
                       float shininess);

    // The classic published material table.
    static PhongMaterialParam gold();
    static PhongMaterialParam bronze();
    static PhongMaterialParam whiteRubber();
    static PhongMaterialParam obsidian();

    // "{ ambient=(r, g, b, a), diffuse=..., specular=..., shininess=s }"
    UString toString(const UString& indent) const;
};

} // namespace Halix
