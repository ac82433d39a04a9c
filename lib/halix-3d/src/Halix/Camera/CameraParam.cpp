#include <Halix/Camera/CameraParam.h>

#include <Halix/System/Exceptions.h>

#include <vector>

namespace Halix {

namespace {

const char* const cameraTypeNames[] = {"Arcball", "Chase", "Fps", "Target"};
const char* const projectionNames[] = {"Orthographic", "Perspective"};

[[noreturn]] void failName(const JsonPath& camera, const char* key, const UString& value,
                           const char* const* names, int count)
{
    UString message = "Unknown value \"" + value + "\" at \"" + camera.currentPath + "." + key +
                      "\"! Allowed values: ";
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            message.append(", ");
        }
        message.append(names[i]);
    }
    throw IllegalFormatException("halix-3d", message.c_str(), __PRETTY_FUNCTION__, __FILE__, __LINE__,
                                 camera.fileName.c_str());
}

// The 1-based position of the name in `names`; a name that is not listed fails.
int readName(const JsonPath& camera, const char* key, const char* const* names, int count)
{
    const UString value = camera.readString(key, false, "");
    for (int i = 0; i < count; ++i) {
        if (value == names[i]) {
            return i + 1;
        }
    }
    failName(camera, key, value, names, count);
}

CameraType readCameraType(const JsonPath& camera, CameraType fallback)
{
    if (camera.isString("type")) {
        return static_cast<CameraType>(readName(camera, "type", cameraTypeNames, 4));
    }
    if (camera.isNumber("type")) {
        const int number = camera.readNumberi("type", false, 0);
        if (number < 0 || number > 4) {
            UString value;
            value.append2(number);
            failName(camera, "type", value, cameraTypeNames, 4);
        }
        return static_cast<CameraType>(number);
    }
    return fallback;
}

} // namespace

CameraParam::CameraParam()
    : type(CameraType::Unset)
    , projection(ProjectionType::Perspective)
    , position(Vector3f(0.0f, 0.0f, 10.0f))
    , target(Vector3f(0.0f, 0.0f, 0.0f))
    , desiredUp(Vector3f(0.0f, 1.0f, 0.0f))
    , fovY(60.0f)
    , nearFar(0.1f, 1000.0f)
    , stretch(false)
    , zoom(1.0f)
    , rotation(0.0f)
    , left(-1.0f)
    , right(1.0f)
    , bottom(-1.0f)
    , top(1.0f)
{
}

CameraParam CameraParam::parseObject(const JsonPath& camera, const CameraParam& defaults)
{
    if (camera.value == nullptr) {
        return defaults;
    }
    camera.asObject("");

    CameraParam param = defaults;
    param.type = readCameraType(camera, defaults.type);
    if (camera.isString("projection")) {
        param.projection = static_cast<ProjectionType>(readName(camera, "projection", projectionNames, 2));
    }
    param.position = camera.readVector3fKeyframes("position", false, defaults.position);
    param.target = camera.readVector3fKeyframes("target", false, defaults.target);
    param.desiredUp = camera.readVector3fKeyframes("up", false, defaults.desiredUp);
    param.fovY = camera.readFloatKeyframes("fovY", false, defaults.fovY);
    param.nearFar = camera.readRangef("nearFar", false, defaults.nearFar);
    param.zoom = camera.readFloatKeyframes("zoom", false, defaults.zoom);
    param.rotation = camera.readFloatKeyframes("rotation", false, defaults.rotation);
    param.stretch = camera.readBool("stretch", false, defaults.stretch);

    const std::vector<float> bounds = camera.readNumberfArray("bounds", false, {});
    if (!bounds.empty()) {
        if (bounds.size() != 4) {
            throw IllegalFormatException("halix-3d",
                                         ("Invalid type of values in field \"" + camera.currentPath +
                                          ".bounds\"! bounds array must contain 4 float values.")
                                             .c_str(),
                                         __PRETTY_FUNCTION__, __FILE__, __LINE__, camera.fileName.c_str());
        }
        param.left = bounds[0];
        param.right = bounds[1];
        param.bottom = bounds[2];
        param.top = bounds[3];
    }
    return param;
}

} // namespace Halix
