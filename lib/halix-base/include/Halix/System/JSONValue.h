#pragma once

// The JSON document tree. Deliberately in the global namespace: every library and program of the
// system names these types without qualification, and text read from files reaches them only as
// UTF-16 code units held in std::wstring (one unit per wchar_t; a character above U+FFFF is a
// surrogate pair). The tree never converts or validates text.

#include <Halix/System/BaseExport.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class JSONValue;

// Elements in document order; the array value owns every element.
typedef std::vector<JSONValue*> JSONArray;

// Members ordered by the code units of their keys ("B" < "a" < "ab" < "b"); this order, not the
// order of any source text, is the order in which members are listed and written. The object
// value owns every member value.
typedef std::map<std::wstring, JSONValue*> JSONObject;

enum class JSONValueKind : std::int32_t {
    Null = 0,
    String = 1,
    Bool = 2,
    Number = 3,
    Array = 4,
    Object = 5
};

// One node of a document. Kind and payload are fixed at construction; a tree is changed by building
// new nodes and by the few editing calls below, which put, take and exchange whole nodes (an
// editor changes a loaded document in place that way). A node has exactly one owner: the container it was put in, or whoever holds
// the root. Deleting a node deletes its whole subtree.
class HALIX_BASE_API JSONValue {
public:
    JSONValue();
    // Copies the NUL-terminated text; must not be null.
    JSONValue(const wchar_t* text);
    JSONValue(const std::wstring& text);
    JSONValue(bool value);
    JSONValue(double value);
    JSONValue(int value);
    // Adopts the children: the caller's container keeps the same pointers but must neither delete
    // them nor hand them to another container.
    JSONValue(const JSONArray& items);
    JSONValue(const JSONObject& members);
    // Deep copy; the only way to duplicate a tree. The copy shares nothing with `other`.
    JSONValue(const JSONValue& other);
    JSONValue& operator=(const JSONValue&) = delete;
    ~JSONValue();

    // Nodes made with new come from a pool of the JSON layer (a document has very many of them);
    // delete gives them back.
    static void* operator new(std::size_t size);
    static void operator delete(void* node) noexcept;

    bool IsNull() const { return kind == JSONValueKind::Null; }
    bool IsString() const { return kind == JSONValueKind::String; }
    bool IsBool() const { return kind == JSONValueKind::Bool; }
    bool IsNumber() const { return kind == JSONValueKind::Number; }
    bool IsArray() const { return kind == JSONValueKind::Array; }
    bool IsObject() const { return kind == JSONValueKind::Object; }

    // The accessors do not test the kind: callers test it with the matching Is...() first.
    const std::wstring& AsString() const { return *payload.string; }
    bool AsBool() const { return payload.boolean; }
    double AsNumber() const { return payload.number; }
    const JSONArray& AsArray() const { return *payload.array; }
    const JSONObject& AsObject() const { return *payload.object; }

    // Elements of an array, members of an object, 0 for every other kind.
    std::size_t CountChildren() const;
    bool HasChild(std::size_t index) const;
    // Borrowed element, or null when this is not an array or the index is out of range.
    JSONValue* Child(std::size_t index);
    // Exact key match (no case folding); false / null for every kind but object. `name` not null.
    bool HasChild(const wchar_t* name) const;
    JSONValue* Child(const wchar_t* name);
    // Copies of the keys in member order; empty for every kind but object.
    std::vector<std::wstring> ObjectKeys() const;

    // [Editing] Each call that takes a node adopts it (not null), also when it returns false, in
    // which case the node is deleted. Every pointer into a replaced or removed subtree dangles.
    // Puts `value` as the member `name`, deleting the value it replaces; false unless an object.
    bool SetChild(const std::wstring& name, JSONValue* value);
    // Deletes the member; false when there is none.
    bool RemoveChild(const std::wstring& name);
    // Puts `value` before element `index` (the count appends); false unless an array and
    // index <= count.
    bool InsertChild(std::size_t index, JSONValue* value);
    // Takes element `index` out of an array and hands it to the caller; null when there is none.
    JSONValue* TakeChild(std::size_t index);
    // Exchanges kind and payload (whole subtrees) with `other`; both nodes keep their owners.
    void Swap(JSONValue& other);

    // Parses one value that begins exactly at the cursor (no leading whitespace is skipped). On
    // success the cursor rests on the first character after the value and the caller owns the
    // result; on failure null is returned, nothing built survives and the cursor means nothing.
    // Arrays and objects nested more than 512 deep fail.
    static JSONValue* Parse(const wchar_t** cursor);

    // Compact text when `pretty` is false, two-space indented text otherwise; ASCII only (every
    // character outside U+0020..U+007E escaped), no line feed after the last bracket.
    std::wstring Stringify(bool pretty) const;
    // The text of this value at an indentation level; 0 is the compact form, 1 the top of the
    // pretty form.
    std::wstring StringifyImpl(std::size_t level) const;
    // The quoted, escaped form of a string.
    static std::wstring StringifyString(const std::wstring& text);
    // Nothing for level 0, otherwise 2 * (level - 1) spaces.
    static std::wstring Indent(std::size_t level);

private:
    // The reader builds nodes from payloads it has already made.
    template <typename Char>
    friend class JSONReader;

    union Payload {
        std::wstring* string;
        bool boolean;
        double number;
        JSONArray* array;
        JSONObject* object;
    };

    // Takes over an already built payload (the parser's containers and strings).
    JSONValue(JSONValueKind kind, Payload payload) : kind(kind), payload(payload) {}

    JSONValueKind kind;
    Payload payload;
};
