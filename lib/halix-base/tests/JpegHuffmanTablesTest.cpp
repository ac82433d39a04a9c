/*
 * Tests JpegHuffmanTables::fitDecoder, which says whether every Huffman table a decoder would read
 * from a byte stream holds at most 256 codes. Helpers assemble marker segments, tables and a
 * minimal image stream. The cases decide which tables count: those in a stream that starts with
 * the start marker, reached through fill bytes, padding and scans. Tables in non-JPEG data, inside
 * other segments, past the end marker, or of a refused class do not count.
 */
#include <Halix/Image/JpegHuffmanTables.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Halix;

namespace {

using Bytes = std::string;

// The two length bytes are big-endian and count themselves plus the payload; for example, a 9-byte
// payload gives 11, written as 0x00 0x0B.
Bytes segment(uint8_t marker, const Bytes& payload)
{
    const size_t length = payload.size() + 2;
    return Bytes{char(0xFF), char(marker), char(length >> 8), char(length & 0xFF)} + payload;
}

// One table of the given class and number whose 16 code counts add up to `codes`, with its values.
Bytes table(int codes, uint8_t classAndNumber = 0x00)
{
    Bytes counts(16, '\0');
    // Spreads the codes over the 16 length counts, at most 255 each: 300 gives 255 and 45, and 600
    // gives 255, 255 and 90. codes must stay at or below 16 × 255.
    for (int i = 0, left = codes; left > 0; ++i, left -= 255) {
        counts[i] = char(left > 255 ? 255 : left);
    }
    // One class-and-number byte, the 16 counts, then one 0x01 value byte per code.
    return Bytes(1, char(classAndNumber)) + counts + Bytes(size_t(codes), '\x01');
}

Bytes huffman(const Bytes& tables)
{
    return segment(0xC4, tables);
}

const Bytes start{char(0xFF), char(0xD8)};
const Bytes end{char(0xFF), char(0xD9)};
// A fixed frame header and a fixed scan header, the smallest pieces the stream cases need.
const Bytes frame = segment(0xC0, Bytes("\x08\x00\x01\x00\x01\x01\x01\x11\x00", 9));
const Bytes scanHeader = segment(0xDA, Bytes("\x01\x01\x00\x00\x3F\x00", 6));
// Entropy-coded data with a stuffed 0xFF byte and a restart marker, neither of which ends the scan.
const Bytes entropyData{char(0x12), char(0xFF), char(0x00), char(0x34), char(0xFF), char(0xD3), char(0x56)};

} // namespace

TEST(JpegHuffmanTablesTest, TablesTheDecoderWouldReadMustHoldAtMost256Codes)
{
    const struct {
        const char* name;
        Bytes bytes;
        bool fits;
    } cases[] = {
        {"not a JPEG stream", Bytes("\x89PNG") + huffman(table(300)), true},
        {"empty", Bytes(), true},
        {"256 codes, the most a table holds", start + huffman(table(256)) + frame + end, true},
        {"257 codes before the frame", start + huffman(table(257)) + frame + end, false},
        {"the second table of a segment too large", start + huffman(table(12) + table(400, 0x11)) + end, false},
        {"a table after padding bytes", start + Bytes("\x00\x07", 2) + huffman(table(257)) + end, false},
        {"a table between scans", start + frame + scanHeader + entropyData + huffman(table(600)) + end, false},
        {"a table cut short by the end of the file", start + Bytes("\xFF\xC4\x00\x40\x00\xFF\x02", 7), false},
        {"codes counted from zeros past the end", start + Bytes("\xFF\xC4\x00\x40\x00\xF0", 6), true},
        {"a table class the decoder refuses first", start + huffman(table(300, 0x20)) + end, true},
        {"a table inside an application segment", start + segment(0xE1, huffman(table(300))) + frame + end, true},
        {"a table after the end of the image", start + frame + end + huffman(table(300)), true},
        // The decoder skips fill bytes before the start marker as before every other one.
        {"a fill byte before the start", Bytes(1, char(0xFF)) + start + huffman(table(272)), false},
        {"fill bytes before the start", Bytes(3, char(0xFF)) + start + huffman(table(257)) + frame + end, false},
        {"fill bytes before a sound start", Bytes(3, char(0xFF)) + start + huffman(table(256)) + frame + end, true},
        {"fill bytes before another marker", Bytes(3, char(0xFF)) + Bytes("\xC4", 1) + huffman(table(300)), true},
        {"fill bytes between markers", start + Bytes(4, char(0xFF)) + huffman(table(257)) + end, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bytes are reread as unsigned, which is the form fitDecoder takes.
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(JpegHuffmanTables::fitDecoder(bytes, c.bytes.size()), c.fits);
    }
}
