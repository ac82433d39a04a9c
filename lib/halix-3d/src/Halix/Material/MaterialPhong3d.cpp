/*
 * Base of the Phong materials. A subclass create calls createProgram, stores the window and
 * parameters, sets created and fills numbered texture units through loadTexture. Each frame apply
 * binds the program and sets depth state. It then uploads the camera, material and light uniforms,
 * runs the applyExtra hook and binds each loaded texture to its unit. updateModelMatrix sets the
 * per-object matrix. destroy hands textures back to the window's resource manager and deletes the
 * program.
 */
#include <Halix/Material/MaterialPhong3d.h>

#include <Halix/Camera/ICamera.h>
#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Material/LightUniforms.h>
#include <Halix/Render/Render.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/FileReader.h>
#include <Halix/Window/IWindowOpengl.h>

#include <epoxy/gl.h>

#include <string>

namespace Halix {

namespace {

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
    const UString u_model{"model"};
};

const UniformNames& uniformNames()
{
    static const UniformNames names;
    return names;
}

std::string readShaderFile(const UString& path)
{
    // Throws when the file cannot be read, with FileReader::maxShaderFileSize as the size limit.
    return FileReader::readOrThrow(path, "halix-3d", "Cannot load shader file", FileReader::maxShaderFileSize);
}

// The preamble goes on the line after "#version ...", which must stay first.
std::string withPreamble(const std::string& source, const UString& preamble)
{
    const size_t version = source.find("#version");
    // With no #version line, the preamble simply leads the source.
    if (version == std::string::npos) {
        return std::string(preamble.c_str()) + "\n" + source;
    }
    const size_t lineEnd = source.find('\n', version);
    // When #version sits on a last line with no newline, the preamble is appended after it.
    if (lineEnd == std::string::npos) {
        return source + "\n" + preamble.c_str() + "\n";
    }
    // A source of '#version 330\nrest' gives '#version 330\n' + preamble + '\n' + 'rest'.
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
    // An empty path picks the engine's own shader under Render's shader folder; a given path is
    // used as it is.
    const UString vert = vertPath.isEmpty() ? Render::getEngineShaderFolder() + defaultVert : vertPath;
    const UString frag = fragPath.isEmpty() ? Render::getEngineShaderFolder() + defaultFrag : fragPath;
    // With a preamble, both files are read into memory and patched before compiling, so read
    // failures throw from here.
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
    // The pointer is kept even when it is the default texture, so apply binds it and destroy
    // releases it.
    textures[size_t(unit)] = texture;
    // False for a null result or the manager's default texture.
    return texture != nullptr && texture != manager.getDefaultTexture();
}

void MaterialPhong3d::apply(IWindowOpengl& target, const FrameTimestamp&, const ICamera& camera,
                            const std::vector<DirectionalLight>& directionalLights,
                            const std::vector<PointLight>& pointLights, const std::vector<SpotLight>& spotLights)
{
    // Before create there is no program, so nothing is set.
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
    // Samplers are fixed to units 0, 1 and 2, the units the subclasses load diffuse, specular and
    // heightmap into.
    program.setUniformi(u.u_material_diffuseTexture, 0, false);
    program.setUniformi(u.u_material_specularTexture, 1, false);
    program.setUniformi(u.u_uHeightmap, 2, false);

    LightUniforms::upload(program, directionalLights, pointLights, spotLights);
    // Runs after the common uniforms with the program still in use, so a subclass can add or
    // override uniforms.
    applyExtra(program);

    for (size_t unit = 0; unit < textures.size(); ++unit) {
        if (textures[unit] != nullptr) {
            target.setActiveTextureUnit(int(unit));
            textures[unit]->bind();
        }
    }
    // Leaves unit 0 active for whatever is bound next.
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
    // Textures go back to the stored window's manager; with no window the pointers are only
    // cleared.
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
    // Clearing created lets create run again, since create asserts it is false.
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
