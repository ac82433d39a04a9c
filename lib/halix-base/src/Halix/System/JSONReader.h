#pragma once

// Internal to libhalix-base: the JSON reader behind JSON::Parse and JSONValue::Parse, in one pass
// over either wide text (each element one UTF-16 code unit, taken as it is) or UTF-8 bytes
// (decoded with validation inside strings; outside strings only ASCII is valid JSON anyway, so
// no whole-text conversion is needed). Both give the same tree for the same characters.

#include <Halix/System/JSONValue.h>

#include <cstddef>
#include <deque>
#include <string>

// The memory a tree takes, counted while it is built: the pool pieces of its values and the heap
// blocks of its strings, element arrays and object members as this platform's allocators size them.
// A parse fails as soon as the count passes `limit`, so that a text of tiny values (a megabyte of
// "0," is half a million numbers) cannot take gigabytes before it is refused.
struct JSONTreeCost {
    std::size_t limit = static_cast<std::size_t>(-1);
    std::size_t counted = 0;
    bool isExceeded() const { return counted > limit; }
};

template <typename Char>
class JSONReader {
public:
    // Arrays and objects nested deeper than this fail the parse instead of exhausting the stack.
    static constexpr int maxNestingDepth = 512;

    // Whitespace, one value, whitespace and the end of the text; null otherwise. On failure
    // `failedAt`, when given, receives the character at which the text stopped making sense (the
    // closing NUL when the text ended too early, or where the tree passed the cost's limit). With
    // `cost`, what the tree takes is added to its count. `tooDeep`, when given, tells whether the
    // parse failed at an array or object nested deeper than maxNestingDepth.
    static JSONValue* parseText(const Char* text, const Char** failedAt = nullptr, JSONTreeCost* cost = nullptr,
                                bool* tooDeep = nullptr);
    // One value exactly at the cursor; on success the cursor rests after it.
    static JSONValue* parseValue(const Char** cursor);
    // A string body after its opening quotation mark into `out`; the cursor then rests after the
    // closing one.
    static bool parseString(const Char** cursor, std::wstring& out);

private:
    explicit JSONReader(const Char* cursor) : p(cursor) {}

    bool skipWhitespace();
    JSONValue* value(int depth);
    JSONValue* number();
    bool afterItem(Char close, bool& closed);
    JSONValue* array(int depth);
    JSONValue* object(int depth);
    bool string(std::wstring& out);
    bool escapedString(const Char* run, std::wstring& out);
    // Adds `bytes` to the cost; false once it passes the limit.
    bool charge(std::size_t bytes);
    // Whether a string of `characters` fits beside the tree counted so far; when it does not, it
    // is counted (so the cost is exceeded) and never allocated: a long string is refused at the
    // size of its text, not after its wide copy is made.
    bool fitsAsString(std::size_t characters);

    const Char* p;
    JSONTreeCost* cost = nullptr;
    bool nestedTooDeep = false;
    // Elements of every array still open, innermost last, reused for the whole parse. In blocks,
    // so that growing it never asks the heap for one large piece in the middle of a parse (which
    // makes the allocator sort all its small free pieces first).
    std::deque<JSONValue*> pending;
    // Strings with escapes or non-ASCII characters are decoded here first, so that the string
    // kept in the tree is allocated once at its final size.
    std::wstring scratch;
};
