/*
 * Holds the channel texture file names of a shader and turns each one into a texture on demand.
 * parse appends the strings of a JSON array, and toString renders them back as a quoted list.
 * createTexture loads the file at a given index from the textures folder, names the texture
 * iChannel<index>, and uses linear filtering and repeat wrapping on both axes.
 */
#include <Halix/Tavorin/Settings/ChannelParam.h>

#include <Halix/Gpu/Texture.h>
#include <Halix/Gpu/TextureParameters.h>
#include <Halix/Image/AspectRatio.h>
#include <Halix/System/Exceptions.h>

#include <string>
#include <utility>

namespace Halix {

ChannelParam::ChannelParam() = default;

std::unique_ptr<Texture> ChannelParam::createTexture(IWindowOpengl& window, const UString& texturesFolder,
                                                     std::size_t index) const
{
    // index must lie within the parsed channels: index 2 names the texture iChannel2 and loads
    // texturesFolder + channels[2], joined with no separator added.
    HALIX_ASSERT("halix-tavorin", index < channels.size());
    const TextureParameters parameters(UString("iChannel") + std::to_string(index).c_str(), TexturePixelFormat::Auto,
                                       MinFilter::Linear, MagFilter::Linear, WrapStyle::Repeat, WrapStyle::Repeat,
                                       false);
    auto texture = std::make_unique<Texture>();
    texture->createFromFile(window, texturesFolder + channels[index], parameters, TexturePixelFormat::Auto, false,
                            AspectRatio());
    return texture;
}

ChannelParam::ChannelParam(const ChannelParam& other) : channels(other.channels) {}

ChannelParam::ChannelParam(const ChannelParam&& other) : channels(other.channels) {}

ChannelParam& ChannelParam::operator=(const ChannelParam& other)
{
    if (this != &other) {
        channels = other.channels;
    }
    return *this;
}

ChannelParam& ChannelParam::operator=(ChannelParam&& other)
{
    if (this != &other) {
        channels = std::move(other.channels);
        other.channels.clear();
    }
    return *this;
}

ChannelParam::~ChannelParam() = default;

void ChannelParam::parse(const JsonPath& json, bool required)
{
    const JsonPathArray array = json.asArray("", required ? 1 : -1, -1);
    // Strings are appended to those already held; the first element that is not a string throws,
    // and the strings before it stay in the list.
    for (const JsonPath& element : array.array) {
        if (!element.isString("")) {
            throw IllegalFormatException("halix-tavorin",
                                         std::string("Expected strings in channel array at \"") +
                                             json.currentPath.c_str() + "\"!",
                                         __PRETTY_FUNCTION__, __FILE__, __LINE__, json.fileName.c_str());
        }
        channels.push_back(JsonPath::toUString(element.value->AsString()));
    }
}

UString ChannelParam::toString(const UString&) const
{
    // Channels a and b give [ "a", "b" ]; no channels give "[  ]".
    UString text("[ ");
    for (size_t i = 0; i < channels.size(); ++i) {
        if (i > 0) {
            text.append(", ");
        }
        text.append("\"");
        text.append(channels[i]);
        text.append("\"");
    }
    text.append(" ]");
    return text;
}

UString ChannelParam::toStringDebug(const UString& newLinePadding) const
{
    return "ChannelParam(" + toString(newLinePadding) + ")";
}

} // namespace Halix
