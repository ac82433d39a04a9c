#pragma once

#include <Halix/System/UString.h>

#include <cstdint>

namespace Halix {

// One playback device as the audio manager lists it. A plain copyable record; `id` is what
// AudioManagerDemoBass::create opens. The list always ends with "No sound" (id -1), which keeps a
// clock without a sound card.
struct AudioDevice {
    int64_t id = 0;
    UString name;
    bool isDefault = false;
};

} // namespace Halix
