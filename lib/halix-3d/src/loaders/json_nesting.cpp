// Internal to libhalix-3d.

#include "loaders/json_nesting.h"

#include <cstring>
#include <vector>

namespace Halix::loaders {

bool isJsonNestedDeeperThan(const char* text, std::size_t size, std::size_t limit)
{
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t at = 0; at < size; ++at) {
        const char c = text[at];
        if (inString) {
            if (c == '\\') {
                ++at; // the escaped character, a quote included
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return true;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

namespace {

// What an array or object of a glTF file's JSON is to the counts.
enum class Role
{
    Other,
    Root,
    Nodes,
    Meshes,
    Mesh,
    Primitives
};

struct Container
{
    bool object;
    Role role;
    bool expectingValue; // in an array: after '[' or ','
    const char* key;     // in an object: the member's key being read (its text, quotes excluded)
    std::size_t keyLength;
};

bool isKey(const Container& container, const char* name)
{
    const std::size_t length = std::strlen(name);
    return container.keyLength == length && std::memcmp(container.key, name, length) == 0;
}

// The role of an array or object that opens as a member or element of `parent`.
Role roleIn(const Container* parent, bool object)
{
    if (parent == nullptr) {
        return object ? Role::Root : Role::Other;
    }
    if (parent->role == Role::Root && !object) {
        return isKey(*parent, "nodes") ? Role::Nodes : isKey(*parent, "meshes") ? Role::Meshes : Role::Other;
    }
    if (parent->role == Role::Meshes && object) {
        return Role::Mesh;
    }
    return parent->role == Role::Mesh && !object && isKey(*parent, "primitives") ? Role::Primitives : Role::Other;
}

} // namespace

GltfJsonCounts countGltfJson(const char* text, std::size_t size)
{
    GltfJsonCounts counts;
    std::vector<Container> open;
    for (std::size_t at = 0; at < size; ++at) {
        const char c = text[at];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            continue;
        }
        Container* top = open.empty() ? nullptr : &open.back();
        if (top != nullptr && !top->object && top->expectingValue && c != ']') {
            top->expectingValue = false;
            counts.nodes += top->role == Role::Nodes ? 1 : 0;
            counts.primitives += top->role == Role::Primitives ? 1 : 0;
        }
        if (c == '"') {
            const std::size_t begin = at + 1;
            for (++at; at < size && text[at] != '"'; ++at) {
                at += text[at] == '\\' ? 1 : 0; // the escaped character, a quote included
            }
            // A string in an object where a key may stand: kept as the key until the next one.
            if (top != nullptr && top->object && at < size) {
                std::size_t next = at + 1;
                while (next < size &&
                       (text[next] == ' ' || text[next] == '\t' || text[next] == '\n' || text[next] == '\r')) {
                    ++next;
                }
                if (next < size && text[next] == ':') {
                    top->key = text + begin;
                    top->keyLength = at - begin;
                }
            }
        } else if (c == '[' || c == '{') {
            const bool object = c == '{';
            open.push_back(Container{object, roleIn(top, object), !object, nullptr, 0});
        } else if ((c == ']' || c == '}') && top != nullptr) {
            open.pop_back();
        } else if (c == ',' && top != nullptr && !top->object) {
            top->expectingValue = true;
        }
    }
    return counts;
}

} // namespace Halix::loaders
