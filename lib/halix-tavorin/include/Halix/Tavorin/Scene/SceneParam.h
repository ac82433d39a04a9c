#pragma once

#include <Halix/System/JsonPath.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/Scene/SceneLightParam.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <vector>

namespace Halix {

// One named scene of the demo file's "scenes" section (the name is its key there): the camera it
// views through, by name, and its lights.
class HALIX_TAVORIN_API SceneParam {
public:
    UString camera;
    std::vector<SceneLightParam> lights;

    SceneParam();
    SceneParam(const SceneParam& other);
    SceneParam& operator=(const SceneParam& other);
    ~SceneParam();

    // Reads one member of "scenes", replacing both fields: "camera" ("" when missing or not a
    // string) and one light per element of "lights" in array order; a "lights" that is missing or
    // not an array gives no lights, silently.
    void importJson(const JsonPath& scene);
};

} // namespace Halix
