#include <Halix/Tavorin/Scene/SceneParam.h>

#include <Halix/System/JsonReadRecorder.h>

#include <string>

namespace Halix {

SceneParam::SceneParam() = default;

SceneParam::SceneParam(const SceneParam& other) = default;

SceneParam& SceneParam::operator=(const SceneParam& other) = default;

SceneParam::~SceneParam() = default;

void SceneParam::importJson(const JsonPath& scene)
{
    camera = scene.readString("camera", false, "");
    lights.clear();
    // Noted as read also when absent, so that a misspelt "lights" is told which name it missed.
    const JsonReadRecorder::Scope noted(scene, "lights", false, "array of lights", [] { return std::string("[]"); },
                                        JsonReadRecorder::Shape::Array);
    for (const JsonPath& element : scene.readItems("lights").array) {
        if (!element.expectObject("")) {
            continue;
        }
        SceneLightParam light;
        light.importJson(element);
        lights.push_back(light);
    }
}

} // namespace Halix
