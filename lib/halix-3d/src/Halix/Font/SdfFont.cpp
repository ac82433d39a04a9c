#include <Halix/Font/SdfFont.h>

#include <Halix/Font/FontFile.h>
#include <Halix/Font/PreparedFonts.h>
#include <Halix/Camera/ICamera.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/System/FileReadRecorder.h>
#include <Halix/System/FileReader.h>
#include <Halix/System/Logger.h>
#include <Halix/Window/IWindowOpengl.h>

#include "Halix/Font/AtlasTexture.h"
#include "Halix/Font/GlyphBuffer.h"
#include "Halix/Font/SdfAtlas.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace Halix {

namespace {

// An atlas with the font bytes and settings it was built from. The same bytes and settings give
// the same atlas: a font made while another one with them is alive (F5 makes every text part
// again before the old ones go) takes theirs instead of building it again.
struct BuiltAtlas
{
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    PreparedFonts::Settings settings;
    sdf::Atlas atlas;
};

std::mutex builtLock;
// Every atlas a live font uses that is known by its bytes.
std::vector<std::weak_ptr<const BuiltAtlas>> built;

// The atlas a live font has for `bytes` and `settings`, or null; `sameBytes` gets the bytes of a
// live atlas equal to `bytes`, if any, so that atlases of one font hold them once.
std::shared_ptr<const BuiltAtlas> findBuilt(const std::vector<uint8_t>& bytes, const PreparedFonts::Settings& settings,
                                            std::shared_ptr<const std::vector<uint8_t>>& sameBytes)
{
    const std::lock_guard<std::mutex> guard(builtLock);
    built.erase(std::remove_if(built.begin(), built.end(),
                               [](const std::weak_ptr<const BuiltAtlas>& entry) { return entry.expired(); }),
                built.end());
    for (const std::weak_ptr<const BuiltAtlas>& entry : built) {
        const std::shared_ptr<const BuiltAtlas> live = entry.lock();
        if (live == nullptr || !(*live->bytes == bytes)) {
            continue;
        }
        sameBytes = live->bytes;
        if (live->settings == settings) {
            return live;
        }
    }
    return nullptr;
}

void addBuilt(const std::shared_ptr<const BuiltAtlas>& atlas)
{
    const std::lock_guard<std::mutex> guard(builtLock);
    built.push_back(atlas);
}

} // namespace

struct SdfFont::State
{
    std::shared_ptr<const BuiltAtlas> built;
    const sdf::Atlas& atlas() const { return built->atlas; }
    sdf::Layout layout;
    Texture texture;
    GlyphBuffer glyphs{3};
    uint32_t tabSize = 4;
};

namespace {

// The ERROR line of a font the text goes without, unless the file read recorder of a live reload
// takes the failure.
void reportFailure(const char* what, const UString& path, const std::string& reason, UString* failure)
{
    // A caller that takes the failure names the member itself.
    const UString plain = FontFile::getFailureText(what, path, reason);
    const UString text = failure != nullptr ? plain : FileReadRecorder::nameFailure(path, plain);
    if (FileReadRecorder::noteFailure(path, text)) {
        return;
    }
    if (failure != nullptr) {
        *failure = text;
    } else {
        LOG_ERROR("halix-3d", text);
    }
}

} // namespace

SdfFont::SdfFont() = default;

SdfFont::~SdfFont()
{
    destroy();
}

bool SdfFont::createFromFile(IWindowOpengl& window, const UString& path, float pixelHeight, uint32_t firstCodepoint,
                             uint32_t count, int sdfPadding, uint8_t onedgeValue, float pixelDistScale,
                             int atlasWidth, uint32_t tabSize, UString* failure)
{
    destroy();
    const PreparedFonts::Settings settings{pixelHeight, firstCodepoint,   count,     sdfPadding,
                                           onedgeValue, pixelDistScale, atlasWidth};
    auto next = std::make_unique<State>();
    sdf::Atlas prepared;
    if (PreparedFonts::take(path, settings, prepared, next->texture)) {
        // Built on another thread (its texture too, when one was made there), for this font's
        // users as much as a build here would be.
        FileReadRecorder::noteRead(path);
        auto made = std::make_shared<BuiltAtlas>();
        made->settings = settings;
        made->atlas = std::move(prepared);
        next->built = std::move(made);
    } else {
        std::vector<uint8_t> bytes;
        std::string error;
        if (!FontFile::read(path, bytes, error)) {
            reportFailure("Cannot read font file", path, error, failure);
            return false;
        }
        std::shared_ptr<const std::vector<uint8_t>> sameBytes;
        next->built = findBuilt(bytes, settings, sameBytes);
        if (next->built == nullptr) {
            auto made = std::make_shared<BuiltAtlas>();
            if (!sdf::buildAtlas(bytes, pixelHeight, firstCodepoint, count, sdfPadding, onedgeValue, pixelDistScale,
                                 atlasWidth, made->atlas, error)) {
                reportFailure("Cannot use font file", path, error, failure);
                return false;
            }
            made->bytes =
                sameBytes != nullptr ? sameBytes : std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
            made->settings = settings;
            next->built = made;
            addBuilt(next->built);
        }
    }
    PreparedFonts::remember(path, settings);
    if (!next->texture.isCreated()) {
        sdf::makeTexture(window, next->atlas(), next->texture);
    }
    next->tabSize = tabSize;
    state = std::move(next);
    return true;
}

void SdfFont::updateText(const UString& text, float lineSpacing, float letterSpacing)
{
    if (!state) {
        return;
    }
    sdf::layoutText(state->atlas(), text, lineSpacing, letterSpacing, state->tabSize, state->layout);
    // The layout's (x, y, baseline, u, v) vertices go to the buffers as they are, in place.
    state->glyphs.upload(state->layout.vertices.data(), state->layout.glyphCount);
}

Matrix4x4f SdfFont::buildModelMatrix(IWindowOpengl& window, ICamera&, const Vector3f& position,
                                     const Vector2f& charSize, RefScale refScale, float angleZ)
{
    if (!state) {
        return Matrix4x4f::Identity();
    }
    const Vector2f resolution = window.getRenderResolution();
    const float W = std::max(resolution.x, 1.0f);
    const float H = std::max(resolution.y, 1.0f);
    const float A = W / H;
    const float blockW = std::max(state->layout.maxX - state->layout.minX, 1.0f);
    const float blockH = std::max(state->layout.maxY - state->layout.minY, 1.0f);
    // Screen pixels per atlas pixel.
    float pixels = 1.0f;
    switch (refScale) {
    case RefScale::ViewportSize_KeepAspectRatio_FromX:
        pixels = charSize.x * W / state->atlas().pixelHeight;
        break;
    case RefScale::ViewportSize_KeepAspectRatio_FromY:
        pixels = charSize.y * H / state->atlas().pixelHeight;
        break;
    case RefScale::ImageSize:
    case RefScale::ImageSize_KeepAspectRatio_FromX:
        pixels = charSize.x;
        break;
    case RefScale::ImageSize_KeepAspectRatio_FromY:
        pixels = charSize.y;
        break;
    case RefScale::ImageSize_KeepAspectRatio_FitRect:
        pixels = std::min(charSize.x, charSize.y);
        break;
    case RefScale::NoScale:
        pixels = 1.0f;
        break;
    default: // the viewport kinds: the block fitted into charSize of the viewport
        pixels = std::min(charSize.x * W / blockW, charSize.y * H / blockH);
        break;
    }
    const float units = pixels * 2.0f / H;
    Matrix4x4f m = Matrix4x4f::Identity();
    m.translate(Vector3f(A * (2.0f * position.x - 1.0f), 1.0f - 2.0f * position.y, position.z));
    m.rotate(angleZ * 3.14159265358979f / 180.0f, Vector3f(0.0f, 0.0f, 1.0f));
    Matrix4x4f scale = Matrix4x4f::Identity();
    scale(0, 0) = units;
    scale(1, 1) = -units; // layout y grows downwards
    m *= scale;
    m.translate(Vector3f(-(state->layout.minX + blockW * 0.5f), -(state->layout.minY + blockH * 0.5f), 0.0f));
    return m;
}

void SdfFont::draw(IWindowOpengl& window, ShaderProgram& program, const UString& samplerName, int textureUnit)
{
    if (!state || state->glyphs.getQuadCount() == 0) {
        return;
    }
    program.useProgram();
    window.setActiveTextureUnit(textureUnit);
    state->texture.bind();
    program.setUniformi(samplerName, textureUnit, false);
    state->glyphs.render();
    window.setActiveTextureUnit(0);
}

Texture* SdfFont::getAtlasTexture()
{
    return state ? &state->texture : nullptr;
}

bool SdfFont::isCreated() const
{
    return state != nullptr;
}

void SdfFont::destroy()
{
    state.reset();
}

} // namespace Halix
