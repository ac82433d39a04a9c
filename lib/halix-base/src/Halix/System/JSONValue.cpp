// JSONValue: the document tree, its value parser and its writer.
//
// [SECTION] Tree: construction, copy, destruction, children
// [SECTION] Parsing
// [SECTION] Writing

#include <Halix/System/JSON.h>
#include <Halix/System/JSONValue.h>

#include <charconv>
#include <cmath>
#include <memory>

namespace {

// Arrays and objects nested deeper than this fail the parse instead of exhausting the stack.
constexpr int maxNestingDepth = 512;

inline bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// The runtime's case-insensitive wide comparison in the "C" locale folds ASCII letters only, so
// this is the same test without a library call per value.
inline bool matchesLiteral(const wchar_t* text, const char* word, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        wchar_t c = text[i];
        if (c >= L'A' && c <= L'Z') {
            c += L'a' - L'A';
        }
        if (c != static_cast<wchar_t>(word[i])) {
            return false;  // also stops at the end of the text
        }
    }
    return true;
}

}  // namespace

// [SECTION] Tree: construction, copy, destruction, children

JSONValue::JSONValue() : kind(JSONValueKind::Null)
{
    payload.number = 0.0;
}

JSONValue::JSONValue(const wchar_t* text) : kind(JSONValueKind::String)
{
    payload.string = new std::wstring(text);
}

JSONValue::JSONValue(const std::wstring& text) : kind(JSONValueKind::String)
{
    payload.string = new std::wstring(text);
}

JSONValue::JSONValue(bool value) : kind(JSONValueKind::Bool)
{
    payload.boolean = value;
}

JSONValue::JSONValue(double value) : kind(JSONValueKind::Number)
{
    payload.number = value;
}

JSONValue::JSONValue(int value) : kind(JSONValueKind::Number)
{
    payload.number = static_cast<double>(value);
}

JSONValue::JSONValue(const JSONArray& items) : kind(JSONValueKind::Array)
{
    payload.array = new JSONArray(items);
}

JSONValue::JSONValue(const JSONObject& members) : kind(JSONValueKind::Object)
{
    payload.object = new JSONObject(members);
}

JSONValue::JSONValue(const JSONValue& other) : kind(other.kind)
{
    switch (other.kind) {
    case JSONValueKind::String:
        payload.string = new std::wstring(*other.payload.string);
        break;
    case JSONValueKind::Array: {
        auto items = std::make_unique<JSONArray>();
        items->reserve(other.payload.array->size());
        try {
            for (const JSONValue* item : *other.payload.array) {
                items->push_back(nullptr);
                if (item != nullptr) {
                    items->back() = new JSONValue(*item);
                }
            }
        } catch (...) {
            for (JSONValue* item : *items) {
                delete item;
            }
            throw;
        }
        payload.array = items.release();
        break;
    }
    case JSONValueKind::Object: {
        auto members = std::make_unique<JSONObject>();
        try {
            for (const auto& member : *other.payload.object) {
                JSONValue*& slot = members->emplace_hint(members->end(), member.first, nullptr)->second;
                if (member.second != nullptr) {
                    slot = new JSONValue(*member.second);
                }
            }
        } catch (...) {
            for (auto& member : *members) {
                delete member.second;
            }
            throw;
        }
        payload.object = members.release();
        break;
    }
    default:
        payload = other.payload;
        break;
    }
}

JSONValue::~JSONValue()
{
    switch (kind) {
    case JSONValueKind::String:
        delete payload.string;
        break;
    case JSONValueKind::Array:
        for (JSONValue* item : *payload.array) {
            delete item;
        }
        delete payload.array;
        break;
    case JSONValueKind::Object:
        for (auto& member : *payload.object) {
            delete member.second;
        }
        delete payload.object;
        break;
    default:
        break;
    }
}

std::size_t JSONValue::CountChildren() const
{
    switch (kind) {
    case JSONValueKind::Array:
        return payload.array->size();
    case JSONValueKind::Object:
        return payload.object->size();
    default:
        return 0;
    }
}

bool JSONValue::HasChild(std::size_t index) const
{
    return kind == JSONValueKind::Array && index < payload.array->size();
}

JSONValue* JSONValue::Child(std::size_t index)
{
    return HasChild(index) ? (*payload.array)[index] : nullptr;
}

bool JSONValue::HasChild(const wchar_t* name) const
{
    return kind == JSONValueKind::Object && payload.object->find(name) != payload.object->end();
}

JSONValue* JSONValue::Child(const wchar_t* name)
{
    if (kind != JSONValueKind::Object) {
        return nullptr;
    }
    auto found = payload.object->find(name);
    return found != payload.object->end() ? found->second : nullptr;
}

std::vector<std::wstring> JSONValue::ObjectKeys() const
{
    std::vector<std::wstring> keys;
    if (kind == JSONValueKind::Object) {
        keys.reserve(payload.object->size());
        for (const auto& member : *payload.object) {
            keys.push_back(member.first);
        }
    }
    return keys;
}

// [SECTION] Parsing

// Elements of every array still open, innermost last. An array takes its elements off the top
// when its closing bracket has been read, so the whole parse reuses one buffer.
struct JSONValue::ParseState {
    JSONArray pending;
};

namespace {

// Deletes the elements an array has put on the pending stack unless they were handed over.
class PendingItems {
public:
    PendingItems(JSONArray& pending) : pending(pending), base(pending.size()) {}
    ~PendingItems()
    {
        for (std::size_t i = base; i < pending.size(); ++i) {
            delete pending[i];
        }
        pending.resize(base);
    }
    PendingItems(const PendingItems&) = delete;
    PendingItems& operator=(const PendingItems&) = delete;

    JSONArray::const_iterator begin() const { return pending.begin() + static_cast<std::ptrdiff_t>(base); }
    JSONArray::const_iterator end() const { return pending.end(); }
    // Ownership has passed to a new array: forget the elements without deleting them.
    void release() { pending.resize(base); }

private:
    JSONArray& pending;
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

JSONValue* JSONValue::Parse(const wchar_t** cursor)
{
    ParseState state;
    return parseValue(cursor, state, 0);
}

// `depth` counts the arrays and objects that enclose the value.
JSONValue* JSONValue::parseValue(const wchar_t** cursor, ParseState& state, int depth)
{
    const wchar_t* p = *cursor;
    const wchar_t c = *p;
    if (c == L'"') {
        ++p;
        auto text = std::make_unique<std::wstring>();
        if (!JSON::ExtractString(&p, *text)) {
            return nullptr;
        }
        Payload value;
        value.string = text.get();
        JSONValue* result = new JSONValue(JSONValueKind::String, value);
        text.release();
        *cursor = p;
        return result;
    }
    if (c == L'\0') {
        return nullptr;
    }
    if (matchesLiteral(p, "true", 4)) {
        *cursor = p + 4;
        return new JSONValue(true);
    }
    if (matchesLiteral(p, "false", 5)) {
        *cursor = p + 5;
        return new JSONValue(false);
    }
    if (matchesLiteral(p, "null", 4)) {
        *cursor = p + 4;
        return new JSONValue();
    }
    if (c == L'-' || isDigit(c)) {
        return parseNumber(cursor);
    }
    if (c == L'[' || c == L'{') {
        if (depth >= maxNestingDepth) {
            return nullptr;
        }
        *cursor = p + 1;
        return c == L'[' ? parseArray(cursor, state, depth + 1) : parseObject(cursor, state, depth + 1);
    }
    return nullptr;
}

// Digit by digit in double arithmetic, as files written by earlier versions were read; the
// exponent is applied one factor of ten at a time and stops once the value is 0 or infinite, so
// an exponent of any size ends after at most a few hundred steps.
JSONValue* JSONValue::parseNumber(const wchar_t** cursor)
{
    const wchar_t* p = *cursor;
    const bool negative = *p == L'-';
    if (negative) {
        ++p;
    }
    if (!isDigit(*p)) {
        return nullptr;
    }
    double value = 0.0;
    if (*p == L'0') {
        ++p;  // a leading 0 ends the integer part: "01" leaves "1" for the caller to reject
    } else {
        value = JSON::ParseInt(&p);
    }
    if (*p == L'.') {
        ++p;
        if (!isDigit(*p)) {
            return nullptr;
        }
        value += JSON::ParseDecimal(&p);
    }
    if (*p == L'e' || *p == L'E') {
        ++p;
        bool negativeExponent = false;
        if (*p == L'+' || *p == L'-') {
            negativeExponent = *p == L'-';
            ++p;
        }
        if (!isDigit(*p)) {
            return nullptr;
        }
        const double count = JSON::ParseInt(&p);
        for (double step = 0.0; step < count; step += 1.0) {
            if (value == 0.0 || std::isinf(value)) {
                break;
            }
            value = negativeExponent ? value / 10.0 : value * 10.0;
        }
    }
    if (negative) {
        value = -value;
    }
    *cursor = p;
    return new JSONValue(value);
}

// The cursor rests just after the opening bracket.
JSONValue* JSONValue::parseArray(const wchar_t** cursor, ParseState& state, int depth)
{
    const wchar_t* p = *cursor;
    if (*p == L'\0') {
        return nullptr;
    }
    PendingItems items(state.pending);
    bool first = true;
    for (;;) {
        if (!JSON::SkipWhitespace(&p)) {
            return nullptr;
        }
        if (first && *p == L']') {
            break;
        }
        JSONValue* item = parseValue(&p, state, depth);
        if (item == nullptr) {
            return nullptr;
        }
        try {
            state.pending.push_back(item);
        } catch (...) {
            delete item;
            throw;
        }
        first = false;
        if (!JSON::SkipWhitespace(&p)) {
            return nullptr;
        }
        if (*p == L']') {
            break;
        }
        if (*p != L',') {
            return nullptr;
        }
        ++p;
        if (*p == L'\0') {
            return nullptr;
        }
    }
    *cursor = p + 1;
    auto array = std::make_unique<JSONArray>(items.begin(), items.end());
    Payload value;
    value.array = array.get();
    JSONValue* result = new JSONValue(JSONValueKind::Array, value);
    array.release();
    items.release();
    return result;
}

// The cursor rests just after the opening curly bracket.
JSONValue* JSONValue::parseObject(const wchar_t** cursor, ParseState& state, int depth)
{
    const wchar_t* p = *cursor;
    if (*p == L'\0') {
        return nullptr;
    }
    MemberValues building;
    JSONObject& members = building.members;
    bool first = true;
    for (;;) {
        if (!JSON::SkipWhitespace(&p)) {
            return nullptr;
        }
        if (first && *p == L'}') {
            break;
        }
        if (*p != L'"') {
            return nullptr;
        }
        ++p;
        std::wstring key;
        if (!JSON::ExtractString(&p, key)) {
            return nullptr;
        }
        if (!JSON::SkipWhitespace(&p) || *p != L':') {
            return nullptr;
        }
        ++p;
        if (!JSON::SkipWhitespace(&p)) {
            return nullptr;
        }
        std::unique_ptr<JSONValue> member(parseValue(&p, state, depth));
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
        if (!JSON::SkipWhitespace(&p)) {
            return nullptr;
        }
        if (*p == L'}') {
            break;
        }
        if (*p != L',') {
            return nullptr;
        }
        ++p;
        if (*p == L'\0') {
            return nullptr;
        }
    }
    *cursor = p + 1;
    auto object = std::make_unique<JSONObject>(std::move(members));
    members.clear();
    Payload value;
    value.object = object.get();
    JSONValue* result = nullptr;
    try {
        result = new JSONValue(JSONValueKind::Object, value);
    } catch (...) {
        members = std::move(*object);  // so that the member values are deleted
        throw;
    }
    object.release();
    return result;
}

// [SECTION] Writing

std::wstring JSONValue::Stringify(bool pretty) const
{
    return StringifyImpl(pretty ? 1 : 0);
}

std::wstring JSONValue::StringifyImpl(std::size_t level) const
{
    std::wstring out;
    appendText(out, level);
    return out;
}

std::wstring JSONValue::StringifyString(const std::wstring& text)
{
    std::wstring out;
    appendString(out, text);
    return out;
}

std::wstring JSONValue::Indent(std::size_t level)
{
    return std::wstring(level == 0 ? 0 : 2 * (level - 1), L' ');
}

void JSONValue::appendIndent(std::wstring& out, std::size_t level)
{
    if (level > 1) {
        out.append(2 * (level - 1), L' ');
    }
}

// Level 0 is compact, which still breaks the line between object members; from level 1 on,
// containers open and close on their own lines. Array elements are separated by a comma alone
// in both forms.
void JSONValue::appendText(std::wstring& out, std::size_t level) const
{
    const std::size_t childLevel = level == 0 ? 0 : level + 1;
    switch (kind) {
    case JSONValueKind::Null:
        out += L"null";
        break;
    case JSONValueKind::Bool:
        out += payload.boolean ? L"true" : L"false";
        break;
    case JSONValueKind::Number:
        appendNumber(out, payload.number);
        break;
    case JSONValueKind::String:
        appendString(out, *payload.string);
        break;
    case JSONValueKind::Array: {
        out += level == 0 ? L"[" : L"[\n";
        appendIndent(out, childLevel);
        bool first = true;
        for (const JSONValue* item : *payload.array) {
            if (!first) {
                out += L',';
            }
            first = false;
            if (item == nullptr) {
                out += L"null";
            } else {
                item->appendText(out, childLevel);
            }
        }
        if (level != 0) {
            out += L'\n';
            appendIndent(out, level);
        }
        out += L']';
        break;
    }
    case JSONValueKind::Object: {
        out += level == 0 ? L"{" : L"{\n";
        appendIndent(out, childLevel);
        bool first = true;
        for (const auto& member : *payload.object) {
            if (!first) {
                out += L",\n";
                appendIndent(out, childLevel);
            }
            first = false;
            appendString(out, member.first);
            out += L": ";
            if (member.second == nullptr) {
                out += L"null";
            } else {
                member.second->appendText(out, childLevel);
            }
        }
        if (level != 0) {
            out += L'\n';
            appendIndent(out, level);
        }
        out += L'}';
        break;
    }
    }
}

// Written as a wide stream with precision 15 and no flags writes it in the "C" locale (%.15g):
// 15 significant digits, scientific notation outside exponents -4..14, no trailing zeros. The
// reader knows no infinity, so an infinite number is written as the largest finite value at this
// precision, which reads back as infinity with its sign; not-a-number is written as null.
void JSONValue::appendNumber(std::wstring& out, double value)
{
    if (std::isnan(value)) {
        out += L"null";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? L"-1.79769313486232e+308" : L"1.79769313486232e+308";
        return;
    }
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::general, 15);
    for (const char* c = digits; c != written.ptr; ++c) {
        out += static_cast<wchar_t>(*c);
    }
}

// Only printable ASCII is written as itself; everything else is escaped, so written text is
// plain ASCII whatever the strings hold (\u carries the lowest 16 bits of the character).
void JSONValue::appendString(std::wstring& out, const std::wstring& text)
{
    static const wchar_t hexDigits[] = L"0123456789ABCDEF";
    out += L'"';
    const wchar_t* p = text.data();
    const wchar_t* const end = p + text.size();
    while (p != end) {
        const wchar_t* run = p;
        while (p != end) {
            const auto u = static_cast<std::uint32_t>(*p);
            if (u < 0x20 || u > 0x7E || u == L'"' || u == L'\\') {
                break;
            }
            ++p;
        }
        out.append(run, static_cast<std::size_t>(p - run));
        if (p == end) {
            break;
        }
        const auto u = static_cast<std::uint32_t>(*p++);
        switch (u) {
        case L'"':
            out += L"\\\"";
            break;
        case L'\\':
            out += L"\\\\";
            break;
        case 0x08:
            out += L"\\b";
            break;
        case 0x0C:
            out += L"\\f";
            break;
        case 0x0A:
            out += L"\\n";
            break;
        case 0x0D:
            out += L"\\r";
            break;
        case 0x09:
            out += L"\\t";
            break;
        default: {
            const wchar_t escape[6] = {L'\\', L'u', hexDigits[(u >> 12) & 0xF], hexDigits[(u >> 8) & 0xF],
                                       hexDigits[(u >> 4) & 0xF], hexDigits[u & 0xF]};
            out.append(escape, 6);
            break;
        }
        }
    }
    out += L'"';
}
