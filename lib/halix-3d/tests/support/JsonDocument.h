#pragma once

// Test helper: a parsed JSON text whose members are read through JsonPath, as part parameters are.

#include <Halix/System/JSON.h>
#include <Halix/System/JsonPath.h>

#include <memory>

namespace HalixTest {

struct JsonDocument {
    explicit JsonDocument(const char* text) : root(::JSON::Parse(text)) {}
    // The root object as a part's "params" ("root", file "params.json").
    Halix::JsonPath params() const { return Halix::JsonPath(root.get(), "root", "params.json"); }
    std::unique_ptr<::JSONValue> root;
};

} // namespace HalixTest
