#pragma once

#include <Halix/System/JsonPath.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace Halix {

class IWindowOpengl;
class Texture;

// The channel sources of a shader part, in order: the i-th name feeds the shader's i-th input
// channel. Names are kept exactly as read; duplicates and empty names are allowed.
class HALIX_TAVORIN_API ChannelParam {
public:
    std::vector<UString> channels;

    ChannelParam();
    ChannelParam(const ChannelParam& other);
    // Binds const rvalues, so it copies: the source keeps its names.
    ChannelParam(const ChannelParam&& other);
    ChannelParam& operator=(const ChannelParam& other);
    // Takes the other's list; the other is left empty.
    ChannelParam& operator=(ChannelParam&& other);
    ~ChannelParam();

    // Appends the strings of the JSON array at `json` itself (names already held stay in front).
    // The value must be an array even when not required (a missing entry is not an empty list);
    // `required` only forbids an empty array. Both failures come from JsonPath::asArray. An element
    // that is not a string throws IllegalFormatException "Expected strings in channel array at
    // \"<array path>\"!"; the names of the elements before it have been appended.
    void parse(const JsonPath& json, bool required);

    // The texture of channel `index` as the shader parts bind it: the file `texturesFolder` + its
    // name, sampler name "iChannel<index>", repeating, filtered linearly both ways (no mipmaps).
    // Throws what Texture::createFromFile throws.
    std::unique_ptr<Texture> createTexture(IWindowOpengl& window, const UString& texturesFolder,
                                           std::size_t index) const;

    // "[ \"a\", \"b\" ]" without escaping; "[  ]" when empty. newLinePadding is not used.
    UString toString(const UString& newLinePadding) const;
    // "ChannelParam(" + toString + ")".
    UString toStringDebug(const UString& newLinePadding) const;
};

} // namespace Halix
