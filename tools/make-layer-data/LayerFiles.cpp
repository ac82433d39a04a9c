// [SECTION] Index
//   pictures   - a small RGBA canvas, noise and the PNG/JPEG writers
//   textures   - every texture the effects name
//   font       - the 16 x 16 bitmap font texture drawn with FreeType
//   icons      - the overlay's icon atlases (PNG + JSON)
//   other      - theme, splash, models, music tone, font copies

#include "LayerFiles.h"

#include "ModelFiles.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_BITMAP_H
#include FT_OUTLINE_H

namespace Halix::LayerData {

namespace {

// [SECTION] pictures

struct Rgba {
    // Channels are nominally 0..1. Canvas::set clamps them, so values that land outside that range
    // still come out as 0 or 255.
    float r, g, b, a;
};

// An RGBA8 picture that every generator in this section fills and Writer::save encodes. The pixels
// start zeroed, which is fully transparent black.
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // RGBA, top row first

    // The size is computed in size_t so w * h * 4 cannot overflow int. For example, 480 x 160
    // gives 307200 bytes.
    Canvas(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4, 0) {}

    // There is no bounds check, so callers keep x in [0, width) and y in [0, height).
    // writeBitmapFont clips each glyph pixel to its cell before calling this.
    void set(int x, int y, const Rgba& c)
    {
        uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
        const float v[4] = {c.r, c.g, c.b, c.a};
        for (int k = 0; k < 4; ++k) {
            // Each channel is clamped to [0, 1], scaled by 255 and rounded to the nearest byte.
            // For example, 0.5 becomes 127.5, which rounds to 128.
            p[k] = uint8_t(std::lround(std::clamp(v[k], 0.0f, 1.0f) * 255.0f));
        }
    }

    // Fills every pixel from f(u, v) with u, v in [0, 1) at the pixel centre.
    void fill(const std::function<Rgba(float, float)>& f)
    {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                set(x, y, f((float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height)));
            }
        }
    }
};

// Hashes a lattice point and a seed to a float in [0, 1]. The uint32_t arithmetic wraps modulo
// 2^32, so large coordinates and seeds are well defined.
float hash2(int x, int y, int seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Only the low 24 bits are kept before dividing by 2^24 - 1. Every such value fits a float's
    // mantissa exactly, so distinct hashes stay distinct and the result reaches exactly 0 and 1.
    return float((h ^ (h >> 16)) & 0xFFFFFF) / float(0xFFFFFF);
}

// Tileable value noise with `period` cells across [0, 1).
float valueNoise(float u, float v, int period, int seed)
{
    // Scales the sample point to cell units, so with period 4, u = 0.6 lands in cell 2 at fraction
    // 0.4.
    const float x = u * float(period);
    const float y = v * float(period);
    const int x0 = int(std::floor(x));
    const int y0 = int(std::floor(y));
    const float fx = x - float(x0);
    const float fy = y - float(y0);
    // Lattice indices wrap into [0, period) even when negative. With period 4, index 4 maps to 0
    // and index -1 maps to 3, so the right edge matches the left edge and the noise tiles.
    auto at = [&](int i, int j) { return hash2(((i % period) + period) % period, ((j % period) + period) % period, seed); };
    // Smoothstep 3t^2 - 2t^3 has zero slope at the lattice points, so cell borders show no
    // creases. For example, fx = 0.4 gives 0.352.
    const float sx = fx * fx * (3 - 2 * fx);
    const float sy = fy * fy * (3 - 2 * fy);
    // Bilinear blend of the four corner values: a along the top edge of the cell, b along the
    // bottom edge, then a and b along v.
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

// Sums octaves whose cell count doubles (period << o) and whose weight halves, each with its own
// seed. With 4 octaves the weights are 0.5, 0.25, 0.125 and 0.0625, which total 0.9375. Dividing
// by that total keeps the result in [0, 1]. Every octave's period is a multiple of the base
// period, so the sum still tiles. Callers pass at least one octave, since total must not stay 0.
float fractal(float u, float v, int period, int octaves, int seed)
{
    float sum = 0.0f;
    float amplitude = 0.5f;
    float total = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * valueNoise(u, v, period << o, seed + o);
        total += amplitude;
        amplitude *= 0.5f;
    }
    return sum / total;
}

// Linear interpolation per channel, alpha included. t is not clamped, so callers keep it in [0, 1]
// or rely on set's clamp.
Rgba mix(const Rgba& a, const Rgba& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba grey(float v)
{
    return {v, v, v, 1.0f};
}

// Saves canvases, bytes and text below root. Errors are collected in failures instead of stopping,
// so one unwritable file does not prevent the others. writeLayerFiles returns the list.
class Writer {
public:
    explicit Writer(std::string root) : root(std::move(root)) {}

    void save(const std::string& relative, const Canvas& canvas)
    {
        const std::string path = prepare(relative);
        // The format is chosen only by a case-sensitive ".jpg" suffix. Any other name, ".jpeg"
        // included, is written as PNG with alpha.
        const bool jpeg = relative.size() > 4 && relative.compare(relative.size() - 4, 4, ".jpg") == 0;
        int ok = 0;
        if (jpeg) {
            // JPEG has no alpha: the colour channels only.
            std::vector<uint8_t> rgb;
            rgb.reserve(canvas.pixels.size() / 4 * 3);
            for (size_t i = 0; i < canvas.pixels.size(); i += 4) {
                rgb.insert(rgb.end(), {canvas.pixels[i], canvas.pixels[i + 1], canvas.pixels[i + 2]});
            }
            // Quality 90, three channels. stb returns 0 when the write fails.
            ok = stbi_write_jpg(path.c_str(), canvas.width, canvas.height, 3, rgb.data(), 90);
        } else {
            // The row stride is width * 4 because the RGBA rows are packed without padding.
            ok = stbi_write_png(path.c_str(), canvas.width, canvas.height, 4, canvas.pixels.data(), canvas.width * 4);
        }
        if (ok == 0) {
            failures.push_back("cannot write " + path);
        }
    }

    void save(const std::string& relative, const Bytes& bytes)
    {
        const std::string path = prepare(relative);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.close();
        // The stream is checked after close, so a failed open, write or flush all end up as the
        // same failure entry.
        if (!out) {
            failures.push_back("cannot write " + path);
        }
    }

    // The text is written byte for byte, with no newline translation.
    void save(const std::string& relative, const std::string& text) { save(relative, Bytes(text.begin(), text.end())); }

    // Creates the folders of `relative` and returns the full path.
    std::string prepare(const std::string& relative)
    {
        // Each '/' after the root marks a folder prefix to create, parents first. For root "d" and
        // "textures/crate/a.png", the loop makes d/textures and then d/textures/crate. An existing
        // folder (EEXIST) is not a failure, so many files can share folders. Slashes inside root
        // itself are never scanned.
        const std::string path = root + "/" + relative;
        for (size_t at = root.size() + 1; (at = path.find('/', at)) != std::string::npos; ++at) {
            const std::string folder = path.substr(0, at);
            if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
                failures.push_back("cannot create " + folder);
            }
        }
        return path;
    }

    std::string root;
    // Public, so writeBitmapFont, writeTone and writeLayerFiles can add their own failures.
    std::vector<std::string> failures;
};

// [SECTION] textures

Canvas heightmap(int size, int period, int seed, bool dunes)
{
    // A square grey heightmap from 4-octave fractal noise. Height 0 is black and height 1 is
    // white.
    Canvas c(size, size);
    c.fill([&](float u, float v) {
        float h = fractal(u, v, period, 4, seed);
        if (dunes) { // long ridges across u
            // Ridges are a sine with three whole periods across u, its phase bent by the noise,
            // blended 60/40 with the noise. Three whole periods keep the tile seamless along u.
            h = 0.6f * (0.5f + 0.5f * std::sin(6.2831853f * (3.0f * u + 0.6f * h))) + 0.4f * h;
        }
        return grey(h);
    });
    return c;
}

Canvas sandstone(int size, bool blackAndWhite)
{
    Canvas c(size, size);
    c.fill([&](float u, float v) {
        // Horizontal strata: a sine along v whose phase is wobbled by coarse noise. It is mixed
        // 55/45 with fine grain into t.
        const float layers = 0.5f + 0.5f * std::sin(v * 50.0f + 4.0f * fractal(u, v, 4, 3, 7));
        const float grain = fractal(u, v, 32, 2, 11);
        const float t = 0.55f * layers + 0.45f * grain;
        // Mortar lines of blocks 4 x 8 across the tile.
        const bool mortar = std::fmod(v * 8.0f, 1.0f) < 0.04f ||
                            std::fmod(u * 4.0f + (int(v * 8.0f) % 2) * 0.5f, 1.0f) < 0.02f;
        const Rgba stone = blackAndWhite ? grey(0.45f + 0.4f * t) : mix({0.62f, 0.48f, 0.30f, 1}, {0.86f, 0.74f, 0.52f, 1}, t);
        // mortar, computed above, marks the first 4% of each of 8 rows and the first 2% of each of
        // 4 blocks per row. Odd rows are shifted half a block, since int(v * 8) % 2 adds 0.5.
        // Those pixels are pulled 60% toward grey 0.2.
        return mortar ? mix(stone, grey(0.2f), 0.6f) : stone;
    });
    return c;
}

Canvas crate(int size, bool specular)
{
    Canvas c(size, size);
    c.fill([&](float u, float v) {
        // border is the distance to the nearest edge. The frame is that edge band plus both
        // diagonals, which form the cross bracing.
        const float border = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
        const bool frame = border < 0.09f || std::fabs(u - v) < 0.06f || std::fabs(u + v - 1) < 0.06f;
        // Scaling u by 0.2 stretches the noise five times along u, so the grain runs in horizontal
        // streaks.
        const float grain = fractal(u * 0.2f, v, 8, 3, 3);
        if (specular) {
            // The specular variant uses the same frame mask: the frame at 0.8 and the wood between
            // 0.1 and 0.2.
            return grey(frame ? 0.8f : 0.1f + 0.1f * grain);
        }
        const Rgba wood = mix({0.45f, 0.28f, 0.12f, 1}, {0.70f, 0.50f, 0.25f, 1}, grain);
        return frame ? mix(wood, grey(0.55f), 0.7f) : wood;
    });
    return c;
}

// Shared helper that allocates a w x h canvas and fills it from f.
Canvas pattern(int w, int h, const std::function<Rgba(float, float)>& f)
{
    Canvas c(w, h);
    c.fill(f);
    return c;
}

Canvas checker(int size, int cells, const Rgba& a, const Rgba& b)
{
    return pattern(size, size, [=](float u, float v) {
        // Cell parity picks the colour. With 8 cells, u in [0.125, 0.25) and v in [0, 0.125) give
        // 1 + 0 = 1, which is odd, so that cell gets b.
        return ((int(u * float(cells)) + int(v * float(cells))) % 2 == 0) ? a : b;
    });
}

// A test picture: colour gradient, a checker quadrant and corner marks, so orientation shows.
Canvas testPicture(int w, int h, int seed)
{
    return pattern(w, h, [=](float u, float v) {
        Rgba c{u, v, 0.5f + 0.5f * std::sin(6.28f * (u + v) + float(seed)), 1.0f};
        // The checker uses 16 cells across the whole picture, so the top-left quadrant shows 8 x 8
        // lightened cells.
        if (u < 0.5f && v < 0.5f && ((int(u * 16) + int(v * 16)) % 2 == 0)) {
            c = mix(c, grey(1.0f), 0.5f);
        }
        // The corner marks are tested last, so they overwrite the gradient and the checker. The
        // bottom-right corner has no mark, which leaves each flip distinguishable.
        if (u < 0.08f && v < 0.08f) {
            c = {1, 0, 0, 1}; // top-left red
        } else if (u > 0.92f && v < 0.08f) {
            c = {0, 1, 0, 1}; // top-right green
        } else if (u < 0.08f && v > 0.92f) {
            c = {0, 0, 1, 1}; // bottom-left blue
        }
        return c;
    });
}

// folder must end with '/', because the face names are appended directly. Each face is 128 x 128
// JPEG.
void writeSkybox(Writer& out, const std::string& folder)
{
    // +y sky, -y ground, the four sides a horizon whose tint tells them apart.
    const struct {
        // The four side faces are produced by the loop below, and posy and negy are written
        // separately after it.
        const char* name;
        Rgba tint;
    } faces[] = {{"posx", {1.0f, 0.85f, 0.8f, 1}}, {"negx", {0.8f, 0.9f, 1.0f, 1}}, {"posz", {0.9f, 1.0f, 0.85f, 1}},
                 {"negz", {1.0f, 1.0f, 0.8f, 1}}};
    for (const auto& face : faces) {
        out.save(folder + face.name + ".jpg", pattern(128, 128, [&](float u, float v) {
            // v * 2 runs 0..1 over the top half only, and (v - 0.5) * 2 runs 0..1 over the bottom
            // half. Each colour is used only on its own half, so both mix factors stay in [0, 1].
            const Rgba sky = mix({0.25f, 0.45f, 0.85f, 1}, {0.75f, 0.85f, 0.95f, 1}, v * 2.0f);
            const Rgba sea = mix({0.1f, 0.35f, 0.45f, 1}, {0.05f, 0.15f, 0.25f, 1}, (v - 0.5f) * 2.0f);
            Rgba c = v < 0.5f ? sky : sea;
            c.r *= face.tint.r;
            c.g *= face.tint.g;
            c.b *= face.tint.b;
            // Clouds appear only in the sky half, where the noise exceeds 0.62.
            if (v < 0.5f && fractal(u, v, 4, 3, 5) > 0.62f) {
                c = mix(c, grey(1.0f), 0.6f); // clouds
            }
            return c;
        }));
    }
    // The top face darkens from the rim toward the centre, with d reaching 1 at half the width
    // from the centre.
    out.save(folder + "posy.jpg", pattern(128, 128, [](float u, float v) {
        const float d = std::hypot(u - 0.5f, v - 0.5f);
        return mix({0.15f, 0.3f, 0.75f, 1}, {0.3f, 0.5f, 0.85f, 1}, std::min(1.0f, d * 2.0f));
    }));
    out.save(folder + "negy.jpg", pattern(128, 128, [](float u, float v) {
        return mix({0.05f, 0.15f, 0.25f, 1}, {0.1f, 0.3f, 0.4f, 1}, fractal(u, v, 8, 2, 9));
    }));
}

// Each texture used more than once is built once and saved under all of its paths, including the
// temp/ copies.
void writeTextures(Writer& out)
{
    const std::string t = "textures/";
    const Canvas dunes = heightmap(256, 4, 1, true);
    const Canvas sandSpecular = pattern(256, 256, [](float u, float v) { return grey(0.2f + 0.6f * std::pow(fractal(u, v, 32, 2, 2), 3.0f)); });
    const Canvas stone = sandstone(256, false);
    const Canvas crateDiffuse = crate(256, false);
    const Canvas crateSpecular = crate(256, true);
    const Canvas acid = pattern(256, 256, [](float u, float v) {
        const float n = fractal(u, v, 6, 4, 21);
        const float rings = 0.5f + 0.5f * std::sin(40.0f * n);
        return mix({0.1f, 0.4f, 0.0f, 1}, {0.75f, 1.0f, 0.1f, 1}, rings);
    });
    out.save(t + "heightmaps/dunes.png", dunes);
    out.save(t + "sand-specular.png", sandSpecular);
    out.save(t + "QuennetPyramid/sandstone256.jpg", stone);
    // The same picture is saved under two folder names that differ only in case. These are
    // distinct folders on a case-sensitive file system.
    out.save(t + "quennetpyramid/sandstone256.jpg", stone);
    out.save(t + "crate/crate-diffuse.png", crateDiffuse);
    out.save(t + "crate/crate-specular.png", crateSpecular);
    out.save(t + "acid.png", acid);
    out.save(t + "temp/dunes.png", dunes);
    out.save(t + "temp/sand-specular.png", sandSpecular);
    out.save(t + "temp/sandstone256.jpg", stone);
    out.save(t + "temp/crate-diffuse.png", crateDiffuse);
    out.save(t + "temp/crate-specular.png", crateSpecular);
    out.save(t + "temp/acid.png", acid);
    out.save("tellvik/sandstone-bw-256.jpg", sandstone(256, true));

    // Sea: heightmaps, surface and specular maps of the two sea effects.
    for (const char* folder : {"kovra/", "zarimo/"}) {
        // The seed is the folder's first character, so the two sea folders get different
        // heightmaps.
        out.save(t + folder + "meri-heightmap.png", heightmap(256, 8, folder[0], false));
        out.save(t + folder + "specular.png", pattern(256, 256, [](float u, float v) { return grey(0.3f + 0.5f * fractal(u, v, 16, 2, 4)); }));
    }
    out.save(t + "kovra/meri-tex.png", pattern(256, 256, [](float u, float v) {
        return mix({0.02f, 0.15f, 0.3f, 1}, {0.1f, 0.45f, 0.6f, 1}, fractal(u, v, 8, 4, 31));
    }));
    out.save(t + "zarimo/puu2.png", pattern(256, 256, [](float u, float v) {
        const float rings = 0.5f + 0.5f * std::sin(30.0f * std::hypot(u - 0.3f, v - 2.0f) + 5.0f * fractal(u, v, 8, 2, 8));
        return mix({0.35f, 0.2f, 0.08f, 1}, {0.65f, 0.45f, 0.22f, 1}, rings);
    }));
    // Sprites of the sea production: soft discs, smoke, a character and its shadow, a boat.
    auto disc = [](const Rgba& inner, const Rgba& outer, float softness) {
        // Returns a fill function. d is 0 at the centre and 1 on the inscribed circle. Alpha is
        // full up to d = 1 - softness and falls to 0 at d = 1. With softness 0.3, d = 0.85 gives
        // alpha 0.5.
        return [=](float u, float v) {
            const float d = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
            Rgba c = mix(inner, outer, std::min(1.0f, d));
            c.a = std::clamp((1.0f - d) / softness, 0.0f, 1.0f);
            return c;
        };
    };
    out.save(t + "kovra/aurinko.png", pattern(128, 128, disc({1, 1, 0.8f, 1}, {1, 0.6f, 0.1f, 1}, 0.3f)));
    out.save(t + "kovra/savu.png", pattern(128, 128, [](float u, float v) {
        const float d = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
        // Alpha is the radial falloff times noise times 1.5, clamped. This makes ragged, partly
        // opaque puffs.
        return Rgba{0.8f, 0.8f, 0.8f, std::clamp((1.0f - d) * fractal(u, v, 4, 3, 12) * 1.5f, 0.0f, 1.0f)};
    }));
    // u and v are normalized, so the disc on a 128 x 64 canvas becomes an ellipse twice as wide as
    // it is tall.
    out.save(t + "kovra/varjo.png", pattern(128, 64, disc({0, 0, 0, 1}, {0, 0, 0, 1}, 1.0f)));
    out.save(t + "kovra/pipo.png", pattern(128, 128, [](float u, float v) {
        // The hat is a triangle whose half-width shrinks from 0.45 at v = 0 by half of v. The pom
        // and the band are tested first, so they draw over it. Everything else is transparent.
        const bool hat = v < 0.45f && std::fabs(u - 0.5f) < 0.45f - v * 0.5f;
        const bool pom = std::hypot(u - 0.5f, v - 0.08f) < 0.08f;
        const bool band = v >= 0.38f && v < 0.5f && std::fabs(u - 0.5f) < 0.35f;
        if (pom) return Rgba{1, 1, 1, 1};
        if (band) return Rgba{0.9f, 0.9f, 0.2f, 1};
        return hat ? Rgba{0.8f, 0.1f, 0.1f, 1} : Rgba{0, 0, 0, 0};
    }));
    // The corner picture of the ferry effect: a framed view of waves under a low sun.
    out.save(t + "kovra/kulma.png", pattern(128, 96, [](float u, float v) {
        // The border covers 5% of 128 px and 6.6% of 96 px, about 6 px on every side.
        if (u < 0.05f || u > 0.95f || v < 0.066f || v > 0.933f) return Rgba{0.9f, 0.85f, 0.7f, 1};
        const float wave = 0.62f + 0.04f * std::sin(u * 25.0f) + 0.02f * std::sin(u * 61.0f + 1.0f);
        // Below the wave line the sea darkens with depth. The factor reaches 1 a third of the
        // height below the line.
        if (v > wave) return mix({0.1f, 0.35f, 0.55f, 1}, {0.02f, 0.1f, 0.25f, 1}, (v - wave) * 3.0f);
        // A sun disc of radius 0.1 (in u, v units) is tested before the sky, so it covers the sky
        // gradient.
        if (std::hypot(u - 0.7f, v - 0.45f) < 0.1f) return Rgba{1.0f, 0.75f, 0.3f, 1};
        // The sky gradient runs from the horizon colour at the wave line (factor 0) to the upper
        // colour at v = 0 (factor 1).
        return mix({0.95f, 0.6f, 0.4f, 1}, {0.4f, 0.5f, 0.8f, 1}, 1.0f - v / wave);
    }));
    out.save(t + "kovra/brigga.png", pattern(256, 128, [](float u, float v) {
        // The hull is a trapezoid that narrows downward by one unit of u per unit of v, on both
        // sides.
        const bool hull = v > 0.6f && v < 0.85f && u > 0.1f + (v - 0.6f) && u < 0.9f - (v - 0.6f);
        const bool mast = std::fabs(u - 0.5f) < 0.01f && v > 0.1f && v <= 0.6f;
        // The sail is a triangle right of the mast that widens downward at 0.8 units of u per unit
        // of v.
        const bool sail = v > 0.15f && v < 0.55f && u > 0.52f && u < 0.52f + (v - 0.15f) * 0.8f;
        if (hull) return Rgba{0.35f, 0.2f, 0.1f, 1};
        if (mast) return Rgba{0.25f, 0.15f, 0.08f, 1};
        return sail ? Rgba{0.95f, 0.92f, 0.85f, 1} : Rgba{0, 0, 0, 0};
    }));

    // Test backgrounds in landscape, square and portrait shapes, in both PNG and JPEG.
    out.save(t + "backgrounds/test/1.png", testPicture(320, 180, 1));
    out.save(t + "backgrounds/test/2.jpg", testPicture(256, 256, 2));
    out.save(t + "backgrounds/test/5.jpg", testPicture(180, 320, 5));
    out.save(t + "backgrounds/test/6.png", checker(128, 8, {1, 1, 1, 1}, {0.2f, 0.2f, 0.2f, 1}));
    out.save(t + "backgrounds/test/7.jpg", testPicture(640, 360, 7));
    for (const char* folder : {"Experiments/test/", "test/"}) {
        out.save(t + folder + "test.png", testPicture(256, 256, 3));
        out.save(t + folder + "default.jpg", checker(256, 8, {0.9f, 0.9f, 0.9f, 1}, {0.5f, 0.5f, 0.55f, 1}));
    }
    out.save(t + "tunnel.png", pattern(256, 256, [](float u, float v) {
        // Mortar lines scale the noise to 30%, pulling those pixels toward the dark end of the
        // gradient.
        const float bricks = (std::fmod(v * 8.0f, 1.0f) < 0.08f || std::fmod(u * 8.0f + (int(v * 8.0f) % 2) * 0.5f, 1.0f) < 0.05f) ? 0.3f : 1.0f;
        return mix({0.2f, 0.05f, 0.3f, 1}, {0.3f, 0.8f, 0.9f, 1}, fractal(u, v, 8, 3, 14) * bricks);
    }));
    writeSkybox(out, t + "Experiments/skyboxes/NissiBeach2/");
    writeSkybox(out, t + "temp/skyboxes/NissiBeach2/");
    out.save("models/tmp/paatti/paatti.jpg", pattern(256, 256, [](float u, float v) {
        return mix({0.5f, 0.3f, 0.15f, 1}, {0.8f, 0.6f, 0.35f, 1}, 0.5f + 0.5f * std::sin(60.0f * v + 6.0f * fractal(u, v, 4, 2, 6)));
    }));
}

// [SECTION] font

// Coverage of one glyph (font units scaled by `scale`, unhinted) in whole pixels around its
// outline: the box's left and top (y down from the baseline), its size, one byte per pixel, and
// the left side bearing in pixels.
struct GlyphBitmap {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> coverage;
    float bearing = 0.0f;
};

// Loads the glyph unscaled, in font units, and scales its outline in place into 26.6 pixel
// coordinates. It then takes the control box in whole pixels and moves the outline so the box
// starts at (0, 0). Finally it renders anti-aliased straight into glyph.coverage. It returns false
// for non-outline glyphs, empty outlines such as spaces, or a failed render. The box and bearing
// are still set once the outline is loaded.
bool renderGlyph(FT_Library library, FT_Face face, FT_UInt index, float scale, GlyphBitmap& glyph)
{
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return false;
    }
    const float bearing = float(face->glyph->metrics.horiBearingX) * scale;
    FT_Outline& outline = face->glyph->outline;
    FT_Matrix matrix;
    // The factor is 16.16 fixed point. scale turns font units into pixels, and the extra 64 turns
    // pixels into 26.6 units.
    matrix.xx = matrix.yy = FT_Fixed(std::lround(double(scale) * 64.0 * 65536.0));
    matrix.xy = matrix.yx = 0;
    FT_Outline_Transform(&outline, &matrix);
    FT_BBox box;
    FT_Outline_Get_CBox(&outline, &box);
    // 26.6 values are divided by 64, and the box edges are floored and ceiled. The pixel box
    // therefore encloses the whole outline.
    const int x0 = int(std::floor(double(box.xMin) / 64.0)), x1 = int(std::ceil(double(box.xMax) / 64.0));
    const int y0 = int(std::floor(double(box.yMin) / 64.0)), y1 = int(std::ceil(double(box.yMax) / 64.0));
    // FreeType's y points up, so the top row sits at -y1 below the baseline, which is negative for
    // ink above it.
    glyph = GlyphBitmap{x0, -y1, x1 - x0, y1 - y0, {}, bearing};
    if (outline.n_points == 0 || glyph.width <= 0 || glyph.height <= 0) {
        return false;
    }
    glyph.coverage.assign(size_t(glyph.width) * size_t(glyph.height), 0);
    // The shift is a whole number of pixels, so the glyph's sub-pixel position inside the box is
    // kept.
    FT_Outline_Translate(&outline, -x0 * 64, -y0 * 64);
    FT_Bitmap bitmap;
    FT_Bitmap_Init(&bitmap);
    bitmap.rows = unsigned(glyph.height);
    bitmap.width = unsigned(glyph.width);
    bitmap.pitch = glyph.width; // rows top first
    // FreeType renders directly into the vector's storage, which must stay alive and sized until
    // the render returns.
    bitmap.buffer = glyph.coverage.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    FT_Raster_Params params = {};
    params.target = &bitmap;
    // Anti-aliased rendering writes 256-level coverage instead of a 1-bit mask.
    params.flags = FT_RASTER_FLAG_AA;
    return FT_Outline_Render(library, &outline, &params) == 0;
}

// Draws code points 0..255 into a 16 x 16 grid of 32 px cells. Code point c goes in column c % 16
// and row c / 16, white with coverage as alpha. If the font cannot be opened, it records one
// failure and returns false without writing the texture.
bool writeBitmapFont(Writer& out, const std::vector<uint8_t>& ttf)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // Each step runs only if the previous one succeeded. The ascender > descender check keeps the
    // scale divisor below positive.
    const bool opened = !ttf.empty() && FT_Init_FreeType(&library) == 0 &&
                        FT_New_Memory_Face(library, ttf.data(), FT_Long(ttf.size()), 0, &face) == 0 &&
                        FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0 && face->ascender > face->descender;
    if (!opened) {
        out.failures.push_back("the TrueType font cannot be read");
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
        return false;
    }
    const int cell = 32;
    Canvas canvas(cell * 16, cell * 16);
    // Glyphs 0.9 cell high from ascender to descender.
    const float scale = float(cell) * 0.9f / float(face->ascender - face->descender);
    // scale makes ascender to descender span 28.8 px. Example: ascender 1900 and descender -500
    // give 2400 units and a scale of 0.012. The baseline row is then round(22.8) + 1 = 24 within
    // each cell.
    const int baseline = int(std::lround(float(face->ascender) * scale)) + 1;
    for (int codepoint = 0; codepoint < 256; ++codepoint) {
        // Code points 0..32 (controls and space) and 127..160 (DEL, the C1 controls and no-break
        // space) are skipped.
        if (codepoint < 33 || (codepoint >= 127 && codepoint < 161)) {
            continue; // control characters and spaces stay empty
        }
        // A code point the font lacks gives index 0, and that glyph is then drawn in its cell.
        const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(codepoint));
        FT_Fixed advance = 0;
        GlyphBitmap glyph;
        if (FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &advance) != 0 ||
            !renderGlyph(library, face, index, scale, glyph)) {
            continue;
        }
        // Centred horizontally in its cell (fixed width), on the common baseline.
        const int left = (codepoint % 16) * cell + (cell - int(std::lround(float(advance) * scale))) / 2 +
                         int(std::lround(glyph.bearing));
        // The left edge computed above centres the glyph's advance in the cell and adds the
        // bearing. Example: advance 1200 units at scale 0.012 is 14 px, so (32 - 14) / 2 = 9, and
        // a bearing of 1.2 px adds 1, giving cell start + 10. top places the box on the shared
        // baseline.
        const int top = (codepoint / 16) * cell + baseline + glyph.top;
        for (int y = 0; y < glyph.height; ++y) {
            for (int x = 0; x < glyph.width; ++x) {
                const int px = left + x;
                const int py = top + y;
                // Pixels outside the glyph's own cell are dropped. Wide or tall glyphs therefore
                // never touch a neighbour or reach outside the canvas.
                if (px >= (codepoint % 16) * cell && px < (codepoint % 16 + 1) * cell && py >= (codepoint / 16) * cell &&
                    py < (codepoint / 16 + 1) * cell) {
                    canvas.set(px, py, {1, 1, 1, float(glyph.coverage[size_t(y) * size_t(glyph.width) + size_t(x)]) / 255.0f});
                }
            }
        }
    }
    // Releasing the library also releases the face opened from it.
    FT_Done_FreeType(library);
    out.save("textures/font-fixed-16x16.png", canvas);
    return true;
}

// [SECTION] icons

// Coverage of a 48 x 48 icon at (x, y) in icon units 0..24 (the usual icon grid), 4 x 4 samples.
using Shape = std::function<bool(float, float)>;

// Takes the sign of the point against each edge. The point is inside, or on an edge, unless the
// signs are mixed, so either winding works.
bool inTriangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy)
{
    const float d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by);
    const float d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy);
    const float d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay);
    return !(((d1 < 0) || (d2 < 0) || (d3 < 0)) && ((d1 > 0) || (d2 > 0) || (d3 > 0)));
}

// A ring 2 units wide between radius 8 and 10 around the grid centre (12, 12).
bool inRing(float x, float y)
{
    const float d = std::hypot(x - 12.0f, y - 12.0f);
    return d <= 10.0f && d >= 8.0f;
}

// Mirrors x for the right-pointing variant. d1 and d2 are the distances to two 45-degree lines
// through (8.6, 12), divided by sqrt(2). Strokes are 1.2 units thick on each side, the upper
// stroke for y <= 12 and the lower for y >= 12. Both are clipped to 8 <= x <= 15.5, which forms a
// "<" whose tip is at x = 8.6.
bool inChevron(float x, float y, bool right)
{
    const float cx = right ? 24.0f - x : x;
    // Two thick strokes meeting at (8.6, 12).
    const float d1 = std::fabs((cx - 8.6f) - (12.0f - y)) / 1.414f;
    const float d2 = std::fabs((cx - 8.6f) - (y - 12.0f)) / 1.414f;
    return cx >= 8.0f && cx <= 15.5f && ((y <= 12.0f && d1 < 1.2f) || (y >= 12.0f && d2 < 1.2f));
}

// name becomes the area key in the atlas JSON. shape gives coverage in icon units.
struct Icon {
    const char* name;
    Shape shape;
};

// Triangles and bars in the 24-unit grid. The circle icons combine the shared ring with a play
// triangle or two pause bars.
std::vector<Icon> avIcons()
{
    return {
        {"icon-ic_fast_rewind", [](float x, float y) { return inTriangle(x, y, 11, 6, 11, 18, 2.5f, 12) || inTriangle(x, y, 20, 6, 20, 18, 11.5f, 12); }},
        {"icon-ic_fast_forward", [](float x, float y) { return inTriangle(x, y, 4, 6, 4, 18, 12.5f, 12) || inTriangle(x, y, 13, 6, 13, 18, 21.5f, 12); }},
        {"icon-ic_skip_previous", [](float x, float y) { return (x >= 6 && x <= 8 && y >= 6 && y <= 18) || inTriangle(x, y, 18, 6, 18, 18, 9.5f, 12); }},
        {"icon-ic_skip_next", [](float x, float y) { return (x >= 16 && x <= 18 && y >= 6 && y <= 18) || inTriangle(x, y, 6, 6, 6, 18, 14.5f, 12); }},
        {"icon-ic_play_circle_outline", [](float x, float y) { return inRing(x, y) || inTriangle(x, y, 10, 7.5f, 10, 16.5f, 16, 12); }},
        {"icon-ic_pause_circle_outline", [](float x, float y) { return inRing(x, y) || (y >= 8 && y <= 16 && ((x >= 9 && x <= 11) || (x >= 13 && x <= 15))); }},
    };
}

std::vector<Icon> imageIcons()
{
    return {{"icon-ic_navigate_before", [](float x, float y) { return inChevron(x, y, false); }},
            {"icon-ic_navigate_next", [](float x, float y) { return inChevron(x, y, true); }}};
}

// Lays the icons left to right in 48 px cells, so icon i starts at x = 48 * i. Alpha is the
// fraction of 16 sub-samples inside the shape. The JSON names each area with its box, and the
// comma is omitted after the last entry. The PNG and JSON share baseName.
void writeIconAtlas(Writer& out, const std::string& baseName, const std::vector<Icon>& icons, const Rgba& color)
{
    const int size = 48;
    Canvas canvas(size * int(icons.size()), size);
    std::ostringstream json;
    json << "{\n  \"image\": \"" << baseName << ".png\",\n  \"areas\": {\n";
    for (size_t i = 0; i < icons.size(); ++i) {
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                int covered = 0;
                for (int s = 0; s < 16; ++s) {
                    // Sub-samples sit at the centres of a 4 x 4 grid in each pixel, then convert
                    // at 0.5 icon units per pixel. Example: x = 10, s = 5 gives (10 + 1.5 / 4) *
                    // 0.5 = 5.1875.
                    const float ux = (float(x) + (float(s % 4) + 0.5f) / 4.0f) * 24.0f / float(size);
                    const float uy = (float(y) + (float(s / 4) + 0.5f) / 4.0f) * 24.0f / float(size);
                    covered += icons[i].shape(ux, uy) ? 1 : 0;
                }
                canvas.set(int(i) * size + x, y, {color.r, color.g, color.b, float(covered) / 16.0f});
            }
        }
        json << "    \"" << icons[i].name << "\": { \"x\": " << i * size << ", \"y\": 0, \"width\": " << size
             << ", \"height\": " << size << " }" << (i + 1 < icons.size() ? "," : "") << "\n";
    }
    json << "  }\n}\n";
    out.save("gui/icons/" + baseName + ".png", canvas);
    out.save("gui/icons/" + baseName + ".json", json.str());
}

// [SECTION] other

std::string theme()
{
    // Returned verbatim, with no escaping or parsing.
    return R"({
  "name": "blue-and-white",
  "defaultTheme": "Light",
  "calculatedColors": false,
  "WindowRounding": 4,
  "FrameRounding": 3,
  "GrabRounding": 3,
  "colors": {
    "Text": [0.08, 0.12, 0.22, 1],
    "WindowBg": [0.97, 0.98, 1, 1],
    "ChildBg": [0.97, 0.98, 1, 0],
    "PopupBg": [1, 1, 1, 0.98],
    "Border": [0.55, 0.65, 0.85, 0.5],
    "FrameBg": [0.86, 0.9, 0.98, 1],
    "FrameBgHovered": [0.7, 0.8, 0.97, 1],
    "FrameBgActive": [0.55, 0.7, 0.95, 1],
    "TitleBg": [0.78, 0.85, 0.97, 1],
    "TitleBgActive": [0.16, 0.36, 0.72, 1],
    "MenuBarBg": [0.88, 0.92, 0.99, 1],
    "CheckMark": [0.16, 0.36, 0.72, 1],
    "SliderGrab": [0.24, 0.46, 0.85, 1],
    "SliderGrabActive": [0.16, 0.36, 0.72, 1],
    "Button": [0.24, 0.46, 0.85, 0.4],
    "ButtonHovered": [0.24, 0.46, 0.85, 1],
    "ButtonActive": [0.16, 0.36, 0.72, 1],
    "Header": [0.24, 0.46, 0.85, 0.31],
    "HeaderHovered": [0.24, 0.46, 0.85, 0.8],
    "HeaderActive": [0.24, 0.46, 0.85, 1],
    "Tab": [0.78, 0.85, 0.97, 1],
    "TabHovered": [0.24, 0.46, 0.85, 0.8],
    "TabSelected": [0.55, 0.7, 0.95, 1]
  }
}
)";
}

Canvas splash()
{
    // A 480 x 160 gradient from dark to light blue across u, crossed by a white wave line.
    return pattern(480, 160, [](float u, float v) {
        Rgba c = mix({0.08f, 0.12f, 0.3f, 1}, {0.2f, 0.45f, 0.85f, 1}, u);
        // A band of waves across the middle.
        const float wave = 0.5f + 0.08f * std::sin(u * 25.0f) + 0.04f * std::sin(u * 61.0f + 1.0f);
        // Pixels within 0.02 of the wave curve in v are painted white, a line about 6 px thick at
        // this height.
        if (std::fabs(v - wave) < 0.02f) {
            c = {1, 1, 1, 1};
        }
        return c;
    });
}

// Eight seconds of a 440 Hz tone with clicks on every beat at 120 BPM, stereo 44.1 kHz MP3.
bool writeTone(Writer& out)
{
    // prepare creates music/ first, because libsndfile only opens the file itself. This writer
    // bypasses Writer::save and reports its own failures.
    const std::string path = out.prepare("music/test.mp3");
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        // sf_strerror(nullptr) gives the text of the last open error, here the one from sf_open.
        out.failures.push_back("cannot write " + path + ": " + sf_strerror(nullptr));
        return false;
    }
    // 352800 frames at 44.1 kHz, each holding a left and a right sample, so 705600 floats.
    const int frames = 44100 * 8;
    std::vector<float> samples(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const float t = float(i) / 44100.0f;
        // The position within each half-second beat, which is 120 BPM.
        const float beat = std::fmod(t, 0.5f);
        // The click is a 1760 Hz burst lasting 30 ms that fades linearly from full to 0. The peak
        // sum is 0.25 + 0.3 = 0.55, below full scale.
        const float click = beat < 0.03f ? std::sin(6.2831853f * 1760.0f * t) * (1.0f - beat / 0.03f) : 0.0f;
        const float s = 0.25f * std::sin(6.2831853f * 440.0f * t) + 0.3f * click;
        samples[size_t(i) * 2] = s;
        samples[size_t(i) * 2 + 1] = s;
    }
    // sf_writef_float counts frames, not samples, so it is compared with frames.
    const bool ok = sf_writef_float(file, samples.data(), frames) == frames;
    sf_close(file);
    if (!ok) {
        out.failures.push_back("cannot write " + path);
    }
    return ok;
}

} // namespace

// Reads the whole font into memory. If it is empty, because the file is missing or unreadable, the
// font copies and the bitmap font are skipped, and every other file is still written. Failures
// from all steps are returned together.
std::vector<std::string> writeLayerFiles(const std::string& dataFolder, const std::string& fontFile)
{
    Writer out(dataFolder);
    std::ifstream in(fontFile, std::ios::binary);
    // The extra parentheses keep this from parsing as a function declaration.
    const Bytes ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (ttf.empty()) {
        out.failures.push_back("cannot read the font " + fontFile);
    } else {
        out.save("fonts/RobotoCondensed-Regular.ttf", ttf);
        out.save("gui/fonts/RobotoCondensed-Regular.ttf", ttf);
        writeBitmapFont(out, ttf);
    }
    writeTextures(out);
    writeIconAtlas(out, "icon-av-grey600", avIcons(), {0.459f, 0.459f, 0.459f, 1});
    writeIconAtlas(out, "icon-av-white", avIcons(), {1, 1, 1, 1});
    writeIconAtlas(out, "icon-image-grey600", imageIcons(), {0.459f, 0.459f, 0.459f, 1});
    writeIconAtlas(out, "icon-image-white", imageIcons(), {1, 1, 1, 1});
    out.save("gui/styles/blue-and-white.json", theme());
    out.save("splash.png", splash());
    out.save("models/tmp/gltf/Cube/Cube.glt", makeCubeGltf("Cube.bin"));
    out.save("models/tmp/gltf/Cube/Cube.bin", makeCubeBin());
    out.save("models/obj/box/box.obj", makeBoxObj("box.mtl"));
    out.save("models/obj/box/box.mtl", makeBoxMtl());
    out.save("models/head.glb", makeHeadGlb());
    out.save("models/tmp/paatti/paatti.obj", makeBoatObj());
    writeTone(out);
    return out.failures;
}

} // namespace Halix::LayerData
