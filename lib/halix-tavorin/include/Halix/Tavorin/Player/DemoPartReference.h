#pragma once

#include <Halix/Tavorin/TavorinExport.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Halix {

// The effect reference: what each registered part type reads from its entry's "params", with the
// kind, default and meaning of every member.
//
// Paths, kinds and defaults come from the part's own constructor: it is run on a "params" object
// under a JsonReadRecorder, which notes every member its readers look up. Objects and arrays it
// looks into are then given ({} and an array of one {} item), and required members a neutral
// value of their kind, and the constructor runs again until no new member turns up, so that the
// members of nested objects and of array items are read with their defaults too. Members read
// only when another member has some value are not seen. Only the meanings are written by hand:
// each part registers them next to its creator, and the objects that several parts share
// ("clear", "depth", "camera", ...) have theirs here.
class HALIX_TAVORIN_API DemoPartReference
{
public:
    struct Param
    {
        // From "params": "clear.flag", "sprites3d[].texture.source".
        std::string path;
        std::string kind;
        // The JSON form of the default ("{}" for an object whose members have their own).
        std::string defaultText;
        bool required;
        std::string meaning;
    };

    struct Meanings
    {
        // One line after the type in the list of types.
        std::string summary;
        // Keyed by the param's path as in Param::path.
        std::vector<std::pair<std::string, std::string>> params;
    };

    // Keyed by the type string; filled during static initialisation like DemoPartFactory.
    std::map<std::string, Meanings> meanings;
    // Keyed by the type string, filled the same way: the files the part reads that "params" need
    // not name (its own fixed names and the defaults of its members), by folder, as one sentence.
    // A type without one reads only the files its params name.
    std::map<std::string, std::string> files;

    static DemoPartReference& instance();

    // The params of a registered type in the order its constructor reads them; a member without
    // a meaning gets an empty one. Throws ObjectNotFoundException for an unregistered type and
    // passes on what the constructor throws for the most complete "params" tried.
    std::vector<Param> readParams(const std::string& type) const;
    // The meaning given for `path` of `type`: the part's own, else the shared one of the object
    // it lies in ("camera.position" for "sprites3d[].camera.position"); empty when none.
    std::string findMeaning(const std::string& type, const std::string& path) const;

    // "<type>: <summary>" per registered type, sorted.
    std::string describeTypes() const;
    // The sentence of `files` for the type, or the one that says it reads only what its params name.
    std::string describeFiles(const std::string& type) const;
    // The type's line, its files' sentence, and then one block per param: "params.<path>: <kind>,
    // default <text>" (or "required <kind>") and its meaning indented below.
    std::string describeType(const std::string& type) const;
    // The whole reference as Markdown: a section with a table of params per type.
    std::string describeAllAsMarkdown() const;
};

} // namespace Halix
