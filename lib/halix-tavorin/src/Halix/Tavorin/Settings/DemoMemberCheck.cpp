/*
 * Warns of JSON members that the program never reads and names the closest known member. The known
 * members are paths relative to the checked object, with array indices removed, as in "clear.flag"
 * or "lights[].position". relativePaths builds them from the recorded reads, and addKnownPath adds
 * the members that a kind of value holds inside it. warnUnknownMembers then walks the object and
 * compares each member with the names known at its depth. It warns of the rest and descends only
 * into objects and arrays whose insides are known.
 */
#include <Halix/Tavorin/Settings/DemoMemberCheck.h>

#include <Halix/System/Logger.h>

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace Halix {

namespace {

// "a[3].b[12]" -> "a[].b[]".
std::string withoutIndices(const std::string& path)
{
    std::string result;
    result.reserve(path.size());
    // Only digits directly after '[' are dropped; anything else inside the brackets is kept.
    for (std::size_t i = 0; i < path.size(); ++i) {
        result += path[i];
        if (path[i] == '[') {
            while (i + 1 < path.size() && std::isdigit(static_cast<unsigned char>(path[i + 1]))) {
                ++i;
            }
        }
    }
    return result;
}

bool startsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

// The next step of each known path below `prefix` ("clear." gives "flag" of "clear.flag").
std::vector<std::string> namesBelow(const std::vector<std::string>& known, const std::string& prefix)
{
    std::vector<std::string> names;
    for (const std::string& path : known) {
        if (path.size() > prefix.size() && startsWith(path, prefix)) {
            // The name ends at the next '.' or '[', so "lights[].type" below "" gives "lights"; a
            // name is listed once however many paths share it.
            const std::size_t end = path.find_first_of(".[", prefix.size());
            std::string name = path.substr(prefix.size(), end == std::string::npos ? std::string::npos : end - prefix.size());
            if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
                names.push_back(name);
            }
        }
    }
    return names;
}

bool hasInside(const std::vector<std::string>& known, const std::string& prefix)
{
    // True when some known path lies strictly inside prefix, which tells walk whether a member is
    // worth descending into.
    return std::any_of(known.begin(), known.end(),
                       [&prefix](const std::string& path) { return path.size() > prefix.size() && startsWith(path, prefix); });
}

// As the track readers decide it: an object that holds members, none of them a track's own or a
// note, is not a track.
bool holdsNoTrackMember(const JSONObject& object)
{
    for (const auto& member : object) {
        const std::string key = JsonPath::toUString(member.first).c_str();
        if (key == "easingType" || key == "interpolationType" || key == "looping" || key == "keyframes" ||
            (!key.empty() && key[0] == '_')) {
            return false;
        }
    }
    // An empty object does not count as refused, so it is walked like any other.
    return !object.empty();
}

void walk(const JsonPath& object, const std::string& prefix, const std::vector<std::string>& known)
{
    // Arrays, scalars and null at this level are not checked.
    if (object.value == nullptr || !object.value->IsObject()) {
        return;
    }
    const std::vector<std::string> names = namesBelow(known, prefix);
    for (const auto& member : object.value->AsObject()) {
        const UString key = JsonPath::toUString(member.first);
        const std::string name = key.c_str();
        // Members starting with '_' are notes and are never warned of or walked.
        if (!name.empty() && name[0] == '_') {
            continue;
        }
        const JsonPath at(member.second, object.currentPath + "." + key, object.fileName);
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            const std::string nearest = DemoMemberCheck::nearestName(name, names);
            // Worded as the readers' warning of a member of the wrong kind.
            LOG_WARNING("halix-tavorin", "\"" << object.fileName << "\": " << at.currentPath
                                               << " is not read by the program"
                                               << (nearest.empty() ? std::string()
                                                                   : "; the nearest known name is \"" + nearest + "\"")
                                               << " (a member whose name starts with \"_\" is a note)");
            continue;
        }
        const std::string inside = prefix + name;
        // Applies only to members known as tracks, that is with keyframes paths below them.
        if (member.second->IsObject() && hasInside(known, inside + ".keyframes[].") &&
            holdsNoTrackMember(member.second->AsObject())) {
            // Refused whole by the track reader (meant as another value): its members are not
            // told one by one.
            continue;
        }
        if (member.second->IsObject() && hasInside(known, inside + ".")) {
            walk(at, inside + ".", known);
        } else if (member.second->IsArray() && hasInside(known, inside + "[].")) {
            const JSONArray& items = member.second->AsArray();
            // Each element is walked under the same indexless prefix but reported with its real
            // index, as in ...lights[2].colr.
            for (std::size_t i = 0; i < items.size(); ++i) {
                walk(JsonPath(items[i], at.currentPath + "[" + UString(std::to_string(i).c_str()) + "]",
                              object.fileName),
                     inside + "[].", known);
            }
        }
    }
}

} // namespace

void DemoMemberCheck::warnUnknownMembers(const JsonPath& object, const std::vector<std::string>& knownPaths)
{
    walk(object, "", knownPaths);
}

std::vector<std::string> DemoMemberCheck::relativePaths(const std::vector<JsonReadRecorder::Read>& reads,
                                                        const JsonPath& object)
{
    // Only reads strictly below the object's own path count; the read of the object itself is left
    // out.
    const std::string prefix = std::string(object.currentPath.c_str()) + ".";
    std::vector<std::string> paths;
    for (const JsonReadRecorder::Read& read : reads) {
        const std::string path = read.path.c_str();
        if (path.size() > prefix.size() && startsWith(path, prefix)) {
            addKnownPath(paths, withoutIndices(path.substr(prefix.size())), read.kind);
        }
    }
    return paths;
}

void DemoMemberCheck::addKnownPath(std::vector<std::string>& known, const std::string& path, const std::string& kind)
{
    known.push_back(path);
    const auto endsWith = [&kind](const std::string& end) {
        return kind.size() >= end.size() && kind.compare(kind.size() - end.size(), end.size(), end) == 0;
    };
    std::vector<const char*> inside;
    // Kinds match by the ending " track", by the starts "alignment" and "camera keys", or exactly
    // for the vector and rectangle kinds; any other kind adds only its own path.
    if (endsWith(" track")) {
        inside = {".interpolationType",   ".easingType",        ".looping",
                  ".keyframes[].time",    ".keyframes[].value", ".keyframes[].control1",
                  ".keyframes[].control2"};
    } else if (startsWith(kind, "alignment")) {
        inside = {".horizontal", ".vertical"};
    } else if (startsWith(kind, "camera keys")) {
        // Camera keys form an array, so their members follow "[]" with no dot.
        inside = {"[].time", "[].position", "[].direction", "[].up"};
    } else if (kind == "vector {x, y}") {
        inside = {".x", ".y"};
    } else if (kind == "vector {x, y, z}") {
        inside = {".x", ".y", ".z"};
    } else if (kind == "rectangle {x, y, width, height}") {
        inside = {".x", ".y", ".width", ".height"};
    }
    for (const char* member : inside) {
        known.push_back(path + member);
    }
}

std::string DemoMemberCheck::nearestName(const std::string& name, const std::vector<std::string>& candidates)
{
    std::string nearest;
    std::size_t best = 0;
    for (const std::string& candidate : candidates) {
        // Levenshtein distance, one row at a time.
        std::vector<std::size_t> row(candidate.size() + 1);
        for (std::size_t j = 0; j < row.size(); ++j) {
            row[j] = j;
        }
        for (std::size_t i = 1; i <= name.size(); ++i) {
            std::size_t diagonal = row[0];
            row[0] = i;
            for (std::size_t j = 1; j <= candidate.size(); ++j) {
                const std::size_t above = row[j];
                const std::size_t substitution = diagonal + (name[i - 1] == candidate[j - 1] ? 0 : 1);
                row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
                diagonal = above;
            }
        }
        // Ties keep the earlier candidate, and there is no cut-off, so a candidate is returned
        // however far it is: "colr" against "color" and "scale" gives "color" at distance 1.
        if (nearest.empty() || row.back() < best) {
            nearest = candidate;
            best = row.back();
        }
    }
    return nearest;
}

} // namespace Halix
