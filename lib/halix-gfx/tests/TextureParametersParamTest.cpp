/*
 * Checks how TextureParametersParam reads a texture's JSON object: every member, defaults for
 * absent ones, and the TextureParameters made from it. One parsed document holds a member for each
 * case, read through a JsonPath rooted at "root" in "params.json". Failures must be
 * IllegalFormatException whose message names the JSON path and allowed values and whose resource
 * is the file name. The enumerant helpers are checked against GL values last.
 */
#include <Halix/Gpu/TextureParameters.h>
#include <Halix/Gpu/TextureParametersParam.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/JSON.h>

#include <gtest/gtest.h>

#include <memory>

using namespace Halix;

namespace {

struct Document {
    // The document owns the parsed tree; paths made from it point into it.
    explicit Document(const char* text) : root(JSON::Parse(text)) {}
    // "root" and "params.json" are what the error messages and resources must show.
    JsonPath params() const { return JsonPath(root.get(), "root", "params.json"); }
    std::unique_ptr<JSONValue> root;
};

const Document document(R"({
    "full": { "source": "a.png", "id": "iChannel0", "pixelFormat": "GL_RGBA", "minFilter": "GL_LINEAR_MIPMAP_LINEAR",
              "magFilter": "GL_NEAREST", "wrapS": "GL_REPEAT", "wrapT": "GL_MIRRORED_REPEAT" },
    "sourceOnly": { "source": "b.jpg" },
    "noSource": { "id": "x" },
    "badMin": { "source": "a.png", "minFilter": "LINEAR" },
    "badFormat": { "source": "a.png", "pixelFormat": "GL_DEPTH_COMPONENT" },
    "numberWrap": { "source": "a.png", "wrapS": 10497 },
    "notAnObject": "a.png"
})");

} // namespace

TEST(TextureParametersParamTest, ReadsEveryMember)
{
    // true makes the source required; the full member has every field set.
    const TextureParametersParam full =
        TextureParametersParam::parseAttributeAsObject(document.params(), "full", true, TextureParametersParam());
    EXPECT_EQ(full.toString(""), "{ source=a.png, id=iChannel0, pixelFormat=GL_RGBA, minFilter=GL_LINEAR_MIPMAP_LINEAR, "
                                 "magFilter=GL_NEAREST, wrapS=GL_REPEAT, wrapT=GL_MIRRORED_REPEAT }");

    TextureParametersParam defaults;
    defaults.source = "fallback.png";
    defaults.wrapT = WrapStyle::Repeat;
    const struct {
        const char* member;
        const char* source;
    } cases[] = {{"sourceOnly", "b.jpg"}, {"noSource", "fallback.png"}, {"absent", "fallback.png"}};
    for (const auto& c : cases) {
        const TextureParametersParam p =
            TextureParametersParam::parseAttributeAsObject(document.params(), c.member, false, defaults);
        EXPECT_EQ(p.source, c.source) << c.member;
        EXPECT_EQ(p.pixelFormat, TexturePixelFormat::Auto) << c.member;
        EXPECT_EQ(p.minFilter, MinFilter::Linear) << c.member;
        // Members absent from the object come from the defaults: wrapS keeps the
        // default-constructed value and wrapT the Repeat set above.
        EXPECT_EQ(p.wrapS, WrapStyle::ClampToEdge) << c.member;
        EXPECT_EQ(p.wrapT, WrapStyle::Repeat) << c.member;
    }

    // The parameters made from it: id "texture" when none is given; the id does not count as sampling.
    const TextureParameters made(TextureParametersParam::parseAttributeAsObject(document.params(), "sourceOnly",
                                                                                false, TextureParametersParam()));
    EXPECT_EQ(made.id, "texture");
    EXPECT_TRUE(made.isSameSampling(TextureParameters("other", TexturePixelFormat::Auto, MinFilter::Linear,
                                                      MagFilter::Linear, WrapStyle::ClampToEdge,
                                                      WrapStyle::ClampToEdge, false)));
    // A given id carries over to the parameters.
    EXPECT_EQ(TextureParameters(full).id, "iChannel0");
}

TEST(TextureParametersParamTest, BadValuesFail)
{
    const struct {
        const char* member;
        const char* message;
    } cases[] = {
        {"badMin", "Unknown value \"LINEAR\" at \"root.badMin.minFilter\"! Allowed values: GL_NEAREST, GL_LINEAR, "
                   "GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_NEAREST_MIPMAP_LINEAR, "
                   "GL_LINEAR_MIPMAP_LINEAR"},
        {"badFormat", "Unknown value \"GL_DEPTH_COMPONENT\" at \"root.badFormat.pixelFormat\"! Allowed values: Auto, "
                      "GL_RGB, GL_RGBA"},
        {"numberWrap", "Expected a name at \"root.numberWrap.wrapS\"! Allowed values: GL_REPEAT, GL_CLAMP_TO_EDGE, "
                       "GL_MIRRORED_REPEAT"},
        {"notAnObject", "Cannot read field \"root.notAnObject\": a string where an object is needed!"},
        {"noSource", "Cannot read required field \"root.noSource.source\"!"},
    };
    for (const auto& c : cases) {
        try {
            // Each case is read with the source required, so "noSource" fails where it passed
            // above.
            TextureParametersParam::parseAttributeAsObject(document.params(), c.member, true, TextureParametersParam());
            ADD_FAILURE() << c.member << " did not fail";
        } catch (const IllegalFormatException& e) {
            EXPECT_EQ(e.getMessage(), c.message) << c.member;
            // Every failure names the file given to the JsonPath.
            EXPECT_EQ(e.getResources(), "params.json") << c.member;
        }
    }
}

TEST(TextureParametersParamTest, EnumerantsAreGlValues)
{
    // 0x2703 is GL_LINEAR_MIPMAP_LINEAR; 0x2602 is no minification filter.
    EXPECT_TRUE(isValid(MinFilter(0x2703)));
    EXPECT_FALSE(isValid(MinFilter(0x2602)));
    EXPECT_FALSE(isValid(WrapStyle(0)));
    // A value outside the enumeration prints as "Unknown value".
    EXPECT_EQ(toString(MagFilter(0x1234)), "Unknown value");
    EXPECT_TRUE(usesMipmaps(MinFilter::NearestMipmapLinear));
    EXPECT_FALSE(usesMipmaps(MinFilter::Linear));
}
