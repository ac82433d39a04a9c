/*
 * Draws a sky box on a unit cube seen from inside, scaled each frame to fit the camera's depth
 * range. Each of its six faces is a texture that the window's resource manager loads from one
 * folder. createFromPath must run after Render::create and before render: it finds every face,
 * builds the program and cube, loads the textures, and only then marks the box created. render
 * saves and restores the caller's depth test and depth mask around its draw. destroy, which the
 * destructor also calls, hands the textures back to the window that loaded them.
 */
#include <Halix/Model/Skybox.h>

#include <Halix/Camera/ICamera.h>
#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Gpu/TextureParameters.h>
#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Render/Render.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/File.h>
#include <Halix/Window/IWindowOpengl.h>

#include <epoxy/gl.h>

#include <cmath>
#include <utility>

namespace Halix {

namespace {

// The order binds face f to texture faces[f] and to the f-th block of six indices built by
// buildBox.
const char* const faceNames[6] = {"posx", "negx", "posy", "negy", "posz", "negz"};

struct UniformNames {
    const UString model{"model"};
    const UString view{"view"};
    const UString projection{"projection"};
    const UString diffuseTexture{"material.diffuseTexture"};
};

const UniformNames& uniformNames()
{
    static const UniformNames names;
    return names;
}

// The face's file: ".jpg", else ".png"; empty when neither exists.
UString findFace(const UString& folder, const char* name)
{
    // A .jpg wins when both exist; e.g. folder "sky/" and name "posx" tries "sky/posx.jpg", then
    // "sky/posx.png".
    for (const char* extension : {".jpg", ".png"}) {
        const UString path = folder + name + extension;
        if (File::exists(path)) {
            return path;
        }
    }
    return UString();
}

// One unit cube seen from inside: per face four corners (u 0 -> 1 to the viewer's right, v = 0 on
// the top edge), normals pointing into the box, two triangles; faces in the order of faceNames.
void buildBox(Vao& box)
{
    struct Face {
        float origin[3]; // corner at u = 0, v = 0
        float uAxis[3];
        float vAxis[3];
        float normal[3];
    };
    static const Face faces[6] = {
        {{1, 1, -1}, {0, 0, 2}, {0, -2, 0}, {-1, 0, 0}},  // posx: looking +x, right is +z
        {{-1, 1, 1}, {0, 0, -2}, {0, -2, 0}, {1, 0, 0}},  // negx
        {{-1, 1, -1}, {2, 0, 0}, {0, 0, 2}, {0, -1, 0}},  // posy: top edge towards -z
        {{-1, -1, 1}, {2, 0, 0}, {0, 0, -2}, {0, 1, 0}},  // negy: top edge towards +z
        {{1, 1, 1}, {-2, 0, 0}, {0, -2, 0}, {0, 0, -1}},  // posz: looking +z, right is -x
        {{-1, 1, -1}, {2, 0, 0}, {0, -2, 0}, {0, 0, 1}},  // negz
    };
    // 24 vertices (four per face, not shared, so each face keeps its own uv and normal) and 36
    // indices.
    float positions[6 * 4 * 3];
    float normals[6 * 4 * 3];
    float uvs[6 * 4 * 2];
    uint32_t indices[6 * 6];
    for (int f = 0; f < 6; ++f) {
        const Face& face = faces[f];
        for (int corner = 0; corner < 4; ++corner) {
            // Corners go 0 (u0,v0), 1 (u1,v0), 2 (u1,v1), 3 (u0,v1); for posx, corner 2 is
            // (1,1,-1) + (0,0,2) + (0,-2,0) = (1,-1,1).
            const float u = (corner == 1 || corner == 2) ? 1.0f : 0.0f;
            const float v = (corner >= 2) ? 1.0f : 0.0f;
            const int vertex = f * 4 + corner;
            for (int k = 0; k < 3; ++k) {
                positions[vertex * 3 + k] = face.origin[k] + u * face.uAxis[k] + v * face.vAxis[k];
                normals[vertex * 3 + k] = face.normal[k];
            }
            uvs[vertex * 2] = u;
            uvs[vertex * 2 + 1] = v;
        }
        const uint32_t base = static_cast<uint32_t>(f * 4);
        // Two triangles, 0-1-2 and 0-2-3, stored from index f*6, so render draws one face with
        // render(f * 6, 6).
        const uint32_t quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
        for (int k = 0; k < 6; ++k) {
            indices[f * 6 + k] = quad[k];
        }
    }
    box.create(PrimitiveType::Triangles);
    box.appendDataf(ShaderAttribute::Position, positions, 24, 3);
    box.appendDataf(ShaderAttribute::Normal, normals, 24, 3);
    box.appendDataf(ShaderAttribute::Uv, uvs, 24, 2);
    box.appendIndices(indices, 36);
    box.applyAppendedData();
}

// Half size of the box: between the projection's near and far planes (view z where the depth
// maps to -1 and +1), with room for the corners (sqrt 3 times the half size) before the far plane.
float halfSizeFor(const Matrix4x4f& projection)
{
    // Solves (m22 z + m23) / (m32 z + m33) = ndc for view z, the depth that the projection maps to
    // that ndc value.
    auto planeAt = [&](float ndc) {
        const float denominator = projection(2, 2) - ndc * projection(3, 2);
        return (ndc * projection(3, 3) - projection(2, 3)) / denominator;
    };
    const float nearPlane = std::fabs(planeAt(-1.0f));
    const float farPlane = std::fabs(planeAt(1.0f));
    // The unit size is used when the depth range is not finite, or when the far plane is not
    // beyond twice the near one.
    if (!std::isfinite(nearPlane) || !std::isfinite(farPlane) || farPlane <= nearPlane * 2.0f) {
        return 1.0f;
    }
    // Takes the geometric mean of near and far, kept at least 5% beyond near and at most far/1.8,
    // so a corner at 1.73 times stays before far. E.g. near 0.1 and far 100 give sqrt(10) ≈ 3.16,
    // which lies within 0.105..55.6.
    const float size = std::sqrt(std::max(nearPlane, 1e-3f) * farPlane);
    return std::min(std::max(size, nearPlane * 1.05f), farPlane / 1.8f);
}

} // namespace

Skybox::Skybox() = default;

Skybox::~Skybox() { destroy(); }

// The other box's textures, program and vertex array pass here. Clearing its window, faces and
// created flag keeps its destructor from releasing what it no longer owns.
Skybox::Skybox(Skybox&& other) noexcept
    : window(other.window)
    , faces(other.faces)
    , box(std::move(other.box))
    , program(std::move(other.program))
    , depthTest(other.depthTest)
    , depthWrite(other.depthWrite)
    , followCamera(other.followCamera)
    , created(other.created)
{
    other.window = nullptr;
    other.faces.fill(nullptr);
    other.created = false;
}

Skybox& Skybox::operator=(Skybox&& other) noexcept
{
    if (this != &other) {
        destroy();
        window = other.window;
        faces = other.faces;
        box = std::move(other.box);
        program = std::move(other.program);
        depthTest = other.depthTest;
        depthWrite = other.depthWrite;
        followCamera = other.followCamera;
        created = other.created;
        other.window = nullptr;
        other.faces.fill(nullptr);
        other.created = false;
    }
    return *this;
}

void Skybox::createFromPath(IWindowOpengl& target, const UString& folderWithSlash, ICamera&, bool withDepthTest,
                            bool withDepthWrite, bool followsCamera)
{
    HALIX_ASSERT_MSG("halix-3d", !created, "Already created!");
    HALIX_ASSERT_MSG("halix-3d", Render::isCreated(), "Render::create must run before a sky box is created");
    // Every face is located before any shader or texture work, so a missing one throws with
    // nothing built.
    UString paths[6];
    for (int f = 0; f < 6; ++f) {
        paths[f] = findFace(folderWithSlash, faceNames[f]);
        if (paths[f].isEmpty()) {
            throw FileNotFoundException("halix-3d", "Cannot find sky box face", __PRETTY_FUNCTION__, __FILE__,
                                        __LINE__, (folderWithSlash + faceNames[f] + ".jpg (or .png)").c_str());
        }
    }
    const UString engine = Render::getEngineShaderFolder();
    ShaderProgram newProgram;
    newProgram.createFromFiles(engine + "render/material/texture3d.330.vert",
                               engine + "render/material/texture3d.330.frag", true);
    newProgram.linkProgram();
    buildBox(box);

    const TextureParameters parameters("halix.skybox", TexturePixelFormat::Auto, MinFilter::Linear,
                                       MagFilter::Linear, WrapStyle::ClampToEdge, WrapStyle::ClampToEdge, false);
    ResourceManager& manager = target.getResourceManager();
    for (int f = 0; f < 6; ++f) {
        faces[f] = manager.loadTexture(paths[f], parameters);
    }
    // The program, window and flags are stored only after all six textures have loaded. created is
    // set last, so render and destroy do nothing until then.
    program = std::move(newProgram);
    window = &target;
    depthTest = withDepthTest;
    depthWrite = withDepthWrite;
    followCamera = followsCamera;
    created = true;
}

void Skybox::changeShaders(const UString& vertPath, const UString& fragPath)
{
    // The current program is replaced only once the new one has been created and linked.
    ShaderProgram newProgram;
    newProgram.createFromFiles(vertPath, fragPath, true);
    newProgram.linkProgram();
    program = std::move(newProgram);
}

void Skybox::render(IWindowOpengl&, const FrameTimestamp&, ICamera& camera)
{
    if (!created) {
        return;
    }
    const UniformNames& names = uniformNames();
    const Matrix4x4f projection = camera.getProjectionMatrix();
    Matrix4x4f model = Matrix4x4f::Identity();
    if (followCamera) {
        model.translate(camera.getPosition());
    }
    model.scale(halfSizeFor(projection));

    // The caller's depth state is read here and restored at the end, so this draw's settings do
    // not carry into later draws.
    const GLboolean depthTestBefore = glIsEnabled(GL_DEPTH_TEST);
    GLboolean depthMaskBefore = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMaskBefore);
    if (depthTest) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);

    program.useProgram();
    program.setUniform(names.model, model, false);
    program.setUniform(names.view, camera.getViewMatrix(), false);
    program.setUniform(names.projection, projection, false);
    // The sampler reads texture unit 0, where each face's texture is bound in turn before its six
    // indices are drawn.
    program.setUniformi(names.diffuseTexture, 0, false);
    glActiveTexture(GL_TEXTURE0);
    for (int f = 0; f < 6; ++f) {
        if (faces[f] != nullptr) {
            faces[f]->bind();
        }
        box.render(f * 6, 6);
    }

    if (depthTestBefore) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(depthMaskBefore);
}

void Skybox::destroy()
{
    if (!created) {
        return;
    }
    if (window != nullptr) {
        ResourceManager& manager = window->getResourceManager();
        // Textures go back to the resource manager of the window that loaded them, in reverse
        // order of loading.
        for (int f = 5; f >= 0; --f) {
            manager.releaseTexture(faces[f]);
        }
    }
    faces.fill(nullptr);
    box.destroy();
    program.destroy();
    window = nullptr;
    created = false;
}

bool Skybox::isCreated() const { return created; }

} // namespace Halix
