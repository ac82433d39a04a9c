#pragma once

// Every keyframe track type.

#include "Halix/Math/CameraKeyframes.h"
#include "Halix/Math/EasingType.h"
#include "Halix/Math/FloatKeyframes.h"
#include "Halix/Math/IntKeyframes.h"
#include "Halix/Math/InterpolationType.h"
#include "Halix/Math/RgbaColorfKeyframes.h"
#include "Halix/Math/Vector2Keyframes.h"
#include "Halix/Math/Vector3Keyframes.h"
