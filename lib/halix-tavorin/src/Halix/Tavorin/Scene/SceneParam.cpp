#include <Halix/Tavorin/Scene/SceneParam.h>

namespace Halix {

SceneParam::SceneParam() = default;

SceneParam::SceneParam(const SceneParam& other) = default;

SceneParam& SceneParam::operator=(const SceneParam& other) = default;

SceneParam::~SceneParam() = default;

void SceneParam::importJson(const JsonPath& scene)
{
    camera = scene.readString("camera", false, "");
    lights.clear();
    if (!scene.isArray("lights")) {
        return;
    }
    for (const JsonPath& element : scene.asArray("lights", -1, -1).array) {
        SceneLightParam light;
        light.importJson(element);
        lights.push_back(light);
    }
}

} // namespace Halix
