// JSON: entry points of the reader and the compact writer, and the reader's scanners.

#include <Halix/System/JSON.h>

#include "JSONReader.h"

JSONValue* JSON::Parse(const char* text)
{
    // Bytes are read as UTF-8 and decoded inside strings; the result is null unless the text is
    // exactly one value with only whitespace around it.
    return JSONReader<char>::parseText(text);
}

JSONValue* JSON::Parse(const wchar_t* text)
{
    return JSONReader<wchar_t>::parseText(text);
}

std::wstring JSON::Stringify(const JSONValue* value)
{
    // A null value gives an empty string rather than "null".
    return value != nullptr ? value->Stringify(false) : std::wstring();
}

bool JSON::SkipWhitespace(const wchar_t** cursor)
{
    const wchar_t* p = *cursor;
    while (*p == L' ' || *p == L'\t' || *p == L'\n' || *p == L'\r') {
        ++p;
    }
    *cursor = p;
    // The cursor is moved even when this returns false, and then rests on the closing NUL.
    return *p != L'\0';
}

bool JSON::ExtractString(const wchar_t** cursor, std::wstring& out)
{
    out.clear();
    // The cursor must rest just after the opening quotation mark. On failure the cursor stays
    // where it was and `out` stays empty.
    return JSONReader<wchar_t>::parseString(cursor, out);
}

double JSON::ParseInt(const wchar_t** cursor)
{
    const wchar_t* p = *cursor;
    double value = 0.0;
    while (*p >= L'0' && *p <= L'9') {
        // Each digit scales what came before by ten: "42" gives 0*10+4 = 4, then 4*10+2 = 42.
        value = value * 10.0 + static_cast<double>(*p - L'0');
        ++p;
    }
    *cursor = p;
    return value;
}

double JSON::ParseDecimal(const wchar_t** cursor)
{
    const wchar_t* p = *cursor;
    double sum = 0.0;
    double weight = 0.1;
    while (*p >= L'0' && *p <= L'9') {
        // The cursor rests after the decimal point. Each digit is weighted by the next power of a
        // tenth: "25" gives 2*0.1 + 5*0.01 = 0.25.
        sum += static_cast<double>(*p - L'0') * weight;
        weight *= 0.1;
        ++p;
    }
    *cursor = p;
    return sum;
}
