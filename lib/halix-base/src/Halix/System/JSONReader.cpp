// JSONReader: one left-to-right pass from text to tree, over wide text or UTF-8 bytes.
//
// [SECTION] Characters
// [SECTION] Entry points and whitespace
// [SECTION] Values and numbers
// [SECTION] Strings
// [SECTION] Containers
// [SECTION] JSONValue::Parse

#include "JSONReader.h"

#include "JSONNodePool.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace {

// [SECTION] Characters

// What the tree's pieces take, for JSONTreeCost. The pool hands out pieces in steps of 16 bytes;
// the heap gives a block its size plus 8 bytes of header, in steps of 16, 32 at least.
constexpr std::size_t poolPiece(std::size_t bytes)
{
    return (bytes + 15) / 16 * 16;
}

constexpr std::size_t heapBlock(std::size_t bytes)
{
    return bytes == 0 ? 0 : std::max<std::size_t>(32, (bytes + 8 + 15) / 16 * 16);
}

// A string's characters beyond what its object holds inline.
std::size_t stringHeap(const std::wstring& text)
{
    return text.size() < sizeof(std::wstring) / sizeof(wchar_t) ? 0 : heapBlock((text.size() + 1) * sizeof(wchar_t));
}

const std::size_t valueCost = poolPiece(sizeof(JSONValue));
// A member of an object: the map's node (its links and colour, the key, the value's pointer).
const std::size_t memberCost = heapBlock(4 * sizeof(void*) + sizeof(JSONObject::value_type));

// The code of a character: a wide element as an unsigned 32-bit number, a byte as 0..255.
inline std::uint32_t code(wchar_t c)
{
    return static_cast<std::uint32_t>(c);
}

inline std::uint32_t code(char c)
{
    return static_cast<unsigned char>(c);
}

template <typename Char>
inline bool isDigit(Char c)
{
    return c >= '0' && c <= '9';
}

template <typename Char>
inline bool isWhitespace(Char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// ASCII letters fold, nothing else does (as the "C" locale's case-insensitive comparison).
template <typename Char>
inline bool matchesLiteral(const Char* text, const char* word, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        std::uint32_t c = code(text[i]);
        if (c >= 'A' && c <= 'Z') {
            c += 'a' - 'A';
        }
        if (c != static_cast<std::uint32_t>(word[i])) {
            return false;  // also stops at the end of the text
        }
    }
    return true;
}

inline int hexValue(std::uint32_t c)
{
    if (c >= '0' && c <= '9') {
        return static_cast<int>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<int>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<int>(c - 'A' + 10);
    }
    return -1;
}

// A character a string takes over as it is: not a quotation mark, backslash or control character
// other than tab; for bytes also ASCII only, since anything above must be decoded.
inline bool isPlain(wchar_t c)
{
    const std::uint32_t u = code(c);
    return (u >= 0x20 || u == '\t') && u != '"' && u != '\\';
}

inline bool isPlain(char c)
{
    const std::uint32_t u = code(c);
    return (u >= 0x20 || u == '\t') && u != '"' && u != '\\' && u < 0x80;
}

inline bool isContinuation(std::uint32_t byte)
{
    return (byte & 0xC0) == 0x80;
}

// Decodes one UTF-8 sequence starting with a byte of 0x80 or above into UTF-16 units (a pair above
// U+FFFF) and advances past it. Rejects stray continuation bytes, overlong forms, encoded
// surrogates, values above U+10FFFF and a sequence cut off by the end of the text (the closing
// NUL is no continuation byte, so nothing past it is read).
bool decodeSequence(const char*& text, std::wstring& out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const std::uint32_t lead = p[0];
    std::uint32_t codePoint;
    if (lead < 0xC2) {
        return false;  // a continuation byte, or the lead of an overlong two-byte form
    }
    if (lead < 0xE0) {
        if (!isContinuation(p[1])) {
            return false;
        }
        codePoint = ((lead & 0x1Fu) << 6) | (p[1] & 0x3Fu);
        text += 2;
    } else if (lead < 0xF0) {
        const std::uint32_t low = lead == 0xE0 ? 0xA0 : 0x80;   // overlong below U+0800
        const std::uint32_t high = lead == 0xED ? 0x9F : 0xBF;  // surrogates U+D800..U+DFFF
        if (p[1] < low || p[1] > high || !isContinuation(p[2])) {
            return false;
        }
        codePoint = ((lead & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        text += 3;
    } else if (lead < 0xF5) {
        const std::uint32_t low = lead == 0xF0 ? 0x90 : 0x80;   // overlong below U+10000
        const std::uint32_t high = lead == 0xF4 ? 0x8F : 0xBF;  // above U+10FFFF
        if (p[1] < low || p[1] > high || !isContinuation(p[2]) || !isContinuation(p[3])) {
            return false;
        }
        codePoint = ((lead & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
        text += 4;
    } else {
        return false;
    }
    if (codePoint < 0x10000) {
        out += static_cast<wchar_t>(codePoint);
    } else {
        codePoint -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (codePoint >> 10));
        out += static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF));
    }
    return true;
}

// Wide text holds code units already: anything that is not plain is taken over unchanged.
bool decodeSequence(const wchar_t*& text, std::wstring& out)
{
    out += *text++;
    return true;
}

// Deletes the elements an array has put on the pending stack unless they were handed over.
class PendingItems {
public:
    explicit PendingItems(std::deque<JSONValue*>& pending) : pending(pending), base(pending.size()) {}
    ~PendingItems()
    {
        for (std::size_t i = base; i < pending.size(); ++i) {
            delete pending[i];
        }
        pending.resize(base);
    }
    PendingItems(const PendingItems&) = delete;
    PendingItems& operator=(const PendingItems&) = delete;

    std::deque<JSONValue*>::const_iterator begin() const
    {
        return pending.cbegin() + static_cast<std::ptrdiff_t>(base);
    }
    std::deque<JSONValue*>::const_iterator end() const { return pending.cend(); }
    // Ownership has passed to a new array: forget the elements without deleting them.
    void release() { pending.resize(base); }

private:
    std::deque<JSONValue*>& pending;
    std::size_t base;
};

// Deletes the member values of an object under construction unless they were handed over.
struct MemberValues {
    JSONObject members;
    ~MemberValues()
    {
        for (auto& member : members) {
            delete member.second;
        }
    }
};

}  // namespace

// [SECTION] Entry points and whitespace

template <typename Char>
JSONValue* JSONReader<Char>::parseText(const Char* text, const Char** failedAt, JSONTreeCost* cost, bool* tooDeep)
{
    JSONReader reader(text);
    reader.cost = cost;
    std::unique_ptr<JSONValue> result;
    if (reader.skipWhitespace()) {
        result.reset(reader.value(0));
    }
    if (result == nullptr || reader.skipWhitespace()) {
        if (failedAt != nullptr) {
            *failedAt = reader.p;
        }
        if (tooDeep != nullptr) {
            *tooDeep = reader.nestedTooDeep;
        }
        return nullptr;
    }
    return result.release();
}

template <typename Char>
JSONValue* JSONReader<Char>::parseValue(const Char** cursor)
{
    JSONReader reader(*cursor);
    JSONValue* result = reader.value(0);
    if (result != nullptr) {
        *cursor = reader.p;
    }
    return result;
}

template <typename Char>
bool JSONReader<Char>::parseString(const Char** cursor, std::wstring& out)
{
    JSONReader reader(*cursor);
    if (!reader.string(out)) {
        return false;
    }
    *cursor = reader.p;
    return true;
}

// True when the cursor then rests on a character, false at the end of the text.
template <typename Char>
bool JSONReader<Char>::skipWhitespace()
{
    while (isWhitespace(*p)) {
        ++p;
    }
    return *p != 0;
}

// [SECTION] Values and numbers

template <typename Char>
bool JSONReader<Char>::fitsAsString(std::size_t characters)
{
    if (cost == nullptr) {
        return true;
    }
    const std::size_t bytes = (characters + 1) * sizeof(wchar_t);
    if (cost->counted + bytes <= cost->limit) {
        return true;
    }
    cost->counted += bytes; // the parse is refused with what the string would have taken
    return false;
}

template <typename Char>
bool JSONReader<Char>::charge(std::size_t bytes)
{
    if (cost == nullptr) {
        return true;
    }
    cost->counted += bytes;
    return !cost->isExceeded();
}

// `depth` counts the arrays and objects that enclose the value.
template <typename Char>
JSONValue* JSONReader<Char>::value(int depth)
{
    const Char c = *p;
    if (c == '"') {
        ++p;
        JSONNodePool::Owned<std::wstring> text(JSONNodePool::make<std::wstring>());
        if (!string(*text) || !charge(valueCost + poolPiece(sizeof(std::wstring)) + stringHeap(*text))) {
            return nullptr;
        }
        JSONValue::Payload payload;
        payload.string = text.get();
        JSONValue* result = new JSONValue(JSONValueKind::String, payload);
        text.release();
        return result;
    }
    if (c == 0) {
        return nullptr;
    }
    // Scalars other than strings take their node only; a container is charged as it closes.
    if (c != '[' && c != '{' && !charge(valueCost)) {
        return nullptr;
    }
    if (c == '-' || isDigit(c)) {
        return number();  // no literal starts with either
    }
    if (c == '[' || c == '{') {
        if (depth >= maxNestingDepth) {
            nestedTooDeep = true;
            return nullptr;
        }
        ++p;
        return c == '[' ? array(depth + 1) : object(depth + 1);
    }
    if (matchesLiteral(p, "true", 4)) {
        p += 4;
        return new JSONValue(true);
    }
    if (matchesLiteral(p, "false", 5)) {
        p += 5;
        return new JSONValue(false);
    }
    if (matchesLiteral(p, "null", 4)) {
        p += 4;
        return new JSONValue();
    }
    return nullptr;
}

// Digit by digit in double arithmetic, as files written by earlier versions were read; the
// exponent is applied one factor of ten at a time and stops once the value is 0 or infinite, so
// an exponent of any size ends after at most a few hundred steps.
// The number's text was checked to be JSON's; it is read as the nearest double (the shortest text
// the writer gives a double reads back as that double). Beyond the range of doubles it reads as
// the infinity of its sign, below it as zero.
template <typename Char>
JSONValue* JSONReader<Char>::number()
{
    const Char* const start = p;
    const bool negative = *p == '-';
    if (negative) {
        ++p;
    }
    if (!isDigit(*p)) {
        return nullptr;
    }
    // The power of ten of the first significant digit, for values beyond the range.
    long magnitude = 0;
    bool significant = false;
    if (*p == '0') {
        ++p;  // a leading 0 ends the integer part: "01" leaves "1" for the caller to reject
    } else {
        while (isDigit(*p)) {
            magnitude += magnitude < 1000000000L ? 1 : 0;
            ++p;
        }
        significant = true;
    }
    if (*p == '.') {
        ++p;
        if (!isDigit(*p)) {
            return nullptr;
        }
        while (isDigit(*p)) {
            if (!significant && *p == '0') {
                magnitude -= magnitude > -1000000000L ? 1 : 0;
            } else {
                significant = true;
            }
            ++p;
        }
    }
    if (*p == 'e' || *p == 'E') {
        ++p;
        bool negativeExponent = false;
        if (*p == '+' || *p == '-') {
            negativeExponent = *p == '-';
            ++p;
        }
        if (!isDigit(*p)) {
            return nullptr;
        }
        long exponent = 0;
        while (isDigit(*p)) {
            exponent = std::min(exponent * 10 + static_cast<long>(*p - '0'), 1000000000L);
            ++p;
        }
        magnitude += negativeExponent ? -exponent : exponent;
    }
    char local[64];
    std::string longText;
    const std::size_t length = static_cast<std::size_t>(p - start);
    char* text = local;
    if (length > sizeof local) {
        longText.resize(length);
        text = longText.data();
    }
    for (std::size_t i = 0; i < length; ++i) {
        text[i] = static_cast<char>(start[i]);
    }
    double value = 0.0;
    const std::from_chars_result read = std::from_chars(text, text + length, value);
    if (read.ec == std::errc::result_out_of_range) {
        value = significant && magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        value = negative ? -value : value;
    }
    return new JSONValue(value);
}

// [SECTION] Strings

// The cursor rests just after the opening quotation mark. A string of plain characters only is
// made straight from the text at its final size.
template <typename Char>
bool JSONReader<Char>::string(std::wstring& out)
{
    const Char* const run = p;
    while (isPlain(*p)) {
        ++p;
    }
    if (*p != '"') {
        return escapedString(run, out);
    }
    if (!fitsAsString(static_cast<std::size_t>(p - run))) {
        return false;
    }
    out = std::wstring(run, p);  // exactly the string's size, in one allocation
    ++p;
    return true;
}

// The rest of a string from `run` on, with escapes, decoded sequences or an error.
template <typename Char>
bool JSONReader<Char>::escapedString(const Char* run, std::wstring& out)
{
    scratch.clear();
    for (;;) {
        if (!fitsAsString(scratch.size() + static_cast<std::size_t>(p - run))) {
            return false;
        }
        scratch.append(run, p);  // one append per run of plain characters, not per character
        const std::uint32_t c = code(*p);
        if (c == '"') {
            ++p;
            out = std::wstring(scratch);
            return true;
        }
        if (c == '\\') {
            ++p;
            switch (*p) {
            case '"':
            case '\\':
            case '/':
                scratch += static_cast<wchar_t>(*p);
                break;
            case 'b':
                scratch += L'\b';
                break;
            case 'f':
                scratch += L'\f';
                break;
            case 'n':
                scratch += L'\n';
                break;
            case 'r':
                scratch += L'\r';
                break;
            case 't':
                scratch += L'\t';
                break;
            case 'u': {
                // One code unit per escape; surrogate escapes are kept as they are, unpaired.
                int value = 0;
                for (int i = 1; i <= 4; ++i) {
                    const int digit = hexValue(code(p[i]));  // the end of the text is no digit
                    if (digit < 0) {
                        return false;
                    }
                    value = value * 16 + digit;
                }
                scratch += static_cast<wchar_t>(value);
                p += 4;
                break;
            }
            default:
                return false;
            }
            ++p;
        } else if (c < 0x20 && c != '\t') {
            return false;  // the end of the text, or a raw control character
        } else if (!decodeSequence(p, scratch)) {
            return false;
        }
        run = p;
        while (isPlain(*p)) {
            ++p;
        }
    }
}

// [SECTION] Containers

// After an element or a member: at `close`, `closed` is set and the cursor stays on it; at a
// comma followed by more text, the cursor moves past the comma. Anything else fails (a comma
// right before the end of the text too).
template <typename Char>
bool JSONReader<Char>::afterItem(Char close, bool& closed)
{
    if (!skipWhitespace()) {
        return false;
    }
    if (*p == close) {
        closed = true;
        return true;
    }
    if (*p != ',') {
        return false;
    }
    ++p;
    return *p != 0;
}

// The cursor rests just after the opening bracket.
template <typename Char>
JSONValue* JSONReader<Char>::array(int depth)
{
    if (*p == 0) {
        return nullptr;
    }
    PendingItems items(pending);
    bool first = true;
    for (;;) {
        if (!skipWhitespace()) {
            return nullptr;
        }
        if (first && *p == ']') {
            break;
        }
        // The element's pointer twice: on the pending stack and in the array made at the close.
        JSONValue* item = value(depth);
        if (item == nullptr || !charge(2 * sizeof(JSONValue*))) {
            delete item;
            return nullptr;
        }
        try {
            pending.push_back(item);
        } catch (...) {
            delete item;
            throw;
        }
        first = false;
        bool closed = false;
        if (!afterItem(']', closed)) {
            return nullptr;
        }
        if (closed) {
            break;
        }
    }
    if (!charge(valueCost + poolPiece(sizeof(JSONArray)) + heapBlock(sizeof(JSONValue*)))) {
        return nullptr;
    }
    ++p;
    JSONNodePool::Owned<JSONArray> elements(JSONNodePool::make<JSONArray>(items.begin(), items.end()));
    JSONValue::Payload payload;
    payload.array = elements.get();
    JSONValue* result = new JSONValue(JSONValueKind::Array, payload);
    elements.release();
    items.release();
    return result;
}

// The cursor rests just after the opening curly bracket.
template <typename Char>
JSONValue* JSONReader<Char>::object(int depth)
{
    if (*p == 0) {
        return nullptr;
    }
    MemberValues building;
    JSONObject& members = building.members;
    bool first = true;
    for (;;) {
        if (!skipWhitespace()) {
            return nullptr;
        }
        if (first && *p == '}') {
            break;
        }
        if (*p != '"') {
            return nullptr;
        }
        ++p;
        std::wstring key;
        if (!string(key)) {
            return nullptr;
        }
        if (!skipWhitespace() || *p != ':') {
            return nullptr;
        }
        ++p;
        if (!skipWhitespace()) {
            return nullptr;
        }
        if (!charge(memberCost + stringHeap(key))) {
            return nullptr;
        }
        std::unique_ptr<JSONValue> member(value(depth));
        if (member == nullptr) {
            return nullptr;
        }
        // Keys of written files arrive in order, so the end is the usual place; the last of
        // duplicate keys wins.
        auto slot = members.try_emplace(members.end(), std::move(key), member.get());
        if (slot->second != member.get()) {
            delete slot->second;
            slot->second = member.get();
        }
        member.release();
        first = false;
        bool closed = false;
        if (!afterItem('}', closed)) {
            return nullptr;
        }
        if (closed) {
            break;
        }
    }
    if (!charge(valueCost + poolPiece(sizeof(JSONObject)))) {
        return nullptr;
    }
    ++p;
    JSONNodePool::Owned<JSONObject> object(JSONNodePool::make<JSONObject>(std::move(members)));
    members.clear();
    JSONValue::Payload payload;
    payload.object = object.get();
    JSONValue* result = nullptr;
    try {
        result = new JSONValue(JSONValueKind::Object, payload);
    } catch (...) {
        members = std::move(*object);  // so that the member values are deleted
        throw;
    }
    object.release();
    return result;
}

template class JSONReader<char>;
template class JSONReader<wchar_t>;

// [SECTION] JSONValue::Parse

JSONValue* JSONValue::Parse(const wchar_t** cursor)
{
    return JSONReader<wchar_t>::parseValue(cursor);
}
