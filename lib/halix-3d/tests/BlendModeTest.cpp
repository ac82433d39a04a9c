/*
 * Checks that JsonHelper::readBlendMode maps five exact names to BlendMode values, falls back to
 * the given default when a member is absent or null and not required, and refuses anything else.
 * Each refusal is an IllegalFormatException whose message names the JSON path and lists the
 * allowed names. One parsed document is shared by both tests, and paths taken from its params()
 * report "params.json" as their resource.
 */
#include <Halix/Render/BlendMode.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/JsonHelper3d.h>

#include "support/JsonDocument.h"

#include <gtest/gtest.h>

using namespace Halix;

namespace {

// Each member holds one case for lookup by name: the exact names, plus a lower-case name, an empty
// string, a number and an object for the refusal test.
const HalixTest::JsonDocument blendDocument(R"({
    "none": "None", "transcluent": "Transcluent", "additive": "Additive", "subtractive": "Subtractive",
    "reverse": "ReverseSubtractive", "nullValue": null,
    "undefined": "Undefined", "lowerCase": "additive", "empty": "", "number": 3, "object": { "mode": "None" }
})");

} // namespace

TEST(BlendModeTest, ReaderTakesTheFiveNames)
{
    // The reader is given Additive as its default, so "absent", which is not in the document, and
    // "nullValue" both expect Additive instead of an error.
    const struct {
        const char* member;
        BlendMode mode;
    } cases[] = {
        {"none", BlendMode::None},         {"transcluent", BlendMode::Transcluent},
        {"additive", BlendMode::Additive}, {"subtractive", BlendMode::Subtractive},
        {"reverse", BlendMode::ReverseSubtractive}, {"absent", BlendMode::Additive},
        {"nullValue", BlendMode::Additive},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonHelper::readBlendMode(blendDocument.params(), c.member, false, BlendMode::Additive), c.mode)
            << c.member;
        // Comparing through toString makes a mismatch print names instead of raw numbers, and
        // shows toString spells each mode the way the reader accepts it.
        EXPECT_EQ(toString(c.mode), toString(JsonHelper::readBlendMode(blendDocument.params(), c.member, false,
                                                                      BlendMode::Additive)));
    }
    EXPECT_EQ(toString(BlendMode::Transcluent), "Transcluent");
    // toString returns "Unknown value" for a cast value it has no name for, instead of failing.
    EXPECT_EQ(toString(static_cast<BlendMode>(6)), "Unknown value");
}

TEST(BlendModeTest, ReaderRefusesOtherValues)
{
    // Every refusal that is not about a missing required field ends with this list, in this order.
    const char* const allowed = "! Allowed values: None, Transcluent, Additive, Subtractive, ReverseSubtractive";
    // Matching is exact: "additive" and "" are unknown names, while a number or an object fails
    // earlier as not being a name. Only the required flag turns "absent" into an error, and that
    // message has no allowed-values suffix.
    const struct {
        const char* member;
        bool required;
        UString message;
    } cases[] = {
        {"undefined", false, UString("Unknown value \"Undefined\" at \"root.undefined\"") + allowed},
        {"lowerCase", false, UString("Unknown value \"additive\" at \"root.lowerCase\"") + allowed},
        {"empty", false, UString("Unknown value \"\" at \"root.empty\"") + allowed},
        {"number", false, UString("Expected a name at \"root.number\"") + allowed},
        {"object", false, UString("Expected a name at \"root.object\"") + allowed},
        {"absent", true, "Cannot read required field \"root.absent\"!"},
    };
    for (const auto& c : cases) {
        try {
            // The None default plays no part, since every case must throw.
            JsonHelper::readBlendMode(blendDocument.params(), c.member, c.required, BlendMode::None);
            ADD_FAILURE() << c.member << " did not fail";
        } catch (const IllegalFormatException& e) {
            EXPECT_EQ(e.getMessage(), c.message.c_str()) << c.member;
            EXPECT_EQ(e.getResources(), "params.json") << c.member;
        }
    }
}
