/*
 * Reads ImGui value types from JSON fields through JsonPath and formats them back to text.
 * readImVec2 and readImVec4 share readNumbers, which requires an array of exactly the needed count
 * of numbers. readImGuiDir reads a string and maps it through stringToImGuiDir, where an
 * ImGuiDir_COUNT result marks an unknown name. Every mismatch throws IllegalFormatException with
 * the field's dotted path and the JSON file name, while an absent optional field yields the
 * caller's default.
 */
#include <Halix/System/JsonHelperImgui.h>

#include <Halix/System/Exceptions.h>

#include <string>

namespace Halix {
namespace JsonHelper {

namespace {

// Example: currentPath "style" and name "padding" give "style.padding".
std::string fieldPath(const JsonPath& json, const UString& name)
{
    return std::string(json.currentPath.c_str()) + "." + name.c_str();
}

// Always throws, tagged "halix-imgui" and carrying the caller's function, file and line.
[[noreturn]] void formatError(const std::string& message, const char* function, const char* file, long line,
                              const JsonPath& json)
{
    throw IllegalFormatException("halix-imgui", message, function, file, line, json.fileName.c_str());
}

// The numbers of a fixed-length array field; false when the field is absent (or []) and optional.
// An optional field of another kind is refused as JsonPath::readItems refuses it, then false.
bool readNumbers(const JsonPath& json, const UString& name, bool required, float* numbers, size_t count,
                 const char* typeName, const char* function)
{
    const JSONValue* given = json.readValue(name, false);
    if (!required && given != nullptr && !given->IsNull() && !given->IsArray()) {
        json.readItems(name);
        return false;
    }
    // An absent field and [] both arrive here as an empty array.
    const JSONArray& items = json.readArray(name, required);
    if (items.empty()) {
        if (required) {
            formatError("Cannot read required field \"" + fieldPath(json, name) + "\"!", function, __FILE__,
                        __LINE__, json);
        }
        return false;
    }
    const std::string field = "Invalid type of values in field \"" + fieldPath(json, name) + "\"! " + typeName;
    // Example: [1, 2, 3] read as an ImVec2 fails with "must contain exactly 2 values".
    if (items.size() != count) {
        formatError(field + " array must contain exactly " + std::to_string(count) + " values.", function, __FILE__,
                    __LINE__, json);
    }
    for (size_t i = 0; i < count; ++i) {
        if (items[i] == nullptr || !items[i]->IsNumber()) {
            formatError(field + " array must contain only number values.", function, __FILE__, __LINE__, json);
        }
        // Each number is narrowed to float.
        numbers[i] = static_cast<float>(items[i]->AsNumber());
    }
    return true;
}

} // namespace

ImVec2 readImVec2(const JsonPath& json, const UString& name, bool required, const ImVec2& defaultValue)
{
    float numbers[2];
    // The array is filled only when readNumbers returns true.
    if (!readNumbers(json, name, required, numbers, 2, "ImVec2", __PRETTY_FUNCTION__)) {
        return defaultValue;
    }
    return ImVec2(numbers[0], numbers[1]);
}

ImVec4 readImVec4(const JsonPath& json, const UString& name, bool required, const ImVec4& defaultValue)
{
    float numbers[4];
    if (!readNumbers(json, name, required, numbers, 4, "ImVec4", __PRETTY_FUNCTION__)) {
        return defaultValue;
    }
    return ImVec4(numbers[0], numbers[1], numbers[2], numbers[3]);
}

ImGuiDir readImGuiDir(const JsonPath& json, const UString& name, bool required, const ImGuiDir& defaultValue)
{
    // The default is "", so an empty string counts the same as an absent field.
    const UString text = json.readString(name, required, "");
    if (text.isEmpty()) {
        if (required) {
            formatError("Cannot read required field \"" + fieldPath(json, name) + "\"!", __PRETTY_FUNCTION__,
                        __FILE__, __LINE__, json);
        }
        return defaultValue;
    }
    const ImGuiDir direction = stringToImGuiDir(text);
    // ImGuiDir_COUNT is the marker for an unrecognised name.
    if (direction == ImGuiDir_COUNT) {
        formatError(std::string("Unknown value (") + text.c_str() + ") in field \"" + fieldPath(json, name) +
                        "\"! Must be one of: \"None\", \"Left\", \"Right\", \"Up\", \"Down\".",
                    __PRETTY_FUNCTION__, __FILE__, __LINE__, json);
    }
    return direction;
}

ImGuiDir stringToImGuiDir(const UString& text)
{
    // Only these five names are accepted; anything else gives ImGuiDir_COUNT.
    if (text == "None") {
        return ImGuiDir_None;
    }
    if (text == "Left") {
        return ImGuiDir_Left;
    }
    if (text == "Right") {
        return ImGuiDir_Right;
    }
    if (text == "Up") {
        return ImGuiDir_Up;
    }
    if (text == "Down") {
        return ImGuiDir_Down;
    }
    return ImGuiDir_COUNT;
}

// Produces "[ x, y ]"; the number format is whatever UString::append2 writes.
UString imVec2ToString(const ImVec2& v)
{
    UString text("[ ");
    text.append2(v.x);
    text.append(", ");
    text.append2(v.y);
    text.append(" ]");
    return text;
}

} // namespace JsonHelper
} // namespace Halix
