#pragma once

#include <Halix/Math/FloatKeyframes.h>
#include <Halix/Math/Range.h>
#include <Halix/Math/Vector3.h>
#include <Halix/Math/Vector3Keyframes.h>
#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/JsonPath.h>

#include <cstdint>

namespace Halix {

// Which camera class a camera description asks for; Unset lets the user pick (Target).
enum class CameraType : uint8_t { Unset = 0, Arcball = 1, Chase = 2, Fps = 3, Target = 4 };

enum class ProjectionType : uint8_t { Unset = 0, Orthographic = 1, Perspective = 2 };

// A camera description from a demo file: the camera class, the projection, animated position,
// target and up vector, the perspective field of view, the orthographic zoom, rotation and box,
// and the near and far planes. A plain copyable record; the cameras sample it at a demo time.
class HALIX_3D_API CameraParam {
public:
    CameraType type;
    ProjectionType projection;
    Vector3fKeyframes position;
    Vector3fKeyframes target;
    Vector3fKeyframes desiredUp;
    // Degrees, perspective only.
    FloatKeyframes fovY;
    Range<float> nearFar;
    // The orthographic box is used as given, without aspect correction.
    bool stretch;
    // Orthographic only: 2 shows everything twice as large; degrees counter-clockwise.
    FloatKeyframes zoom;
    FloatKeyframes rotation;
    // The orthographic box at zoom 1.
    float left;
    float right;
    float bottom;
    float top;

    // Unset type, perspective, position (0, 0, 10) looking at the origin with up (0, 1, 0), 60
    // degrees, near 0.1 and far 1000, zoom 1, no rotation, box (-1, 1, -1, 1), not stretched;
    // every track a one-key track.
    CameraParam();
    CameraParam(CameraType type, ProjectionType projection, const Vector3fKeyframes& position,
                const Vector3fKeyframes& target, const Vector3fKeyframes& desiredUp, const FloatKeyframes& fovY,
                const Range<float>& nearFar, bool stretch, const FloatKeyframes& zoom,
                const FloatKeyframes& rotation, float left, float right, float bottom, float top);

    // Reads a camera object ("type", "projection", "position", "target", "up", "fovY", "nearFar",
    // "zoom", "rotation", "bounds", "stretch"); a missing key keeps the value of `defaults`, and a
    // path without value gives `defaults` as a whole. A value that is present but not an object
    // fails with the JSON layer's "Expected object" error. "type" takes a name or its number,
    // "projection" a name; names are case-sensitive and an unknown one fails with
    // IllegalFormatException (component "halix-3d") listing the accepted names.
    static CameraParam parseObject(const JsonPath& camera, const CameraParam& defaults);

    // The object `name` of `params` read by parseObject; absent or JSON null gives `defaultValue`
    // (a required one fails with the JSON layer's "Cannot read required field").
    static CameraParam parseAttributeAsObject(const JsonPath& params, const UString& name, bool required,
                                              const CameraParam& defaultValue);

    // "{ type=Fps, projection=Perspective, position=..., ..., bounds=(-1, 1, -1, 1) }" on one line
    // (animated tracks use their own multi-line text, continued with `indent`).
    UString toString(const UString& indent) const;
};

} // namespace Halix
