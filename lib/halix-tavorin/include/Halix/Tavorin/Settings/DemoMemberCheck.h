#pragma once

#include <Halix/System/JsonPath.h>
#include <Halix/System/JsonReadRecorder.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <string>
#include <vector>

namespace Halix {

// Warns of the members of a demo file's object that the program does not read: a "colour" where
// "color" is read plays on with the default and a wrong picture. One WARNING line per member names
// the file, the member's path and the nearest name that is read at that place.
//
// Known members are given as paths relative to the object, array items written "[]"
// ("clear.flag", "lights[].color"), as the effect reference lists a part's params. A member is known
// when its path is one of them or lies on the way to one; the members of a known member are
// checked only when some known path lies inside it (a colour track's "keyframes" are its own).
//
// A member whose name starts with "_" is a note of the author and is never warned about; the
// editor keeps every member as written either way.
class HALIX_TAVORIN_API DemoMemberCheck {
public:
    static void warnUnknownMembers(const JsonPath& object, const std::vector<std::string>& knownPaths);

    // The paths of `reads` that lie inside `object` (a recorder's full paths), relative to it with
    // array items written "[]", each with the members inside its value (addKnownPath).
    static std::vector<std::string> relativePaths(const std::vector<JsonReadRecorder::Read>& reads,
                                                  const JsonPath& object);

    // Adds `path`, read as a value of `kind` (a reader's kind text), to `known`, with the members
    // inside such a value when it is an object or array of objects: a track object's
    // "interpolationType", "easingType", "looping" and its keys' "time", "value", "control1",
    // "control2"; an alignment's "horizontal" and "vertical"; a camera key's "time", "position",
    // "direction", "up"; a vector's or rectangle's members.
    static void addKnownPath(std::vector<std::string>& known, const std::string& path, const std::string& kind);

    // The name of `candidates` nearest to `name` (fewest single-character edits, ties to the
    // first); empty without candidates.
    static std::string nearestName(const std::string& name, const std::vector<std::string>& candidates);
};

} // namespace Halix
