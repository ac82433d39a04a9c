/*
 * Tests the JsonHelper readers for ImVec2, ImVec4 and ImGuiDir against sections of the shared
 * fixture imgui-values.json, together with the direction parser and vector formatter they use.
 * Optional reads must return the given default for missing or unusable values. Malformed values
 * must throw IllegalFormatException with a fixed message, a component name and the fixture's file
 * name.
 */
#include <Halix/System/JsonHelperImgui.h>

#include "support/SettingsFixture.h"

#include <Halix/Tavorin/Settings/DemoFileCheck.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Halix;
using HalixTest::JsonDocument;

namespace {

// Parsed once and shared by every test; each case names a top-level field.
const JsonDocument& fixture()
{
    static const JsonDocument document = JsonDocument::fromFile("imgui-values.json");
    return document;
}

std::vector<float> values(const ImVec2& v) { return {v.x, v.y}; }
std::vector<float> values(const ImVec4& v) { return {v.x, v.y, v.z, v.w}; }

// Negative defaults that no fixture value uses, so a returned default cannot be mistaken for a
// value that was read.
const ImVec2 defaultVec2(-1, -2);
const ImVec4 defaultVec4(-1, -2, -3, -4);

} // namespace

TEST(JsonHelperImguiTest, ReadsVectorsOrTheDefault)
{
    struct Case {
        const char* field;
        std::vector<float> vec2;
        std::vector<float> vec4;
    };
    // Missing, [] and values that are not arrays give the default when optional (the last in a
    // check, which lists them; elsewhere they are refused).
    const std::vector<Case> cases = {
        {"vec2", {0.5f, 2}, {}},
        {"vec4", {}, {0.125f, 0.25f, 0.5f, 1}},
        {"missing", {-1, -2}, {-1, -2, -3, -4}},
        {"vec2Empty", {-1, -2}, {-1, -2, -3, -4}},
        {"vec2Object", {-1, -2}, {-1, -2, -3, -4}},
        {"vec2Number", {-1, -2}, {-1, -2, -3, -4}},
    };
    const JsonPath root = fixture().path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const DemoFileCheck check;
        // An empty expected vector means that reader is not tried for this field.
        if (!c.vec2.empty()) {
            EXPECT_EQ(values(JsonHelper::readImVec2(root, c.field, false, defaultVec2)), c.vec2);
        }
        if (!c.vec4.empty()) {
            EXPECT_EQ(values(JsonHelper::readImVec4(root, c.field, false, defaultVec4)), c.vec4);
        }
    }
}

TEST(JsonHelperImguiTest, ReadsDirectionsOrTheDefault)
{
    struct Case {
        const char* field;
        ImGuiDir expected;
    };
    // Empty text, a missing field and a number all yield the default Down when the field is
    // optional.
    const std::vector<Case> cases = {
        {"dirNone", ImGuiDir_None}, {"dirLeft", ImGuiDir_Left},   {"dirRight", ImGuiDir_Right},
        {"dirUp", ImGuiDir_Up},     {"dirDown", ImGuiDir_Down},   {"dirEmpty", ImGuiDir_Down},
        {"missing", ImGuiDir_Down}, {"dirNumber", ImGuiDir_Down},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(JsonHelper::readImGuiDir(fixture().path(), c.field, false, ImGuiDir_Down), c.expected);
    }
}

TEST(JsonHelperImguiTest, MalformedValuesThrow)
{
    // Selects which reader the lambda calls.
    enum Reader { Vec2, Vec4, Dir };
    struct Case {
        Reader reader;
        const char* field;
        bool required;
        std::string component;
        std::string message;
    };
    // The fixed message for each malformed value, and the component it reports.
    const std::vector<Case> cases = {
        {Vec2, "vec2One", false, "halix-imgui",
         "Invalid type of values in field \"root.vec2One\"! ImVec2 array must contain exactly 2 values."},
        {Vec2, "vec2Three", false, "halix-imgui",
         "Invalid type of values in field \"root.vec2Three\"! ImVec2 array must contain exactly 2 values."},
        {Vec2, "vec2Text", false, "halix-imgui",
         "Invalid type of values in field \"root.vec2Text\"! ImVec2 array must contain only number values."},
        {Vec2, "vec2Empty", true, "halix-imgui", "Cannot read required field \"root.vec2Empty\"!"},
        // A missing or non-array required field fails in the JSON layer's array reader.
        {Vec2, "missing", true, "halix-base", "Cannot read required field \"root.missing\"!"},
        {Vec4, "vec4Three", false, "halix-imgui",
         "Invalid type of values in field \"root.vec4Three\"! ImVec4 array must contain exactly 4 values."},
        {Vec4, "vec4Null", false, "halix-imgui",
         "Invalid type of values in field \"root.vec4Null\"! ImVec4 array must contain only number values."},
        {Dir, "dirLowerCase", false, "halix-imgui",
         "Unknown value (left) in field \"root.dirLowerCase\"! Must be one of: \"None\", \"Left\", \"Right\", "
         "\"Up\", \"Down\"."},
        {Dir, "dirEmpty", true, "halix-imgui", "Cannot read required field \"root.dirEmpty\"!"},
    };
    const JsonPath root = fixture().path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const IllegalFormatException e = HalixTest::caughtException<IllegalFormatException>([&] {
            switch (c.reader) {
            case Vec2:
                JsonHelper::readImVec2(root, c.field, c.required, defaultVec2);
                break;
            case Vec4:
                JsonHelper::readImVec4(root, c.field, c.required, defaultVec4);
                break;
            case Dir:
                JsonHelper::readImGuiDir(root, c.field, c.required, ImGuiDir_Left);
                break;
            }
        });
        // A missing required vector is refused by the general JSON layer ("halix-base"); the other
        // failures come from the ImGui readers.
        EXPECT_EQ(e.getComponent(), c.component);
        EXPECT_EQ(e.getMessage(), c.message);
        EXPECT_EQ(e.getResources(), fixture().getFileName());
    }
}

TEST(JsonHelperImguiTest, DirectionNamesAndVectorText)
{
    struct Case {
        const char* text;
        ImGuiDir expected;
    };
    // Only the exact case-sensitive names match; anything else, including trailing spaces, gives
    // ImGuiDir_COUNT.
    const std::vector<Case> cases = {
        {"None", ImGuiDir_None}, {"Left", ImGuiDir_Left},   {"Right", ImGuiDir_Right}, {"Up", ImGuiDir_Up},
        {"Down", ImGuiDir_Down}, {"", ImGuiDir_COUNT},      {"down", ImGuiDir_COUNT},  {"Up ", ImGuiDir_COUNT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(JsonHelper::stringToImGuiDir(c.text), c.expected);
    }
    EXPECT_STREQ(JsonHelper::imVec2ToString(ImVec2(0.5f, 2.0f)).c_str(), "[ 0.5, 2 ]");
    // Large values use stream-style exponent notation, e.g. -1e7 becomes "-1e+07".
    EXPECT_STREQ(JsonHelper::imVec2ToString(ImVec2(1.25f, -1e7f)).c_str(), "[ 1.25, -1e+07 ]");
}
