/*
 * Parses a JSON array of sprite objects into Sprite3dParam values and formats one sprite for debug
 * output. Each element starts from a default Sprite3dParam and overwrites only the members it
 * names; texture is the one required member. The optional animations list goes entry by entry
 * through Sprite3dAnimationParam::parseObject, whose checks may throw.
 */
#include <Halix/Param/Sprite3dParam.h>

#include <Halix/System/JsonHelper3d.h>

#include "Halix/Param/ParamReader.h"

namespace Halix {

std::vector<Sprite3dParam> Sprite3dParam::parseAttributeAsArray(const JsonPath& params, const UString& name,
                                                                bool required)
{
    std::vector<Sprite3dParam> sprites;
    // An absent or null member is left to readArray, whose result is discarded, so the required
    // flag is handled there and the returned list is empty.
    if (!params.isDefined(name) || params.isNull(name)) {
        params.readArray(name, required);
        return sprites;
    }
    const JsonPathArray elements = params.asArray(name, -1, -1);
    for (const JsonPath& element : elements.array) {
        element.asObject("");
        Sprite3dParam sprite;
        sprite.texture = TextureParametersParam::parseAttributeAsObject(element, "texture", true, sprite.texture);
        sprite.blend = JsonHelper::readBlendMode(element, "blend", false, sprite.blend);
        sprite.alpha = element.readFloatKeyframes("alpha", false, sprite.alpha);
        sprite.position = element.readVector3fKeyframes("position", false, sprite.position);
        sprite.relSize = element.readVector2fKeyframes("relSize", false, sprite.relSize);
        sprite.refScale = element.readRefScale("refScale", false, sprite.refScale);
        sprite.yaw = element.readFloatKeyframes("yaw", false, sprite.yaw);
        sprite.pitch = element.readFloatKeyframes("pitch", false, sprite.pitch);
        sprite.roll = element.readFloatKeyframes("roll", false, sprite.roll);
        sprite.relOffset = element.readVector2fArrayFormat("relOffset", false, sprite.relOffset);
        sprite.animationIndex = element.readIntKeyframes("animationIndex", false, sprite.animationIndex);
        if (element.isDefined("animations") && !element.isNull("animations")) {
            // Entries are appended in the order they appear, so an index into animations follows
            // the JSON order.
            for (const JsonPath& animation : element.asArray("animations", -1, -1).array) {
                sprite.animations.push_back(Sprite3dAnimationParam::parseObject(animation));
            }
        }
        sprites.push_back(std::move(sprite));
    }
    return sprites;
}

UString Sprite3dParam::toString(const UString& indent) const
{
    UString text("{ texture=" + texture.toString(indent) + ", blend=" + Halix::toString(blend) +
                 ", alpha=" + alpha.toString(indent) + ", position=" + ParamReader::describe(position, indent) +
                 ", relSize=" + relSize.toString(indent) + ", refScale=");
    // refScale is printed as its integer value.
    text.append2(static_cast<int>(refScale));
    text.append(", yaw=" + yaw.toString(indent) + ", pitch=" + pitch.toString(indent) +
                ", roll=" + roll.toString(indent) + ", relOffset=" + relOffset.toString() + ", animationIndex=");
    // Only the first animationIndex keyframe is printed, or 0 when there are none; more than one
    // keyframe adds " (animated)" instead of listing them.
    text.append2(animationIndex.data.empty() ? 0 : animationIndex.data.front().value);
    text.append(animationIndex.data.size() > 1 ? " (animated)" : "");
    text.append(", animations=[");
    for (size_t i = 0; i < animations.size(); ++i) {
        text.append(i > 0 ? ", " : "");
        text.append(animations[i].toString(indent));
    }
    text.append("] }");
    return text;
}

} // namespace Halix
