/*
 * Camera settings read from JSON and printed for diagnostics. parseObject starts from a given
 * default CameraParam and overrides each member present in the object, so a partial object changes
 * only what it names. parseAttributeAsObject first finds the named object. The name tables map
 * JSON names to enum numbers, and typeName and projectionName map them back for toString.
 */
#include <Halix/Camera/CameraParam.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/JsonReadRecorder.h>

#include "Halix/Param/ParamReader.h"

#include <vector>

namespace Halix {

namespace {

// The numbers are the enum values; typeName's array lists the same names at the same indices.
const ParamReader::Entry cameraTypeNames[] = {{"Arcball", 1}, {"Chase", 2}, {"Fps", 3}, {"Target", 4}};
const ParamReader::Entry projectionNames[] = {{"Orthographic", 1}, {"Perspective", 2}};

// A name, or a number 0..4 where 0 (unset) has no name.
CameraType readCameraType(const JsonPath& camera, CameraType fallback)
{
    // Only a number equal to 0 is taken here; other numbers and names go through the table.
    if (camera.isNumber("type") && camera.readNumberd("type", false, -1.0) == 0.0) {
        return CameraType::Unset;
    }
    int value = static_cast<int>(fallback);
    // When ParamReader::read returns false, the fallback type stays.
    return ParamReader::read(camera, "type", cameraTypeNames, true, value) ? static_cast<CameraType>(value)
                                                                          : fallback;
}

const char* typeName(CameraType type)
{
    static const char* const names[] = {"Unset", "Arcball", "Chase", "Fps", "Target"};
    const auto index = static_cast<unsigned>(type);
    // The cast to unsigned sends any value outside 0..4, negative ones included, to "Unknown
    // value".
    return index < 5 ? names[index] : "Unknown value";
}

const char* projectionName(ProjectionType projection)
{
    static const char* const names[] = {"Unset", "Orthographic", "Perspective"};
    const auto index = static_cast<unsigned>(projection);
    return index < 3 ? names[index] : "Unknown value";
}

} // namespace

// By default this is a perspective camera at (0, 0, 10) looking at the origin, with +y up and a 60
// degree field; the orthographic box is -1..1 on both axes at zoom 1.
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

CameraParam::CameraParam(CameraType type, ProjectionType projection, const Vector3fKeyframes& position,
                         const Vector3fKeyframes& target, const Vector3fKeyframes& desiredUp,
                         const FloatKeyframes& fovY, const Range<float>& nearFar, bool stretch,
                         const FloatKeyframes& zoom, const FloatKeyframes& rotation, float left, float right,
                         float bottom, float top)
    : type(type)
    , projection(projection)
    , position(position)
    , target(target)
    , desiredUp(desiredUp)
    , fovY(fovY)
    , nearFar(nearFar)
    , stretch(stretch)
    , zoom(zoom)
    , rotation(rotation)
    , left(left)
    , right(right)
    , bottom(bottom)
    , top(top)
{
}

CameraParam CameraParam::parseAttributeAsObject(const JsonPath& params, const UString& name, bool required,
                                                const CameraParam& defaultValue)
{
    JsonPath camera;
    // When the object is absent and not required, the default is returned whole.
    if (!ParamReader::findObject(params, name, required, camera)) {
        return defaultValue;
    }
    return parseObject(camera, defaultValue);
}

UString CameraParam::toString(const UString& indent) const
{
    UString text = UString("{ type=") + typeName(type) + ", projection=" + projectionName(projection) +
                   ", position=" + ParamReader::describe(position, indent) + ", target=" + ParamReader::describe(target, indent) +
                   ", up=" + ParamReader::describe(desiredUp, indent) + ", fovY=" + fovY.toString(indent) + ", nearFar=(";
    text.append2(nearFar.first);
    text.append(", ");
    text.append2(nearFar.second);
    text.append(UString("), stretch=") + (stretch ? "true" : "false") + ", zoom=" + zoom.toString(indent) +
                ", rotation=" + rotation.toString(indent) + ", bounds=(");
    // Printed in the same order in which the bounds array is read.
    const float box[] = {left, right, bottom, top};
    for (int i = 0; i < 4; ++i) {
        text.append(i > 0 ? ", " : "");
        text.append2(box[i]);
    }
    text.append(") }");
    return text;
}

CameraParam CameraParam::parseObject(const JsonPath& camera, const CameraParam& defaults)
{
    const JsonReadRecorder::Scope noted(
        camera, "", false, "object", [] { return std::string("{}"); }, JsonReadRecorder::Shape::Object);
    // A JSON null member gives the defaults unchanged.
    if (camera.value == nullptr) {
        return defaults;
    }
    camera.asObject("");

    CameraParam param = defaults;
    param.type = readCameraType(camera, defaults.type);
    {
        int projection = static_cast<int>(defaults.projection);
        // Noted here because a projection that is no name is skipped without being read.
        const JsonReadRecorder::Scope noted(
            camera, "projection", false, [] { return ParamReader::namesKind(projectionNames, 2); },
            [&] { return "\"" + std::string(projectionName(defaults.projection)) + "\""; });
        if (camera.isString("projection") &&
            ParamReader::read(camera, "projection", projectionNames, false, projection)) {
            param.projection = static_cast<ProjectionType>(projection);
        } else {
            // One of another kind (2 for "Perspective") keeps the default, told as every value of
            // another kind is.
            camera.readString("projection", false, projectionName(defaults.projection));
        }
    }
    param.position = camera.readVector3fKeyframes("position", false, defaults.position);
    param.target = camera.readVector3fKeyframes("target", false, defaults.target);
    // The JSON key is "up", while the member is desiredUp.
    param.desiredUp = camera.readVector3fKeyframes("up", false, defaults.desiredUp);
    param.fovY = camera.readFloatKeyframes("fovY", false, defaults.fovY);
    param.nearFar = camera.readRangef("nearFar", false, defaults.nearFar);
    param.zoom = camera.readFloatKeyframes("zoom", false, defaults.zoom);
    param.rotation = camera.readFloatKeyframes("rotation", false, defaults.rotation);
    param.stretch = camera.readBool("stretch", false, defaults.stretch);

    // The default is an empty list, so an absent bounds member lands in the same case as an empty
    // array.
    const std::vector<float> bounds = camera.readNumberfArray("bounds", false, {});
    // An empty array keeps the default box, and any length other than 4 throws. The order is left,
    // right, bottom, top: [-2, 2, -1, 1] gives a box 4 wide and 2 high.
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
