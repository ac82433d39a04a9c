#pragma once

// Test support: every reader and kind test of JsonPath under one name, so that table tests can
// name the reader in a row and robustness tests can call them all.

#include <Halix/System/JsonPath.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Halix {
namespace TestSupport {

// Calls one reader on `path` for member `name` with a recognisable default (9 in every field, -7
// for signed scalars, "default" for texts) and renders the result as text.
using ReaderCall = std::function<std::string(const JsonPath& path, const UString& name, bool required)>;

// The document of a file under the test data folder, parsed from its bytes; null when it does not
// parse.
std::unique_ptr<JSONValue> loadTestDocument(const std::string& fileName);

// Reader name -> call. Names are the operation names; readBool also appears as "readBool(true)"
// with the default true, isInt as "isInt(true)"/"isInt(false)", asArray as "asArray(min,max)" with
// the bounds in its name.
const std::map<std::string, ReaderCall>& jsonPathReaders();

// The rendered value, or "<exception type>: <message> [<resources>]" when the call throws one of
// the exception family, or "utf8: <what>" for the UTF-8 library's exceptions.
std::string outcomeOf(const std::function<std::string()>& call);

// Walks "a/b[1]/c": every segment but the last is taken with getAttribute(segment, false) (or,
// with an index, the element of asArray); the last segment is returned as the member name.
JsonPath walk(const JsonPath& root, const std::string& route, UString& name);

// Shortest text that reads back as the same double ("0.5", "2.700000047683716" for 2.7f).
std::string numberText(double value);
std::string valueText(float value);
std::string valueText(int value);
std::string valueText(const RgbaColorf& value);
std::string valueText(const Vector2f& value);
std::string valueText(const Vector3f& value);

// "<easing> <interpolation> <looping|once> [<seconds>: <value> <control1> <control2>; ...]"
std::string trackText(const FloatKeyframes& track);
std::string trackText(const IntKeyframes& track);
std::string trackText(const RgbaColorfKeyframes& track);
std::string trackText(const Vector2fKeyframes& track);
std::string trackText(const Vector3fKeyframes& track);
// "<easing> <interpolation> <looping|once> [<seconds>: <position> <direction> <up>; ...]"
std::string trackText(const CameraKeyframes& track);

} // namespace TestSupport
} // namespace Halix
