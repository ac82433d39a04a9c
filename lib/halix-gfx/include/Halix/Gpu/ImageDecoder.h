#pragma once

#include <Halix/Image/PictureDecoder.h>
#include <Halix/System/UString.h>
#include <Halix/Window/GfxExport.h>

#include <cstdint>
#include <vector>

namespace Halix {

// Pictures decoded for textures, from a file or from bytes already in memory (the images a model
// file embeds or names), through the system's one decoder (PictureDecoder: any format it reads,
// with its size, plausibility and budget checks made from the header before any pixel is decoded).
// Keeps no state between calls.
class HALIX_GFX_API ImageDecoder {
public:
    // The pixels go back to the decoder's budget when the picture is destroyed.
    using Decoded = PictureDecoder::Picture;

    // Decodes the file `path` into `channels` (3 or 4; 0 = 3 for pictures without alpha, else 4).
    // Throws FileNotFoundException "Cannot load texture file" when nothing readable is at the path,
    // and IllegalFormatException naming the file and the reason when it is not a regular file or
    // cannot be decoded, or a side is outside 1..maxSide (component "halix-3d").
    static Decoded decode(const UString& path, int channels, int maxSide);
    // The same for the encoded picture `encoded`; `name` stands for it in the exceptions, cut to a
    // readable length (an empty or over-long buffer cannot be decoded).
    static Decoded decode(const std::vector<uint8_t>& encoded, const UString& name, int channels, int maxSide);
    // Throws what decode(path, 0, maxSide) throws for the file, without keeping its pixels (and at
    // about half the work for a JPEG: PictureDecoder::verify). Reads the file itself, never a
    // picture decoded ahead.
    static void verify(const UString& path, int maxSide);
    // How many files the calling thread read and decoded itself (decode by path, the picture not
    // prepared ahead), for checks that a thread (a frame's) decodes none.
    static uint64_t getFileDecodesOnThisThread();
};

} // namespace Halix
