#pragma once

// Collects the members of a JSON object that a settings block writes, so that a failure half-way through (a text that is not UTF-8, a nested export that
// throws) frees the members already built instead of leaking them.

#include <Halix/System/JSONValue.h>
#include <Halix/System/UString.h>

#include <memory>
#include <utility>

namespace Halix {

class JsonObjectBuilder {
public:
    JsonObjectBuilder() = default;
    JsonObjectBuilder(const JsonObjectBuilder&) = delete;
    JsonObjectBuilder& operator=(const JsonObjectBuilder&) = delete;
    ~JsonObjectBuilder()
    {
        for (auto& member : members) {
            delete member.second;
        }
    }

    // Takes ownership of `value` (a fresh node of the JsonPath writers); a key given twice keeps
    // the later value.
    void add(const UString& key, JSONValue* value)
    {
        std::unique_ptr<JSONValue> owned(value);
        const std::wstring name = key.toUtf8Wstring();
        JSONValue*& slot = members[name];
        delete slot;
        slot = owned.release();
    }

    // The object node, owned by the caller; the builder is empty afterwards.
    JSONValue* release()
    {
        JSONValue* object = new JSONValue(members);
        members.clear();
        return object;
    }

private:
    JSONObject members;
};

} // namespace Halix
