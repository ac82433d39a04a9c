/*
 * Finds animated parameters in a JSON params tree and edits their keys in place. `read` walks the
 * tree and records each member whose object holds a `keyframes` array of at least two keys as a
 * Track. A Track keeps typed keys read through JsonPath, a path of steps back to that member, and
 * a dotted label. Every edit method takes the params tree and a Track from `getTracks`, finds the
 * keyframes again by that path, and refuses to act if the key count differs from the Track's.
 * Edits return true only when the JSON changed. Times and values are written rounded to one
 * millionth.
 */
#include <Halix/Tavorin/Editor/KeyTrackSet.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/JsonPath.h>
#include <Halix/Tavorin/Editor/ParamsTreeEditor.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace Halix {

namespace {

// Smallest gap allowed between two key times, matching the microsecond step that roundTime rounds
// to.
constexpr double timeResolution = 1e-6;

// Every component of a track value as an array of four.
void spread(float value, float out[4])
{
    // Only the slots a type has are written; `getKeyValue` and `sample` zero the array first, so a
    // Vector2 reads 0 for components 2 and 3.
    out[0] = value;
}

void spread(const Vector2f& value, float out[4])
{
    out[0] = value.x;
    out[1] = value.y;
}

void spread(const Vector3f& value, float out[4])
{
    out[0] = value.x;
    out[1] = value.y;
    out[2] = value.z;
}

void spread(const RgbaColorf& value, float out[4])
{
    out[0] = value.r;
    out[1] = value.g;
    out[2] = value.b;
    out[3] = value.a;
}

// The kind of a track by its first key's value; false when the keys are not a track.
bool kindOf(const std::wstring& name, JSONValue& keys, KeyTrackSet::Kind& kind, int& components)
{
    // Only the first key decides the kind; the typed JsonPath reader in collect checks the rest.
    JSONValue* first = keys.Child(std::size_t(0));
    if (first == nullptr || !first->IsObject() || !first->HasChild(L"time") || !first->HasChild(L"value")) {
        return false;
    }
    const JSONValue* value = first->Child(L"value");
    if (value->IsNumber()) {
        kind = KeyTrackSet::Kind::Float;
        components = 1;
        return true;
    }
    // Arrays of two to four entries are accepted; a five-entry array or a single-entry array is
    // not a track.
    if (!value->IsArray() || value->CountChildren() < 2 || value->CountChildren() > 4) {
        return false;
    }
    components = static_cast<int>(value->CountChildren());
    // Four components are always a colour; three are a colour only when ParamsTreeEditor::isColour
    // accepts the member name and value, otherwise Vector3; two are Vector2.
    if (components == 4 || (components == 3 && ParamsTreeEditor::isColour(name, *value))) {
        kind = KeyTrackSet::Kind::Colour;
    } else {
        kind = components == 2 ? KeyTrackSet::Kind::Vector2 : KeyTrackSet::Kind::Vector3;
    }
    return true;
}

// Returns a new JSONValue for the caller to hand to a JSON container: a bare number for one
// component, otherwise an array, each entry rounded by roundValue.
JSONValue* writeValue(const double values[4], int components)
{
    if (components == 1) {
        return new JSONValue(KeyTrackSet::roundValue(values[0]));
    }
    JSONArray items;
    for (int c = 0; c < components; ++c) {
        items.push_back(new JSONValue(KeyTrackSet::roundValue(values[c])));
    }
    return new JSONValue(items);
}

double keyTime(JSONValue& keys, std::size_t key)
{
    // Callers check `key` against CountChildren before calling this.
    return keys.Child(key)->Child(L"time")->AsNumber();
}

} // namespace

// [SECTION] tracks

std::size_t KeyTrackSet::Track::getKeyCount() const
{
    // `keys` is a variant over the four keyframe types; each accessor visits whichever one collect
    // stored.
    return std::visit([](const auto& track) { return track.data.size(); }, keys);
}

float KeyTrackSet::Track::getKeyTime(std::size_t key) const
{
    return std::visit([key](const auto& track) { return track.data[key].seconds; }, keys);
}

float KeyTrackSet::Track::getKeyValue(std::size_t key, int component) const
{
    float values[4] = {};
    std::visit([key, &values](const auto& track) { spread(track.data[key].value, values); }, keys);
    // `component` must lie in 0..3; slots past the track's component count read as 0.
    return values[component];
}

void KeyTrackSet::Track::sample(double seconds, float values[4]) const
{
    values[0] = values[1] = values[2] = values[3] = 0.0f;
    // Sampling uses the keyframes' own interpolation and easing, so the result matches playback at
    // that time.
    std::visit([seconds, values](const auto& track) { spread(track.getValueInterpolated(seconds), values); }, keys);
}

EasingType KeyTrackSet::Track::getEasing() const
{
    return std::visit([](const auto& track) { return track.easingType; }, keys);
}

InterpolationType KeyTrackSet::Track::getInterpolation() const
{
    return std::visit([](const auto& track) { return track.interpolationType; }, keys);
}

bool KeyTrackSet::Track::isLooping() const
{
    return std::visit([](const auto& track) { return track.looping; }, keys);
}

void KeyTrackSet::read(const JSONValue* params)
{
    // Tracks are cleared first, so a null or non-object params leaves the set empty.
    tracks.clear();
    if (params == nullptr || !params->IsObject()) {
        return;
    }
    std::vector<Step> path;
    collect(const_cast<JSONValue*>(params), path, UString());
}

const std::vector<KeyTrackSet::Track>& KeyTrackSet::getTracks() const
{
    return tracks;
}

void KeyTrackSet::collect(JSONValue* node, std::vector<Step>& path, const UString& label)
{
    // Each step is pushed before recursing and popped after, so `path` always names the node being
    // visited.
    const auto descend = [&](JSONValue* child, Step step, const UString& childLabel) {
        path.push_back(std::move(step));
        collect(child, path, childLabel);
        path.pop_back();
    };
    if (node->IsArray()) {
        for (std::size_t i = 0; i < node->CountChildren(); ++i) {
            // Array elements get index steps and labels such as "items[2]".
            descend(node->Child(i), Step{std::wstring(), i, true},
                    label + "[" + UString(std::to_string(i).c_str()) + "]");
        }
        return;
    }
    if (!node->IsObject()) {
        return;
    }
    for (const std::wstring& name : node->ObjectKeys()) {
        JSONValue* child = node->Child(name.c_str());
        const UString member = JsonPath::toUString(name);
        // A root member's label is its bare name; deeper members are joined with dots, e.g.
        // "layer.offset".
        const UString childLabel = label.isEmpty() ? member : label + "." + member;
        // Only an object member with a `keyframes` child can be a track; anything else is searched
        // deeper.
        JSONValue* keys = child->IsObject() ? child->Child(L"keyframes") : nullptr;
        Track track;
        if (keys != nullptr && keys->IsArray() && kindOf(name, *keys, track.kind, track.components)) {
            const JsonPath parent(node, "params", "");
            try {
                switch (track.kind) {
                case Kind::Float:
                    track.keys = parent.readFloatKeyframes(member, true, FloatKeyframes());
                    break;
                case Kind::Vector2:
                    track.keys = parent.readVector2fKeyframes(member, true, Vector2fKeyframes());
                    break;
                case Kind::Vector3:
                    track.keys = parent.readVector3fKeyframes(member, true, Vector3fKeyframes());
                    break;
                case Kind::Colour:
                    track.keys = parent.readRgbaColorfKeyframes(member, true, RgbaColorfKeyframes());
                    break;
                }
            } catch (const ExceptionInterface&) {
                // A member whose keys fail to read is skipped entirely, not searched deeper.
                continue;
            }
            // Tracks with fewer than two keys are dropped; deleteKey and deleteKeys never leave
            // fewer than two.
            if (track.getKeyCount() < 2) {
                continue;
            }
            // The track's path is its parent's steps plus its own member name, which findTrack
            // walks later.
            track.path = path;
            track.path.push_back(Step{name, 0, false});
            track.label = childLabel;
            tracks.push_back(std::move(track));
            continue;
        }
        descend(child, Step{name, 0, false}, childLabel);
    }
}

// [SECTION] edits

double KeyTrackSet::roundTime(double seconds)
{
    // Divided by a whole count: 1e-6 has no exact double, and a count of microseconds multiplied by
    // it is often a neighbour of the shortest double (9.226158999999999 for 9.226159).
    return std::round(seconds * 1e6) / 1e6;
}

double KeyTrackSet::roundValue(double value)
{
    // Same rounding as roundTime, e.g. 0.12345678 becomes 0.123457.
    return std::round(value * 1e6) / 1e6;
}

// Walks each step from the root and returns the object that holds `keyframes`, or null if any step
// is gone.
JSONValue* KeyTrackSet::findTrack(JSONValue& params, const Track& track)
{
    JSONValue* node = &params;
    for (const Step& step : track.path) {
        node = step.isIndex ? node->Child(step.index) : node->Child(step.member.c_str());
        if (node == nullptr) {
            return nullptr;
        }
    }
    // A track whose keys changed since it was read is not edited by index.
    JSONValue* keys = node->Child(L"keyframes");
    // After addKey turns three keys into four, an old three-key Track finds nothing until read
    // runs again.
    return keys != nullptr && keys->CountChildren() == track.getKeyCount() ? node : nullptr;
}

JSONValue* KeyTrackSet::findKeys(JSONValue& params, const Track& track)
{
    JSONValue* object = findTrack(params, track);
    return object != nullptr ? object->Child(L"keyframes") : nullptr;
}

bool KeyTrackSet::addKey(JSONValue& params, const Track& track, double seconds, std::size_t& added)
{
    JSONValue* keys = findKeys(params, track);
    // Rounded before the search, so a request of 1.0000004 is treated as 1.0.
    seconds = roundTime(seconds);
    if (keys == nullptr || !std::isfinite(seconds)) {
        return false;
    }
    std::size_t at = 0;
    // Finds the first key not earlier than `seconds`, which keeps keys sorted by time.
    while (at < keys->CountChildren() && keyTime(*keys, at) < seconds) {
        ++at;
    }
    const auto near = [&](std::size_t key) {
        return key < keys->CountChildren() && std::abs(keyTime(*keys, key) - seconds) < timeResolution;
    };
    // With keys at 1.0 and 2.0, a request rounding to 1.0 stops with `at` on that key, and
    // near(at) refuses it.
    if (near(at) || (at > 0 && near(at - 1))) {
        return false;
    }
    float sampled[4];
    // The new key takes the curve's current value at that time, so adding it leaves that value
    // unchanged.
    track.sample(seconds, sampled);
    const double values[4] = {sampled[0], sampled[1], sampled[2], sampled[3]};
    JSONObject members;
    members[L"time"] = new JSONValue(seconds);
    members[L"value"] = writeValue(values, track.components);
    keys->InsertChild(at, new JSONValue(members));
    added = at;
    return true;
}

bool KeyTrackSet::readKeyTime(JSONValue& params, const Track& track, std::size_t key, double& seconds)
{
    JSONValue* keys = findKeys(params, track);
    if (keys == nullptr || key >= keys->CountChildren()) {
        return false;
    }
    seconds = keyTime(*keys, key);
    return true;
}

bool KeyTrackSet::moveKey(JSONValue& params, const Track& track, std::size_t key, double seconds)
{
    JSONValue* keys = findKeys(params, track);
    if (keys == nullptr || key >= keys->CountChildren() || !std::isfinite(seconds)) {
        return false;
    }
    // Clamped one microsecond inside its neighbours: with neighbours at 1.0 and 2.0, a request of
    // 2.5 becomes 1.999999.
    seconds = roundTime(seconds);
    if (key > 0) {
        seconds = std::max(seconds, roundTime(keyTime(*keys, key - 1) + timeResolution));
    }
    if (key + 1 < keys->CountChildren()) {
        seconds = std::min(seconds, roundTime(keyTime(*keys, key + 1) - timeResolution));
    }
    // A clamp that lands back on the old time counts as no edit.
    if (seconds == keyTime(*keys, key)) {
        return false;
    }
    keys->Child(key)->SetChild(L"time", new JSONValue(seconds));
    return true;
}

bool KeyTrackSet::setKeyValue(JSONValue& params, const Track& track, std::size_t key, int component, double value)
{
    if (key >= track.getKeyCount() || component < 0 || component >= track.components) {
        return false;
    }
    double values[4] = {};
    for (int c = 0; c < track.components; ++c) {
        // The other components come from the Track's snapshot, so only `component` differs from
        // the stored key.
        values[c] = c == component ? value : static_cast<double>(track.getKeyValue(key, c));
    }
    return setKeyValues(params, track, key, values);
}

bool KeyTrackSet::setKeyValues(JSONValue& params, const Track& track, std::size_t key, const double values[4])
{
    JSONValue* keys = findKeys(params, track);
    if (keys == nullptr || key >= keys->CountChildren()) {
        return false;
    }
    bool changed = false;
    for (int c = 0; c < track.components; ++c) {
        if (!std::isfinite(values[c])) {
            return false;
        }
        // The old value is compared with the rounded new one, so a change smaller than a millionth
        // is not an edit.
        changed = changed || static_cast<double>(track.getKeyValue(key, c)) != roundValue(values[c]);
    }
    if (!changed) {
        return false;
    }
    keys->Child(key)->SetChild(L"value", writeValue(values, track.components));
    return true;
}

bool KeyTrackSet::deleteKey(JSONValue& params, const Track& track, std::size_t key)
{
    JSONValue* keys = findKeys(params, track);
    // At least two keys must remain.
    if (keys == nullptr || key >= keys->CountChildren() || keys->CountChildren() <= 2) {
        return false;
    }
    delete keys->TakeChild(key);
    return true;
}

// Shifts keys `first` through `last` by one offset, chosen so key `grabbed` lands at `seconds`.
bool KeyTrackSet::moveKeys(JSONValue& params, const Track& track, std::size_t first, std::size_t last,
                           std::size_t grabbed, double seconds, double duration)
{
    JSONValue* keys = findKeys(params, track);
    if (keys == nullptr || first > last || last >= keys->CountChildren() || grabbed < first || grabbed > last ||
        !std::isfinite(seconds) || !std::isfinite(duration)) {
        return false;
    }
    const double firstTime = keyTime(*keys, first);
    const double lastTime = keyTime(*keys, last);
    // The range is 0 to `duration`, widened when the block already lies outside it and narrowed to
    // one microsecond inside untouched neighbours.
    double earliest = std::min(0.0, firstTime);
    double latest = std::max(duration, lastTime);
    if (first > 0) {
        earliest = std::max(earliest, keyTime(*keys, first - 1) + timeResolution);
    }
    if (last + 1 < keys->CountChildren()) {
        latest = std::min(latest, keyTime(*keys, last + 1) - timeResolution);
    }
    // For keys 1, 2, 3 with first 0, last 1, grabbed 1, seconds 5 and duration 10, latest becomes
    // 2.999999 and the shift is clamped from 3 to 0.999999. The max() keeps the bounds ordered;
    // when the room is empty, the shift is the lower bound.
    const double shift = std::clamp(roundTime(seconds) - keyTime(*keys, grabbed), earliest - firstTime,
                                    std::max(latest - lastTime, earliest - firstTime));
    std::vector<double> times;
    for (std::size_t key = first; key <= last; ++key) {
        times.push_back(roundTime(keyTime(*keys, key) + shift));
    }
    // Rounding can bring keys written closer than a microsecond together: such a move is refused.
    for (std::size_t i = 0; i < times.size(); ++i) {
        // Each new time must come strictly after the one before it, and the first new time after
        // the untouched key before the block.
        const double before = i > 0 ? times[i - 1] : (first > 0 ? keyTime(*keys, first - 1) : -HUGE_VAL);
        if (!(times[i] > before)) {
            return false;
        }
    }
    if (last + 1 < keys->CountChildren() && !(times.back() < keyTime(*keys, last + 1))) {
        return false;
    }
    bool changed = false;
    // Only keys whose time differs are rewritten, so a zero shift returns false.
    for (std::size_t key = first; key <= last; ++key) {
        const double time = times[key - first];
        if (time != keyTime(*keys, key)) {
            keys->Child(key)->SetChild(L"time", new JSONValue(time));
            changed = true;
        }
    }
    return changed;
}

bool KeyTrackSet::deleteKeys(JSONValue& params, const Track& track, std::size_t first, std::size_t last)
{
    JSONValue* keys = findKeys(params, track);
    if (keys == nullptr || first > last || last >= keys->CountChildren() ||
        keys->CountChildren() - (last - first + 1) < 2) {
        return false;
    }
    // Deleting from the last index down keeps the indices still to be deleted valid.
    for (std::size_t key = last + 1; key-- > first;) {
        delete keys->TakeChild(key);
    }
    return true;
}

JSONValue* KeyTrackSet::createTrack(const JSONValue& value, double duration)
{
    // Accepts a number, or an array of two to four numbers; anything else gives null.
    const bool number = value.IsNumber();
    bool numbers = value.IsArray() && value.CountChildren() >= 2 && value.CountChildren() <= 4;
    for (std::size_t i = 0; numbers && i < value.CountChildren(); ++i) {
        numbers = value.AsArray()[i] != nullptr && value.AsArray()[i]->IsNumber();
    }
    duration = roundTime(duration);
    // Written as !(>=) so a NaN duration is refused along with durations under a microsecond.
    if ((!number && !numbers) || !(duration >= timeResolution)) {
        return nullptr;
    }
    JSONArray keys;
    // The new track has two keys, at 0 and `duration`, each with its own copy of `value`.
    for (double time : {0.0, duration}) {
        JSONObject key;
        key[L"time"] = new JSONValue(time);
        key[L"value"] = new JSONValue(value);
        keys.push_back(new JSONValue(key));
    }
    JSONObject track;
    track[L"keyframes"] = new JSONValue(keys);
    return new JSONValue(track);
}

bool KeyTrackSet::makeConstant(JSONValue& params, const Track& track, std::size_t key)
{
    JSONValue* keys = findKeys(params, track);
    // Only a two-key track can be made constant; the whole track object is replaced by one key's
    // value.
    if (keys == nullptr || keys->CountChildren() != 2 || key >= 2 || track.path.empty()) {
        return false;
    }
    const JSONValue* value = keys->Child(key)->Child(L"value");
    // A track is always a member of an object (KeyTrackSet::collect).
    JSONValue* holder = &params;
    for (std::size_t i = 0; i + 1 < track.path.size(); ++i) {
        const Step& step = track.path[i];
        holder = step.isIndex ? holder->Child(step.index) : holder->Child(step.member.c_str());
    }
    // The copy of `value` is made before SetChild runs, which matters because `value` lives inside
    // the object being replaced.
    holder->SetChild(track.path.back().member, new JSONValue(*value));
    return true;
}

bool KeyTrackSet::setEasing(JSONValue& params, const Track& track, EasingType easing)
{
    JSONValue* object = findTrack(params, track);
    // Compared with the Track's snapshot, so an unchanged setting writes nothing.
    if (object == nullptr || track.getEasing() == easing) {
        return false;
    }
    object->SetChild(L"easingType", JsonPath::writeString(easingTypeToString(easing)));
    return true;
}

bool KeyTrackSet::setInterpolation(JSONValue& params, const Track& track, InterpolationType interpolation)
{
    JSONValue* object = findTrack(params, track);
    if (object == nullptr || track.getInterpolation() == interpolation) {
        return false;
    }
    object->SetChild(L"interpolationType", JsonPath::writeString(interpolationTypeToString(interpolation)));
    return true;
}

} // namespace Halix
