/*
 * Reads enum-valued members of a demo file's JSON by their exact string names, returning the
 * caller's default for a missing or empty optional member. Any other string throws
 * IllegalFormatException naming the field's full path, the allowed values and the JSON file.
 * Because that message contains "in field", FileMember leaves it unnamed.
 */
#include <Halix/Tavorin/Settings/JsonHelperTavorin.h>

#include <Halix/System/Exceptions.h>

#include <string>

namespace Halix {
namespace JsonHelper {

namespace {

std::string fieldPath(const JsonPath& json, const UString& name)
{
    // A field's path is the object's current path, a dot, and the member name.
    return std::string(json.currentPath.c_str()) + "." + name.c_str();
}

} // namespace

PlayMode readPlayMode(const JsonPath& json, const UString& name, bool required, const PlayMode& defaultValue)
{
    const UString text = json.readString(name, required, "");
    // An empty string counts as absent, so "playMode": "" falls through to the required check
    // below.
    if (!text.isEmpty()) {
        if (text == "Production") {
            return PlayMode::Production;
        }
        if (text == "Development") {
            return PlayMode::Development;
        }
        // Example: "Fast" throws Unknown value (Fast) in field "<path>.playMode"! followed by the
        // list of allowed names.
        throw IllegalFormatException("halix-tavorin",
                                     std::string("Unknown value (") + text.c_str() + ") in field \"" +
                                         fieldPath(json, name) +
                                         "\"! Must be one of: \"Production\", \"Development\".",
                                     __PRETTY_FUNCTION__, __FILE__, __LINE__, json.fileName.c_str());
    }
    // Reached for an absent or empty member. readString was already called with required, so this
    // check also covers an empty string that was given explicitly.
    if (required) {
        throw IllegalFormatException("halix-tavorin", "Cannot read required field \"" + fieldPath(json, name) + "\"!",
                                     __PRETTY_FUNCTION__, __FILE__, __LINE__, json.fileName.c_str());
    }
    return defaultValue;
}

DebugMode readDebugMode(const JsonPath& json, const UString& name, bool required, const DebugMode& defaultValue)
{
    // Follows the same scheme as readPlayMode, with three accepted names.
    const UString text = json.readString(name, required, "");
    if (!text.isEmpty()) {
        if (text == "Editor") {
            return DebugMode::Editor;
        }
        if (text == "TimeControls") {
            return DebugMode::TimeControls;
        }
        if (text == "Fullscreen") {
            return DebugMode::Fullscreen;
        }
        throw IllegalFormatException("halix-tavorin",
                                     std::string("Unknown value (") + text.c_str() + ") in field \"" +
                                         fieldPath(json, name) +
                                         "\"! Must be one of: \"Editor\", \"TimeControls\", \"Fullscreen\".",
                                     __PRETTY_FUNCTION__, __FILE__, __LINE__, json.fileName.c_str());
    }
    if (required) {
        throw IllegalFormatException("halix-tavorin", "Cannot read required field \"" + fieldPath(json, name) + "\"!",
                                     __PRETTY_FUNCTION__, __FILE__, __LINE__, json.fileName.c_str());
    }
    return defaultValue;
}

} // namespace JsonHelper
} // namespace Halix
