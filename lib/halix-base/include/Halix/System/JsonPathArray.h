#pragma once

#include <Halix/System/BaseExport.h>
#include <Halix/System/JsonPath.h>
#include <Halix/System/UString.h>

#include <vector>

namespace Halix {

// The path of a JSON array together with one path per element, in array order; element i has the
// path "<path>[i]" and the same file name. Made by JsonPath::asArray.
class HALIX_BASE_API JsonPathArray {
public:
    JsonPath path;
    std::vector<JsonPath> array;

    JsonPathArray();
    JsonPathArray(const JsonPath& path, const std::vector<JsonPath>& array);
    JsonPathArray(const JsonPathArray& other);
    // Copies: the source stays as it was.
    JsonPathArray(const JsonPathArray&& other);
    JsonPathArray& operator=(const JsonPathArray& other);
    // Takes the texts and the elements; the source keeps its value pointer.
    JsonPathArray& operator=(JsonPathArray&& other);
    ~JsonPathArray();

    UString toString(const UString& newLinePadding) const;
    UString toStringDebug(const UString& newLinePadding) const;
};

} // namespace Halix
