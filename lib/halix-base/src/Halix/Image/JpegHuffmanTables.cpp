#include <Halix/Image/JpegHuffmanTables.h>

namespace Halix::JpegHuffmanTables {

const char* const refusal = "bad DHT header";

namespace {

// Reads as stb_image's stream does: past the end every byte is 0.
class Reader {
public:
    Reader(const uint8_t* bytes, size_t size) : bytes(bytes), size(size) {}

    bool atEnd() const { return at >= size; }
    uint8_t get8() { return at < size ? bytes[at++] : 0; }
    int get16() { return (get8() << 8) | get8(); }
    // A negative count (a length field below its own size) ends the stream, as stb_image stops there.
    void skip(int count) { at = count < 0 || size_t(count) >= size - at ? size : at + size_t(count); }

private:
    const uint8_t* bytes;
    size_t size;
    size_t at = 0;
};

constexpr uint8_t startOfImage = 0xD8;
constexpr uint8_t endOfImage = 0xD9;
constexpr uint8_t defineHuffmanTables = 0xC4;

bool isRestart(uint8_t marker)
{
    return marker >= 0xD0 && marker <= 0xD7;
}

// One "define Huffman table" segment after its marker, table by table as stb_image reads it. False
// for a table of more than 256 codes; true when every table fits or stb_image would stop first (a
// bad table class or number). Leaves the reader where stb_image would go on.
bool segmentFits(Reader& reader)
{
    int left = reader.get16() - 2;
    while (left > 0) {
        const uint8_t classAndNumber = reader.get8();
        if ((classAndNumber >> 4) > 1 || (classAndNumber & 15) > 3) {
            return true;
        }
        int codes = 0;
        for (int length = 0; length < 16; ++length) {
            codes += reader.get8();
        }
        if (codes > 256) {
            return false;
        }
        reader.skip(codes);
        left -= 17 + codes;
    }
    return true;
}

} // namespace

bool fitDecoder(const uint8_t* bytes, size_t size)
{
    // The decoder takes a stream for JPEG when its first byte is 0xFF and the marker after it, past
    // any number of 0xFF fill bytes, starts the image: "FF FF FF D8" as well as "FF D8".
    if (size < 2 || bytes[0] != 0xFF) {
        return true;
    }
    Reader reader(bytes, size);
    reader.skip(1);
    uint8_t first = reader.get8();
    while (first == 0xFF) {
        first = reader.get8();
    }
    if (first != startOfImage) {
        return true;
    }
    // Between segments stb_image looks for the next marker byte by byte (padding before the frame,
    // entropy-coded data after a scan header), so every 0xFF here may start one.
    while (!reader.atEnd()) {
        if (reader.get8() != 0xFF) {
            continue;
        }
        uint8_t marker = reader.get8();
        while (marker == 0xFF) {
            marker = reader.get8();
        }
        if (marker == 0x00 || isRestart(marker)) {
            continue; // a stuffed 0xFF byte or a restart marker inside entropy-coded data
        }
        if (marker == endOfImage) {
            return true;
        }
        if (marker == defineHuffmanTables) {
            if (!segmentFits(reader)) {
                return false;
            }
            continue;
        }
        // Every other segment, scan headers included, is passed over by its length.
        reader.skip(reader.get16() - 2);
    }
    return true;
}

} // namespace Halix::JpegHuffmanTables
