/*
 * Reads shader descriptions out of JSON through ShaderParam::parseAttributeAsObject. A full object
 * yields vertex, fragment and name, and a fragment-only object leaves the vertex empty. An absent
 * key gives all-empty fields unless the last argument requires it, and a value that is not an
 * object is refused either way.
 */
#include <Halix/Param/ShaderParam.h>

#include <Halix/System/Exceptions.h>

#include "support/JsonDocument.h"

#include <gtest/gtest.h>

using namespace Halix;

TEST(ShaderParamTest, ReadsFilesAndLabel)
{
    const HalixTest::JsonDocument document(R"({
        "full": { "vertex": "a.330.vert", "fragment": "a.330.frag", "name": "plasma" },
        "fragmentOnly": { "fragment": "b.330.frag" }, "notAnObject": "a.330.frag" })");
    const ShaderParam full = ShaderParam::parseAttributeAsObject(document.params(), "full", true);
    EXPECT_EQ(full.toString(""), "{ vertex=a.330.vert, fragment=a.330.frag, name=plasma }");
    const ShaderParam fragmentOnly = ShaderParam::parseAttributeAsObject(document.params(), "fragmentOnly", false);
    EXPECT_EQ(fragmentOnly.vertexShader, "");
    EXPECT_EQ(fragmentOnly.fragmentShader, "b.330.frag");
    const ShaderParam absent = ShaderParam::parseAttributeAsObject(document.params(), "absent", false);
    EXPECT_TRUE(absent.vertexShader.isEmpty() && absent.fragmentShader.isEmpty() && absent.name.isEmpty());

    // Passing true makes the key required, so its absence throws where the same call with false
    // gave empty fields.
    EXPECT_THROW(ShaderParam::parseAttributeAsObject(document.params(), "absent", true), IllegalFormatException);
    EXPECT_THROW(ShaderParam::parseAttributeAsObject(document.params(), "notAnObject", false),
                 IllegalFormatException);
}
