/*
 * Holds a JsonPath together with the JsonPaths of its array's elements, and renders them as text;
 * toStringDebug wraps toString, which pads each element four spaces deeper than the path.
 */
#include <Halix/System/JsonPathArray.h>

#include <utility>

namespace Halix {

JsonPathArray::JsonPathArray() = default;

JsonPathArray::JsonPathArray(const JsonPath& path, const std::vector<JsonPath>& array) : path(path), array(array)
{
}

JsonPathArray::JsonPathArray(const JsonPathArray& other) = default;

// The source is a const rvalue, so both members are copied, not moved.
JsonPathArray::JsonPathArray(const JsonPathArray&& other) : path(other.path), array(other.array)
{
}

JsonPathArray& JsonPathArray::operator=(const JsonPathArray& other)
{
    if (this != &other) {
        path = other.path;
        array = other.array;
    }
    return *this;
}

JsonPathArray& JsonPathArray::operator=(JsonPathArray&& other)
{
    if (this != &other) {
        path = std::move(other.path);
        array = std::move(other.array);
        // Leaves the moved-from object with an empty array whatever the vector's move left behind.
        other.array.clear();
    }
    return *this;
}

JsonPathArray::~JsonPathArray() = default;

UString JsonPathArray::toString(const UString& newLinePadding) const
{
    const UString elementPadding = newLinePadding + "    ";
    UString text("path=");
    text.append(path.toString(newLinePadding));
    text.append(", array=[\n");
    // Every element, the last included, ends with ",\n": two elements give
    // "array=[\n<e1>,\n<e2>,\n]", none gives "array=[\n]".
    for (const JsonPath& element : array) {
        text.append(element.toString(elementPadding));
        text.append(",\n");
    }
    text.append("]");
    return text;
}

UString JsonPathArray::toStringDebug(const UString& newLinePadding) const
{
    return "Halix::JsonPathArray(\n" + toString(newLinePadding) + ")";
}

} // namespace Halix
