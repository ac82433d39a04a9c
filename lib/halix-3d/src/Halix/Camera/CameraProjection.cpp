/*
 * The lens part of a camera. set copies the perspective or orthographic settings from a
 * CameraParam at a given time, and getMatrix builds the projection matrix from them and the
 * window's aspect ratio.
 */
#include <Halix/Camera/CameraProjection.h>

#include <Halix/Window/IWindowOpengl.h>

#include <cmath>

namespace Halix {

Matrix4x4f CameraProjection::getMatrix(const IWindowOpengl* window) const
{
    float aspect = window != nullptr ? window->getAspectRatio().value : 1.0f;
    // A missing window, or a ratio that is zero, negative or not finite, falls back to 1.
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) {
        aspect = 1.0f;
    }
    const float n = nearFar.first;
    const float f = nearFar.second;
    // Every type except Orthographic, Unset included, is drawn with perspective.
    if (type != ProjectionType::Orthographic) {
        return Matrix4x4f::perspectiveProjection(AspectRatio(aspect, ""), Degree(fovY), n, f);
    }
    // Without stretch the box widens with the aspect ratio, and zoom 0 counts as 1. Example: box
    // -1..1, aspect 1.5 and zoom 2 give l -0.75, r 0.75, b -0.5, t 0.5, so ortho(0, 0) = 2 / 1.5.
    const float xScale = stretch ? 1.0f : aspect;
    const float z = zoom != 0.0f ? zoom : 1.0f;
    const float l = left * xScale / z;
    const float r = right * xScale / z;
    const float b = bottom / z;
    const float t = top / z;
    Matrix4x4f ortho;
    ortho(0, 0) = 2.0f / (r - l);
    ortho(0, 3) = -(r + l) / (r - l);
    ortho(1, 1) = 2.0f / (t - b);
    ortho(1, 3) = -(t + b) / (t - b);
    // A view z of n maps to (2n - f - n) / (f - n) = -1, and a view z of f maps to +1.
    ortho(2, 2) = 2.0f / (f - n);
    ortho(2, 3) = -(f + n) / (f - n);
    ortho(3, 3) = 1.0f;
    if (rotation == 0.0f) {
        return ortho;
    }
    // The picture turns counter-clockwise: view positions are turned before the box maps them.
    Matrix4x4f turned = ortho;
    turned.rotate(Degree(rotation).toRadians(), Vector3f(0.0f, 0.0f, 1.0f));
    return turned;
}

void CameraProjection::set(const CameraParam& param, float time)
{
    // An Unset projection changes nothing. Each branch updates only its own fields, so the other
    // kind's values stay for a later switch.
    if (param.projection == ProjectionType::Perspective) {
        type = ProjectionType::Perspective;
        fovY = param.fovY.getValueInterpolated(time);
        nearFar = param.nearFar;
    } else if (param.projection == ProjectionType::Orthographic) {
        type = ProjectionType::Orthographic;
        nearFar = param.nearFar;
        zoom = param.zoom.getValueInterpolated(time);
        rotation = param.rotation.getValueInterpolated(time);
        left = param.left;
        right = param.right;
        bottom = param.bottom;
        top = param.top;
        stretch = param.stretch;
    }
}

UString CameraProjection::toString() const
{
    UString text(type == ProjectionType::Orthographic ? "orthographic" : "perspective");
    text.append(" near=");
    text.append2(nearFar.first);
    text.append(" far=");
    text.append2(nearFar.second);
    if (type == ProjectionType::Orthographic) {
        text.append(" zoom=");
        text.append2(zoom);
        text.append(" rotation=");
        text.append2(rotation);
    } else {
        text.append(" fovY=");
        text.append2(fovY);
    }
    return text;
}

} // namespace Halix
