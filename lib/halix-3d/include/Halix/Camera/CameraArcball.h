#pragma once

#include <Halix/Camera/CameraTarget.h>

namespace Halix {

// Behaves exactly as CameraTarget (creation, set, matrices); it has no motion of its own.
class HALIX_3D_API CameraArcball : public CameraTarget {
};

} // namespace Halix
