// JSONValue: the document tree. Its text form is the reader's and the writer's (JSONValue::Parse
// in JSONReader.cpp, JSONValue::Stringify and its helpers in JSONWriter.cpp): the tree knows
// nothing of text.
//
// [SECTION] Tree: construction, copy, destruction, children
// [SECTION] Editing

#include <Halix/System/JSONValue.h>

#include "JSONNodePool.h"

#include <memory>
#include <utility>

// [SECTION] Tree: construction, copy, destruction, children

JSONValue::JSONValue() : kind(JSONValueKind::Null)
{
    // The number is zeroed so that the copy constructor's default branch, which copies the whole
    // payload, copies a set member for null too.
    payload.number = 0.0;
}

JSONValue::JSONValue(const wchar_t* text) : kind(JSONValueKind::String)
{
    // The string lives in a pool piece, and the destructor returns it with JSONNodePool::destroy.
    payload.string = JSONNodePool::make<std::wstring>(text);
}

JSONValue::JSONValue(const std::wstring& text) : kind(JSONValueKind::String)
{
    payload.string = JSONNodePool::make<std::wstring>(text);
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
    // Only the element pointers are copied. The destructor deletes each element, so the elements
    // now belong to this value.
    payload.array = JSONNodePool::make<JSONArray>(items);
}

JSONValue::JSONValue(const JSONObject& members) : kind(JSONValueKind::Object)
{
    // As with arrays, the member values' pointers are taken over and later deleted by this value.
    payload.object = JSONNodePool::make<JSONObject>(members);
}

JSONValue::JSONValue(const JSONValue& other) : kind(other.kind)
{
    switch (other.kind) {
    case JSONValueKind::String:
        payload.string = JSONNodePool::make<std::wstring>(*other.payload.string);
        break;
    case JSONValueKind::Array: {
        // Owned gives the array piece back if a copy throws. The catch below deletes the copies
        // already made.
        JSONNodePool::Owned<JSONArray> items(JSONNodePool::make<JSONArray>());
        items->reserve(other.payload.array->size());
        try {
            for (const JSONValue* item : *other.payload.array) {
                // The slot is added as null before the copy is made, so the catch sees every
                // finished copy. A null element in the source stays null.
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
        JSONNodePool::Owned<JSONObject> members(JSONNodePool::make<JSONObject>());
        try {
            for (const auto& member : *other.payload.object) {
                // The source map is ordered by the same comparison, so every key belongs at the
                // end and the hint avoids a search. The slot starts null so a throw deletes only
                // finished copies.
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
        // Scalars share no storage, so copying the union is enough.
        payload = other.payload;
        break;
    }
}

JSONValue::~JSONValue()
{
    switch (kind) {
    case JSONValueKind::String:
        JSONNodePool::destroy(payload.string);
        break;
    case JSONValueKind::Array:
        // Children are deleted recursively, one call level per level of nesting.
        for (JSONValue* item : *payload.array) {
            delete item;
        }
        JSONNodePool::destroy(payload.array);
        break;
    case JSONValueKind::Object:
        for (auto& member : *payload.object) {
            delete member.second;
        }
        JSONNodePool::destroy(payload.object);
        break;
    default:
        break;
    }
}

void* JSONValue::operator new(std::size_t size)
{
    // Every JSONValue made with new takes a pool piece instead of a heap block.
    return JSONNodePool::allocate(size);
}

void JSONValue::operator delete(void* node) noexcept
{
    JSONNodePool::release(node);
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
    // A non-array value or an index at or past the size gives null.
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
    // A member that is present but holds null also gives null. HasChild tells these cases apart.
    return found != payload.object->end() ? found->second : nullptr;
}

std::vector<std::wstring> JSONValue::ObjectKeys() const
{
    std::vector<std::wstring> keys;
    if (kind == JSONValueKind::Object) {
        keys.reserve(payload.object->size());
        for (const auto& member : *payload.object) {
            // Keys come in the map's order, not the order they had in the text.
            keys.push_back(member.first);
        }
    }
    return keys;
}

// [SECTION] Editing

bool JSONValue::SetChild(const std::wstring& name, JSONValue* value)
{
    // The value is owned from the call on: it is deleted even when this fails.
    if (kind != JSONValueKind::Object) {
        delete value;
        return false;
    }
    // operator[] adds a null slot for a new name. Passing the pointer already stored keeps it
    // instead of deleting it.
    JSONValue*& slot = (*payload.object)[name];
    if (slot != value) {
        delete slot;
        slot = value;
    }
    return true;
}

bool JSONValue::RemoveChild(const std::wstring& name)
{
    if (kind != JSONValueKind::Object) {
        return false;
    }
    const auto found = payload.object->find(name);
    if (found == payload.object->end()) {
        return false;
    }
    delete found->second;
    payload.object->erase(found);
    return true;
}

bool JSONValue::InsertChild(std::size_t index, JSONValue* value)
{
    // An index equal to the size appends. On failure the value is deleted, as in SetChild.
    if (kind != JSONValueKind::Array || index > payload.array->size()) {
        delete value;
        return false;
    }
    payload.array->insert(payload.array->begin() + static_cast<std::ptrdiff_t>(index), value);
    return true;
}

JSONValue* JSONValue::TakeChild(std::size_t index)
{
    if (!HasChild(index)) {
        return nullptr;
    }
    // The caller now owns the returned value. Later elements move down by one.
    JSONValue* taken = (*payload.array)[index];
    payload.array->erase(payload.array->begin() + static_cast<std::ptrdiff_t>(index));
    return taken;
}

void JSONValue::Swap(JSONValue& other)
{
    // Whole subtrees change places without copying, and the ownership of their children moves with
    // them.
    std::swap(kind, other.kind);
    std::swap(payload, other.payload);
}
