#include "FuzzFinding.h"
#include "FuzzTargets.h"

#include <Halix/System/JSON.h>
#include <Halix/System/JSONValue.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace Halix::Fuzz {

namespace {

std::string narrow(const std::wstring& ascii)
{
    return std::string(ascii.begin(), ascii.end());
}

// The writer formats numbers by hand for speed; its text must stay that of %.15g.
void checkNumbers(const JSONValue& value)
{
    if (value.IsNumber()) {
        const double number = value.AsNumber();
        if (!std::isfinite(number)) {
            return;
        }
        char expected[64];
        std::snprintf(expected, sizeof(expected), "%.15g", number);
        const std::string written = narrow(JSONValue(number).Stringify(false));
        if (written != expected) {
            throw FuzzFinding("json", "number written as " + written + ", %.15g gives " + expected);
        }
    } else if (value.IsArray()) {
        for (const JSONValue* item : value.AsArray()) {
            checkNumbers(*item);
        }
    } else if (value.IsObject()) {
        for (const auto& member : value.AsObject()) {
            checkNumbers(*member.second);
        }
    }
}

} // namespace

int fuzzJsonText(const uint8_t* data, size_t size)
{
    // As a file is read: the text ends at its first NUL byte.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::unique_ptr<JSONValue> tree(JSON::Parse(text.c_str()));
    if (!tree) {
        return 0;
    }
    for (const bool pretty : {false, true}) {
        const std::wstring written = tree->Stringify(pretty);
        const std::unique_ptr<JSONValue> again(JSON::Parse(written.c_str()));
        if (!again) {
            throw FuzzFinding("json", "written text does not read back: " + narrow(written));
        }
    }
    checkNumbers(*tree);
    return 0;
}

} // namespace Halix::Fuzz
