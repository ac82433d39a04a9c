#pragma once

#include "Halix/Math/EasingType.h"
#include "Halix/Math/InterpolationType.h"
#include "Halix/Math/KeyframeSampling.h"
#include "Halix/Math/Vector3.h"
#include "Halix/System/Exceptions.h"

#include <vector>

namespace Halix {

struct CameraKeyframeElement {
    float seconds;
    Vector3<float> position;
    Vector3<float> direction;
    Vector3<float> up;
};

// A camera path: keys of position, direction and up. It is stored and read, never sampled.
class CameraKeyframes {
public:
    EasingType easingType = EasingType::Linear;
    InterpolationType interpolationType = InterpolationType::Undefined;
    bool looping = false;
    std::vector<CameraKeyframeElement> data;

    // Appends a key, which must be later than the last one. Otherwise throws
    // IllegalParametersException ("FloatKeyframe seconds at index ..."); the track is unchanged.
    void add(const CameraKeyframeElement& element) {
        if (!KeyframeSampling::mayAppend(data, element.seconds)) {
            throw IllegalParametersException("halix-base",
                                             KeyframeSampling::keyOrderMessage("FloatKeyframe", data.size()).c_str(),
                                             __PRETTY_FUNCTION__, __FILE__, __LINE__, "");
        }
        data.push_back(element);
    }
};

} // namespace Halix
