#pragma once

#include <Halix/Camera/CameraParam.h>
#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Math/Vector3.h>
#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/UString.h>

namespace Halix {

class IWindowOpengl;

// A camera: view and projection matrices in the layer's +z-forward view space. Cameras hold no
// GL object: create keeps the window (for the aspect of the projection) and the id.
class HALIX_3D_API ICamera {
public:
    virtual ~ICamera() = default;
    // The flag is accepted for the callers' sake and has no effect.
    virtual void create(IWindowOpengl* window, const UString& id, bool flag) = 0;
    virtual void destroy() = 0;
    virtual bool isCreated() const = 0;
    // Position, aim and projection from the description sampled at `time` seconds.
    virtual void set(const CameraParam& param, float time) = 0;
    virtual Matrix4x4f getViewMatrix() const = 0;
    virtual Matrix4x4f getProjectionMatrix() const = 0;
    virtual Vector3f getPosition() const = 0;
    virtual UString toString(const UString& indent) const = 0;
};

} // namespace Halix
