/*
 * Builds damaged and heavy copies of a TrueType font by editing its bytes, for font-reader tests.
 * The big-endian readers and writers go through vector::at, so an edit that reaches outside the
 * file throws std::out_of_range instead of writing past the end. table() finds a table's directory
 * record, offset and length by tag, and forEachGlyph and forEachCmapSubtable walk loca/glyf and
 * the cmap records on top of it. corruptFonts applies each named change to a fresh copy of the
 * intact font, so no damage builds on another. heavyOutlines instead rewrites glyf and loca whole
 * and appends them at the end of the file.
 */
#include "support/CorruptFonts.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <stdexcept>

namespace Halix::fontFixtures {

namespace {

// Big-endian, the byte order of TrueType: the bytes 0x12, 0x34 read as 0x1234.
uint16_t get16(const std::vector<uint8_t>& b, size_t at)
{
    return uint16_t((b.at(at) << 8) | b.at(at + 1));
}

uint32_t get32(const std::vector<uint8_t>& b, size_t at)
{
    // Two 16-bit halves, high half first.
    return (uint32_t(get16(b, at)) << 16) | get16(b, at + 2);
}

void put16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    b.at(at) = uint8_t(v >> 8);
    b.at(at + 1) = uint8_t(v);
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    put16(b, at, uint16_t(v >> 16));
    put16(b, at + 2, uint16_t(v));
}

// A table's place as read from the directory; offset and length are whatever the file states, with
// no check.
struct Table {
    size_t entry = 0; // its record in the table directory
    size_t offset = 0;
    size_t length = 0;
};

Table table(const std::vector<uint8_t>& b, const char* tag)
{
    // numTables is at byte 4; 16-byte records start at byte 12, each with a 4-byte tag, its offset
    // at +8 and its length at +12.
    const size_t count = get16(b, 4);
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = 12 + 16 * i;
        if (std::memcmp(&b.at(entry), tag, 4) == 0) {
            return Table{entry, get32(b, entry + 8), get32(b, entry + 12)};
        }
    }
    // A fixture font that lacks a needed table is a setup error, not one of the damages.
    throw std::runtime_error(std::string("the test font has no table ") + tag);
}

// Calls `f` with each glyph's offset in glyf (glyphs with data only).
void forEachGlyph(const std::vector<uint8_t>& b, const std::function<void(size_t)>& f)
{
    const Table loca = table(b, "loca"), glyf = table(b, "glyf");
    // head +50 holds the loca format: 1 means 32-bit offsets, and any other value is read as
    // halved 16-bit offsets.
    const bool longOffsets = get16(b, table(b, "head").offset + 50) == 1;
    // maxp +4 is the glyph count; loca has one more entry than that, which is read as g + 1 below.
    const size_t glyphs = get16(b, table(b, "maxp").offset + 4);
    for (size_t g = 0; g < glyphs; ++g) {
        // 16-bit offsets are stored halved, so 0x0010 means byte 32 into glyf.
        const size_t start = longOffsets ? get32(b, loca.offset + 4 * g) : 2u * get16(b, loca.offset + 2 * g);
        const size_t end = longOffsets ? get32(b, loca.offset + 4 * g + 4) : 2u * get16(b, loca.offset + 2 * g + 2);
        // Equal neighbouring entries mark a glyph with no outline, which is skipped.
        if (end > start) {
            f(glyf.offset + start);
        }
    }
}

// Calls `f` with the offset of each cmap subtable.
void forEachCmapSubtable(const std::vector<uint8_t>& b, const std::function<void(size_t)>& f)
{
    const Table cmap = table(b, "cmap");
    // cmap starts with two 16-bit fields, the second being the record count; each 8-byte record
    // ends in a 32-bit offset from the start of cmap, read at +4 within the record.
    const size_t records = get16(b, cmap.offset + 2);
    for (size_t i = 0; i < records; ++i) {
        f(cmap.offset + get32(b, cmap.offset + 4 + 8 * i + 4));
    }
}

} // namespace

std::vector<uint8_t> readFontFile()
{
    std::ifstream in(HALIX_FONT_FILE, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<CorruptFont> corruptFonts(const std::vector<uint8_t>& font)
{
    std::vector<CorruptFont> fonts;
    const auto add = [&](const std::string& name, FontOutcome outcome, const std::function<void(std::vector<uint8_t>&)>& change) {
        // A fresh copy for each change keeps every fixture down to a single damage.
        std::vector<uint8_t> bytes = font;
        change(bytes);
        fonts.push_back(CorruptFont{name, std::move(bytes), outcome});
    };
    const auto refused = FontOutcome::Refused;
    const auto either = FontOutcome::Either;

    // The file and its table directory.
    add("empty file", refused, [](std::vector<uint8_t>& b) { b.clear(); });
    // 40 bytes hold the 12-byte header and less than two directory records, which would need 12 +
    // 16 * 2 = 44.
    add("cut inside the table directory", refused, [](std::vector<uint8_t>& b) { b.resize(40); });
    add("cut in the middle of glyf", either, [](std::vector<uint8_t>& b) {
        const Table glyf = table(b, "glyf");
        b.resize(glyf.offset + glyf.length / 2);
    });
    add("cut by one byte", either, [](std::vector<uint8_t>& b) { b.pop_back(); });
    // The header claims 65535 records, so walking the directory would need 12 + 16 * 65535 bytes.
    add("directory of 65535 tables", either, [](std::vector<uint8_t>& b) { put16(b, 4, 0xFFFF); });
    add("every table offset past the end", refused, [](std::vector<uint8_t>& b) {
        // get16(b, 4) is read again on each pass, but the loop never changes it because it writes
        // only offsets.
        for (size_t i = 0; i < get16(b, 4); ++i) {
            // The offset at +8 of each record is set close to 4 GiB.
            put32(b, 12 + 16 * i + 8, 0xFFFFFF00u);
        }
    });
    add("every table length negative", either, [](std::vector<uint8_t>& b) {
        for (size_t i = 0; i < get16(b, 4); ++i) {
            // The length at +12 gets its top bit set, which is negative when read as a signed
            // 32-bit value.
            put32(b, 12 + 16 * i + 12, 0x80000000u);
        }
    });

    // cmap: code points to glyphs.
    add("cmap subtable offsets past the table", refused, [](std::vector<uint8_t>& b) {
        const Table cmap = table(b, "cmap");
        for (size_t i = 0; i < get16(b, cmap.offset + 2); ++i) {
            // Each record's subtable offset, at +4 of its 8 bytes, is set close to 2^31.
            put32(b, cmap.offset + 4 + 8 * i + 4, 0x7FFFFFF0u);
        }
    });
    add("cmap segment and group counts past the table", either, [](std::vector<uint8_t>& b) {
        forEachCmapSubtable(b, [&](size_t at) {
            // Subtables are told apart by the 16-bit format at their start; only formats 4 and 12
            // get their counts raised, and all others are left alone.
            if (get16(b, at) == 4) {
                put16(b, at + 6, 0xFFFE); // segCountX2
            } else if (get16(b, at) == 12) {
                put32(b, at + 12, 0x0FFFFFFFu); // numGroups
            }
        });
    });
    add("cmap glyph ids past the glyph count", either, [](std::vector<uint8_t>& b) {
        forEachCmapSubtable(b, [&](size_t at) {
            if (get16(b, at) == 12) {
                // Loops over numGroups, read at +12, and writes the glyph id at +8 of each 12-byte
                // group, the groups starting at +16.
                for (size_t g = 0; g < get32(b, at + 12); ++g) {
                    put32(b, at + 16 + 12 * g + 8, 0xFFFFFF00u); // startGlyphID
                }
            }
        });
    });

    // loca/glyf: where each glyph's outline lies, and the outlines.
    add("loca offsets past the end of glyf", either, [](std::vector<uint8_t>& b) {
        const Table loca = table(b, "loca");
        // Only the second half of loca is changed, in 16-bit steps whatever its format, stopping
        // before a half word at its end.
        for (size_t at = loca.offset + loca.length / 2; at + 1 < loca.offset + loca.length; at += 2) {
            put16(b, at, 0xFFF0);
        }
    });
    add("loca offsets in reverse order", either, [](std::vector<uint8_t>& b) {
        const Table loca = table(b, "loca");
        // n is loca's length in 16-bit words; swapping word i with word n - 1 - i for the first n
        // / 2 words reverses them.
        for (size_t i = 0, n = loca.length / 2; i < n / 2; ++i) {
            const uint16_t low = get16(b, loca.offset + 2 * i);
            put16(b, loca.offset + 2 * i, get16(b, loca.offset + 2 * (n - 1 - i)));
            put16(b, loca.offset + 2 * (n - 1 - i), low);
        }
    });
    // Sets head +50, the value forEachGlyph compares with 1, to 7.
    add("invalid loca format", either, [](std::vector<uint8_t>& b) { put16(b, table(b, "head").offset + 50, 7); });
    add("glyphs of 32767 contours", either, [](std::vector<uint8_t>& b) {
        // The contour count at the start of every glyph with data becomes the largest positive
        // int16.
        forEachGlyph(b, [&](size_t at) { put16(b, at, 0x7FFF); });
    });
    add("contour ends past the point data", either, [](std::vector<uint8_t>& b) {
        forEachGlyph(b, [&](size_t at) {
            const int16_t contours = int16_t(get16(b, at));
            // A positive count marks a simple glyph, whose end-point array starts at +10 after the
            // 10-byte header of count and box; its last end sits at +10 + 2 * (contours - 1).
            if (contours > 0) {
                put16(b, at + 10 + 2 * size_t(contours - 1), 0xFFFE);
            }
        });
    });
    add("simple glyphs read as composites", either, [](std::vector<uint8_t>& b) {
        // 0xFFFF is -1 as an int16, the negative count that heavyOutlines also writes for its
        // composites.
        forEachGlyph(b, [&](size_t at) { put16(b, at, 0xFFFF); });
    });
    add("inverted glyph boxes", either, [](std::vector<uint8_t>& b) {
        forEachGlyph(b, [&](size_t at) {
            put16(b, at + 2, 0x7FFF); // xMin
            put16(b, at + 6, 0x8000); // xMax
            put16(b, at + 4, 0x7FFF); // yMin
            put16(b, at + 8, 0x8000); // yMax
        });
    });
    // maxp +4, the count that forEachGlyph reads, is raised to 65535.
    add("maxp glyph count 65535", either, [](std::vector<uint8_t>& b) { put16(b, table(b, "maxp").offset + 4, 0xFFFF); });

    // hhea/hmtx/head: metrics.
    add("hmtx metric count past the table", either, [](std::vector<uint8_t>& b) {
        // hhea +34 is the count of hmtx metrics; 0xFFFF asks for far more entries than hmtx holds.
        put16(b, table(b, "hhea").offset + 34, 0xFFFF);
    });
    add("no horizontal metrics", either, [](std::vector<uint8_t>& b) { put16(b, table(b, "hhea").offset + 34, 0); });
    // head +18 holds units per em.
    add("zero units per em", refused, [](std::vector<uint8_t>& b) { put16(b, table(b, "head").offset + 18, 0); });
    add("ascender equal to descender", refused, [](std::vector<uint8_t>& b) {
        // hhea +4 and +6 are set equal, which leaves a line height of 0.
        put16(b, table(b, "hhea").offset + 4, 100);
        put16(b, table(b, "hhea").offset + 6, 100);
    });
    // Every glyph becomes thousands of pixels large at any size.
    add("line height of one font unit", refused, [](std::vector<uint8_t>& b) {
        // Ascender 1 and descender 0 give a line one font unit high.
        put16(b, table(b, "hhea").offset + 4, 1);
        put16(b, table(b, "hhea").offset + 6, 0);
    });

    // Random bytes over each table a reader needs (fixed seeds).
    for (const char* tag : {"cmap", "loca", "glyf", "hmtx", "hhea", "head", "maxp"}) {
        add(std::string("random bytes in ") + tag, either, [tag](std::vector<uint8_t>& b) {
            const Table t = table(b, tag);
            // Seeded with the table's offset, so every run damages the same bytes of the same
            // font.
            std::mt19937 generator(uint32_t(t.offset));
            // One changed byte per 64 bytes of the table, and at least 4: a 1,000-byte table gets
            // 15.
            const size_t changes = std::max<size_t>(4, t.length / 64);
            for (size_t i = 0; i < changes; ++i) {
                // The generator gives both the position, taken modulo the table length, and the
                // new byte.
                b.at(t.offset + generator() % t.length) = uint8_t(generator());
            }
        });
    }
    return fonts;
}

std::vector<uint8_t> heavyOutlines(const std::vector<uint8_t>& font, int points, int copies)
{
    std::vector<uint8_t> b = font;
    // Every glyph that maxp counts gets a loca slot, so the glyph count is kept.
    const size_t glyphs = get16(b, table(b, "maxp").offset + 4);
    const auto append16 = [](std::vector<uint8_t>& out, uint16_t v) {
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    };
    const auto header = [&](std::vector<uint8_t>& out, int16_t contours) {
        append16(out, uint16_t(contours));
        for (const uint16_t v : {0, 0, 1, 1}) { // xMin, yMin, xMax, yMax
            append16(out, v);
        }
    };
    std::vector<uint8_t> glyf;
    // loca starts at 0 and each glyph pushes its end, so entry g + 1 minus entry g is the size of
    // glyph g.
    std::vector<uint32_t> loca{0};
    // Glyph 0: points alternating between (0, 0) and (1, 1), each a one-byte step.
    header(glyf, 1);
    // The single contour ends at the last point, index points - 1.
    append16(glyf, uint16_t(points - 1));
    append16(glyf, 0); // no instructions
    for (int i = 0; i < points; ++i) {
        glyf.push_back(i % 2 == 0 ? 0x37 : 0x07); // on curve, short steps, + or -
    }
    // Then come the x and y steps, one byte of 1 each per point, with their signs set by the flags
    // above.
    glyf.insert(glyf.end(), size_t(2 * points), 1);
    // Glyph 0 is padded to a multiple of 4: with 3 points, 10 + 2 + 2 + 3 + 6 = 23 bytes become
    // 24.
    glyf.resize((glyf.size() + 3) & ~size_t(3), 0);
    loca.push_back(uint32_t(glyf.size()));
    for (size_t g = 1; g < glyphs; ++g) {
        // With copies 0 nothing is written, so the glyph's two loca entries are equal and it is an
        // empty glyph.
        if (copies > 0) {
            // A count of -1 contours marks a composite.
            header(glyf, -1);
            for (int c = 0; c < copies; ++c) {
                append16(glyf, uint16_t(0x0002 | (c + 1 < copies ? 0x0020 : 0))); // x/y offsets, more to come
                append16(glyf, 0);                                                // glyph 0
                // Two single bytes of 0 for x and y, so each copy sits exactly on glyph 0.
                glyf.push_back(0);
                glyf.push_back(0);
            }
            // Each composite is 10 + 6 * copies bytes before padding: 2 copies give 22, padded to
            // 24.
            glyf.resize((glyf.size() + 3) & ~size_t(3), 0);
        }
        loca.push_back(uint32_t(glyf.size()));
    }
    // Both tables go to the end of the file, loca with long offsets.
    const auto place = [&](const char* tag, const std::vector<uint8_t>& bytes) {
        // The file is padded to 4 bytes first so the new table starts aligned; the old table's
        // bytes stay in place but nothing points at them any more.
        b.resize((b.size() + 3) & ~size_t(3), 0);
        const Table t = table(b, tag);
        // The directory record now points at the end of the file and carries the new length.
        put32(b, t.entry + 8, uint32_t(b.size()));
        put32(b, t.entry + 12, uint32_t(bytes.size()));
        b.insert(b.end(), bytes.begin(), bytes.end());
    };
    std::vector<uint8_t> locaBytes;
    for (const uint32_t offset : loca) {
        append16(locaBytes, uint16_t(offset >> 16));
        append16(locaBytes, uint16_t(offset));
    }
    // head +50 is set to 1 to match the 32-bit offsets written into locaBytes.
    put16(b, table(b, "head").offset + 50, 1);
    place("glyf", glyf);
    place("loca", locaBytes);
    return b;
}

} // namespace Halix::fontFixtures
