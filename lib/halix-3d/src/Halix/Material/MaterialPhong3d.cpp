#include <Halix/Material/MaterialPhong3d.h>

#include <Halix/Camera/ICamera.h>
#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Render/Render.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/FileReader.h>
#include <Halix/Window/IWindowOpengl.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <string>

namespace Halix {

namespace {

// The uniform names of the light arrays, built once so that apply allocates nothing.
struct LightNames {
    struct Directional {
        UString direction, ambient, diffuse, specular;
    };
    struct Point {
        UString position, constant, linear, quadratic, ambient, diffuse, specular;
    };
    struct Spot {
        UString position, direction, cutOff, outerCutOff, constant, linear, quadratic, ambient, diffuse, specular;
    };
    std::array<Directional, 2> directional;
    std::array<Point, 10> point;
    std::array<Spot, 10> spot;

    LightNames()
    {
        for (size_t i = 0; i < directional.size(); ++i) {
            const std::string p = "directionalLights[" + std::to_string(i) + "].";
            directional[i] = {(p + "direction").c_str(), (p + "ambient").c_str(), (p + "diffuse").c_str(),
                              (p + "specular").c_str()};
        }
        for (size_t i = 0; i < point.size(); ++i) {
            const std::string p = "pointLights[" + std::to_string(i) + "].";
            point[i] = {(p + "position").c_str(), (p + "constant").c_str(), (p + "linear").c_str(),
                        (p + "quadratic").c_str(), (p + "ambient").c_str(),  (p + "diffuse").c_str(),
                        (p + "specular").c_str()};
        }
        for (size_t i = 0; i < spot.size(); ++i) {
            const std::string p = "spotLights[" + std::to_string(i) + "].";
            spot[i] = {(p + "position").c_str(),    (p + "direction").c_str(), (p + "cutOff").c_str(),
                       (p + "outerCutOff").c_str(), (p + "constant").c_str(),  (p + "linear").c_str(),
                       (p + "quadratic").c_str(),   (p + "ambient").c_str(),   (p + "diffuse").c_str(),
                       (p + "specular").c_str()};
        }
    }
};

const LightNames& lightNames()
{
    static const LightNames names;
    return names;
}

// Fixed uniform names as UStrings made once: apply runs every frame and allocates nothing.
struct UniformNames {
    const UString u_view{"view"};
    const UString u_projection{"projection"};
    const UString u_viewPos{"viewPos"};
    const UString u_material_ambient{"material.ambient"};
    const UString u_material_diffuse{"material.diffuse"};
    const UString u_material_specular{"material.specular"};
    const UString u_material_shininess{"material.shininess"};
    const UString u_material_diffuseTexture{"material.diffuseTexture"};
    const UString u_material_specularTexture{"material.specularTexture"};
    const UString u_uHeightmap{"uHeightmap"};
    const UString u_directionalLightsCount{"directionalLightsCount"};
    const UString u_pointLightsCount{"pointLightsCount"};
    const UString u_spotLightsCount{"spotLightsCount"};
    const UString u_model{"model"};
};

const UniformNames& uniformNames()
{
    static const UniformNames names;
    return names;
}

std::string readShaderFile(const UString& path)
{
    return FileReader::readOrThrow(path, "halix-3d", "Cannot load shader file");
}

// The preamble goes on the line after "#version ...", which must stay first.
std::string withPreamble(const std::string& source, const UString& preamble)
{
    const size_t version = source.find("#version");
    if (version == std::string::npos) {
        return std::string(preamble.c_str()) + "\n" + source;
    }
    const size_t lineEnd = source.find('\n', version);
    if (lineEnd == std::string::npos) {
        return source + "\n" + preamble.c_str() + "\n";
    }
    return source.substr(0, lineEnd + 1) + preamble.c_str() + "\n" + source.substr(lineEnd + 1);
}

} // namespace

MaterialPhong3d::MaterialPhong3d() = default;

MaterialPhong3d::~MaterialPhong3d()
{
    destroy();
}

void MaterialPhong3d::createProgram(const UString& defaultVert, const UString& defaultFrag, const UString& vertPath,
                                    const UString& fragPath, const UString& preamble)
{
    HALIX_ASSERT_MSG("halix-3d", Render::isCreated(), "Render::create must run before materials are created");
    const UString vert = vertPath.isEmpty() ? Render::getEngineShaderFolder() + defaultVert : vertPath;
    const UString frag = fragPath.isEmpty() ? Render::getEngineShaderFolder() + defaultFrag : fragPath;
    if (preamble.isEmpty()) {
        program.createFromFiles(vert, frag, true);
    } else {
        program.createFromStrings(withPreamble(readShaderFile(vert), preamble),
                                  withPreamble(readShaderFile(frag), preamble), true);
    }
    program.linkProgram();
}

bool MaterialPhong3d::loadTexture(IWindowOpengl& target, const UString& path, int unit)
{
    ResourceManager& manager = target.getResourceManager();
    const TextureParameters parameters("material.texture", TexturePixelFormat::Auto, MinFilter::LinearMipmapLinear,
                                       MagFilter::Linear, WrapStyle::Repeat, WrapStyle::Repeat, false);
    Texture* texture = manager.loadTexture(path, parameters);
    textures[size_t(unit)] = texture;
    return texture != nullptr && texture != manager.getDefaultTexture();
}

void MaterialPhong3d::apply(IWindowOpengl& target, const FrameTimestamp&, const ICamera& camera,
                            const std::vector<DirectionalLight>& directionalLights,
                            const std::vector<PointLight>& pointLights, const std::vector<SpotLight>& spotLights)
{
    if (!created) {
        return;
    }
    const UniformNames& u = uniformNames();
    program.useProgram();
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);

    program.setUniform(u.u_view, camera.getViewMatrix(), false);
    program.setUniform(u.u_projection, camera.getProjectionMatrix(), false);
    program.setUniform(u.u_viewPos, camera.getPosition(), false);
    program.setUniformRgb(u.u_material_ambient, param.ambient, false);
    program.setUniformRgb(u.u_material_diffuse, param.diffuse, false);
    program.setUniformRgb(u.u_material_specular, param.specular, false);
    program.setUniformf(u.u_material_shininess, param.shininess, false);
    program.setUniformi(u.u_material_diffuseTexture, 0, false);
    program.setUniformi(u.u_material_specularTexture, 1, false);
    program.setUniformi(u.u_uHeightmap, 2, false);

    const LightNames& names = lightNames();
    const int directionalCount = int(std::min<size_t>(directionalLights.size(), names.directional.size()));
    program.setUniformi(u.u_directionalLightsCount, directionalCount, false);
    for (int i = 0; i < directionalCount; ++i) {
        const auto& n = names.directional[size_t(i)];
        const DirectionalLight& l = directionalLights[size_t(i)];
        program.setUniform(n.direction, l.direction, false);
        program.setUniformRgb(n.ambient, l.ambient, false);
        program.setUniformRgb(n.diffuse, l.diffuse, false);
        program.setUniformRgb(n.specular, l.specular, false);
    }
    const int pointCount = int(std::min<size_t>(pointLights.size(), names.point.size()));
    program.setUniformi(u.u_pointLightsCount, pointCount, false);
    for (int i = 0; i < pointCount; ++i) {
        const auto& n = names.point[size_t(i)];
        const PointLight& l = pointLights[size_t(i)];
        program.setUniform(n.position, l.position, false);
        program.setUniformf(n.constant, l.constant, false);
        program.setUniformf(n.linear, l.linear, false);
        program.setUniformf(n.quadratic, l.quadratic, false);
        program.setUniformRgb(n.ambient, l.ambient, false);
        program.setUniformRgb(n.diffuse, l.diffuse, false);
        program.setUniformRgb(n.specular, l.specular, false);
    }
    const int spotCount = int(std::min<size_t>(spotLights.size(), names.spot.size()));
    program.setUniformi(u.u_spotLightsCount, spotCount, false);
    for (int i = 0; i < spotCount; ++i) {
        const auto& n = names.spot[size_t(i)];
        const SpotLight& l = spotLights[size_t(i)];
        program.setUniform(n.position, l.position, false);
        program.setUniform(n.direction, l.direction, false);
        program.setUniformf(n.cutOff, l.cutOff, false);
        program.setUniformf(n.outerCutOff, l.outerCutOff, false);
        program.setUniformf(n.constant, l.constant, false);
        program.setUniformf(n.linear, l.linear, false);
        program.setUniformf(n.quadratic, l.quadratic, false);
        program.setUniformRgb(n.ambient, l.ambient, false);
        program.setUniformRgb(n.diffuse, l.diffuse, false);
        program.setUniformRgb(n.specular, l.specular, false);
    }
    applyExtra(program);

    for (size_t unit = 0; unit < textures.size(); ++unit) {
        if (textures[unit] != nullptr) {
            target.setActiveTextureUnit(int(unit));
            textures[unit]->bind();
        }
    }
    target.setActiveTextureUnit(0);
}

void MaterialPhong3d::updateModelMatrix(const Matrix4x4f& model)
{
    if (created) {
        program.setUniform(uniformNames().u_model, model, false);
    }
}

void MaterialPhong3d::update(const FrameTimestamp&) {}

void MaterialPhong3d::applyExtra(ShaderProgram&) {}

void MaterialPhong3d::destroy()
{
    if (window != nullptr) {
        for (Texture*& texture : textures) {
            if (texture != nullptr) {
                window->getResourceManager().releaseTexture(texture);
            }
            texture = nullptr;
        }
    }
    textures = {};
    program.destroy();
    window = nullptr;
    created = false;
}

bool MaterialPhong3d::isCreated() const
{
    return created;
}

ShaderProgram& MaterialPhong3d::getShaderProgram()
{
    return program;
}

} // namespace Halix
