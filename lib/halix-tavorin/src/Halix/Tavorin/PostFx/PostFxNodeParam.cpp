#include <Halix/Tavorin/PostFx/PostFxNodeParam.h>

#include <Halix/System/JsonReadRecorder.h>
#include <Halix/System/Logger.h>

#include <string>

namespace Halix {

namespace {

const UString defaultInput("demo");

} // namespace

PostFxNodeParam::PostFxNodeParam() : start(0.0f), end(-1.0f), alpha(1.0f), uniformsRefused(false) {}

PostFxNodeParam::PostFxNodeParam(const PostFxNodeParam& other) = default;

PostFxNodeParam& PostFxNodeParam::operator=(const PostFxNodeParam& other) = default;

PostFxNodeParam::~PostFxNodeParam() = default;

void PostFxNodeParam::importJson(const JsonPath& node, const UString& nodeName)
{
    name = nodeName;
    path = node.currentPath;
    fileName = node.fileName;
    frag = node.readString("frag", false, "");

    inputs.clear();
    // "in" and "uniforms" are noted as read also when absent, so that a misspelt one is told which
    // name it missed.
    const JsonReadRecorder::Scope notedInputs(node, "in", false, "input names", [] { return std::string("[]"); },
                                              JsonReadRecorder::Shape::Array);
    inputPaths.clear();
    if (node.isArray("in")) {
        for (const JsonPath& element : node.asArray("in", -1, -1).array) {
            inputs.push_back(element.readString("", false, defaultInput));
            inputPaths.push_back(element.currentPath);
        }
    } else if (node.isString("in") || node.isNull("in")) {
        // null is kept as the one input "demo" that files in use rely on.
        inputs.push_back(node.readString("in", false, defaultInput));
        inputPaths.push_back(node.currentPath + ".in");
    } else if (node.isDefined("in")) {
        // Another kind names no input: the default, none, as when "in" is left out.
        const JSONValue* found = node.readValue("in", false);
        const char* kind = found->IsNumber() ? "a number" : found->IsBool() ? "a boolean" : "an object";
        LOG_WARNING("halix-tavorin", "\"" << node.fileName.c_str() << "\": " << node.currentPath.c_str() << ".in is "
                                           << kind << ", expected a string or an array of strings; using the "
                                                      "default []");
    }

    start = node.readNumberf("start", false, 0.0f);
    end = node.readNumberf("end", false, -1.0f);
    alpha = node.readFloatKeyframes("alpha", false, FloatKeyframes(1.0f));

    uniforms.clear();
    const JsonReadRecorder::Scope notedUniforms(node, "uniforms", false, "uniforms", [] { return std::string("{}"); },
                                                JsonReadRecorder::Shape::Object);
    uniformsRefused = false;
    if (!node.expectObject("uniforms")) {
        uniformsRefused = node.isDefined("uniforms") && !node.isNull("uniforms");
        return;
    }
    const JsonPath uniformsPath = node.getAttribute("uniforms", false);
    for (const auto& member : uniformsPath.asObject("")) {
        PostFxUniform uniform;
        // Read by its name, so that failures name the member as everywhere else: a key holding an
        // unpaired surrogate is not found by its text and reads 0.
        uniform.name = JsonPath::toUString(member.first);
        if (uniformsPath.isArray(uniform.name)) {
            uniform.values = uniformsPath.readNumberfArray(uniform.name, false, {});
        } else {
            uniform.values.push_back(uniformsPath.readNumberf(uniform.name, false, 0.0f));
        }
        uniforms.push_back(uniform);
    }
}

} // namespace Halix
