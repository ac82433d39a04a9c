/*
 * Loads a model file into a State of per-primitive vertex arrays, node poses, world matrices and
 * base colour textures, and draws it with a caller's program. createFromFile reads the file,
 * uploads arrays or adopts ones already uploaded, decodes the images materials use, and poses the
 * model at time 0. update samples the active clip into per-node translation, rotation and scale,
 * then walks the node tree to rebuild world matrices. render sets a model matrix per node and
 * material uniforms per primitive, then draws. A swapped base colour texture overrides every
 * material's own until destroy releases it.
 */
#include <Halix/Model/Model3d.h>

#include <Halix/Gpu/ImageDecoder.h>
#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Image/Image.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/Render/Vao.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/FileReadRecorder.h>
#include <Halix/System/Logger.h>
#include <Halix/Window/IWindowOpengl.h>

#include "Halix/Model/ModelFiles.h"
#include "Halix/Model/ModelUpload.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Halix {

namespace {

// Built once, so render allocates no uniform name strings.
struct UniformNames {
    const UString baseColorFactor{"uBaseColorFactor"};
    const UString hasBaseColorTexture{"uHasBaseColorTexture"};
    const UString metallicFactor{"uMetallicFactor"};
    const UString roughnessFactor{"uRoughnessFactor"};
    const UString baseColorTexture{"uBaseColorTexture"};
};

const UniformNames& uniformNames()
{
    static const UniformNames names;
    return names;
}

// Element (r, c) of a column-major array sits at c*4 + r. For example, m[12], m[13] and m[14] land
// at (0,3), (1,3) and (2,3).
Matrix4x4f fromColumnMajor(const float* m)
{
    Matrix4x4f out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out(r, c) = m[c * 4 + r];
        }
    }
    return out;
}

} // namespace

// Everything a loaded model owns. A null state means not created, and createFromFile only moves in
// a complete one.
struct Model3d::State {
    loaders::ModelData data;
    // One vertex array per primitive, mesh by mesh.
    std::vector<std::vector<std::unique_ptr<Vao>>> meshes;
    // The pose: per node translation, rotation, scale and the world matrix (column-major).
    std::vector<std::array<float, 10>> pose;
    // One world matrix per node, written by update from the roots down.
    std::vector<std::array<float, 16>> world;
    std::vector<std::pair<int, int>> stack; // (node, parent or -1), reserved once
    // Index into data.clips of the clip update samples, or -1 for none.
    int clip = -1;
    // Window whose resource manager takes back textures in destroy.
    IWindowOpengl* window = nullptr;
    // The swapped base colour texture (from the resource manager); replaces every material's own.
    Texture* baseColor = nullptr;
    // The textures later swaps use, read by prepareBaseColorTexture (from the resource manager).
    std::vector<Texture*> prepared;
    // The file's own base colour textures, one per image of data.images (null when no material
    // uses the image or it could not be decoded).
    std::vector<std::unique_ptr<Texture>> imageTextures;
};

Model3d::Model3d(const UString& id) : id(id) {}

namespace {

// The ERROR line of a base colour image the model goes on without, unless the file read recorder
// of a live reload takes the failure.
void reportImageFailure(const char* what, const UString& path, const loaders::ModelImage& source,
                        const std::string& reason)
{
    const UString text =
        FileReadRecorder::nameFailure(path, modelfiles::getImageFailureText(what, path, source, reason));
    if (!FileReadRecorder::noteFailure(path, text)) {
        LOG_ERROR("halix-3d", text);
    }
}

} // namespace

// Decodes the images the materials use as base colour. A picture that could not be read or does
// not decode leaves its materials untextured, with an ERROR line: the model itself still loads.
void Model3d::loadBaseColorImages(IWindowOpengl& window, const UString& path, State& state)
{
    // Limit handed to ImageDecoder::decode for images not decoded while reading.
    constexpr int maxSide = 16384;
    // One slot per image, so imageTextures indexes like data.images; a slot stays null unless a
    // material needs that image.
    state.imageTextures.resize(state.data.images.size());
    for (const loaders::ModelMaterial& material : state.data.materials) {
        const int index = material.baseColorImage;
        // A negative index means no base colour image. A filled slot was already loaded for an
        // earlier material, so a shared image is decoded only once.
        if (index < 0 || state.imageTextures[size_t(index)]) {
            continue;
        }
        const loaders::ModelImage& source = state.data.images[size_t(index)];
        if (!source.error.empty()) {
            reportImageFailure("Cannot read", path, source, source.error);
            continue;
        }
        Image image;
        try {
            // Images decoded while reading are used as they are; the others are decoded here from
            // their encoded bytes.
            if (source.decoded) {
                const ImageDecoder::Decoded& decoded = *source.decoded;
                image.createFromMemory(decoded.width, decoded.height, true, decoded.pixels.get(), AspectRatio());
            } else {
                const ImageDecoder::Decoded decoded =
                    ImageDecoder::decode(source.encoded, source.name.c_str(), 4, maxSide);
                image.createFromMemory(decoded.width, decoded.height, true, decoded.pixels.get(), AspectRatio());
            }
        } catch (const IllegalFormatException& e) {
            reportImageFailure("Cannot decode", path, source, e.getMessage());
            continue;
        }
        const TextureParameters parameters(id + "/baseColor", TexturePixelFormat::Auto, MinFilter::LinearMipmapLinear,
                                           MagFilter::Linear, WrapStyle::Repeat, WrapStyle::Repeat, false);
        auto texture = std::make_unique<Texture>();
        // A texture that fails to upload is skipped with its ERROR line, like an unreadable image.
        try {
            texture->createFromImage(window, image, parameters, false);
        } catch (const ExceptionInterface& e) {
            reportImageFailure("Cannot upload", path, source, e.getMessage());
            continue;
        }
        state.imageTextures[size_t(index)] = std::move(texture);
    }
    // The encoded bytes are not needed any more.
    for (loaders::ModelImage& source : state.data.images) {
        // Swapping with an empty vector frees the memory, which clear would keep.
        std::vector<uint8_t>().swap(source.encoded);
    }
}

Model3d::~Model3d()
{
    destroy();
}

bool Model3d::createFromFile(IWindowOpengl& window, const UString& path)
{
    // The old model goes first, so a failed read leaves the object empty rather than holding the
    // previous file.
    destroy();
    auto next = std::make_unique<State>();
    modelfiles::Uploads uploads;
    try {
        // uploads receives any vertex arrays already uploaded while the file was read.
        next->data = modelfiles::read(path, &uploads);
    } catch (const ExceptionInterface& e) {
        const UString text =
            FileReadRecorder::nameFailure(path, modelfiles::getLoadFailureText(path, e.getMessage()));
        if (!FileReadRecorder::noteFailure(path, text)) {
            LOG_ERROR("halix-3d", text);
        }
        // The failure is reported, not thrown; the caller only sees false.
        return false;
    }
    for (size_t m = 0; m < next->data.meshes.size(); ++m) {
        // meshes mirrors data.meshes and each inner list mirrors its primitives, so render indexes
        // both with the same numbers.
        next->meshes.emplace_back();
        const std::vector<loaders::MeshPrimitive>& primitives = next->data.meshes[m].primitives;
        for (size_t p = 0; p < primitives.size(); ++p) {
            auto vao = std::make_unique<Vao>(id + "/primitive");
            // Arrays uploaded ahead (on a GlWorker) are only pointed at.
            const std::shared_ptr<const VaoUpload> ahead =
                m < uploads.size() && p < uploads[m].size() ? uploads[m][p] : nullptr;
            if (ahead != nullptr) {
                vao->useUpload(ahead, PrimitiveType::Triangles);
            } else if (!primitives[p].indices.empty()) {
                modelupload::upload(primitives[p], *vao);
            }
            // Pushed even when nothing was uploaded, which keeps indices aligned; such an array
            // stays uncreated and render skips it.
            next->meshes.back().push_back(std::move(vao));
        }
    }
    const size_t nodes = next->data.nodes.size();
    // One pose slot and one world slot per node, indexed by node number.
    next->pose.resize(nodes);
    next->world.resize(nodes);
    next->stack.reserve(nodes);
    // The first clip is active by default when the file has any.
    next->clip = next->data.clips.empty() ? -1 : 0;
    next->window = &window;
    // Images load before the swap; a bad image only logs and leaves its materials untextured.
    loadBaseColorImages(window, path, *next);
    state = std::move(next);
    // Poses the model at time 0, so world matrices are valid before the caller's first update.
    update(0.0f);
    return true;
}

bool Model3d::setClip(const UString& name)
{
    if (state) {
        for (size_t i = 0; i < state->data.clips.size(); ++i) {
            // The first clip with an exact name match wins; with no match the active clip is
            // unchanged.
            if (state->data.clips[i].name == name.c_str()) {
                state->clip = int(i);
                return true;
            }
        }
    }
    return false;
}

bool Model3d::setClip(int index)
{
    if (!state || index < 0 || size_t(index) >= state->data.clips.size()) {
        return false;
    }
    state->clip = index;
    return true;
}

int Model3d::getClipCount() const
{
    return state ? int(state->data.clips.size()) : 0;
}

std::string Model3d::getClipName(int index) const
{
    if (!state || index < 0 || size_t(index) >= state->data.clips.size()) {
        // Empty for an out-of-range index or before create.
        return std::string();
    }
    return state->data.clips[size_t(index)].name;
}

float Model3d::getActiveClipDuration() const
{
    // 0 before create or when no clip is active.
    return state && state->clip >= 0 ? state->data.clips[size_t(state->clip)].duration : 0.0f;
}

void Model3d::update(float seconds)
{
    if (!state) {
        return;
    }
    State& s = *state;
    // Each call starts again from the file's rest values, so a node a clip does not animate keeps
    // its own values, not the last frame's.
    for (size_t n = 0; n < s.data.nodes.size(); ++n) {
        const loaders::ModelNode& node = s.data.nodes[n];
        // Pose layout: [0..2] translation, [3..6] rotation, [7..9] scale.
        std::copy(node.translation, node.translation + 3, s.pose[n].begin());
        std::copy(node.rotation, node.rotation + 4, s.pose[n].begin() + 3);
        std::copy(node.scale, node.scale + 3, s.pose[n].begin() + 7);
    }
    if (s.clip >= 0) {
        const loaders::ModelClip& clip = s.data.clips[size_t(s.clip)];
        // Times are clamped to the clip, so 5.0 s on a 2.0 s clip samples 2.0 s; a non-finite time
        // samples 0.
        const float t = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, clip.duration) : 0.0f;
        for (const loaders::ModelChannel& channel : clip.channels) {
            // Rotation keys hold 4 floats; translation and scale keys hold 3.
            const size_t width = channel.path == loaders::ChannelPath::Rotation ? 4 : 3;
            const size_t keys = channel.times.size();
            size_t k = 0;
            // k ends on the last key at or before t: with times {0, 1, 2} and t = 1.5, k = 1.
            while (k + 1 < keys && channel.times[k + 1] <= t) {
                ++k;
            }
            float value[4];
            const float* a = &channel.values[k * width];
            // Step channels, the last key and times at or before key k take key k's value
            // unchanged.
            if (channel.step || k + 1 >= keys || t <= channel.times[k]) {
                std::copy(a, a + width, value);
            } else {
                const float* b = &channel.values[(k + 1) * width];
                const float span = channel.times[k + 1] - channel.times[k];
                // Fraction between the two keys: t = 1.5 between 1.0 and 2.0 gives 0.5; keys at
                // equal times give 0.
                const float u = span > 0.0f ? (t - channel.times[k]) / span : 0.0f;
                float sign = 1.0f;
                // A negative dot product negates b, so the blend takes the shorter way between the
                // two rotations.
                if (width == 4 && a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3] < 0.0f) {
                    sign = -1.0f; // the shorter way round
                }
                float length = 0.0f;
                for (size_t i = 0; i < width; ++i) {
                    // Linear blend per component; for rotations the sum of squares is kept to
                    // rescale to unit length.
                    value[i] = a[i] + (sign * b[i] - a[i]) * u;
                    length += value[i] * value[i];
                }
                // The positive-length check avoids dividing by zero.
                if (width == 4 && length > 0.0f) {
                    for (float& v : value) {
                        v /= std::sqrt(length);
                    }
                }
            }
            // The channel's path picks the pose slot: 0 for translation, 3 for rotation, and 7 for
            // anything else.
            const size_t offset = channel.path == loaders::ChannelPath::Translation ? 0
                                  : channel.path == loaders::ChannelPath::Rotation ? 3
                                                                                   : 7;
            std::copy(value, value + width, s.pose[size_t(channel.node)].begin() + long(offset));
        }
    }
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Depth-first walk with an explicit stack of (node, parent) pairs. A node's world matrix is
    // written before its children are pushed, so each child reads a finished parent matrix.
    s.stack.clear();
    for (int root : s.data.roots) {
        s.stack.emplace_back(root, -1);
    }
    while (!s.stack.empty()) {
        const auto [node, parent] = s.stack.back();
        s.stack.pop_back();
        const loaders::ModelNode& source = s.data.nodes[size_t(node)];
        float local[16];
        // A node given as a matrix ignores the animated pose.
        if (source.hasMatrix) {
            std::memcpy(local, source.matrix, sizeof(local));
        } else {
            const auto& p = s.pose[size_t(node)];
            loaders::nodeLocalMatrix(&p[0], &p[3], &p[7], local);
        }
        // world = parent world × local, both column-major; roots use the identity.
        loaders::multiplyColumnMajor(parent < 0 ? identity : s.world[size_t(parent)].data(), local,
                                     s.world[size_t(node)].data());
        for (int child : source.children) {
            s.stack.emplace_back(child, node);
        }
    }
}

namespace {

// The base colour texture of `path` from the window's resource manager; null, after the file's
// ERROR line, when it cannot be read.
Texture* loadBaseColorTexture(IWindowOpengl& window, const UString& path)
{
    ResourceManager& manager = window.getResourceManager();
    const TextureParameters parameters("model.baseColor", TexturePixelFormat::Auto, MinFilter::LinearMipmapLinear,
                                       MagFilter::Linear, WrapStyle::Repeat, WrapStyle::Repeat, false);
    Texture* texture = nullptr;
    try {
        // Exceptions from the manager are logged and turned into null.
        texture = manager.loadTexture(path, parameters);
    } catch (const ExceptionInterface& e) {
        LOG_ERROR("halix-3d", FileReadRecorder::nameFailure(path, UString("Cannot load texture \"") + path +
                                                                      "\": " + e.getMessage().c_str()));
        return nullptr;
    }
    // The manager's default texture counts as failure, so callers never keep it.
    return texture == manager.getDefaultTexture() ? nullptr : texture;
}

} // namespace

// Loads a texture and keeps it in prepared until destroy releases it; render does not bind it.
bool Model3d::prepareBaseColorTexture(IWindowOpengl& window, const UString& path)
{
    if (!state) {
        return false;
    }
    Texture* texture = loadBaseColorTexture(window, path);
    if (texture == nullptr) {
        return false;
    }
    state->prepared.push_back(texture);
    return true;
}

// On a failed load the current base colour stays. On success the previous one goes back to the
// manager before the new one replaces it.
bool Model3d::swapBaseColorTexture(IWindowOpengl& window, const UString& path)
{
    if (!state) {
        return false;
    }
    Texture* texture = loadBaseColorTexture(window, path);
    if (texture == nullptr) {
        return false;
    }
    if (state->baseColor != nullptr) {
        window.getResourceManager().releaseTexture(state->baseColor);
    }
    state->baseColor = texture;
    return true;
}

void Model3d::render(IWindowOpengl& window, ShaderProgram& program, const Matrix4x4f& model,
                     const UString& modelUniformName)
{
    if (!state) {
        return;
    }
    const UniformNames& u = uniformNames();
    program.useProgram();
    // Only unit 0 is used; each primitive's texture is bound there in turn.
    window.setActiveTextureUnit(0);
    program.setUniformi(u.baseColorTexture, 0, false);
    const loaders::ModelData& data = state->data;
    for (size_t n = 0; n < data.nodes.size(); ++n) {
        const int mesh = data.nodes[n].mesh;
        // Nodes without a mesh draw nothing; a mesh shared by several nodes is drawn once per node
        // with that node's matrix.
        if (mesh < 0) {
            continue;
        }
        // The caller's matrix is applied outside the node's world matrix.
        program.setUniform(modelUniformName, model * fromColumnMajor(state->world[n].data()), false);
        const auto& primitives = data.meshes[size_t(mesh)].primitives;
        for (size_t p = 0; p < primitives.size(); ++p) {
            const int materialIndex = primitives[p].material;
            // Primitives with no material use a default-built one.
            static const loaders::ModelMaterial defaults;
            const loaders::ModelMaterial& material =
                materialIndex >= 0 ? data.materials[size_t(materialIndex)] : defaults;
            program.setUniformf(u.baseColorFactor, material.baseColorFactor[0], material.baseColorFactor[1],
                                material.baseColorFactor[2], material.baseColorFactor[3], false);
            program.setUniformf(u.metallicFactor, material.metallicFactor, false);
            program.setUniformf(u.roughnessFactor, material.roughnessFactor, false);
            // The swapped texture wins over the material's image; a null image slot leaves the
            // primitive untextured.
            const Texture* texture = state->baseColor;
            if (texture == nullptr && material.baseColorImage >= 0) {
                texture = state->imageTextures[size_t(material.baseColorImage)].get();
            }
            if (texture != nullptr) {
                texture->bind();
            }
            // The flag is needed because a previous primitive's texture can still be bound when
            // this one has none.
            program.setUniformi(u.hasBaseColorTexture, texture != nullptr ? 1 : 0, false);
            Vao& vao = *state->meshes[size_t(mesh)][p];
            // Arrays with no upload stay uncreated and are skipped.
            if (vao.isCreated()) {
                vao.render();
            }
        }
    }
}

Matrix4x4f Model3d::getNodeMatrix(int index) const
{
    // Identity for a bad index or before create.
    if (!state || index < 0 || size_t(index) >= state->world.size()) {
        return Matrix4x4f::Identity();
    }
    return fromColumnMajor(state->world[size_t(index)].data());
}

void Model3d::destroy()
{
    // Only textures from the resource manager are released here; the file's own image textures are
    // freed with the State.
    if (state && state->window != nullptr) {
        ResourceManager& manager = state->window->getResourceManager();
        if (state->baseColor != nullptr) {
            manager.releaseTexture(state->baseColor);
        }
        for (Texture* texture : state->prepared) {
            manager.releaseTexture(texture);
        }
    }
    // Frees the vertex arrays and image textures and makes isCreated false.
    state.reset();
}

bool Model3d::isCreated() const
{
    return state != nullptr;
}

} // namespace Halix
