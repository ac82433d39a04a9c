#pragma once

// The parts that every keyframe track shares: where a time lands on the track, which two keys
// hold it, the blend formulas, the key-order message and the debug text. Each track type calls
// these from its own operations, so that its failures name that track's function and header.

#include "Halix/Math/EasingType.h"
#include "Halix/Math/InterpolationType.h"
#include "Halix/System/UString.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iostream>
#include <vector>

namespace Halix {
namespace KeyframeSampling {

inline float ease(EasingType type, float g) {
    switch (type) {
    case EasingType::EaseIn:
    case EasingType::QuadraticIn:
        return g * g;
    case EasingType::EaseOut:
    case EasingType::QuadraticOut:
        return g * (2.0f - g);
    case EasingType::EaseInOut:
    case EasingType::QuadraticInOut:
        return g * g * (2.0f - g);
    default:
        return g;
    }
}

// Where `seconds` lands on the time line of a track whose last key is at `last`: wrapped (in
// double precision) when looping, normalised and clamped to at most 1 (in single precision; no
// lower clamp), eased, and scaled back to seconds. A time exactly at the end is not wrapped, so
// it samples the last key, while twice the length wraps to 0.
inline float easedTime(float last, bool looping, EasingType easing, double seconds) {
    if (looping && seconds > last) {
        seconds = seconds - last * std::floor(seconds / last);
    }
    float g = static_cast<float>(seconds) / last;
    if (g > 1.0f) {
        g = 1.0f;
    }
    return last * ease(easing, g);
}

inline bool isSupported(InterpolationType type) {
    return type == InterpolationType::Constant || type == InterpolationType::Linear ||
           type == InterpolationType::QuadraticBezier;
}

// The pair of keys that holds a time: keys[index] and keys[index + 1], u the position between
// them (0 to 1).
struct Bracket {
    bool found;
    std::size_t index;
    float u;
};

// The first pair (from the start) whose times enclose h, both ends inclusive, so a time on a
// shared key belongs to the earlier pair. For keys in ascending time a binary search finds the
// same pair as a scan from the first key would. Needs at least two keys. Nothing holds a time
// before the first key or NaN.
template <typename Element>
Bracket findBracket(const std::vector<Element>& keys, float h) {
    const auto later = std::lower_bound(keys.begin(), keys.end(), h,
                                        [](const Element& key, float time) { return key.seconds < time; });
    std::size_t index = static_cast<std::size_t>(later - keys.begin());
    if (index == keys.size()) {
        return Bracket{false, 0, 0.0f};
    }
    if (index == 0) {
        if (!(keys.front().seconds == h)) {
            return Bracket{false, 0, 0.0f};
        }
        index = 1;
    }
    const float from = keys[index - 1].seconds;
    const float to = keys[index].seconds;
    return Bracket{true, index - 1, (h - from) / (to - from)};
}

inline float blendLinear(float from, float to, float u) {
    return (to - from) * u + from;
}

// Quadratic Bezier from `from` to `to` through `control`, evaluated as two linear blends and a
// blend of those.
inline float blendBezier(float from, float control, float to, float u) {
    const float a = (control - from) * u + from;
    const float b = (to - control) * u + control;
    return (b - a) * u + a;
}

inline float blend(InterpolationType type, float from, float control, float to, float u) {
    return type == InterpolationType::QuadraticBezier ? blendBezier(from, control, to, u) : blendLinear(from, to, u);
}

// Samples `track` at `seconds` into `result`, which holds the track's zero value on entry and
// keeps it for a track without keys. `blendKeys(from, to, u)` gives the value between two keys.
// A track that holds no pair for the time (a time before the first key, NaN) gives its first
// key's value. Returns false, after writing "Unsupported InterpolationType=<name>" to standard
// output, when the track's interpolation type cannot be sampled; the caller then fails its
// assertion. That check comes before the keys are counted, so it fails for an empty track too.
template <typename Track, typename Value, typename BlendKeys>
bool sample(const Track& track, double seconds, Value& result, BlendKeys blendKeys) {
    float h = 0.0f;
    if (!track.data.empty()) {
        h = easedTime(track.data.back().seconds, track.looping, track.easingType, seconds);
    }
    if (!isSupported(track.interpolationType)) {
        std::cout << "Unsupported InterpolationType=" << interpolationTypeToString(track.interpolationType) << "\n"
                  << std::flush;
        return false;
    }
    if (track.data.empty()) {
        return true;
    }
    if (track.data.size() == 1) {
        result = track.data.front().value;
        return true;
    }
    const Bracket bracket = findBracket(track.data, h);
    if (!bracket.found) {
        result = track.data.front().value;
        return true;
    }
    result = blendKeys(track.data[bracket.index], track.data[bracket.index + 1], bracket.u);
    return true;
}

// True when a key at `seconds` may follow the keys already held: a later time than the last
// key (a NaN time never is), or any time on an empty track.
template <typename Element>
bool mayAppend(const std::vector<Element>& keys, float seconds) {
    return keys.empty() || seconds > keys.back().seconds;
}

// "<word> seconds at index <N> was not bigger than previous value!", N the index of the last key
// held.
inline UString keyOrderMessage(const char* word, std::size_t keyCount) {
    UString message(word);
    message.append(" seconds at index ");
    message.append2(keyCount - 1);
    message.append(" was not bigger than previous value!");
    return message;
}

// The debug text of a track: a one-key track is just its value; any other is a block of the
// settings and one line per key, each line after a break starting with `padding`.
// `appendValue(text, value)` writes one value.
template <typename Track, typename AppendValue>
UString describe(const Track& track, const UString& padding, AppendValue appendValue) {
    UString text;
    if (track.data.size() == 1) {
        appendValue(text, track.data.front().value);
        return text;
    }
    text.append("{\n");
    text.append(padding);
    text.append("  easingType=\"");
    text.append(easingTypeToString(track.easingType));
    text.append("\", interpolationType=\"");
    text.append(interpolationTypeToString(track.interpolationType));
    text.append("\", looping=");
    text.append(track.looping ? "true" : "false");
    text.append(",\n");
    text.append(padding);
    text.append("  data=[\n");
    for (const auto& key : track.data) {
        text.append(padding);
        text.append("    { seconds=");
        text.append2(key.seconds);
        text.append(", value=");
        appendValue(text, key.value);
        text.append(", control1=");
        appendValue(text, key.control1);
        text.append(", control2=");
        appendValue(text, key.control2);
        text.append(" },\n");
    }
    text.append(padding);
    text.append("  ].length=");
    text.append2(track.data.size());
    text.append("\n");
    text.append(padding);
    text.append("}");
    return text;
}

} // namespace KeyframeSampling
} // namespace Halix
