/*
 * Checks ClearParam reading through parseAttributeAsObject: the flag by name or by index, an
 * animated color, fallbacks to the given defaults, and failures that name the JSON path. Each
 * member of the shared document holds one case. The defaults use the Color flag and blue, so a
 * case that still has blue shows the color was not read.
 */
#include <Halix/Param/ClearParam.h>

#include <Halix/System/Exceptions.h>

#include "support/JsonDocument.h"

#include <gtest/gtest.h>

using namespace Halix;

namespace {

const HalixTest::JsonDocument clearDocument(R"({
    "byName": { "flag": "Depth", "color": [1, 0, 0] },
    "byNumber": { "flag": 4 },
    "none": { "flag": "None" },
    "animated": { "color": { "keyframes": [ { "time": 0, "value": [0, 0, 0, 1] },
                                            { "time": 2, "value": [1, 1, 1, 1] } ] } },
    "empty": {},
    "nullValue": null,
    "lowerCase": { "flag": "depth" },
    "outOfRange": { "flag": 5 },
    "wrongKind": { "flag": true },
    "notAnObject": "Color"
})");

} // namespace

TEST(ClearParamTest, ReadsNamesNumbersAndDefaults)
{
    // The Color flag and blue mark values that came from the defaults.
    const ClearParam defaults(ClearFlag::Color, RgbaColorfKeyframes(RgbaColorf(0.0f, 0.0f, 1.0f, 1.0f)));
    const struct {
        const char* member;
        ClearFlag flag;
        float red;
        float blue;
    } cases[] = {
        {"byName", ClearFlag::Depth, 1.0f, 0.0f},      {"byNumber", ClearFlag::ColorDepthStencil, 0.0f, 1.0f},
        {"none", ClearFlag::None, 0.0f, 1.0f},         {"empty", ClearFlag::Color, 0.0f, 1.0f},
        {"absent", ClearFlag::Color, 0.0f, 1.0f},      {"nullValue", ClearFlag::Color, 0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        const ClearParam p = ClearParam::parseAttributeAsObject(clearDocument.params(), c.member, false, defaults);
        EXPECT_EQ(p.flag, c.flag) << c.member;
        EXPECT_EQ(p.color.getValueInterpolated(0.0).r, c.red) << c.member;
        EXPECT_EQ(p.color.getValueInterpolated(0.0).b, c.blue) << c.member;
    }
    const ClearParam animated = ClearParam::parseAttributeAsObject(clearDocument.params(), "animated", false, defaults);
    // Green goes from 0 at time 0 to 1 at time 2, so 0.5 at time 1.
    EXPECT_FLOAT_EQ(animated.color.getValueInterpolated(1.0).g, 0.5f);

    // A default-constructed ClearParam clears color and depth, to opaque black.
    const ClearParam layerDefault;
    EXPECT_EQ(layerDefault.flag, ClearFlag::ColorDepth);
    EXPECT_EQ(layerDefault.color.getValueInterpolated(0.0).a, 1.0f);
    EXPECT_EQ(layerDefault.toString(""), "{ flag=ColorDepth, color=(0, 0, 0, 1) }");
}

TEST(ClearParamTest, BadValuesFailNamingThePath)
{
    // Names match exactly; 5 is past the five listed names; a boolean is not a name; a string
    // member is not an object; a null member counts as missing once required.
    const struct {
        const char* member;
        bool required;
        const char* message;
    } cases[] = {
        {"lowerCase", false,
         "Unknown value \"depth\" at \"root.lowerCase.flag\"! Allowed values: None, ColorDepth, Color, Depth, "
         "ColorDepthStencil"},
        {"outOfRange", false,
         "Unknown value \"5\" at \"root.outOfRange.flag\"! Allowed values: None, ColorDepth, Color, Depth, "
         "ColorDepthStencil"},
        {"wrongKind", false,
         "Expected a name at \"root.wrongKind.flag\"! Allowed values: None, ColorDepth, Color, Depth, "
         "ColorDepthStencil"},
        {"notAnObject", false, "Cannot read field \"root.notAnObject\": a string where an object is needed!"},
        {"nullValue", true, "Cannot read required field \"root.nullValue\"!"},
    };
    for (const auto& c : cases) {
        try {
            ClearParam::parseAttributeAsObject(clearDocument.params(), c.member, c.required, ClearParam());
            ADD_FAILURE() << c.member << " did not fail";
        } catch (const IllegalFormatException& e) {
            EXPECT_EQ(e.getMessage(), c.message) << c.member;
            EXPECT_EQ(e.getResources(), "params.json") << c.member;
        }
    }
    // A member not in the document fails the same way when required.
    EXPECT_THROW(ClearParam::parseAttributeAsObject(clearDocument.params(), "absent", true, ClearParam()),
                 IllegalFormatException);
}
