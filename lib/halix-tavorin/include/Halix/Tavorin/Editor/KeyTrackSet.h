#pragma once

#include <Halix/Math/Keyframes.h>
#include <Halix/System/JSONValue.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace Halix {

// The keyframe tracks of a part's "params": every object (at any depth) with a "keyframes" array
// of keys {"time", "value", ...} whose values are numbers or arrays of 2 to 4 numbers. Each is read
// with the reader the parts use, so that sampling it gives what the part plays; a track the
// readers refuse is left out. Key times are the part's own time (0 at the part's start).
//
// The edit calls change a "params" tree (the document's copy of the part's) and keep it readable:
// keys stay in strictly ascending time, a track keeps at least two keys, and values keep the
// number of components they had. Times and values are written rounded to microseconds /
// millionths, so that a key put on a beat reads as that beat in the file.
class HALIX_TAVORIN_API KeyTrackSet
{
public:
    enum class Kind : std::uint8_t
    {
        Float,
        Vector2,
        Vector3,
        Colour
    };

    // One step of the way from "params" to a track: a member name, or an array index.
    struct Step
    {
        std::wstring member;
        std::size_t index = 0;
        bool isIndex = false;
    };

    struct Track
    {
        std::vector<Step> path;
        // The dotted path, "clear.color".
        UString label;
        Kind kind = Kind::Float;
        // Numbers per value (1 to 4; a colour has 3 or 4).
        int components = 1;
        std::variant<FloatKeyframes, Vector2fKeyframes, Vector3fKeyframes, RgbaColorfKeyframes> keys;

        std::size_t getKeyCount() const;
        float getKeyTime(std::size_t key) const;
        // Component `component` of key `key`'s value.
        float getKeyValue(std::size_t key, int component) const;
        // The value the part plays at `seconds` of its own time, every component (unused ones 0).
        void sample(double seconds, float values[4]) const;
        EasingType getEasing() const;
        InterpolationType getInterpolation() const;
        bool isLooping() const;
    };

    // Reads the tracks of `params` (null or not an object: none), depth first in member order.
    void read(const JSONValue* params);
    const std::vector<Track>& getTracks() const;

    // [Edits] Each returns false, leaving `params` as it was, when the edit is refused or changes
    // nothing; `track` is one read from this `params`.

    // A key at `seconds` holding the track's value there; refused where a key is already within a
    // microsecond. `added` is the new key's index.
    static bool addKey(JSONValue& params, const Track& track, double seconds, std::size_t& added);
    // Key `key` to `seconds`, kept strictly between its neighbours (a microsecond off them).
    static bool moveKey(JSONValue& params, const Track& track, std::size_t key, double seconds);
    // Component `component` of key `key`'s value, the others as the track has them.
    static bool setKeyValue(JSONValue& params, const Track& track, std::size_t key, int component, double value);
    // Every component of key `key`'s value at once (the track's count of them); refused when one
    // is not finite.
    static bool setKeyValues(JSONValue& params, const Track& track, std::size_t key, const double values[4]);
    // Refused when the track has two keys (the readers need two).
    static bool deleteKey(JSONValue& params, const Track& track, std::size_t key);
    // [Several keys] Keys `first` to `last` together, `grabbed` among them.
    // Moved by what brings key `grabbed` to `seconds`: each key the same way, the first kept a
    // microsecond after the key before them, the last a microsecond before the key after them, and
    // all within 0 to `duration` (the part's own time), or as far outside as they already lie.
    static bool moveKeys(JSONValue& params, const Track& track, std::size_t first, std::size_t last,
                         std::size_t grabbed, double seconds, double duration);
    // Refused when fewer than two keys would be left.
    static bool deleteKeys(JSONValue& params, const Track& track, std::size_t first, std::size_t last);

    // [Plain values] A plain value the lanes can show (a number, an array of 2 to 4 numbers) as a
    // track of two keys holding it, at 0 and at `duration` (the readers need two keys); null when
    // `value` is not such a value or `duration` rounds to 0 or below. The caller owns it.
    static JSONValue* createTrack(const JSONValue& value, double duration);
    // The track replaced by the value of its key `key`, as written there; refused unless the track
    // is down to the two keys it keeps.
    static bool makeConstant(JSONValue& params, const Track& track, std::size_t key);

    // The track's easing and interpolation (they apply to the whole track).
    static bool setEasing(JSONValue& params, const Track& track, EasingType easing);
    static bool setInterpolation(JSONValue& params, const Track& track, InterpolationType interpolation);

    // The time of key `key` as `params` holds it (the lanes read times as floats); false when the
    // key is not there.
    static bool readKeyTime(JSONValue& params, const Track& track, std::size_t key, double& seconds);

    // The value at `seconds` rounded as the edits write it.
    static double roundTime(double seconds);
    static double roundValue(double value);

private:
    // The track's object and its "keyframes" in `params`; null when they are not there as read.
    static JSONValue* findTrack(JSONValue& params, const Track& track);
    static JSONValue* findKeys(JSONValue& params, const Track& track);
    void collect(JSONValue* node, std::vector<Step>& path, const UString& label);

    std::vector<Track> tracks;
};

} // namespace Halix
