// JsonPath node writers: each value becomes a new JSON node owned by the caller.

#include <Halix/System/JsonPath.h>

#include <cstdint>

namespace Halix {

JSONValue* JsonPath::writeObject(JSONObject& members)
{
    return new JSONValue(members);
}

JSONValue* JsonPath::writeArray(JSONArray& items)
{
    return new JSONValue(items);
}

JSONValue* JsonPath::writeBool(bool value)
{
    return new JSONValue(value);
}

JSONValue* JsonPath::writeInt(int value)
{
    return new JSONValue(value);
}

JSONValue* JsonPath::writeNumberi(int value)
{
    return new JSONValue(value);
}

JSONValue* JsonPath::writeNumberu(unsigned int value)
{
    // Stored as the 32-bit signed int with the same bits (4294967295 is written as -1): files
    // written this way exist, and readNumberu restores the unsigned value from them.
    const std::int64_t wide = value > 2147483647u ? static_cast<std::int64_t>(value) - 4294967296LL
                                                   : static_cast<std::int64_t>(value);
    return new JSONValue(static_cast<int>(wide));
}

JSONValue* JsonPath::writeNumbersz(std::size_t value)
{
    // The whole value: cutting it to 32 bits would write a different number than the one held.
    return new JSONValue(static_cast<double>(value));
}

JSONValue* JsonPath::writeNumberd(double value)
{
    return new JSONValue(value);
}

JSONValue* JsonPath::writeNumberf(float value)
{
    return new JSONValue(static_cast<double>(value));
}

JSONValue* JsonPath::writeString(const UString& value)
{
    return new JSONValue(value.toUtf8Wstring());
}

JSONValue* JsonPath::writeColor(const RgbaColorf& value, bool includeAlpha)
{
    JSONArray items;
    items.push_back(writeNumberf(value.r));
    items.push_back(writeNumberf(value.g));
    items.push_back(writeNumberf(value.b));
    if (includeAlpha) {
        items.push_back(writeNumberf(value.a));
    }
    return writeArray(items);
}

JSONValue* JsonPath::writeRangei(const Rangei& value)
{
    JSONArray items{writeNumberi(value.first), writeNumberi(value.second)};
    return writeArray(items);
}

JSONValue* JsonPath::writeRangeu(const Rangeu& value)
{
    // Full values, not writeNumberu's signed form: readRangeu refuses negative items, so a range
    // above 2^31 - 1 written the signed way could never be read back.
    JSONArray items{writeNumberd(value.first), writeNumberd(value.second)};
    return writeArray(items);
}

JSONValue* JsonPath::writeRangef(const Rangef& value)
{
    JSONArray items{writeNumberf(value.first), writeNumberf(value.second)};
    return writeArray(items);
}

JSONValue* JsonPath::writeRanged(const Ranged& value)
{
    JSONArray items{writeNumberd(value.first), writeNumberd(value.second)};
    return writeArray(items);
}

} // namespace Halix
