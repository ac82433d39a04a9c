/*
 * Holds a Phong colour set (ambient, diffuse, specular) plus shininess, with named presets and a
 * one-line text form.
 */
#include <Halix/Material/PhongMaterialParam.h>

namespace Halix {

namespace {

// Writes name=(r, g, b, a), each channel through append2.
void appendColor(UString& text, const char* name, const RgbaColorf& color)
{
    text.append(name);
    text.append("=(");
    text.append2(color.r);
    text.append(", ");
    text.append2(color.g);
    text.append(", ");
    text.append2(color.b);
    text.append(", ");
    text.append2(color.a);
    text.append(")");
}

} // namespace

// Delegates to whiteRubber, so a default-built parameter set gets its values.
PhongMaterialParam::PhongMaterialParam() : PhongMaterialParam(whiteRubber()) {}

PhongMaterialParam::PhongMaterialParam(const RgbaColorf& ambient, const RgbaColorf& diffuse,
                                       const RgbaColorf& specular, float shininess)
    : ambient(ambient)
    , diffuse(diffuse)
    , specular(specular)
    , shininess(shininess)
{
}

PhongMaterialParam PhongMaterialParam::gold()
{
    return {{0.24725f, 0.1995f, 0.0745f, 1.0f}, {0.75164f, 0.60648f, 0.22648f, 1.0f},
            {0.628281f, 0.555802f, 0.366065f, 1.0f}, 51.2f};
}

PhongMaterialParam PhongMaterialParam::bronze()
{
    return {{0.2125f, 0.1275f, 0.054f, 1.0f}, {0.714f, 0.4284f, 0.18144f, 1.0f},
            {0.393548f, 0.271906f, 0.166721f, 1.0f}, 25.6f};
}

PhongMaterialParam PhongMaterialParam::whiteRubber()
{
    return {{0.05f, 0.05f, 0.05f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}, {0.7f, 0.7f, 0.7f, 1.0f}, 10.0f};
}

PhongMaterialParam PhongMaterialParam::obsidian()
{
    return {{0.05375f, 0.05f, 0.06625f, 1.0f}, {0.18275f, 0.17f, 0.22525f, 1.0f},
            {0.332741f, 0.328634f, 0.346435f, 1.0f}, 38.4f};
}

// With indent "  " the result is "  { ambient=(...), diffuse=(...), specular=(...), shininess=...
// }" on a single line.
UString PhongMaterialParam::toString(const UString& indent) const
{
    UString text(indent);
    text.append("{ ");
    appendColor(text, "ambient", ambient);
    text.append(", ");
    appendColor(text, "diffuse", diffuse);
    text.append(", ");
    appendColor(text, "specular", specular);
    text.append(", shininess=");
    text.append2(shininess);
    text.append(" }");
    return text;
}

} // namespace Halix
