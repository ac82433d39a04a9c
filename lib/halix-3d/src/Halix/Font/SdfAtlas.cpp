#include "Halix/Font/SdfAtlas.h"

#include "Halix/Font/NextCodepoint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace Halix::sdf {

namespace {

uint32_t be32(const std::vector<uint8_t>& b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | uint32_t(b[at + 3]);
}

// stb_truetype trusts the table directory; check it and the tables it needs lie inside the file.
bool checkFontTables(const std::vector<uint8_t>& ttf, std::string& error)
{
    if (ttf.size() < 12 || stbtt_GetFontOffsetForIndex(ttf.data(), 0) != 0) {
        error = "not a TrueType font";
        return false;
    }
    const size_t tables = (size_t(ttf[4]) << 8) | ttf[5];
    if (12 + tables * 16 > ttf.size()) {
        error = "truncated table directory";
        return false;
    }
    const char* needed[] = {"cmap", "head", "hhea", "hmtx", "loca", "glyf", "maxp"};
    for (const char* tag : needed) {
        bool found = false;
        for (size_t i = 0; i < tables; ++i) {
            const size_t entry = 12 + i * 16;
            if (std::memcmp(&ttf[entry], tag, 4) == 0) {
                const uint64_t offset = be32(ttf, entry + 8);
                const uint64_t length = be32(ttf, entry + 12);
                if (offset + length > ttf.size()) {
                    error = std::string("table ") + tag + " runs past the end of the file";
                    return false;
                }
                found = true;
            }
        }
        if (!found) {
            error = std::string("table ") + tag + " missing";
            return false;
        }
    }
    return true;
}

// Shelf packing in a given width; returns the height used or -1 when a glyph is wider.
int pack(std::vector<Glyph>& glyphs, int width)
{
    int x = 1, y = 1, shelf = 0;
    for (Glyph& g : glyphs) {
        if (g.width == 0) {
            continue;
        }
        if (g.width + 2 > width) {
            return -1;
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
    }
    return y + shelf + 1;
}

} // namespace

bool buildAtlas(const std::vector<uint8_t>& ttf, float pixelHeight, uint32_t firstCodepoint, uint32_t count,
                int padding, uint8_t onedgeValue, float pixelDistScale, int atlasWidth, Atlas& atlas,
                std::string& error)
{
    if (!(pixelHeight >= 1.0f && pixelHeight <= 512.0f) || padding < 0 || padding > 64 ||
        !(pixelDistScale >= 0.0f && std::isfinite(pixelDistScale)) ||
        (atlasWidth != 0 && (atlasWidth < 64 || atlasWidth > 4096))) {
        error = "size argument out of range";
        return false;
    }
    if (count == 0 || firstCodepoint > 0x10FFFF || count > 0x110000 - firstCodepoint || count > 65536) {
        error = "code point range empty or beyond Unicode";
        return false;
    }
    if (!checkFontTables(ttf, error)) {
        return false;
    }
    stbtt_fontinfo font;
    if (!stbtt_InitFont(&font, ttf.data(), 0)) {
        error = "the font cannot be read";
        return false;
    }
    const float scale = stbtt_ScaleForPixelHeight(&font, pixelHeight);
    if (pixelDistScale == 0.0f) {
        pixelDistScale = padding > 0 ? float(onedgeValue) / float(padding) : float(onedgeValue);
    }
    Atlas result;
    result.firstCodepoint = firstCodepoint;
    result.pixelHeight = pixelHeight;
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
    result.ascent = float(ascent) * scale;
    result.descent = float(descent) * scale;
    result.lineGap = float(gap) * scale;
    int spaceAdvance = 0, spaceBearing = 0;
    stbtt_GetCodepointHMetrics(&font, ' ', &spaceAdvance, &spaceBearing);
    result.spaceAdvance = float(spaceAdvance) * scale;

    std::vector<uint8_t*> bitmaps(count, nullptr);
    result.glyphs.resize(count);
    for (uint32_t k = 0; k < count; ++k) {
        const int codepoint = int(firstCodepoint + k);
        Glyph& g = result.glyphs[k];
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font, codepoint, &advance, &bearing);
        g.advance = float(advance) * scale;
        if (stbtt_FindGlyphIndex(&font, codepoint) == 0) {
            g.advance = result.spaceAdvance;
            continue;
        }
        int w = 0, h = 0, xoff = 0, yoff = 0;
        bitmaps[k] = stbtt_GetCodepointSDF(&font, scale, codepoint, padding, onedgeValue, pixelDistScale, &w, &h,
                                           &xoff, &yoff);
        if (bitmaps[k] != nullptr && w > 0 && h > 0 && w <= 4094 && h <= 4094) {
            g.width = w;
            g.height = h;
            g.offsetX = float(xoff);
            g.offsetY = float(yoff);
        }
    }
    int width = atlasWidth;
    int height = -1;
    if (width == 0) {
        for (width = 256; width <= 4096; width *= 2) {
            height = pack(result.glyphs, width);
            if (height > 0 && height <= width) {
                break;
            }
        }
        width = std::min(width, 4096);
    }
    height = pack(result.glyphs, width);
    bool ok = height > 0 && height <= 4096;
    if (ok) {
        result.width = width;
        result.height = height;
        result.pixels.assign(size_t(width) * size_t(height), 0);
        for (uint32_t k = 0; k < count; ++k) {
            const Glyph& g = result.glyphs[k];
            if (g.width == 0) {
                continue;
            }
            for (int row = 0; row < g.height; ++row) {
                std::memcpy(&result.pixels[size_t(g.y + row) * size_t(width) + size_t(g.x)],
                            bitmaps[k] + size_t(row) * size_t(g.width), size_t(g.width));
            }
        }
    } else {
        error = "the glyphs do not fit a 4096 x 4096 atlas";
    }
    for (uint8_t* bitmap : bitmaps) {
        if (bitmap != nullptr) {
            stbtt_FreeSDF(bitmap, nullptr);
        }
    }
    if (ok) {
        atlas = std::move(result);
    }
    return ok;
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

} // namespace Halix::sdf
