#include <Halix/Tavorin/PostFx/PostProcessGraph.h>

#include <Halix/Gpu/Fbo.h>
#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Gpu/TextureParameters.h>
#include <Halix/Image/RgbaColorf.h>
#include <Halix/Render/PrimitiveType.h>
#include <Halix/Render/Render.h>
#include <Halix/Render/ShaderAttribute.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/Render/Vao.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/Logger.h>
#include <Halix/Tavorin/Beat/BeatClock.h>
#include <Halix/Tavorin/Settings/DemoFileCheck.h>
#include <Halix/Tavorin/Settings/DemoMemberCheck.h>
#include <Halix/Tavorin/Settings/DemoPaths.h>
#include <Halix/Tavorin/Settings/FileMember.h>
#include <Halix/Window/IWindowOpengl.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Halix {

struct PostProcessGraph::Node {
    UString name;
    std::vector<UString> inputs;
    float start = 0.0f;
    float end = -1.0f;
    // No fragment shader: the node always copies its first input.
    bool passthrough = true;
    FloatKeyframes alpha;
    std::vector<PostFxUniform> uniforms;
    // Built only when passthrough is false.
    std::unique_ptr<ShaderProgram> program;
    // iResolution as the shader declares it: vec2, or vec3 (z = 1) as a shader part's.
    bool resolutionVec3 = false;
    // Owned by the window's resource manager; given back by destroy().
    Fbo* fbo = nullptr;
};

namespace {

// Names the table and the passes use every frame, made once so that apply() allocates nothing.
struct Names {
    const UString demo{"demo"};
    const UString feedback{"feedback"};
    const UString iResolution{"iResolution"};
    const UString iChannel0{"iChannel0"};
    const UString iTime{"iTime"};
    const UString alpha{"alpha"};
    const UString uKick{"uKick"};
    const UString uKickRaw{"uKickRaw"};
    const UString uMid{"uMid"};
    const UString uHigh{"uHigh"};
    const UString uBeatPulse{"uBeatPulse"};
    const UString uBeatPhase{"uBeatPhase"};
    const UString uBarPhase{"uBarPhase"};
    const UString uBar{"uBar"};
    const UString uBeatInBar{"uBeatInBar"};
};

const Names& names()
{
    static const Names instance;
    return instance;
}

const char* const vertexShaderFile = "render/postfx/postfx.330.vert";
const char* const passthroughShaderFile = "render/postfx/passthrough.330.frag";
const char* const nodeFboPrefix = "postfx/node/";
const char* const feedbackFboId = "postfx/feedback";
const char* const outputFboIds[] = {"postfx/output", "postfx/output/other"};
const char* const quadId = "postfx/quad";

TextureParameters colorTextureParams()
{
    return TextureParameters("iChannel0", TexturePixelFormat::Rgb, MinFilter::Linear, MagFilter::Linear,
                             WrapStyle::ClampToEdge, WrapStyle::ClampToEdge, false);
}

// The frame the graph hands on is sampled as the scene's is: texel for texel.
TextureParameters outputTextureParams()
{
    return TextureParameters("iChannel0", TexturePixelFormat::Rgb, MinFilter::Nearest, MagFilter::Nearest,
                             WrapStyle::ClampToEdge, WrapStyle::ClampToEdge, false);
}

// A colour attachment like the scene's, cleared to transparent black so that nothing reads
// undefined memory before the first pass has drawn into it.
Fbo* createClearedFbo(IWindowOpengl& window, const UString& id,
                      const TextureParameters& params = colorTextureParams())
{
    Fbo* fbo = window.getResourceManager().createFbo(&window, id);
    fbo->createColorTexture(params, 0, 0);
    fbo->bind();
    fbo->applyViewport();
    Render::clearScreen(RgbaColorf(0.0f, 0.0f, 0.0f, 0.0f), true, false);
    fbo->unbind();
    return fbo;
}

// The uniforms every shader pass sets besides iResolution and the iChannels, with their GLSL types.
struct PassUniform {
    const char* name;
    const char* type;
};
const PassUniform passUniforms[] = {
    {"iTime", "float"},     {"alpha", "float"},      {"uKick", "float"},      {"uKickRaw", "float"},
    {"uMid", "float"},      {"uHigh", "float"},      {"uBeatPulse", "float"}, {"uBeatPhase", "float"},
    {"uBarPhase", "float"}, {"uBar", "int"},         {"uBeatInBar", "int"},
};

const char* const floatTypes[] = {"", "float", "vec2", "vec3", "vec4"};

// Whether a uniform declared as `declared` takes a value of the GLSL type `given`: booleans take
// any scalar or vector of their width, as the program's setters allow.
bool takes(const std::string& declared, const std::string& given)
{
    if (declared == given) {
        return true;
    }
    const std::size_t width = given.size() == 4 && given[0] == 'v' ? static_cast<std::size_t>(given[3] - '0') : 1;
    return width == 1 ? declared == "bool" : declared == "bvec" + std::to_string(width);
}

// Whether the shader's text declares `name` as a uniform. A uniform the shader declares but does not
// use is not active in the linked program, and setting it is harmless.
bool declaresInText(const std::string& source, const std::string& name)
{
    // Only an identifier can be declared (and only it is safe in the pattern).
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])) ||
        !std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; })) {
        return false;
    }
    const std::regex declaration("\\buniform\\b[^;]*\\b" + name + "\\b");
    return std::regex_search(source, declaration);
}

[[noreturn]] void throwUniformMistake(const std::string& message, const PostFxNodeParam& record)
{
    throw IllegalFormatException("halix-tavorin", message, __PRETTY_FUNCTION__, __FILE__, __LINE__,
                                 record.fileName.c_str());
}

// Reports a mistake through DemoFileCheck; false when it was only noted (a check goes on).
template <typename Check>
bool reported(Check check)
{
    try {
        check();
        return true;
    } catch (const IllegalFormatException& mistake) {
        DemoFileCheck::report(mistake);
        return false;
    }
}

// GLSL text without its comments, each replaced by a space.
std::string withoutComments(const std::string& source)
{
    static const std::regex comments("//[^\n]*|/\\*[\\s\\S]*?\\*/");
    return std::regex_replace(source, comments, " ");
}

// The names declared at the top level of `source` (comments taken out) with the storage qualifier
// `storage` ("in", "out"): "in vec2 vUv;", "smooth in vec3 a, b[2];". A function's parameters end
// in ")" or ",", never ";", and are not matched.
std::vector<std::string> declaredNames(const std::string& source, const char* storage)
{
    const std::regex declaration(std::string("\\b") + storage +
                                 "\\s+(?:(?:lowp|mediump|highp)\\s+)?\\w+\\s+([\\w\\s,\\[\\]]+);");
    std::vector<std::string> names;
    for (std::sregex_iterator found(source.begin(), source.end(), declaration), end; found != end; ++found) {
        std::istringstream list((*found)[1].str());
        for (std::string name; std::getline(list, name, ',');) {
            const std::size_t first = name.find_first_not_of(" \t\r\n");
            if (first != std::string::npos) {
                name = name.substr(first, name.find_first_of(" \t\r\n[", first) - first);
                names.push_back(name);
            }
        }
    }
    return names;
}

bool readsFeedback(const PostFxParam& param)
{
    for (const PostFxNodeParam& node : param.nodes) {
        for (const UString& input : node.inputs) {
            if (input == names().feedback) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

PostProcessGraph::PostProcessGraph() : quad(std::make_unique<Vao>(quadId)), passthroughProgram(std::make_unique<ShaderProgram>())
{
}

PostProcessGraph::~PostProcessGraph()
{
    destroy();
}

void PostProcessGraph::swap(PostProcessGraph& other)
{
    std::swap(created, other.created);
    std::swap(window, other.window);
    nodes.swap(other.nodes);
    std::swap(outputName, other.outputName);
    quad.swap(other.quad);
    passthroughProgram.swap(other.passthroughProgram);
    std::swap(feedbackFbo, other.feedbackFbo);
    std::swap(outputFbos, other.outputFbos);
    std::swap(outputIndex, other.outputIndex);
    textureTable.swap(other.textureTable);
    channelUniformNames.swap(other.channelUniformNames);
}

bool PostProcessGraph::isCreated() const
{
    return created;
}

bool PostProcessGraph::isActive(float start, float end, float time)
{
    return !(end > start) || (start <= time && time <= end);
}

std::vector<std::size_t> PostProcessGraph::dependencyOrder(const std::vector<PostFxNodeParam>& params)
{
    const auto namesANode = [&params](const UString& input) {
        return std::any_of(params.begin(), params.end(),
                           [&input](const PostFxNodeParam& node) { return node.name == input; });
    };
    std::vector<std::size_t> pending(params.size());
    for (std::size_t i = 0; i < pending.size(); ++i) {
        pending[i] = i;
    }
    std::vector<const UString*> available{&names().demo, &names().feedback};
    const auto isAvailable = [&available](const UString& input) {
        return std::any_of(available.begin(), available.end(), [&input](const UString* name) { return *name == input; });
    };
    std::vector<std::size_t> ordered;
    ordered.reserve(params.size());
    while (!pending.empty()) {
        bool placed = false;
        for (auto it = pending.begin(); it != pending.end();) {
            const PostFxNodeParam& node = params[*it];
            const bool ready = std::all_of(node.inputs.begin(), node.inputs.end(), [&](const UString& input) {
                return !namesANode(input) || isAvailable(input);
            });
            if (ready) {
                ordered.push_back(*it);
                available.push_back(&node.name);
                it = pending.erase(it);
                placed = true;
            } else {
                ++it;
            }
        }
        if (!placed) {
            // A cycle (or a node naming itself): the rest run last, in list order.
            ordered.insert(ordered.end(), pending.begin(), pending.end());
            break;
        }
    }
    return ordered;
}

void PostProcessGraph::create(IWindowOpengl& targetWindow, const PostFxParam& param, const DemoPaths* paths)
{
    if (created) {
        destroy();
    }
    if (param.nodes.empty() || param.output.isEmpty()) {
        // Without nodes (none given, or "nodes" of another kind) an output naming no buffer is
        // still a mistake of the file.
        if (!param.output.isEmpty()) {
            checkBufferNames(param);
        }
        return;
    }
    try {
        build(targetWindow, param, paths);
    } catch (...) {
        destroy();
        throw;
    }
    created = true;
}

void PostProcessGraph::checkBufferNames(const PostFxParam& param)
{
    // A name that found no buffer used to read the scene image (or, for the output, to turn
    // post-processing off) without a word: a typing mistake gave a wrong picture.
    std::vector<UString> buffers{names().demo, names().feedback};
    for (const PostFxNodeParam& node : param.nodes) {
        buffers.push_back(node.name);
    }
    const auto check = [&buffers, &param](const UString& name, const UString& path) {
        if (std::find(buffers.begin(), buffers.end(), name) != buffers.end() ||
            std::find(param.refusedNodes.begin(), param.refusedNodes.end(), name) != param.refusedNodes.end()) {
            return;
        }
        std::string known;
        for (const UString& buffer : buffers) {
            known += (known.empty() ? "\"" : ", \"") + std::string(buffer.c_str()) + "\"";
        }
        DemoFileCheck::report(IllegalFormatException(
            "halix-tavorin",
            "Unknown buffer \"" + std::string(name.c_str()) + "\" in field \"" + path.c_str() +
                "\"! The buffers are " + known + ".",
            __PRETTY_FUNCTION__, __FILE__, __LINE__, param.fileName.c_str()));
    };
    for (const PostFxNodeParam& node : param.nodes) {
        for (std::size_t i = 0; i < node.inputs.size() && i < node.inputPaths.size(); ++i) {
            check(node.inputs[i], node.inputPaths[i]);
        }
    }
    if (!param.path.isEmpty()) {
        check(param.output, param.path + ".output");
    }
}

void PostProcessGraph::build(IWindowOpengl& targetWindow, const PostFxParam& param, const DemoPaths* paths)
{
    checkBufferNames(param);
    window = &targetWindow;
    outputName = param.output;

    static const float positions[] = {-1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f, 0.0f};
    static const float uvs[] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    static const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
    quad->create(PrimitiveType::Triangles);
    quad->appendDataf(ShaderAttribute::Position, positions, 4, 3);
    quad->appendDataf(ShaderAttribute::Uv, uvs, 4, 2);
    quad->appendIndices(indices, 6);
    quad->applyAppendedData(GL_STATIC_DRAW);
    quad->bind();

    const UString engineShaders = paths != nullptr ? paths->pathShadersHalix() : UString();
    const UString demoShaders = paths != nullptr ? paths->pathShaders() : UString();
    const UString vertexShader = engineShaders + vertexShaderFile;
    passthroughProgram->createFromFiles(vertexShader, engineShaders + passthroughShaderFile, true);
    passthroughProgram->linkProgram();

    const bool feedbackNeeded = readsFeedback(param);
    std::size_t mostInputs = 0;
    const std::vector<std::size_t> order = dependencyOrder(param.nodes);
    nodes.reserve(order.size());
    for (const std::size_t index : order) {
        const PostFxNodeParam& record = param.nodes[index];
        nodes.emplace_back();
        Node& node = nodes.back();
        node.name = record.name;
        node.inputs = record.inputs;
        node.start = record.start;
        node.end = record.end;
        node.alpha = record.alpha;
        node.uniforms = record.uniforms;
        node.passthrough = record.frag.isEmpty();
        node.fbo = createClearedFbo(targetWindow, nodeFboPrefix + node.name);
        if (!node.passthrough) {
            node.program = std::make_unique<ShaderProgram>();
            // A graph not read from a demo file (no path) has no member to name.
            const FileMember frag =
                record.path.isEmpty() ? FileMember() : FileMember(record.path + ".frag", record.fileName);
            frag.use([&] {
                node.program->createFromFiles(vertexShader, demoShaders + record.frag, true);
                node.program->linkProgram();
            });
            checkUniforms(record, node);
            checkInputs(record, node);
        }
        mostInputs = std::max(mostInputs, node.inputs.size());
    }
    if (feedbackNeeded) {
        feedbackFbo = createClearedFbo(targetWindow, feedbackFboId);
    }
    for (size_t i = 0; i < 2; ++i) {
        outputFbos[i] = createClearedFbo(targetWindow, outputFboIds[i], outputTextureParams());
    }
    outputIndex = 0;

    textureTable.reserve(nodes.size() + 2);
    channelUniformNames.reserve(mostInputs);
    for (std::size_t i = 0; i < mostInputs; ++i) {
        channelUniformNames.emplace_back(("iChannel" + std::to_string(i)).c_str());
    }
}

void PostProcessGraph::checkInputs(const PostFxNodeParam& record, const Node& node)
{
    // A driver may link a fragment shader that reads an input the vertex shader does not write, and
    // draw with it 0: the pass would give black without a word.
    const std::string fragment = withoutComments(node.program->getFragmentSource());
    const std::vector<std::string> written = declaredNames(withoutComments(node.program->getVertexSource()), "out");
    for (const std::string& input : declaredNames(fragment, "in")) {
        const std::regex use("\\b" + input + "\\b");
        const auto uses = std::distance(std::sregex_iterator(fragment.begin(), fragment.end(), use),
                                        std::sregex_iterator());
        if (uses < 2 || std::find(written.begin(), written.end(), input) != written.end()) {
            continue;
        }
        std::string writtenText;
        for (const std::string& name : written) {
            writtenText += (writtenText.empty() ? "" : ", ") + name;
        }
        reported([&] {
            throwUniformMistake("Input \"" + input + "\" of post-processing node \"" + record.name.c_str() + "\"" +
                                    FileMember(record.path + ".frag", record.fileName).fieldText() +
                                    " is written by no vertex shader! The pass's vertex shader " +
                                    node.program->getVertexFileName().c_str() + " writes " +
                                    (writtenText.empty() ? std::string("none") : writtenText) + ".",
                                record);
        });
    }
}

void PostProcessGraph::checkUniforms(const PostFxNodeParam& record, Node& node)
{
    std::map<std::string, std::string> declared;
    for (const ShaderProgram::UniformValue& uniform : node.program->describeUniforms()) {
        std::string name = uniform.name;
        if (name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0) {
            name.resize(name.size() - 3);
        }
        declared[name] = uniform.type;
    }
    const std::string shader = node.program->getFragmentFileName().c_str();
    const std::string nodeText = "post-processing node \"" + std::string(record.name.c_str()) + "\"" +
                                 FileMember(record.path + ".frag", record.fileName).fieldText();

    const auto resolution = declared.find("iResolution");
    if (resolution != declared.end()) {
        node.resolutionVec3 = resolution->second == "vec3";
        reported([&] {
            if (resolution->second != "vec2" && resolution->second != "vec3") {
                throwUniformMistake("Uniform \"iResolution\" of " + nodeText + " is declared " + resolution->second +
                                        " by the shader " + shader +
                                        "! It is set as vec2, or as vec3 with z = 1.",
                                    record);
            }
        });
    }
    for (const PassUniform& uniform : passUniforms) {
        const auto found = declared.find(uniform.name);
        reported([&] {
            if (found != declared.end() && !takes(found->second, uniform.type)) {
                throwUniformMistake("Uniform \"" + std::string(uniform.name) + "\" of " + nodeText +
                                        " is declared " + found->second + " by the shader " + shader +
                                        "! It is set as " + uniform.type + ".",
                                    record);
            }
        });
    }

    // The uniforms the file gives: each must be one the shader declares, of the type its numbers make.
    const auto setByThePass = [](const std::string& name) {
        return name == "iResolution" || name.rfind("iChannel", 0) == 0 ||
               std::any_of(std::begin(passUniforms), std::end(passUniforms),
                           [&name](const PassUniform& uniform) { return name == uniform.name; });
    };
    std::vector<PostFxUniform> kept;
    for (const PostFxUniform& uniform : record.uniforms) {
        const std::string name = uniform.name.c_str();
        const std::string field =
            "Uniform \"" + name + "\" in field \"" + record.path.c_str() + ".uniforms." + name + "\"";
        const std::size_t count = uniform.values.size();
        const auto found = declared.find(name);
        const bool valid = reported([&] {
            if (count < 1 || count > 4) {
                throwUniformMistake(field + " gives " + std::to_string(count) +
                                        " numbers! A uniform takes 1 to 4 (float to vec4).",
                                    record);
            }
            if (found == declared.end()) {
                if (declaresInText(node.program->getFragmentSource(), name)) {
                    return;
                }
                std::string names;
                for (const auto& entry : declared) {
                    if (!setByThePass(entry.first)) {
                        names += (names.empty() ? "\"" : ", \"") + entry.first + "\"";
                    }
                }
                throwUniformMistake(field + " is not declared by the shader " + shader + "! " +
                                        (names.empty() ? std::string("It declares none but the ones every pass sets.")
                                                       : "It declares " + names + "."),
                                    record);
            }
            if (!takes(found->second, floatTypes[count])) {
                throwUniformMistake(field + " is declared " + found->second + " by the shader " + shader +
                                        ", but the field gives " + floatTypes[count] + " (" + std::to_string(count) +
                                        (count == 1 ? " number)!" : " numbers)!"),
                                    record);
            }
        });
        if (valid) {
            kept.push_back(uniform);
        }
    }

    // A uniform the shader uses that neither the pass nor the file sets stays 0 in silence: a
    // "uBeatPluse" for "uBeatPulse" is told with the nearest name that is set.
    std::vector<std::string> setNames = {"iResolution"};
    for (const PassUniform& uniform : passUniforms) {
        setNames.emplace_back(uniform.name);
    }
    for (const PostFxUniform& uniform : record.uniforms) {
        setNames.emplace_back(uniform.name.c_str());
    }
    // Uniforms of another kind were told as a mistake: each uniform they left unset is that mistake.
    for (const auto& entry : declared) {
        const std::string& name = entry.first;
        if (setByThePass(name) || std::find(setNames.begin(), setNames.end(), name) != setNames.end() ||
            record.uniformsRefused) {
            continue;
        }
        const std::string nearest = DemoMemberCheck::nearestName(name, setNames);
        LOG_WARNING("halix-tavorin", "\"" << record.fileName.c_str() << "\": uniform \"" << name << "\" of the shader "
                                          << shader << " (" << nodeText << ") is set by nothing and stays 0; the "
                                          << "nearest name the pass sets is \"" << nearest << "\"");
    }
    node.uniforms = std::move(kept);
}

void PostProcessGraph::setTexture(const UString& name, Texture* texture)
{
    for (TextureEntry& entry : textureTable) {
        if (*entry.name == name) {
            entry.texture = texture;
            return;
        }
    }
    // Never beyond the capacity reserved in create(): one entry per node plus "demo" and
    // "feedback".
    textureTable.push_back(TextureEntry{&name, texture});
}

Texture* PostProcessGraph::findTexture(const UString& name) const
{
    for (const TextureEntry& entry : textureTable) {
        if (*entry.name == name) {
            return entry.texture;
        }
    }
    for (const TextureEntry& entry : textureTable) {
        if (*entry.name == names().demo) {
            return entry.texture;
        }
    }
    return nullptr;
}

void PostProcessGraph::copyPass(IWindowOpengl& target, const Vector2f& resolution, Texture* source)
{
    passthroughProgram->useProgram();
    passthroughProgram->setUniformf(names().iResolution, resolution.x, resolution.y, false);
    passthroughProgram->setUniformi(names().iChannel0, 0, false);
    target.setActiveTextureUnit(0);
    if (source != nullptr) {
        source->bind();
    }
    quad->render();
}

void PostProcessGraph::shaderPass(IWindowOpengl& target, const Vector2f& resolution, Node& node, float time)
{
    const Names& n = names();
    const BeatState& beat = BeatClock::instance().state();
    ShaderProgram& program = *node.program;
    program.useProgram();
    if (node.resolutionVec3) {
        program.setUniformf(n.iResolution, resolution.x, resolution.y, 1.0f, false);
    } else {
        program.setUniformf(n.iResolution, resolution.x, resolution.y, false);
    }
    program.setUniformf(n.iTime, time, false);
    program.setUniformf(n.alpha, node.alpha.getValueInterpolated(time), false);
    program.setUniformf(n.uKick, beat.kickFollow, false);
    program.setUniformf(n.uKickRaw, beat.kick, false);
    program.setUniformf(n.uMid, beat.mid, false);
    program.setUniformf(n.uHigh, beat.high, false);
    program.setUniformf(n.uBeatPulse, beat.pulse, false);
    program.setUniformf(n.uBeatPhase, beat.phase, false);
    program.setUniformf(n.uBarPhase, beat.barPhase, false);
    program.setUniformi(n.uBar, beat.bar, false);
    program.setUniformi(n.uBeatInBar, beat.beatInBar, false);
    for (const PostFxUniform& uniform : node.uniforms) {
        const std::vector<float>& v = uniform.values;
        switch (v.size()) {
        case 1:
            program.setUniformf(uniform.name, v[0], false);
            break;
        case 2:
            program.setUniformf(uniform.name, v[0], v[1], false);
            break;
        case 3:
            program.setUniformf(uniform.name, v[0], v[1], v[2], false);
            break;
        case 4:
            program.setUniformf(uniform.name, v[0], v[1], v[2], v[3], false);
            break;
        default:
            // Refused when the graph was built.
            break;
        }
    }
    for (std::size_t i = 0; i < node.inputs.size(); ++i) {
        const int unit = static_cast<int>(i);
        program.setUniformi(channelUniformNames[i], unit, false);
        target.setActiveTextureUnit(unit);
        if (Texture* texture = findTexture(node.inputs[i])) {
            texture->bind();
        }
    }
    target.setActiveTextureUnit(0);
    quad->render();
}

Fbo& PostProcessGraph::apply(IWindowOpengl& target, Fbo& sceneFbo, float time)
{
    if (!created) {
        return sceneFbo;
    }
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    const Vector2f resolution = target.getRenderResolution();
    Texture* const sceneTexture = sceneFbo.getColorReadTexture(0, 0);
    textureTable.clear();
    setTexture(names().demo, sceneTexture);
    if (feedbackFbo != nullptr) {
        setTexture(names().feedback, feedbackFbo->getColorReadTexture(0, 0));
    }

    for (Node& node : nodes) {
        node.fbo->bind();
        node.fbo->applyViewport();
        if (node.passthrough || !isActive(node.start, node.end, time)) {
            copyPass(target, resolution, findTexture(node.inputs.empty() ? names().demo : node.inputs.front()));
        } else {
            shaderPass(target, resolution, node, time);
        }
        node.fbo->unbind();
        setTexture(node.name, node.fbo->getColorReadTexture(0, 0));
    }

    // The result goes to a buffer of its own: the scene buffer keeps what the parts drew, which
    // the next frame's parts draw over (a part that does not clear). Written back into the scene,
    // the result would be the next frame's "demo" input, and a pass would feed on its own output.
    Texture* const result = findTexture(outputName);
    if (result != sceneTexture) {
        // Each frame goes to the other output buffer, so the last one stays as it was while this
        // one is drawn (a read-back of it need not hold up the drawing).
        outputIndex = 1 - outputIndex;
        Fbo* const output = outputFbos[outputIndex];
        output->bind();
        output->applyViewport();
        copyPass(target, resolution, result);
        output->unbind();
    }
    if (feedbackFbo != nullptr) {
        feedbackFbo->bind();
        feedbackFbo->applyViewport();
        copyPass(target, resolution, result);
        feedbackFbo->unbind();
    }
    return getFrame(sceneFbo);
}

Fbo& PostProcessGraph::getFrame(Fbo& sceneFbo) const
{
    // An output that names no node reads the scene, as findTexture does.
    const bool namesABuffer = outputName == names().feedback ||
                              std::any_of(nodes.begin(), nodes.end(),
                                          [this](const Node& node) { return node.name == outputName; });
    return created && namesABuffer ? *outputFbos[outputIndex] : sceneFbo;
}

bool PostProcessGraph::keepsFrameThroughNextApply(Fbo& sceneFbo) const
{
    return &getFrame(sceneFbo) != &sceneFbo;
}

void PostProcessGraph::onResize()
{
    for (Node& node : nodes) {
        if (node.fbo != nullptr) {
            node.fbo->onResize();
        }
    }
    if (feedbackFbo != nullptr) {
        feedbackFbo->onResize();
    }
    for (Fbo* output : outputFbos) {
        if (output != nullptr) {
            output->onResize();
        }
    }
}

void PostProcessGraph::destroy()
{
    if (window != nullptr) {
        ResourceManager& resources = window->getResourceManager();
        for (Node& node : nodes) {
            if (node.fbo != nullptr) {
                resources.destroyFbo(node.fbo);
                node.fbo = nullptr;
            }
        }
        if (feedbackFbo != nullptr) {
            resources.destroyFbo(feedbackFbo);
            feedbackFbo = nullptr;
        }
        for (Fbo*& output : outputFbos) {
            if (output != nullptr) {
                resources.destroyFbo(output);
                output = nullptr;
            }
        }
    }
    nodes.clear();
    textureTable.clear();
    channelUniformNames.clear();
    if (quad->isCreated()) {
        quad->destroy();
    }
    passthroughProgram->destroy();
    outputName = UString();
    window = nullptr;
    created = false;
}

} // namespace Halix
