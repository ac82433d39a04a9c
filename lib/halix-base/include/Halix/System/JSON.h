#pragma once

// Text form of the JSON document tree (global namespace, like JSONValue).
//
// The reader accepts standard JSON with these deliberate differences, which files already written
// by the system rely on:
// - the literals true, false and null match in any letter case (TRUE, False, nULL);
// - a raw tab is accepted inside strings (every other control character is not);
// - \u escapes give one code unit each: surrogate escapes are neither paired nor checked;
// - of duplicate object keys the last one wins.
// Whitespace is exactly blank, tab, line feed and carriage return. Failure is reported only as a
// null result (or false); nothing partly built survives it.

#include <Halix/System/BaseExport.h>
#include <Halix/System/JSONValue.h>

#include <string>

class HALIX_BASE_API JSON {
public:
    JSON() {}

    // Parses byte text: the bytes before the first NUL byte are decoded as UTF-8 into UTF-16 code
    // units. Invalid or truncated UTF-8, overlong forms, encoded surrogates and values above
    // U+10FFFF give null, as does a byte-order mark (it is U+FEFF before the first token).
    static JSONValue* Parse(const char* text);
    // Parses NUL-terminated wide text: one value, optionally surrounded by whitespace. An empty or
    // blank text and trailing text of any kind give null.
    static JSONValue* Parse(const wchar_t* text);
    // The compact text of the tree; an empty text for null.
    static std::wstring Stringify(const JSONValue* value);

    // Advances over whitespace; true when the cursor then rests on a character, false at the end.
    static bool SkipWhitespace(const wchar_t** cursor);
    // Reads a string body starting just after its opening quotation mark into `out` (cleared
    // first) and leaves the cursor after the closing one. False on an unterminated string, an
    // unknown or short escape, or a raw control character other than tab.
    static bool ExtractString(const wchar_t** cursor, std::wstring& out);
    // Reads a run of decimal digits as value * 10 + digit in double arithmetic; 0 without moving
    // when the cursor is not on a digit.
    static double ParseInt(const wchar_t** cursor);
    // Reads the digits of a fraction, weighting them 0.1, 0.1 * 0.1, ... (products, not exact
    // powers of ten, so "0.3" reads as 3 * 0.1).
    static double ParseDecimal(const wchar_t** cursor);
};
