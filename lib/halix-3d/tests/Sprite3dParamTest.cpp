// The sprite, sprite animation and fixed-width font parameter readers.

#include <Halix/Param/FontFixedWidthParam.h>
#include <Halix/Param/Sprite3dParam.h>

#include <Halix/System/Exceptions.h>

#include "support/JsonDocument.h"

#include <gtest/gtest.h>

using namespace Halix;
using HalixTest::JsonDocument;

TEST(Sprite3dParamTest, ElementsReadWithDefaultsAndAnimations)
{
    // The first element gives only a texture, so it tests the defaults; the second sets nearly
    // every field.
    const JsonDocument doc(R"({"sprites3d": [
        {"texture": {"source": "a.png"}},
        {"texture": {"source": "b.png", "minFilter": "GL_NEAREST"}, "blend": "Additive", "alpha": 0.5,
         "position": [1, 2, 3], "relSize": [0.5, 0.25], "refScale": "ImageSize", "yaw": 90,
         "relOffset": [0, -0.5], "animationIndex": 1,
         "animations": [{"name": "walk", "grid": [4, 2], "firstFrame": 4, "frameCount": 4, "fps": 8, "loop": false}]}
    ]})");
    const std::vector<Sprite3dParam> sprites = Sprite3dParam::parseAttributeAsArray(doc.params(), "sprites3d", true);
    ASSERT_EQ(sprites.size(), 2u);
    const Sprite3dParam& plain = sprites[0];
    EXPECT_EQ(plain.texture.source, "a.png");
    // The defaults are: blend Transcluent, alpha 1, the fit-rect ref scale, relSize x of 1 and no
    // animations.
    EXPECT_EQ(plain.blend, BlendMode::Transcluent);
    // Alpha, relSize, position and animationIndex are timed values read through
    // getValueInterpolated. A single constant reads the same at any time, here at 3 s.
    EXPECT_FLOAT_EQ(plain.alpha.getValueInterpolated(3.0), 1.0f);
    EXPECT_EQ(plain.refScale, RefScale::ViewportSize_KeepAspectRatio_FitRect);
    EXPECT_FLOAT_EQ(plain.relSize.getValueInterpolated(0.0).x, 1.0f);
    EXPECT_TRUE(plain.animations.empty());

    const Sprite3dParam& full = sprites[1];
    EXPECT_EQ(full.blend, BlendMode::Additive);
    EXPECT_FLOAT_EQ(full.position.getValueInterpolated(0.0).z, 3.0f);
    EXPECT_EQ(full.refScale, RefScale::ImageSize);
    EXPECT_FLOAT_EQ(full.relOffset.y, -0.5f);
    EXPECT_EQ(full.animationIndex.getValueInterpolated(0.0), 1);
    ASSERT_EQ(full.animations.size(), 1u);
    EXPECT_EQ(full.animations[0].name, "walk");
    EXPECT_EQ(full.animations[0].grid.x, 4);
    EXPECT_EQ(full.animations[0].firstFrame, 4);
    EXPECT_FALSE(full.animations[0].loop);
    // toString writes each animation with its name and its grid as "(x, y)".
    EXPECT_NE(std::string(full.toString("").c_str()).find("name=walk, grid=(4, 2)"), std::string::npos);
}

TEST(Sprite3dParamTest, BadElementsAreRefused)
{
    // Each key holds one refusal: no texture, a blend name in the wrong case, a zero grid, frames
    // 3..4 in a 2x2 grid that has only cells 0..3, a negative fps, and an object where an array is
    // expected.
    const JsonDocument doc(R"({
        "noTexture": [{"blend": "None"}],
        "badBlend": [{"texture": {"source": "a.png"}, "blend": "additive"}],
        "gridZero": [{"texture": {"source": "a.png"}, "animations": [{"grid": [0, 1]}]}],
        "framesBeyond": [{"texture": {"source": "a.png"}, "animations": [{"grid": [2, 2], "firstFrame": 3, "frameCount": 2}]}],
        "negativeFps": [{"texture": {"source": "a.png"}, "animations": [{"fps": -1}]}],
        "notArray": {"texture": {"source": "a.png"}}
    })");
    for (const char* key : {"noTexture", "badBlend", "gridZero", "framesBeyond", "negativeFps", "notArray"}) {
        EXPECT_THROW(Sprite3dParam::parseAttributeAsArray(doc.params(), key, true), IllegalFormatException) << key;
    }
    // The third argument decides what happens to an absent key: with false it gives an empty
    // vector, and with true it throws.
    EXPECT_TRUE(Sprite3dParam::parseAttributeAsArray(doc.params(), "absent", false).empty());
    EXPECT_THROW(Sprite3dParam::parseAttributeAsArray(doc.params(), "absent", true), IllegalFormatException);
}

TEST(FontFixedWidthParamTest, DefaultsUpdatesAndLimits)
{
    // The 4 given here is the tabSize that remains when nothing is parsed, as the check after the
    // absent key shows.
    FontFixedWidthParam font(TextureParametersParam(), 0, 4);
    EXPECT_EQ(font.texture.source, "font-fixed-16x16.png") << "an empty source names the layer's font texture";
    const JsonDocument doc(R"({
        "font": {"source": "mine.png", "magFilter": "GL_NEAREST", "firstCodepoint": 32, "tabSize": 8},
        "onlyTab": {"tabSize": 2},
        "negative": {"firstCodepoint": -1}, "fraction": {"tabSize": 1.5}, "huge": {"firstCodepoint": 2000000}
    })");
    // An absent key that is not required leaves every field as it was.
    font.parseAttributeAsObject(doc.params(), "absent", false);
    EXPECT_EQ(font.tabSize, 4u);
    font.parseAttributeAsObject(doc.params(), "font", false);
    EXPECT_EQ(font.texture.source, "mine.png");
    EXPECT_EQ(font.texture.magFilter, MagFilter::Nearest);
    EXPECT_EQ(font.firstCodepoint, 32u);
    EXPECT_EQ(font.tabSize, 8u);
    FontFixedWidthParam other(TextureParametersParam(), 0, 4);
    // A partial object updates only the members it names, so the source keeps the layer's default.
    other.parseAttributeAsObject(doc.params(), "onlyTab", false);
    EXPECT_EQ(other.texture.source, "font-fixed-16x16.png");
    EXPECT_EQ(other.tabSize, 2u);
    // A negative value, a fraction and a too large code point are all refused rather than
    // truncated or wrapped.
    for (const char* key : {"negative", "fraction", "huge"}) {
        EXPECT_THROW(other.parseAttributeAsObject(doc.params(), key, false), IllegalFormatException) << key;
    }
}
