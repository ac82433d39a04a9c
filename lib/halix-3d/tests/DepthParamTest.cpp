/*
 * Checks DepthParam reading: booleans present override the defaults (test on, write off), members
 * of the wrong kind are passed over rather than failing, and a non-object member or a missing
 * required one throws.
 */
#include <Halix/Param/DepthParam.h>

#include <Halix/System/Exceptions.h>

#include "support/JsonDocument.h"

#include <gtest/gtest.h>

using namespace Halix;

TEST(DepthParamTest, ReadsMembersOverTheDefaults)
{
    const HalixTest::JsonDocument document(R"({
        "off": { "test": false, "write": false }, "testOnly": { "write": false }, "empty": {},
        "wrongKinds": { "test": "no", "write": 0 }, "notAnObject": [true, true] })");
    // Arguments are test then write, as the table's columns read.
    const DepthParam defaults(true, false);
    const struct {
        const char* member;
        bool test;
        bool write;
    } cases[] = {
        {"off", false, false}, {"testOnly", true, false}, {"empty", true, false},
        {"absent", true, false}, {"wrongKinds", true, false},
    };
    for (const auto& c : cases) {
        const DepthParam p = DepthParam::parseAttributeAsObject(document.params(), c.member, false, defaults);
        EXPECT_EQ(p.depthTest, c.test) << c.member;
        EXPECT_EQ(p.depthWrite, c.write) << c.member;
    }
    EXPECT_THROW(DepthParam::parseAttributeAsObject(document.params(), "notAnObject", false, defaults),
                 IllegalFormatException);
    EXPECT_THROW(DepthParam::parseAttributeAsObject(document.params(), "absent", true, defaults),
                 IllegalFormatException);
    // Both flags are on by default.
    EXPECT_EQ(DepthParam().toString(""), "{ test=true, write=true }");
}
