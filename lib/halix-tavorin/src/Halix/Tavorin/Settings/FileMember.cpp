/*
 * Traces a failure back to the demo-file member that caused it and rewrites the failure so that it
 * names that member. findInPart searches a part's params tree, then its default files, for string
 * members whose text appears in the error as the end of a path, preferring the longest. The result
 * holds that member's path and the demo file's name. PartNamer applies this to a failure message,
 * and throwNamed rethrows an exception with the field and file attached. Messages that already
 * carry a field marker are left as they are, so a failure is never named twice.
 */
#include <Halix/Tavorin/Settings/FileMember.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/JSONValue.h>
#include <Halix/Tavorin/Settings/DemoPartSettings.h>

#include <cstring>

namespace Halix {

namespace {

// True when `text` holds `name` as the end of a file's path: after a '/' (or anywhere for an
// absolute `name`) and before the end, a quote, a bracket, a space, a colon or a semicolon.
bool namesFile(const std::string& text, const std::string& name)
{
    // An empty name would be found everywhere.
    if (name.empty()) {
        return false;
    }
    const bool absolute = name.front() == '/';
    // Searching again from at + 1 finds every occurrence, so a first hit with a bad neighbour does
    // not hide a later valid one.
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        // Example: in "cannot open 'data/tex/wall.png'", the name tex/wall.png follows a '/' and
        // precedes a quote, so it matches. The name ex/wall.png fails because it follows 't', not
        // '/'.
        const bool before = absolute || (at > 0 && text[at - 1] == '/');
        const bool after = end == text.size() || std::strchr("\"']) :;", text[end]) != nullptr;
        if (before && after) {
            return true;
        }
    }
    return false;
}

// The string member under `value` (at `path`) with the longest text that names the file in
// `text`; `bestText` is the longest so far.
void findFileMember(const JSONValue& value, const std::string& path, const std::string& text, std::string& bestPath,
                    std::string& bestText)
{
    if (value.IsString()) {
        const std::string name = UString(value.AsString()).c_str();
        // A longer name, such as tex/wall.png over wall.png, replaces a shorter one. The strict
        // comparison keeps the first member found when two names are equally long.
        if (name.size() > bestText.size() && namesFile(text, name)) {
            bestPath = path;
            bestText = name;
        }
    } else if (value.IsArray()) {
        const JSONArray& items = value.AsArray();
        for (std::size_t i = 0; i < items.size(); ++i) {
            // Array items add [i] to the path and object members add .key, giving paths such as
            // <entryPath>.params.layers[0].texture.
            findFileMember(*items[i], path + "[" + std::to_string(i) + "]", text, bestPath, bestText);
        }
    } else if (value.IsObject()) {
        for (const auto& [key, member] : value.AsObject()) {
            findFileMember(*member, path + "." + UString(key).c_str(), text, bestPath, bestText);
        }
    }
}

// The resources on one line: a compiler's log that spans lines is joined by "; ".
std::string oneLine(std::string text)
{
    // Trailing newlines and spaces go first so the joined text does not end in a separator:
    // "a.glsl\nb.glsl\n" becomes "a.glsl; b.glsl".
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) {
        text.replace(at, 1, "; ");
    }
    return text;
}

} // namespace

FileMember::FileMember(const UString& field, const UString& demoFile) : field(field), demoFile(demoFile) {}

bool FileMember::isSet() const
{
    return !field.isEmpty();
}

const UString& FileMember::getField() const
{
    return field;
}

const UString& FileMember::getDemoFile() const
{
    return demoFile;
}

std::string FileMember::fieldText() const
{
    return std::string(" (field \"") + field.c_str() + "\")";
}

FileMember FileMember::findInPart(const DemoPartSettings& settings, const ExceptionInterface& error)
{
    // The message and the resources are searched together, so a file named in either can be
    // traced.
    return findInPart(settings, error.getMessage() + "\n" + error.getResources());
}

FileMember FileMember::findInPart(const DemoPartSettings& settings, const std::string& text)
{
    // Without the entry's path, no field could be named.
    if (settings.entryPath.isEmpty() || settings.params == nullptr) {
        return FileMember();
    }
    std::string path;
    std::string name;
    const std::string params = std::string(settings.entryPath.c_str()) + ".params";
    findFileMember(*settings.params, params, text, path, name);
    // Default files are searched only when no written param matched. Each one pairs a member name,
    // used for the path, with the file name matched against the text.
    if (path.empty()) {
        for (const auto& [member, file] : settings.defaultFiles) {
            const std::string fileName = file.c_str();
            if (fileName.size() > name.size() && namesFile(text, fileName)) {
                path = params + "." + member.c_str();
                name = fileName;
            }
        }
    }
    // The found member carries the part's demo file name, not the name of the file mentioned in
    // the error.
    return path.empty() ? FileMember() : FileMember(UString(path.c_str()), settings.fileName);
}

FileMember::PartNamer::PartNamer(const DemoPartSettings* settings) : settings(settings), scope(*this) {}

UString FileMember::PartNamer::nameFailure(const UString& path, const UString& message) const
{
    const std::string text = message.c_str();
    // A message that already names a field, by the same markers isNameable checks, is returned
    // unchanged.
    if (settings == nullptr || text.find("(field \"") != std::string::npos ||
        text.find("in field \"") != std::string::npos || text.find("at \"root.") != std::string::npos) {
        return message;
    }
    // The path is appended so that a file named only in the failing path can still be matched.
    const FileMember member = findInPart(*settings, text + "\n" + path.c_str());
    if (!member.isSet()) {
        return message;
    }
    // Example: a message M naming member p of file f becomes M (field "p") [f].
    return UString((text + member.fieldText() + " [" + member.getDemoFile().c_str() + "]").c_str());
}

bool FileMember::isNameable(const ExceptionInterface& error)
{
    // Assertions are never attributed to a member.
    if (dynamic_cast<const AssertException*>(&error) != nullptr) {
        return false;
    }
    const std::string& message = error.getMessage();
    return message.find("in field \"") == std::string::npos && message.find("(field \"") == std::string::npos &&
           message.find("at \"root.") == std::string::npos;
}

bool FileMember::isAboutMembersOfTheFile(const ExceptionInterface& error) const
{
    if (dynamic_cast<const AssertException*>(&error) != nullptr ||
        error.getMessage().find("(field \"") != std::string::npos) {
        return false;
    }
    const std::string resources = oneLine(error.getResources());
    // True only when the error names resources other than the demo file itself, such as a shader
    // reached through a member.
    return !resources.empty() && resources != demoFile.c_str();
}

void FileMember::throwNamed(const ExceptionInterface& error) const
{
    const std::string resources = oneLine(error.getResources());
    // Example: message M with resources a.glsl and b.glsl becomes M [a.glsl; b.glsl] (field "p").
    const std::string message =
        error.getMessage() + (resources.empty() ? std::string() : " [" + resources + "]") + fieldText();
    const std::string& component = error.getComponent();
    const std::string& function = error.getFunction();
    const std::string& file = error.getFileName();
    const long line = error.getLine();
    // The demo file's name goes where JsonHelper passes the JSON file's name; the original
    // resources now appear inside the message.
    const std::string named = demoFile.c_str();
    // The same class, so that whoever tells the families apart still does.
#define HALIX_THROW_NAMED(Class)                                                                             \
    if (dynamic_cast<const Class*>(&error) != nullptr) {                                                     \
        throw Class(component, message, function, file, line, named);                                        \
    }
    // The classes are tested in this order and the first match is thrown; failing all, an
    // ErrorException is thrown, so the function never returns.
    HALIX_THROW_NAMED(FileNotFoundException)
    HALIX_THROW_NAMED(IllegalFormatException)
    HALIX_THROW_NAMED(IoErrorException)
    HALIX_THROW_NAMED(IllegalParametersException)
    HALIX_THROW_NAMED(ObjectNotFoundException)
    HALIX_THROW_NAMED(IllegalStateException)
    HALIX_THROW_NAMED(MemoryAllocationFailedException)
    HALIX_THROW_NAMED(DeviceNotFoundException)
#undef HALIX_THROW_NAMED
    throw ErrorException(component, message, function, file, line, named);
}

} // namespace Halix
