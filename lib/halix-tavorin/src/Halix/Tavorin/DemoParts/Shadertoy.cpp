// "halix.shadertoy": one GLSL 3.30 shader pair over a window-covering quad, with the uniform names
// of Shadertoy-style fragment shaders ("iResolution", "iTime", "iChannel0" ...).
#include <Halix/Camera/CameraTarget.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Image/ColorGenerator.h>
#include <Halix/Math/FloatKeyframes.h>
#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Param/ClearParam.h>
#include <Halix/Param/DepthParam.h>
#include <Halix/Param/ShaderParam.h>
#include <Halix/Render/BlendMode.h>
#include <Halix/Render/Opengl.h>
#include <Halix/Render/Render.h>
#include <Halix/Render/ShaderAttribute.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/Render/Vao.h>
#include <Halix/Render/VaoGenerator.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/JsonHelper3d.h>
#include <Halix/System/Logger.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Settings/DemoFileCheck.h>
#include <Halix/Tavorin/Settings/DemoMemberCheck.h>
#include <Halix/Tavorin/Settings/FileMember.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>
#include <Halix/Tavorin/Settings/ChannelParam.h>

#include "PartRenderState.h"

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Halix {

namespace {

// Reassigned by registerShadertoy to a color and depth clear; being defined above
// registered_Shadertoy in this file, it is constructed before that reassignment runs.
ClearParam defaultClearParam;
DepthParam defaultDepthParam(false, false);
BlendMode defaultBlendMode = BlendMode::None;

// Shadertoy's uniform arrays describe four channels; later channels get a sampler but no slot.
constexpr int channelSlots = 4;

} // namespace

// Each instance owns one program, one quad and its channel textures, all built in create and
// released in destroy or when create fails; the constructor only reads settings, and render
// expects create to have succeeded.
class Shadertoy : public DemoPart {
public:
    // Makes no GL objects: it copies and parses the part's settings, which create later turns into
    // the program, quad and textures.
    Shadertoy(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
              int priorityOffset)
        : DemoPart(paths, partJson, jsonOrder, startOffset, priorityOffset)
        , clearParam(defaultClearParam)
        , depthParam(defaultDepthParam)
        , blendMode(defaultBlendMode)
        , alpha(1.0f)
        , quad("Tavorin/Shadertoy")
    {
        const JsonPath params = partJson.getAttribute("params", false);
        clearParam = ClearParam::parseAttributeAsObject(params, "clear", false, defaultClearParam);
        depthParam = DepthParam::parseAttributeAsObject(params, "depth", false, defaultDepthParam);
        blendMode = JsonHelper::readBlendMode(params, "blend", false, defaultBlendMode);
        shaderParam = ShaderParam::parseAttributeAsObject(params, "shader", false);
        // The quad's id carries the fragment shader's path, so two parts naming the same fragment
        // shader give their quads the same id.
        quad.setId(UString("Tavorin/Shadertoy/") + paths->pathShaders() + shaderParam.fragmentShader);
        channelParam.parse(params.getAttribute("channel", false), false);
        // For example six channels are all bound, and the warning names iChannel5 as the last one.
        if (channelParam.channels.size() > static_cast<std::size_t>(channelSlots)) {
            // Every picture is bound (stored demos sample iChannel4 and on), but the uniform arrays
            // hold four entries: a shader learns no resolution or time of the fifth picture.
            LOG_WARNING("halix-tavorin",
                        "\"" << params.fileName.c_str() << "\": " << params.currentPath.c_str() << ".channel names "
                             << channelParam.channels.size() << " pictures; each is bound (iChannel0 to iChannel"
                             << channelParam.channels.size() - 1
                             << "), but iChannelResolution and iChannelTime cover the first " << channelSlots);
        }
        // Without an "alpha" entry the uniform holds 1.0 at every time.
        alpha = params.readFloatKeyframes("alpha", false, FloatKeyframes(1.0f));
        // Kept because params is local to the constructor, while the uniform checks that name this
        // field run later, in create.
        shaderField = params.currentPath + ".shader.fragment";
        demoFileName = params.fileName;
    }

    Shadertoy(Shadertoy&& other)
        : DemoPart(std::move(other))
        , clearParam(std::move(other.clearParam))
        , depthParam(other.depthParam)
        , blendMode(other.blendMode)
        , shaderParam(std::move(other.shaderParam))
        , channelParam(std::move(other.channelParam))
        , alpha(std::move(other.alpha))
        , shaderField(other.shaderField)
        , demoFileName(other.demoFileName)
        , created(other.created)
        , program(std::move(other.program))
        , quad(std::move(other.quad))
        , channels(std::move(other.channels))
        , camera(std::move(other.camera))
    {
        // Clearing leaves the moved-from vector empty rather than in an unspecified state, and
        // created=false keeps its destructor from releasing members that now belong to this part.
        other.created = false;
        other.channels.clear();
    }

    // Releases this part's own program, quad, channels and camera first; the base part (settings,
    // id, timing) stays.
    Shadertoy& operator=(Shadertoy&& other)
    {
        if (this != &other) {
            // Releases only when this part was created, then takes the other's state, including
            // whether it was created.
            destroy();
            clearParam = std::move(other.clearParam);
            depthParam = other.depthParam;
            blendMode = other.blendMode;
            shaderParam = std::move(other.shaderParam);
            channelParam = std::move(other.channelParam);
            alpha = std::move(other.alpha);
            shaderField = other.shaderField;
            demoFileName = other.demoFileName;
            created = other.created;
            program = std::move(other.program);
            quad = std::move(other.quad);
            channels = std::move(other.channels);
            camera = std::move(other.camera);
            other.created = false;
            other.channels.clear();
        }
        return *this;
    }

    // Qualified so the destructor runs this class's destroy.
    ~Shadertoy() override { Shadertoy::destroy(); }

    // A shader or channel image that cannot be loaded leaves nothing built behind: what was made
    // is released and the error passes on.
    void create(IWindowOpengl& window) override
    {
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == false, "Already created!");
        try {
            // The quad is centred at half the render size, e.g. (960, 540) for 1920x1080, so it
            // spans 0..w and 0..h, which projection() maps onto the whole clip space.
            const Vector2f r = window.getRenderResolution();
            VaoGenerator::quad2d(quad, r, Vector2f(r.x * 0.5f, r.y * 0.5f), 1, RgbaColorf(1.0f, 0.5f, 0.2f, 1.0f),
                                 false);
            quad.bind();

            // An empty shader name falls back to the default 3.30 shader shipped under the
            // library's own shader folder; a named one is looked up in the demo's shader folder.
            const UString vertexFile = shaderParam.vertexShader.isEmpty()
                                           ? paths->pathShadersHalix() + "tavorin/layers/shadertoy.default.330.vert"
                                           : paths->pathShaders() + shaderParam.vertexShader;
            const UString fragmentFile = shaderParam.fragmentShader.isEmpty()
                                             ? paths->pathShadersHalix() + "tavorin/layers/shadertoy.default.330.frag"
                                             : paths->pathShaders() + shaderParam.fragmentShader;
            program.createFromFiles(vertexFile, fragmentFile, false);
            // Bound before linking, because OpenGL applies attribute location bindings when the
            // program is linked.
            program.bindAttribLocation(ShaderAttribute::Position);
            program.linkProgram();
            // Runs after linking, since a program's active uniforms and their types are known only
            // once it is linked.
            checkUniformTypes();

            channels.reserve(channelParam.channels.size());
            for (std::size_t i = 0; i < channelParam.channels.size(); ++i) {
                // The label, e.g. "channel[2]", names the entry that requireFileName checks.
                requireFileName(UString("channel[") + std::to_string(i).c_str() + "]", channelParam.channels[i]);
                // The index is also the texture unit the picture is bound to in render.
                channels.push_back(channelParam.createTexture(window, paths->pathTextures(), i));
            }
            // Runs after the channels exist so their sampler ids count as set names.
            warnUnsetUniforms();

            camera.create(&window, UString("halix-tavorin/Shadertoy/camera.") + getInstanceStr(), false);
        } catch (...) {
            // destroy would return at once here because created is still false, so release is
            // called directly.
            release();
            throw;
        }
        // Set only once every step has succeeded, so a throw above leaves the part not created.
        created = true;
        reset(window);
    }

    void reset(IWindowOpengl&) override
    {
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == true, "DemoPart must be created before calling reset()");
        camera.reset(Vector3f(0.0f, 0.0f, 3.0f), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f));
        camera.setProjectionOrthographic(Range<float>(0.001f, 10.0f));
    }

    // Releases everything create built, so a later create starts clean.
    void destroy() override
    {
        if (!created) {
            return;
        }
        release();
        created = false;
    }

    bool isCreated() const override { return created; }

    // Null before create and after destroy, so a caller never gets an unbuilt program.
    const ShaderProgram* getShaderProgram() const override { return created ? &program : nullptr; }

    // A uniform the part sets that the shader declares of another type would not be set at all
    // (black frames): refused as a post-processing pass's is.
    void checkUniformTypes() const
    {
        // Arrays carry "[0]" because OpenGL names an active uniform array after its first element.
        static const std::pair<const char*, const char*> set[] = {{"iResolution", "vec3"},
                                                                  {"iTime", "float"},
                                                                  {"iTimeDelta", "float"},
                                                                  {"iFrame", "int"},
                                                                  {"model", "mat4"},
                                                                  {"view", "mat4"},
                                                                  {"alpha", "float"},
                                                                  {"projection", "mat4"},
                                                                  {"iChannelTime[0]", "float"},
                                                                  {"iChannelResolution[0]", "vec3"},
                                                                  {"iSampleRate", "float"}};
        for (const ShaderProgram::UniformValue& uniform : program.describeUniforms()) {
            for (const auto& [name, type] : set) {
                if (uniform.name == name && uniform.type != type) {
                    std::string shown = name;
                    // A mismatched "iChannelTime[0]" is reported as "iChannelTime", the name
                    // written in the shader.
                    if (shown.size() > 3 && shown.compare(shown.size() - 3, 3, "[0]") == 0) {
                        shown.resize(shown.size() - 3);
                    }
                    DemoFileCheck::report(IllegalFormatException(
                        "halix-tavorin",
                        "Uniform \"" + shown + "\" is declared " + uniform.type + " by the shader " +
                            program.getFragmentFileName().c_str() + FileMember(shaderField, demoFileName).fieldText() +
                            ", but the part sets it as " + type + "!",
                        __PRETTY_FUNCTION__, __FILE__, __LINE__, demoFileName.c_str()));
                }
            }
        }
    }

    // A uniform the shader uses that the part does not set stays 0 in silence: a "uBeatPluse" (a
    // post-processing pass's name) is told with the nearest name the part sets.
    void warnUnsetUniforms() const
    {
        // Names are listed without "[0]" because they are compared with uniform names already
        // stripped of it.
        std::vector<std::string> setNames = {"iResolution", "iTime", "iTimeDelta", "iFrame", "model", "view",
                                             "alpha", "projection", "iChannelTime", "iChannelResolution",
                                             "iSampleRate"};
        for (const auto& channel : channels) {
            setNames.emplace_back(channel->getParameters().id.c_str());
        }
        for (const ShaderProgram::UniformValue& uniform : program.describeUniforms()) {
            // Skips the set uniforms first, in their "[0]" form, so only the rest are stripped and
            // reported.
            if (isStandardUniform(uniform.name)) {
                continue;
            }
            std::string name = uniform.name;
            // An array "uData[0]" is reported as "uData".
            if (name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0) {
                name.resize(name.size() - 3);
            }
            LOG_WARNING("halix-tavorin", "\"" << demoFileName.c_str() << "\": uniform \"" << name
                                              << "\" of the shader " << program.getFragmentFileName().c_str()
                                              << FileMember(shaderField, demoFileName).fieldText()
                                              << " is set by nothing and stays 0; the nearest name the part "
                                              << "sets is \"" << DemoMemberCheck::nearestName(name, setNames)
                                              << "\"");
        }
    }

    // Channel sampler ids count as standard only once create has filled channels; before that the
    // list is empty.
    bool isStandardUniform(const std::string& name) const override
    {
        static const char* const standard[] = {"iResolution", "iTime",   "iTimeDelta",     "iFrame",
                                               "model",       "view",    "alpha",          "projection",
                                               "iChannelTime[0]", "iChannelResolution[0]", "iSampleRate"};
        for (const char* known : standard) {
            if (name == known) {
                return true;
            }
        }
        for (const auto& channel : channels) {
            if (name == channel->getParameters().id.c_str()) {
                return true;
            }
        }
        return false;
    }

    void render(IWindowOpengl& window, const FrameTimestamp& timestamp) override
    {
        // Computed once so the clear, iTime and the alpha keyframes all see the same time.
        const float t = PartRenderState::partTime(timestamp);
        PartRenderState::begin(clearParam, depthParam, blendMode, t);

        program.useProgram();
        const Vector2f resolution = window.getRenderResolution();
        program.setUniform("iResolution", Vector3f(resolution.x, resolution.y, 0.0f), false);
        program.setUniformf("iTime", t, false);
        program.setUniformf("iTimeDelta",
                            static_cast<float>(static_cast<double>(timestamp.dt.asMicroseconds()) / 1000000.0), false);
        program.setUniformi("iFrame", static_cast<int>(timestamp.renderFrame), false);
        program.setUniform("model", Matrix4x4f::Identity(), false);
        program.setUniform("view", camera.getViewMatrix(), false);
        program.setUniformf("alpha", alpha.getValueInterpolated(t), false);
        program.setUniform("projection", projection(window.getRenderResolution()), false);

        // Each channel time is a fixed number that does not follow playback.
        static const float channelTimes[channelSlots] = {1.1f, 2.2f, 3.3f, 4.4f};
        program.setUniform1fv("iChannelTime", channelSlots, channelTimes, false);
        // Zeroed so slots without a channel stay 0 and each vec3's third component is 0: channels
        // of 512x256 and 1024x1024 give {512,256,0, 1024,1024,0, 0,0,0, 0,0,0}.
        float channelResolutions[channelSlots * 3] = {};
        for (std::size_t i = 0; i < channels.size() && i < static_cast<std::size_t>(channelSlots); ++i) {
            const Vector2f size = channels[i]->getResolutionf();
            channelResolutions[i * 3] = size.x;
            channelResolutions[i * 3 + 1] = size.y;
        }
        program.setUniform3fv("iChannelResolution", channelSlots, channelResolutions, false);
        // Every channel, including those past the fourth, gets sampler uniform i and texture unit
        // i.
        for (std::size_t i = 0; i < channels.size(); ++i) {
            program.setUniformi(channels[i]->getParameters().id, static_cast<int>(i), false);
            window.setActiveTextureUnit(static_cast<int>(i));
            channels[i]->bind();
        }
        if (!channels.empty()) {
            // The loop left the last channel's unit active; unit 0 is made active again
            // afterwards.
            window.setActiveTextureUnit(0);
        }
        // A fixed rate, not read from any audio.
        program.setUniformf("iSampleRate", 44100.0f, false);

        quad.render();
        PartRenderState::end();
    }

private:
    // Shared by destroy and create's failure path; it leaves created for the caller to set.
    void release()
    {
        camera.destroy();
        channels.clear();
        program.destroy();
        quad.destroy();
    }

    // Maps x 0..w, y 0..h and z 0.1..100 onto -1..1 (row by row, as the shader upload expects).
    static Matrix4x4f projection(const Vector2f& size)
    {
        Matrix4x4f matrix = Matrix4x4f::Identity();
        // For width 1920, x = 960 gives 960 × 2/1920 − 1 = 0, the centre; the −1 sits in element 3
        // because rows are stored one after another.
        matrix.m[0] = 2.0f / size.x;
        matrix.m[3] = -1.0f;
        matrix.m[5] = 2.0f / size.y;
        matrix.m[7] = -1.0f;
        // Depth: z = 0.1 gives (0.2 − 100.1)/99.9 = −1, and z = 100 gives (200 − 100.1)/99.9 = 1.
        matrix.m[10] = 2.0f / (100.0f - 0.1f);
        matrix.m[11] = -(100.0f + 0.1f) / (100.0f - 0.1f);
        return matrix;
    }

    ClearParam clearParam;
    DepthParam depthParam;
    BlendMode blendMode;
    ShaderParam shaderParam;
    ChannelParam channelParam;
    FloatKeyframes alpha;
    // Where the fragment shader is named, for the error of a uniform of another type.
    UString shaderField;
    UString demoFileName;
    bool created = false;
    ShaderProgram program;
    Vao quad;
    // Owned textures in binding order; index i is texture unit i and sampler uniform i.
    std::vector<std::unique_ptr<Texture>> channels;
    CameraTarget camera;
};

namespace reg_Shadertoy {

// Makes the "halix.shadertoy" type creatable through the factory and gives its reference text; it
// also sets the clear that parts use when they have no "clear" entry.
bool registerShadertoy()
{
    DemoPartFactory::instance().creators["halix.shadertoy"] =
        [](const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
           int priorityOffset) -> DemoPart* {
        return new Shadertoy(paths, partJson, jsonOrder, startOffset, priorityOffset);
    };
    defaultClearParam = ClearParam(ClearFlag::ColorDepth, RgbaColorfKeyframes(ColorGenerator::getColor(ColorRgb(0))));
    DemoPartReference::instance().meanings["halix.shadertoy"] = {
        "a fragment shader over the whole frame with Shadertoy's uniforms and image channels.",
        {
            {"alpha", "The shader's \"alpha\" uniform, a keyframed number (the sample shaders fade with it)."},
            {"channel", "Images (textures folder) bound as iChannel0, iChannel1, ... (iChannelResolution and "
                        "iChannelTime cover the first four); [] for none."},
        }};
    return true;
}

// Initialised during static initialisation, so the part is registered before any demo file is
// read.
static const bool registered_Shadertoy = registerShadertoy();

} // namespace reg_Shadertoy

} // namespace Halix
