#pragma once

#include <Halix/Gpu/TextureParameters.h>
#include <Halix/Math/RefScale.h>
#include <Halix/Math/Vector2.h>
#include <Halix/Math/Vector3.h>
#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/UString.h>

#include <memory>

namespace Halix {

class ICamera;
class IWindowOpengl;
class Texture;

// Text drawn from a texture holding a grid of fixed-size cells, row by row from the top-left: cell k
// shows code point firstCodepoint + k. Code points outside the grid advance without drawing, a tab
// advances to the next multiple of tabSize cells and a line feed starts a new line. Texts that are
// not valid UTF-8 are drawn with U+FFFD (outside the grid) for each bad byte.
//
// Sizes: a cell is the "image" of Render::draw2d, so charSize and refScale size it as draw2d sizes
// an image of the cell's pixels. Spacing is added to each advance and line step, relative to the
// same reference: the viewport (width for FromX, height for FromY, each axis otherwise) for the
// viewport kinds, the cell size for the image kinds and NoScale. Positions are viewport fractions
// (0..1, origin top-left) on the 2D plane at z = position.z; angles are degrees counter-clockwise.
// Drawing uses the layer's bitmap font program (Render must be created); depth and blend state are
// the caller's. The glyph quads live in buffers rewritten in place: no allocation per frame once the
// longest text has been drawn.
class HALIX_3D_API BitmapFontFixedWidth
{
public:
    BitmapFontFixedWidth();
    virtual ~BitmapFontFixedWidth();
    BitmapFontFixedWidth(BitmapFontFixedWidth&& other) noexcept;
    BitmapFontFixedWidth& operator=(BitmapFontFixedWidth&& other) noexcept;
    BitmapFontFixedWidth(const BitmapFontFixedWidth&) = delete;
    BitmapFontFixedWidth& operator=(const BitmapFontFixedWidth&) = delete;

    // Loads the font texture (clamped, the given filters). A missing or undecodable file throws as
    // Texture::createFromFile; a cell size outside (0, 1] throws IllegalParametersException. A
    // tab size of 0 counts as 1. A second create fails the assertion "Already created!".
    void createFromFile(IWindowOpengl& window, const UString& path, const MinFilter& minFilter,
                        const MagFilter& magFilter, const Vector2f& cell, unsigned long firstCodepoint,
                        unsigned long tabSize);
    // Sets the text that renderText draws; the layout is rebuilt only when text, spacing or
    // centring change. `centered`: each line centred and the block centred on the position;
    // otherwise the block's top-left sits on the position.
    void updateText(const UString& text, const Vector2f& relativeSpacing, bool centered);
    // The text of the last updateText, turned by angleZ about the position. Nothing when not
    // created.
    void renderText(IWindowOpengl& window, ICamera& camera, const Vector3f& position, const Vector2f& charSize,
                    RefScale refScale, float alpha, float angleZ);
    // `text` in one pass, the first letter's top-left on the position; rotateEachLetter turns each
    // letter about its own centre, otherwise the whole text turns about the position. Leaves the
    // layout of updateText alone.
    void renderTextIndividualLetters(IWindowOpengl& window, ICamera& camera, const UString& text,
                                     const Vector3f& position, const Vector2f& charSize, const Vector2f& spacing,
                                     RefScale refScale, float alpha, float angleZ, bool rotateEachLetter);
    // Where renderTextIndividualLetters puts letters along a line, in the units of its position
    // (fractions of the target's width): each letter's cell width and the advance from one letter
    // to the next (cell width plus spacing). Callers that place a line by letter counts use these,
    // so the count and the drawing agree. Both 0 when not created.
    struct LineMetrics
    {
        float cellWidth = 0.0f;
        float advance = 0.0f;
    };
    LineMetrics getLineMetrics(IWindowOpengl& window, const Vector2f& charSize, const Vector2f& spacing,
                               RefScale refScale) const;
    bool isCreated() const;
    // Null when not created.
    Texture* getTexture();
    void destroy();

private:
    struct State;
    std::unique_ptr<State> state;
};

} // namespace Halix
