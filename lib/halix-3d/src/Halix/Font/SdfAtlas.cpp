#include "Halix/Font/SdfAtlas.h"

#include "Halix/Font/NextCodepoint.h"

#include <Halix/System/Exceptions.h>
#include <Halix/System/UsableCores.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "Halix/Font/FreetypeFace.h"

#include FT_OUTLINE_H
#include FT_MODULE_H

namespace Halix::sdf {

namespace {

constexpr int maxAtlasSide = 4096;
// FreeType's SDF renderer measures distances up to its "spread", 2..32 pixels.
constexpr int minSpread = 2;
constexpr int maxSpread = 32;
// FreeType's renderer measures every outline segment against the pixels within the spread around it:
// the work grows with the points rendered times (2 spread + 1)^2. Latin-1 of Roboto (4694 points) at
// the largest spread is 20 million; the bound leaves room for 1.7 times that, so that no font file
// costs much more than that ordinary request, and glyphs of thousands of points fail before any is
// rendered (some 116,000 points at the default spread of 8).
constexpr int64_t maxDistanceWork = int64_t(1) << 25;

thread_local uint64_t buildsOnThisThread = 0;

// Shelf packing in code point order, one pixel between glyphs and around the edge.
class ShelfPacker {
public:
    explicit ShelfPacker(int width)
        : width(width)
    {
    }
    // False when the glyph is wider than the atlas.
    bool place(Glyph& g)
    {
        if (g.width == 0) {
            return true;
        }
        if (g.width + 2 > width) {
            return false;
        }
        if (x + g.width + 1 > width) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        g.x = x;
        g.y = y;
        x += g.width + 1;
        shelf = std::max(shelf, g.height);
        return true;
    }
    int height() const { return y + shelf + 1; }

private:
    int width;
    int x = 1, y = 1, shelf = 0;
};

// Packs every glyph in `width`; the height used, or -1 when a glyph is wider.
int pack(std::vector<Glyph>& glyphs, int width)
{
    ShelfPacker packer(width);
    for (Glyph& g : glyphs) {
        if (!packer.place(g)) {
            return -1;
        }
    }
    return packer.height();
}

std::string codepointName(uint32_t codepoint)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", unsigned(codepoint));
    return text;
}

// The bitmap box of the outline in the face's slot (26.6 pixels): whole pixels around its control
// box plus `padding` on every side, y down from the pen on the baseline. False when a side is
// longer than the atlas.
bool boxOf(const FT_Outline& outline, int padding, Glyph& g)
{
    FT_BBox box;
    FT_Outline_Get_CBox(&outline, &box);
    const long left = long(std::floor(double(box.xMin) / 64.0)) - padding;
    const long right = long(std::ceil(double(box.xMax) / 64.0)) + padding;
    const long top = long(std::ceil(double(box.yMax) / 64.0)) + padding;
    const long bottom = long(std::floor(double(box.yMin) / 64.0)) - padding;
    if (right - left > maxAtlasSide - 2 || top - bottom > maxAtlasSide - 2) {
        return false;
    }
    g.width = int(right - left);
    g.height = int(top - bottom);
    g.offsetX = float(left);
    g.offsetY = float(-top);
    return true;
}

// Renders glyph `index` as a distance field into its box of `pixels` (an atlas `width` wide),
// through `remap`. The face's library has its spread set.
bool renderGlyph(FreetypeFace& font, FT_UInt index, float scale, const Glyph& g, const uint8_t* remap,
                 uint8_t* pixels, int width, std::string& error)
{
    if (!font.loadOutline(index, scale, error)) {
        return false;
    }
    const FT_GlyphSlot slot = font.getFace()->glyph;
    const FT_Error code = FT_Render_Glyph(slot, FT_RENDER_MODE_SDF);
    if (code != 0) {
        error = FreetypeFace::describe("FreeType cannot render its distance field", code);
        return false;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.pitch < int(bitmap.width) ||
        (bitmap.buffer == nullptr && bitmap.rows > 0)) {
        error = "FreeType gave no distance field";
        return false;
    }
    // FreeType's bitmap covers the control box plus its spread; the glyph's box has the caller's
    // padding. Where they differ the box is cut, or filled with the farthest outside.
    const long shiftX = long(slot->bitmap_left) - long(g.offsetX);
    const long shiftY = long(-g.offsetY) - long(slot->bitmap_top);
    for (int row = 0; row < g.height; ++row) {
        uint8_t* out = &pixels[size_t(g.y + row) * size_t(width) + size_t(g.x)];
        const long sourceRow = long(row) - shiftY;
        const bool rowInside = sourceRow >= 0 && sourceRow < long(bitmap.rows);
        const uint8_t* in = rowInside ? bitmap.buffer + sourceRow * long(bitmap.pitch) : nullptr;
        for (int column = 0; column < g.width; ++column) {
            const long sourceColumn = long(column) - shiftX;
            const bool inside = rowInside && sourceColumn >= 0 && sourceColumn < long(bitmap.width);
            out[column] = remap[inside ? in[sourceColumn] : 0];
        }
    }
    return true;
}

} // namespace

bool buildAtlas(const std::vector<uint8_t>& ttf, float pixelHeight, uint32_t firstCodepoint, uint32_t count,
                int padding, uint8_t onedgeValue, float pixelDistScale, int atlasWidth, Atlas& atlas,
                std::string& error, unsigned threads)
{
    ++buildsOnThisThread;
    if (!(pixelHeight >= 1.0f && pixelHeight <= 512.0f) || padding < 0 || padding > 64 ||
        !(pixelDistScale >= 0.0f && std::isfinite(pixelDistScale)) ||
        (atlasWidth != 0 && (atlasWidth < 64 || atlasWidth > maxAtlasSide))) {
        error = "size argument out of range";
        return false;
    }
    if (count == 0 || firstCodepoint > 0x10FFFF || count > 0x110000 - firstCodepoint || count > 65536) {
        error = "code point range empty or beyond Unicode";
        return false;
    }
    FreetypeFace font;
    if (!font.open(ttf.data(), ttf.size(), error)) {
        return false;
    }
    FT_Face face = font.getFace();
    const float scale = pixelHeight / float(font.getLineHeightUnits());
    if (pixelDistScale == 0.0f) {
        pixelDistScale = padding > 0 ? float(onedgeValue) / float(padding) : float(onedgeValue);
    }
    Atlas result;
    result.firstCodepoint = firstCodepoint;
    result.pixelHeight = pixelHeight;
    result.ascent = float(face->ascender) * scale;
    result.descent = float(face->descender) * scale;
    result.lineGap = float(int(face->height) - font.getLineHeightUnits()) * scale;
    long advance = 0;
    // A font without a space takes the advance of its missing-glyph glyph 0.
    if (!font.getAdvanceUnits(FT_Get_Char_Index(face, ' '), advance, error)) {
        return false;
    }
    result.spaceAdvance = float(advance) * scale;

    // Every box is known and packed before any glyph is rendered: a request that cannot fit the
    // largest atlas fails after loading outlines only, never after minutes of rendering.
    std::vector<FT_UInt> indices(count, 0);
    result.glyphs.resize(count);
    const int spread = std::clamp(padding, minSpread, maxSpread);
    const int64_t workPerPoint = int64_t(2 * spread + 1) * int64_t(2 * spread + 1);
    int64_t renderedPoints = 0;
    ShelfPacker bound(atlasWidth != 0 ? atlasWidth : maxAtlasSide);
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t codepoint = firstCodepoint + k;
        Glyph& g = result.glyphs[k];
        const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(codepoint));
        if (index == 0) {
            g.advance = result.spaceAdvance;
            continue;
        }
        if (!font.getAdvanceUnits(index, advance, error) || !font.loadOutline(index, scale, error)) {
            error = codepointName(codepoint) + ": " + error;
            return false;
        }
        g.advance = float(advance) * scale;
        indices[k] = index;
        if (face->glyph->outline.n_points == 0) {
            continue; // nothing to draw (a space)
        }
        renderedPoints += face->glyph->outline.n_points;
        if (renderedPoints * workPerPoint > maxDistanceWork) {
            error = "the glyphs have more than the " + std::to_string(maxDistanceWork / workPerPoint) +
                    " outline points a distance field of spread " + std::to_string(spread) + " may cover";
            return false;
        }
        if (!boxOf(face->glyph->outline, padding, g)) {
            error = codepointName(codepoint) + " is larger than a 4096 x 4096 atlas";
            return false;
        }
        if (!bound.place(g) || bound.height() > maxAtlasSide) {
            error = "the glyphs do not fit a " + std::to_string(atlasWidth != 0 ? atlasWidth : maxAtlasSide) +
                    " x 4096 atlas";
            return false;
        }
    }
    int width = atlasWidth;
    if (width == 0) {
        for (width = 256; width < maxAtlasSide; width *= 2) {
            const int height = pack(result.glyphs, width);
            if (height > 0 && height <= width) {
                break;
            }
        }
    }
    const int height = pack(result.glyphs, width);
    HALIX_ASSERT("halix-3d", height > 0 && height <= maxAtlasSide);
    result.width = width;
    result.height = height;
    result.pixels.assign(size_t(width) * size_t(height), 0);

    // FreeType writes 128 on the edge and 128 / spread per pixel of distance, inside larger; its
    // values are mapped to the caller's convention (onedgeValue, pixelDistScale per pixel).
    uint8_t remap[256];
    for (int v = 0; v < 256; ++v) {
        const float distance = float(v - 128) * float(spread) / 128.0f;
        remap[v] = uint8_t(std::clamp(std::lround(float(onedgeValue) + distance * pixelDistScale), 0L, 255L));
    }
    if (padding > spread) {
        // Beyond the spread the distance is unknown: the farthest value, so that a wide outline
        // band ends at the spread instead of filling the padding up to the glyph's quad.
        remap[0] = 0;
    }

    // Rendering dominates the build: workers, each with a FreeType face of its own, take the next
    // glyph until none is left. Boxes do not overlap, so each writes only its own pixels; of
    // several failures the lowest code point's is reported.
    std::vector<uint32_t> jobs;
    for (uint32_t k = 0; k < count; ++k) {
        if (result.glyphs[k].width > 0) {
            jobs.push_back(k);
        }
    }
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex failure;
    uint32_t failedAt = count;
    std::string failedError;
    const auto work = [&](FreetypeFace* ownFont) {
        FreetypeFace workerFont;
        std::string jobError;
        FT_Int spreadProperty = spread;
        FreetypeFace& f = ownFont != nullptr ? *ownFont : workerFont;
        bool ready = (ownFont != nullptr || workerFont.open(ttf.data(), ttf.size(), jobError));
        if (ready) {
            const FT_Error code = FT_Property_Set(f.getLibrary(), "sdf", "spread", &spreadProperty);
            if (code != 0) {
                jobError = FreetypeFace::describe("FreeType's SDF renderer is missing", code);
                ready = false;
            }
        }
        for (size_t job = next++; job < jobs.size() && !failed; job = next++) {
            const uint32_t k = jobs[job];
            if (!ready || !renderGlyph(f, indices[k], scale, result.glyphs[k], remap, result.pixels.data(), width,
                                       jobError)) {
                const std::lock_guard<std::mutex> lock(failure);
                if (k < failedAt) {
                    failedAt = k;
                    failedError = codepointName(firstCodepoint + k) + ": " + jobError;
                }
                failed = true;
            }
        }
    };
    // Memory running out on any of the threads is the caller's std::bad_alloc, once all have ended.
    std::atomic<bool> outOfMemory{false};
    const auto guarded = [&](FreetypeFace* ownFont) {
        try {
            work(ownFont);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
            failed = true;
        }
    };
    std::vector<std::thread> workers;
    const size_t helping = std::min<size_t>({size_t(UsableCores::get()), 8, jobs.size() / 8 + 1});
    const size_t wanted = threads > 0 ? std::min<size_t>(threads, helping) : helping;
    try {
        while (workers.size() + 1 < wanted) {
            workers.emplace_back(guarded, nullptr);
        }
    } catch (const std::system_error&) {
        // No more threads: the ones started and this one do the work.
    } catch (const std::bad_alloc&) {
    }
    guarded(&font);
    for (std::thread& worker : workers) {
        worker.join();
    }
    if (outOfMemory) {
        throw std::bad_alloc();
    }
    if (failed) {
        error = failedError;
        return false;
    }
    atlas = std::move(result);
    return true;
}

void layoutText(const Atlas& atlas, const UString& text, float lineSpacing, float letterSpacing, uint32_t tabSize,
                Layout& layout)
{
    layout.vertices.clear();
    layout.glyphCount = 0;
    const float lineHeight = (atlas.ascent - atlas.descent + atlas.lineGap) * lineSpacing;
    const float extra = letterSpacing * atlas.pixelHeight;
    const float tabWidth = atlas.spaceAdvance * float(std::max<uint32_t>(tabSize, 1));
    float penX = 0.0f;
    float baseline = atlas.ascent;
    float maxX = 0.0f;
    int lines = 1;
    const char* bytes = text.c_str();
    const size_t size = std::strlen(bytes);
    const float invW = atlas.width > 0 ? 1.0f / float(atlas.width) : 0.0f;
    const float invH = atlas.height > 0 ? 1.0f / float(atlas.height) : 0.0f;
    for (size_t at = 0; at < size;) {
        const uint32_t cp = fontText::nextCodepoint(bytes, size, at);
        if (cp == '\n') {
            maxX = std::max(maxX, penX);
            penX = 0.0f;
            baseline += lineHeight;
            ++lines;
            continue;
        }
        if (cp == '\t') {
            penX = tabWidth > 0.0f ? (std::floor(penX / tabWidth) + 1.0f) * tabWidth : penX;
            continue;
        }
        const Glyph* g = atlas.find(cp);
        if (g == nullptr) {
            penX += atlas.spaceAdvance + extra;
            continue;
        }
        if (g->width > 0) {
            const float x0 = penX + g->offsetX;
            const float y0 = baseline + g->offsetY;
            const float x1 = x0 + float(g->width);
            const float y1 = y0 + float(g->height);
            const float u0 = float(g->x) * invW, v0 = float(g->y) * invH;
            const float u1 = float(g->x + g->width) * invW, v1 = float(g->y + g->height) * invH;
            const float quad[20] = {x0, y0, baseline, u0, v0, x1, y0, baseline, u1, v0,
                                    x1, y1, baseline, u1, v1, x0, y1, baseline, u0, v1};
            layout.vertices.insert(layout.vertices.end(), quad, quad + 20);
            ++layout.glyphCount;
        }
        penX += g->advance + extra;
    }
    maxX = std::max(maxX, penX);
    layout.minX = 0.0f;
    layout.minY = 0.0f;
    layout.maxX = maxX;
    layout.maxY = (atlas.ascent - atlas.descent) + lineHeight * float(lines - 1);
}

uint64_t getBuildsOnThisThread()
{
    return buildsOnThisThread;
}

} // namespace Halix::sdf
