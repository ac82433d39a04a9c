#include "FuzzFinding.h"
#include "FuzzTargets.h"

#include <Halix/System/JSON.h>
#include <Halix/System/JSONValue.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace Halix::Fuzz {

namespace {

std::string narrow(const std::wstring& ascii)
{
    return std::string(ascii.begin(), ascii.end());
}

// A written number is the shortest text of its double: it reads back as that double and is never
// longer than its 17 significant digits.
void checkNumbers(const JSONValue& value)
{
    if (value.IsNumber()) {
        const double number = value.AsNumber();
        if (!std::isfinite(number)) {
            return;
        }
        const std::wstring written = JSONValue(number).Stringify(false);
        const std::unique_ptr<JSONValue> reread(JSON::Parse(written.c_str()));
        char longest[64];
        std::snprintf(longest, sizeof(longest), "%.17g", number);
        if (reread == nullptr || !reread->IsNumber() || reread->AsNumber() != number ||
            std::signbit(reread->AsNumber()) != std::signbit(number) || written.size() > std::strlen(longest)) {
            throw FuzzFinding("json", "number written as " + narrow(written) + " for " + longest);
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
