#pragma once

#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Math/RefScale.h>
#include <Halix/Math/Vector2.h>
#include <Halix/Math/Vector3.h>
#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/UString.h>

#include <cstdint>
#include <memory>

namespace Halix {

class ICamera;
class IWindowOpengl;
class ShaderProgram;
class Texture;

// TrueType text drawn from a signed-distance atlas (FreeType's SDF renderer), with the caller's
// program (the engine's render/font/sdffont pair or a demo's assembly of it). On a font that is
// not created, updateText and draw do nothing and buildModelMatrix gives the identity.
class HALIX_3D_API SdfFont {
public:
    SdfFont();
    virtual ~SdfFont();
    SdfFont(const SdfFont&) = delete;
    SdfFont& operator=(const SdfFont&) = delete;

    // False with an ERROR line when the file cannot be read or is not a usable font, or the
    // arguments are out of range (sizes as sdf::buildAtlas). 0 for pixelDistScale means
    // onedgeValue / sdfPadding; 0 for atlasWidth the smallest power of two from 256 that fits.
    // While a font made from the same bytes with the same settings is alive, its atlas is taken
    // rather than built again (the file is read and compared byte for byte every time). An atlas
    // prepared for the file (PreparedFonts) is taken with its texture when one was made for it.
    // With `failure`, the text of a failure goes there instead of the ERROR line (for a caller
    // that refuses the font itself); a live reload's recorder that notes failures takes it first.
    bool createFromFile(IWindowOpengl& window, const UString& path, float pixelHeight, uint32_t firstCodepoint,
                        uint32_t count, int sdfPadding, uint8_t onedgeValue, float pixelDistScale, int atlasWidth,
                        uint32_t tabSize, UString* failure = nullptr);
    // Lays out the text (atlas pixels, y down) and uploads the glyph quads.
    void updateText(const UString& text, float lineSpacing, float letterSpacing);
    // Centres the block on `position` (a viewport fraction, as draw2d), scales it (FromX: one
    // atlas pixel = charSize.x x W / pixelHeight pixels; the other kinds as draw2d with the block
    // as the image), flips y, turns by angleZ degrees and maps into the 2D plane.
    Matrix4x4f buildModelMatrix(IWindowOpengl& window, ICamera& camera, const Vector3f& position,
                                const Vector2f& charSize, RefScale refScale, float angleZ);
    // Atlas on `textureUnit`, sampler `samplerName` = that unit, glyph quads drawn with `program`
    // (made current). Nothing when the text is empty.
    void draw(IWindowOpengl& window, ShaderProgram& program, const UString& samplerName, int textureUnit);
    Texture* getAtlasTexture();
    bool isCreated() const;
    void destroy();

private:
    struct State;
    std::unique_ptr<State> state;
};

} // namespace Halix
