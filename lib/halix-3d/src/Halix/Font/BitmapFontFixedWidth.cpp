/*
 * Draws text from a fixed-width bitmap font: a texture split into a grid of equal cells, one per
 * codepoint from firstCodepoint on. Layout turns a string's codepoints into letters at column and
 * line positions. State turns those into pixel-sized quads (x, y, u, v per vertex), with a matrix
 * that maps pixels around an anchor. updateText stores and lays out the text, and renderText
 * caches quads for the current pixel sizes. renderTextIndividualLetters rebuilds everything on
 * each call. All state exists only after createFromFile succeeds.
 */
#include <Halix/Font/BitmapFontFixedWidth.h>

#include <Halix/Camera/ICamera.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Render/Render.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Window/IWindowOpengl.h>

#include "Halix/Font/GlyphBuffer.h"
#include "Halix/Font/NextCodepoint.h"
#include "Halix/Render/PixelSize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace Halix {

namespace {

constexpr float degreesToRadians = 3.14159265358979f / 180.0f;

// One drawn letter: its column (in advances) and line, and its cell in the grid.
struct Letter
{
    // The column counts advances from the line start, so tabs and unknown codepoints leave gaps.
    int column;
    int line;
    int cell;
};

struct Layout
{
    std::vector<Letter> letters;
    // Advances per line (letters, spaces and tab jumps), for centring.
    std::vector<int> lineColumns;

    void build(const UString& text, int cells, unsigned long firstCodepoint, int tabSize)
    {
        letters.clear();
        lineColumns.clear();
        // There is always at least one line, even for empty text; a trailing newline adds an empty
        // last line of 0 columns.
        lineColumns.push_back(0);
        const char* bytes = text.c_str();
        const size_t size = std::strlen(bytes);
        size_t at = 0;
        int column = 0;
        while (at < size) {
            const uint32_t codepoint = fontText::nextCodepoint(bytes, size, at);
            if (codepoint == '\n') {
                lineColumns.back() = column;
                lineColumns.push_back(0);
                column = 0;
                continue;
            }
            if (codepoint == '\t') {
                // Jumps to the next multiple of tabSize, always at least one column: with tabSize
                // 4, column 5 and column 4 both go to 8.
                column = (column / tabSize + 1) * tabSize;
                continue;
            }
            // Testing codepoint >= firstCodepoint first keeps the unsigned subtraction from
            // wrapping. A codepoint outside the grid takes a column but draws nothing. Example:
            // firstCodepoint 32 with 256 cells puts 'A' (65) in cell 33.
            if (codepoint >= firstCodepoint && codepoint - firstCodepoint < static_cast<unsigned long>(cells)) {
                letters.push_back({column, int(lineColumns.size()) - 1, int(codepoint - firstCodepoint)});
            }
            ++column;
        }
        lineColumns.back() = column;
    }
};

} // namespace

struct BitmapFontFixedWidth::State
{
    Texture texture;
    // One cell's size as a fraction of the texture, in u and v.
    Vector2f cell;
    int columns = 16;
    int rows = 16;
    unsigned long firstCodepoint = 0;
    int tabSize = 4;

    // The text of updateText and its layout; the vertices are rebuilt when the pixel sizes change.
    UString text;
    Vector2f spacing;
    bool centered = false;
    Layout layout;
    // Cached quads for the text of updateText, kept apart from letterQuads so that drawing
    // individual letters leaves the cache intact.
    GlyphBuffer textQuads{2};
    bool textQuadsValid = false;
    // The cell and spacing pixel sizes that textQuads were built for; any change rebuilds them.
    float builtSizes[4] = {0, 0, 0, 0};

    Layout lettersLayout;
    GlyphBuffer letterQuads{2};
    // Scratch buffer of 16 floats per quad, reused by both render paths.
    std::vector<float> vertices;

    const UString uMvp{"uMvp"};
    const UString uTexture{"uTexture"};
    const UString uAlpha{"uAlpha"};

    // Cell and spacing sizes in pixels for the current target.
    void pixelSizes(IWindowOpengl& window, const Vector2f& charSize, const Vector2f& relSpacing, RefScale refScale,
                    Vector2f& cellPixels, Vector2f& spacingPixels) const
    {
        const Vector2f target = window.getRenderResolution();
        // Both are at least 1, so a zero-sized target cannot give zero or negative sizes.
        const float W = std::max(1.0f, target.x);
        const float H = std::max(1.0f, target.y);
        const Vector2f texture = this->texture.getResolutionf();
        const float tw = std::max(1.0f, texture.x * cell.x);
        const float th = std::max(1.0f, texture.y * cell.y);
        cellPixels = render2d::pixelSize(charSize, refScale, tw, th, W, H);
        // The viewport kinds measure spacing against the target: both axes from its width with
        // FromX, from its height with FromY. The other kinds measure it in cells, so a relSpacing
        // x of 0.1 with a 16 pixel cell gives 1.6 pixels.
        switch (refScale) {
        case RefScale::ViewportSize_KeepAspectRatio_FromX:
            spacingPixels = Vector2f(relSpacing.x * W, relSpacing.y * W);
            break;
        case RefScale::ViewportSize_KeepAspectRatio_FromY:
            spacingPixels = Vector2f(relSpacing.x * H, relSpacing.y * H);
            break;
        case RefScale::ViewportSize:
        case RefScale::ViewportSize_KeepAspectRatio_FitRect:
        case RefScale::Unset:
            spacingPixels = Vector2f(relSpacing.x * W, relSpacing.y * H);
            break;
        default:
            spacingPixels = Vector2f(relSpacing.x * cellPixels.x, relSpacing.y * cellPixels.y);
            break;
        }
    }

    // The cell's uv rectangle: u0, v0 (top), u1, v1.
    void cellUv(int index, float uv[4]) const
    {
        // Cells run row by row: with 16 columns, index 33 is column 1, row 2.
        const float u = float(index % columns) * cell.x;
        const float v = float(index / columns) * cell.y;
        const bool topLeft = texture.getOrigin() == TextureOrigin::TopLeft;
        uv[0] = u;
        uv[2] = u + cell.x;
        // Without a top-left origin, v counts from the bottom, so both edges are flipped.
        uv[1] = topLeft ? v : 1.0f - v;
        uv[3] = topLeft ? v + cell.y : 1.0f - v - cell.y;
    }

    // Appends one quad: corners (x, y) in pixels, y down, in the order top-left, top-right,
    // bottom-right, bottom-left.
    void appendQuad(const float corners[8], int index)
    {
        float uv[4];
        cellUv(index, uv);
        const float us[4] = {uv[0], uv[2], uv[2], uv[0]};
        const float vs[4] = {uv[1], uv[1], uv[3], uv[3]};
        for (int k = 0; k < 4; ++k) {
            vertices.push_back(corners[k * 2]);
            vertices.push_back(corners[k * 2 + 1]);
            vertices.push_back(us[k]);
            vertices.push_back(vs[k]);
        }
    }

    // Pixels of the layout per unit of a position's x (see mvp).
    static float pixelsPerPositionX(IWindowOpengl& window)
    {
        // One unit of position.x spans 2A in mvp's model space, and H pixels span 2, so a unit is
        // A x H pixels. At 1920 by 1080, with A = 1920 / 1080, that is 1920.
        return window.getAspectRatio().value * std::max(1.0f, window.getRenderResolution().y);
    }

    // Pixels (y down) relative to the anchor, turned by angleZ about it, onto the 2D plane.
    Matrix4x4f mvp(IWindowOpengl& window, ICamera& camera, const Vector3f& position, float angleZ) const
    {
        const Vector2f target = window.getRenderResolution();
        const float H = std::max(1.0f, target.y);
        const float A = window.getAspectRatio().value;
        Matrix4x4f model = Matrix4x4f::Identity();
        // position.x 0..1 maps to -A..A and position.y 0..1 maps to 1..-1, so the anchor is given
        // in fractions with y growing downward.
        model.translate(Vector3f(A * (2.0f * position.x - 1.0f), 1.0f - 2.0f * position.y, position.z));
        model.rotate(angleZ * degreesToRadians, Vector3f(0.0f, 0.0f, 1.0f));
        Matrix4x4f scale = Matrix4x4f::Identity();
        // H pixels span 2 units, and the negative y scale turns the layout's y-down pixels upward.
        scale(0, 0) = 2.0f / H;
        scale(1, 1) = -2.0f / H;
        model *= scale;
        return camera.getProjectionMatrix() * camera.getViewMatrix() * model;
    }

    void draw(GlyphBuffer& quads, const Matrix4x4f& matrix, float alpha, IWindowOpengl& window)
    {
        ShaderProgram* program = Render::getBitmapFontProgram();
        // The program belongs to Render and exists only after Render::create.
        HALIX_ASSERT_MSG("halix-3d", program != nullptr, "Render::create must run before bitmap text is drawn");
        program->useProgram();
        program->setUniform(uMvp, matrix, true);
        program->setUniformi(uTexture, 0, true);
        program->setUniformf(uAlpha, alpha, true);
        // The texture is bound to unit 0, matching the uTexture uniform.
        window.setActiveTextureUnit(0);
        texture.bind();
        quads.render();
    }
};

BitmapFontFixedWidth::BitmapFontFixedWidth() = default;

BitmapFontFixedWidth::~BitmapFontFixedWidth()
{
    // Also runs for a moved-from object, whose state is already null.
    destroy();
}

BitmapFontFixedWidth::BitmapFontFixedWidth(BitmapFontFixedWidth&& other) noexcept
    : state(std::move(other.state))
{}

BitmapFontFixedWidth& BitmapFontFixedWidth::operator=(BitmapFontFixedWidth&& other) noexcept
{
    // The moved-from object keeps no state and reports not created.
    if (this != &other) {
        state = std::move(other.state);
    }
    return *this;
}

void BitmapFontFixedWidth::createFromFile(IWindowOpengl& window, const UString& path, const MinFilter& minFilter,
                                          const MagFilter& magFilter, const Vector2f& cell,
                                          unsigned long firstCodepoint, unsigned long tabSize)
{
    HALIX_ASSERT_MSG("halix-3d", !isCreated(), "Already created!");
    // The test is negated so that NaN also fails.
    if (!(cell.x > 0.0f && cell.x <= 1.0f && cell.y > 0.0f && cell.y <= 1.0f)) {
        UString value("(");
        value.append2(cell.x);
        value.append(", ");
        value.append2(cell.y);
        value.append(")");
        throw IllegalParametersException("halix-3d", "Bitmap font cell size must lie in (0, 1]", __PRETTY_FUNCTION__,
                                         __FILE__, __LINE__, value.c_str());
    }
    // Built aside and moved in only after the texture loads, so a throwing load leaves the font
    // not created.
    auto next = std::make_unique<State>();
    const TextureParameters parameters("halix.bitmapfont", TexturePixelFormat::Auto, minFilter, magFilter,
                                       WrapStyle::ClampToEdge, WrapStyle::ClampToEdge, false);
    next->texture.createFromFile(window, path, parameters, TexturePixelFormat::Auto, false, AspectRatio());
    next->cell = cell;
    // The 0.001 absorbs float error in 1 / cell: cell 0.0625 gives 16, and a cell near 1/3 whose
    // reciprocal falls just below 3 still gives 3.
    next->columns = std::max(1, int(std::floor(1.0f / cell.x + 0.001f)));
    next->rows = std::max(1, int(std::floor(1.0f / cell.y + 0.001f)));
    next->firstCodepoint = firstCodepoint;
    // At least 1, so the tab rule in Layout::build never divides by zero.
    next->tabSize = int(std::clamp<unsigned long>(tabSize, 1, 1024));
    state = std::move(next);
}

void BitmapFontFixedWidth::updateText(const UString& text, const Vector2f& relativeSpacing, bool centered)
{
    if (!state) {
        return;
    }
    State& s = *state;
    // lineColumns is empty only before the first layout, since build always leaves one entry.
    const bool textChanged = !(text == s.text) || centered != s.centered || s.layout.lineColumns.empty();
    if (textChanged) {
        // Assignment keeps the capacity: a text of no more bytes than before allocates nothing.
        s.text.set(text.c_str());
        s.centered = centered;
        s.layout.build(s.text, s.columns * s.rows, s.firstCodepoint, s.tabSize);
    }
    // The quads are only marked stale here; they need the window's pixel sizes, so renderText
    // rebuilds them.
    if (textChanged || !(relativeSpacing.x == s.spacing.x && relativeSpacing.y == s.spacing.y)) {
        s.spacing = relativeSpacing;
        s.textQuadsValid = false;
    }
}

void BitmapFontFixedWidth::renderText(IWindowOpengl& window, ICamera& camera, const Vector3f& position,
                                      const Vector2f& charSize, RefScale refScale, float alpha, float angleZ)
{
    if (!state) {
        return;
    }
    State& s = *state;
    Vector2f cellPixels;
    Vector2f spacingPixels;
    s.pixelSizes(window, charSize, s.spacing, refScale, cellPixels, spacingPixels);
    const float sizes[4] = {cellPixels.x, cellPixels.y, spacingPixels.x, spacingPixels.y};
    // Rebuilt after updateText marks them stale, or when the cell or spacing pixels change, as on
    // a resize or a new charSize or refScale.
    if (!s.textQuadsValid || !std::equal(sizes, sizes + 4, s.builtSizes)) {
        const float advanceX = cellPixels.x + spacingPixels.x;
        const float advanceY = cellPixels.y + spacingPixels.y;
        // A line's width leaves out the spacing after its last cell: 3 columns of 10 pixel cells
        // with spacing 2 give 3 x 12 - 2 = 34.
        auto lineWidth = [&](int columns) { return columns > 0 ? columns * advanceX - spacingPixels.x : 0.0f; };
        float blockWidth = 0.0f;
        for (int columns : s.layout.lineColumns) {
            blockWidth = std::max(blockWidth, lineWidth(columns));
        }
        const int lines = int(s.layout.lineColumns.size());
        const float blockHeight = lines * advanceY - spacingPixels.y;
        s.vertices.clear();
        for (const Letter& letter : s.layout.letters) {
            float x = letter.column * advanceX;
            float y = letter.line * advanceY;
            if (s.centered) {
                x += (blockWidth - lineWidth(s.layout.lineColumns[size_t(letter.line)])) * 0.5f - blockWidth * 0.5f;
                y -= blockHeight * 0.5f;
            }
            const float corners[8] = {
                x, y, x + cellPixels.x, y, x + cellPixels.x, y + cellPixels.y, x, y + cellPixels.y};
            s.appendQuad(corners, letter.cell);
        }
        // The count is in quads; vertices hold 16 floats for each one.
        s.textQuads.upload(s.vertices.data(), int(s.layout.letters.size()));
        std::copy(sizes, sizes + 4, s.builtSizes);
        s.textQuadsValid = true;
    }
    s.draw(s.textQuads, s.mvp(window, camera, position, angleZ), alpha, window);
}

void BitmapFontFixedWidth::renderTextIndividualLetters(IWindowOpengl& window, ICamera& camera, const UString& text,
                                                       const Vector3f& position, const Vector2f& charSize,
                                                       const Vector2f& spacing, RefScale refScale, float alpha,
                                                       float angleZ, bool rotateEachLetter)
{
    if (!state) {
        return;
    }
    State& s = *state;
    Vector2f cellPixels;
    Vector2f spacingPixels;
    s.pixelSizes(window, charSize, spacing, refScale, cellPixels, spacingPixels);
    // Nothing is cached here: layout, vertices and upload are redone on each call, and the text is
    // never centred.
    s.lettersLayout.build(text, s.columns * s.rows, s.firstCodepoint, s.tabSize);
    const float advanceX = cellPixels.x + spacingPixels.x;
    const float advanceY = cellPixels.y + spacingPixels.y;
    // Each letter about its own centre: a counter-clockwise turn on screen is clockwise with y down.
    const float c = rotateEachLetter ? std::cos(angleZ * degreesToRadians) : 1.0f;
    const float sn = rotateEachLetter ? std::sin(angleZ * degreesToRadians) : 0.0f;
    const float hx = cellPixels.x * 0.5f;
    const float hy = cellPixels.y * 0.5f;
    // Corner offsets from the cell centre, in appendQuad's corner order.
    const float offsets[8] = {-hx, -hy, hx, -hy, hx, hy, -hx, hy};
    s.vertices.clear();
    for (const Letter& letter : s.lettersLayout.letters) {
        const float cx = letter.column * advanceX + hx;
        const float cy = letter.line * advanceY + hy;
        float corners[8];
        for (int k = 0; k < 4; ++k) {
            const float dx = offsets[k * 2];
            const float dy = offsets[k * 2 + 1];
            // Rotates each offset about the cell centre; with rotateEachLetter false this leaves
            // the offset unchanged.
            corners[k * 2] = cx + dx * c + dy * sn;
            corners[k * 2 + 1] = cy - dx * sn + dy * c;
        }
        s.appendQuad(corners, letter.cell);
    }
    s.letterQuads.upload(s.vertices.data(), int(s.lettersLayout.letters.size()));
    // When the letters are turned on their own, the whole block is not turned again.
    s.draw(s.letterQuads, s.mvp(window, camera, position, rotateEachLetter ? 0.0f : angleZ), alpha, window);
}

BitmapFontFixedWidth::LineMetrics BitmapFontFixedWidth::getLineMetrics(IWindowOpengl& window, const Vector2f& charSize,
                                                                       const Vector2f& spacing, RefScale refScale) const
{
    LineMetrics metrics;
    if (!state) {
        return metrics;
    }
    Vector2f cellPixels;
    Vector2f spacingPixels;
    state->pixelSizes(window, charSize, spacing, refScale, cellPixels, spacingPixels);
    // Sizes come back in units of position.x, so the advance can place the next anchor: a 24 pixel
    // cell at 1920 pixels per unit gives 0.0125.
    const float perUnit = State::pixelsPerPositionX(window);
    metrics.cellWidth = cellPixels.x / perUnit;
    metrics.advance = (cellPixels.x + spacingPixels.x) / perUnit;
    return metrics;
}

bool BitmapFontFixedWidth::isCreated() const
{
    return state != nullptr;
}

Texture* BitmapFontFixedWidth::getTexture()
{
    // Null while no font is created.
    return state ? &state->texture : nullptr;
}

void BitmapFontFixedWidth::destroy()
{
    state.reset();
}

} // namespace Halix
