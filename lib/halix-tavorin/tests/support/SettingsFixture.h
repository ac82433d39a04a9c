#pragma once

// Test helpers for the settings blocks: a parsed JSON document that owns its tree, loaded from
// a fixture file under tests/data or from text, and a helper that returns the exception a
// callable must throw so that its fields can be checked.

#include <Halix/System/JSON.h>
#include <Halix/System/JsonPath.h>
#include <Halix/System/UString.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace HalixTest {

class JsonDocument {
public:
    // Fails the test (and yields an empty document) when the file is missing or does not parse.
    static JsonDocument fromFile(const std::string& name)
    {
        const std::string fileName = std::string(HALIX_TEST_DATA_DIR) + "/" + name;
        std::ifstream stream(fileName, std::ios::binary);
        std::ostringstream bytes;
        bytes << stream.rdbuf();
        JsonDocument document(JSON::Parse(bytes.str().c_str()), fileName);
        EXPECT_NE(document.root.get(), nullptr) << "cannot load fixture " << fileName;
        return document;
    }

    static JsonDocument fromText(const std::string& text, const std::string& fileName = "inline.json")
    {
        JsonDocument document(JSON::Parse(text.c_str()), fileName);
        EXPECT_NE(document.root.get(), nullptr) << "cannot parse " << text;
        return document;
    }

    // Takes over a tree built elsewhere (an export).
    static JsonDocument adopt(JSONValue* value, const std::string& fileName = "export.json")
    {
        return JsonDocument(value, fileName);
    }

    Halix::JsonPath path() const { return Halix::JsonPath(root.get(), "root", fileName.c_str()); }
    // The member of the root object, as a demo file's reader takes a block: not required.
    Halix::JsonPath path(const char* member) const { return path().getAttribute(member, false); }
    const JSONValue* value() const { return root.get(); }
    const std::string& getFileName() const { return fileName; }

private:
    JsonDocument(JSONValue* value, const std::string& fileName) : root(value), fileName(fileName) {}

    std::shared_ptr<JSONValue> root;
    std::string fileName;
};

// The compact JSON text of a tree, as UTF-8.
inline std::string jsonText(const JSONValue* value)
{
    return Halix::UString(JSON::Stringify(value)).c_str();
}

template <typename E, typename F>
E caughtException(F&& callable)
{
    try {
        callable();
    } catch (const E& e) {
        return e;
    }
    ADD_FAILURE() << "expected exception was not thrown";
    throw std::logic_error("expected exception was not thrown");
}

} // namespace HalixTest
