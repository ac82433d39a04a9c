/*
 * Checks CameraParam's defaults, its JSON reading through parseObject and parseAttributeAsObject,
 * the messages for malformed members, and toString. A small Document wrapper owns the parsed tree
 * and hands out JsonPath objects rooted at "root" with resource "cameras.json", so errors read as
 * root.member paths. parseObject starts from the CameraParam it is given and replaces only keys
 * that are present, which lets the defaults test pass its own starting values.
 */
#include <Halix/Camera/CameraParam.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/JSON.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Halix;

namespace {

// Owns the parsed tree that every returned JsonPath points into, so the Document must outlive
// those paths; as a namespace-scope const it is parsed once for all tests.
struct Document {
    explicit Document(const char* text) : root(JSON::Parse(text)) {}
    JsonPath path(const char* member) const
    {
        // The false argument lets an absent member give a path instead of throwing, which the
        // "absent" cases rely on.
        return JsonPath(root.get(), "root", "cameras.json").getAttribute(member, false);
    }
    std::unique_ptr<JSONValue> root;
};

// "full" sets every key; each other member holds one unusual or bad value, so each failure names a
// single path.
const Document cameraDocument(R"({
    "full": { "type": "Fps", "projection": "Orthographic", "position": [1, 2, 3], "target": [4, 5, 6],
              "up": [0, 0, 1], "fovY": 30, "nearFar": [0.5, 50], "zoom": 2, "rotation": 45,
              "bounds": [-4, 4, -3, 3], "stretch": true },
    "byNumber": { "type": 2 },
    "animated": { "fovY": { "interpolationType": "Linear",
                            "keyframes": [ { "time": 0, "value": 20 }, { "time": 2, "value": 60 } ] } },
    "empty": {},
    "lowerCaseType": { "type": "fps" },
    "typeOutOfRange": { "type": 5 },
    "unknownProjection": { "projection": "Fisheye" },
    "shortBounds": { "bounds": [1, 2, 3] },
    "notAnObject": 7
})");

// Collects the orthographic box in the order of the JSON "bounds" array, left, right, bottom, top,
// so one comparison checks all four.
std::vector<float> box(const CameraParam& p) { return {p.left, p.right, p.bottom, p.top}; }

} // namespace

TEST(CameraParamTest, Defaults)
{
    const CameraParam p;
    EXPECT_EQ(p.type, CameraType::Unset);
    EXPECT_EQ(p.projection, ProjectionType::Perspective);
    // The default camera sits at z 10 with up along +y.
    EXPECT_EQ(p.position.getValueInterpolated(0.0).z, 10.0f);
    EXPECT_EQ(p.desiredUp.getValueInterpolated(0.0).y, 1.0f);
    EXPECT_EQ(p.fovY.getValueInterpolated(0.0), 60.0f);
    EXPECT_EQ(p.nearFar.first, 0.1f);
    EXPECT_EQ(p.nearFar.second, 1000.0f);
    EXPECT_EQ(p.zoom.getValueInterpolated(0.0), 1.0f);
    EXPECT_EQ(p.rotation.getValueInterpolated(0.0), 0.0f);
    // The default orthographic box spans -1 to 1 on both axes.
    EXPECT_EQ(box(p), (std::vector<float>{-1, 1, -1, 1}));
    EXPECT_FALSE(p.stretch);
}

TEST(CameraParamTest, ReadsEveryKey)
{
    const CameraParam p = CameraParam::parseObject(cameraDocument.path("full"), CameraParam());
    EXPECT_EQ(p.type, CameraType::Fps);
    EXPECT_EQ(p.projection, ProjectionType::Orthographic);
    EXPECT_EQ(p.position.getValueInterpolated(0.0).x, 1.0f);
    EXPECT_EQ(p.target.getValueInterpolated(0.0).z, 6.0f);
    EXPECT_EQ(p.desiredUp.getValueInterpolated(0.0).z, 1.0f);
    EXPECT_EQ(p.fovY.getValueInterpolated(0.0), 30.0f);
    EXPECT_EQ(p.nearFar.first, 0.5f);
    EXPECT_EQ(p.nearFar.second, 50.0f);
    EXPECT_EQ(p.zoom.getValueInterpolated(0.0), 2.0f);
    EXPECT_EQ(p.rotation.getValueInterpolated(0.0), 45.0f);
    EXPECT_EQ(box(p), (std::vector<float>{-4, 4, -3, 3}));
    EXPECT_TRUE(p.stretch);

    // type also accepts an index: 2 reads as Chase.
    EXPECT_EQ(CameraParam::parseObject(cameraDocument.path("byNumber"), CameraParam()).type, CameraType::Chase);
    // Linear keyframes from 20 at time 0 to 60 at time 2 give 40 at time 1.
    EXPECT_EQ(CameraParam::parseObject(cameraDocument.path("animated"), CameraParam()).fovY.getValueInterpolated(1.0),
              40.0f);
}

TEST(CameraParamTest, MissingKeysKeepTheGivenDefaults)
{
    CameraParam defaults;
    defaults.type = CameraType::Target;
    defaults.fovY = FloatKeyframes(90.0f);
    defaults.left = -7.0f;
    // "empty" has no keys and "absent" is not in the document; both leave type, fovY and left as
    // given.
    for (const char* member : {"empty", "absent"}) {
        const CameraParam p = CameraParam::parseObject(cameraDocument.path(member), defaults);
        EXPECT_EQ(p.type, CameraType::Target) << member;
        EXPECT_EQ(p.fovY.getValueInterpolated(0.0), 90.0f) << member;
        EXPECT_EQ(p.left, -7.0f) << member;
    }
}

TEST(CameraParamTest, MalformedValuesFail)
{
    // Type names match exactly, so "fps" fails; an out-of-range index such as 5 is reported as its
    // number text; bounds needs exactly four floats; and a member that is not an object fails
    // before any key is read.
    const struct {
        const char* member;
        const char* message;
    } cases[] = {
        {"lowerCaseType", "Unknown value \"fps\" at \"root.lowerCaseType.type\"! Allowed values: Arcball, Chase, "
                          "Fps, Target"},
        {"typeOutOfRange", "Unknown value \"5\" at \"root.typeOutOfRange.type\"! Allowed values: Arcball, Chase, "
                           "Fps, Target"},
        {"unknownProjection", "Unknown value \"Fisheye\" at \"root.unknownProjection.projection\"! Allowed values: "
                              "Orthographic, Perspective"},
        {"shortBounds", "Invalid type of values in field \"root.shortBounds.bounds\"! bounds array must contain 4 "
                        "float values."},
        {"notAnObject", "Cannot read field \"root.notAnObject\": a number where an object is needed!"},
    };
    for (const auto& c : cases) {
        try {
            CameraParam::parseObject(cameraDocument.path(c.member), CameraParam());
            ADD_FAILURE() << c.member << " did not fail";
        } catch (const IllegalFormatException& e) {
            EXPECT_EQ(e.getMessage(), c.message) << c.member;
            EXPECT_EQ(e.getResources(), "cameras.json") << c.member;
        }
    }
}

TEST(CameraParamTest, AttributeReaderAndText)
{
    // A path at the document root, so parseAttributeAsObject looks the member up itself.
    const JsonPath root(cameraDocument.root.get(), "root", "cameras.json");
    CameraParam defaults;
    defaults.fovY = FloatKeyframes(75.0f);
    // Absent and not required returns the defaults unchanged; absent and required, or present but
    // not an object, throws.
    EXPECT_EQ(CameraParam::parseAttributeAsObject(root, "absent", false, defaults).fovY.getValueInterpolated(0.0), 75.0f);
    EXPECT_EQ(CameraParam::parseAttributeAsObject(root, "full", true, defaults).type, CameraType::Fps);
    EXPECT_THROW(CameraParam::parseAttributeAsObject(root, "absent", true, defaults), IllegalFormatException);
    EXPECT_THROW(CameraParam::parseAttributeAsObject(root, "notAnObject", false, defaults), IllegalFormatException);

    // The arguments follow the order toString prints: type, projection, position, target, up,
    // fovY, nearFar, stretch, zoom, rotation, then left, right, bottom, top.
    const CameraParam built(CameraType::Target, ProjectionType::Orthographic, Vector3fKeyframes(Vector3f(0, 0, 3)),
                            Vector3fKeyframes(Vector3f(0, 0, 0)), Vector3fKeyframes(Vector3f(0, 1, 0)),
                            FloatKeyframes(60.0f), Range<float>(0.5f, 10.0f), true, FloatKeyframes(2.0f),
                            FloatKeyframes(0.0f), -2.0f, 2.0f, -1.0f, 1.0f);
    // Vectors and ranges are printed in parentheses and floats without trailing zeros, such as 60
    // and 0.5.
    EXPECT_EQ(built.toString(""), "{ type=Target, projection=Orthographic, position=(0, 0, 3), target=(0, 0, 0), "
                                  "up=(0, 1, 0), fovY=60, nearFar=(0.5, 10), stretch=true, zoom=2, rotation=0, "
                                  "bounds=(-2, 2, -1, 1) }");
}
