#!/usr/bin/env python3
"""Writes a small TrueType font with a few glyphs of a bigger one: the font fuzz target's seed.

    font-subset.py <font.ttf> <out.ttf> [text]

A seed of a few kilobytes is mutated and run hundreds of times faster than the whole font and keeps
the stored corpus small. The glyphs of `text` (default: a space, simple outlines with straight and
curved segments, and accented letters, which are composite glyphs) are kept with the glyphs they
are built from, renumbered after .notdef. The font gets a format 4 and a format 12 character map,
long loca offsets and full horizontal metrics; its other tables the atlas builders need (head, hhea,
maxp, OS/2, name, post) are copied with their counts brought up to date.
"""

import struct
import sys

DEFAULT_TEXT = " AaSg%\u00e9\u00c4\u00df"


def read_tables(data):
    count = struct.unpack(">H", data[4:6])[0]
    tables = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i : 28 + 16 * i])
        tables[tag.decode("latin-1")] = data[offset : offset + length]
    return tables


def character_map(cmap):
    """Code point -> glyph of the Windows Unicode format 4 subtable."""
    count = struct.unpack(">H", cmap[2:4])[0]
    for i in range(count):
        platform, encoding, offset = struct.unpack(">HHI", cmap[4 + 8 * i : 12 + 8 * i])
        if platform == 3 and encoding == 1 and struct.unpack(">H", cmap[offset : offset + 2])[0] == 4:
            break
    else:
        raise SystemExit("font-subset: no Windows Unicode format 4 character map")
    table = cmap[offset:]
    segments = struct.unpack(">H", table[6:8])[0] // 2
    ends = struct.unpack(">%dH" % segments, table[14 : 14 + 2 * segments])
    at = 16 + 2 * segments
    starts = struct.unpack(">%dH" % segments, table[at : at + 2 * segments])
    deltas = struct.unpack(">%dh" % segments, table[at + 2 * segments : at + 4 * segments])
    range_at = at + 4 * segments
    ranges = struct.unpack(">%dH" % segments, table[range_at : range_at + 2 * segments])
    result = {}
    for s in range(segments):
        for code in range(starts[s], ends[s] + 1):
            if code == 0xFFFF:
                continue
            if ranges[s] == 0:
                glyph = (code + deltas[s]) & 0xFFFF
            else:
                where = range_at + 2 * s + ranges[s] + 2 * (code - starts[s])
                glyph = struct.unpack(">H", table[where : where + 2])[0]
                glyph = (glyph + deltas[s]) & 0xFFFF if glyph else 0
            result[code] = glyph
    return result


def glyph_bytes(tables, long_loca, glyph):
    loca = tables["loca"]
    if long_loca:
        start, end = struct.unpack(">II", loca[4 * glyph : 4 * glyph + 8])
    else:
        start, end = (2 * v for v in struct.unpack(">HH", loca[2 * glyph : 2 * glyph + 4]))
    return bytearray(tables["glyf"][start:end])


# Composite glyph component flags.
ARGS_ARE_WORDS, HAVE_SCALE, MORE_COMPONENTS, HAVE_XY_SCALE, HAVE_TWO_BY_TWO = 0x1, 0x8, 0x20, 0x40, 0x80


def components(data):
    """(byte offset of the glyph index, glyph index) of every component of a composite glyph."""
    if len(data) < 10 or struct.unpack(">h", data[0:2])[0] >= 0:
        return []
    found = []
    at = 10
    while True:
        flags, glyph = struct.unpack(">HH", data[at : at + 4])
        found.append((at + 2, glyph))
        at += 4 + (4 if flags & ARGS_ARE_WORDS else 2)
        if flags & HAVE_SCALE:
            at += 2
        elif flags & HAVE_XY_SCALE:
            at += 4
        elif flags & HAVE_TWO_BY_TWO:
            at += 8
        if not flags & MORE_COMPONENTS:
            return found


def checksum(data):
    data = data + b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def format4(mapping):
    codes = sorted(c for c in mapping if c <= 0xFFFF) + [0xFFFF]
    segments = len(codes)
    deltas = [(mapping.get(c, 0) - c) & 0xFFFF if c != 0xFFFF else 1 for c in codes]
    search = 2 ** (segments.bit_length() - 1) * 2
    body = struct.pack(">HHHH", 2 * segments, search, (search // 2).bit_length() - 1, 2 * segments - search)
    body += struct.pack(">%dH" % segments, *codes) + b"\0\0"
    body += struct.pack(">%dH" % segments, *codes)
    body += struct.pack(">%dH" % segments, *deltas)
    body += b"\0\0" * segments
    return struct.pack(">HHH", 4, 6 + len(body), 0) + body


def format12(mapping):
    groups = b"".join(struct.pack(">III", c, c, g) for c, g in sorted(mapping.items()))
    return struct.pack(">HHIII", 12, 0, 16 + len(groups), 0, len(mapping)) + groups


def main():
    if len(sys.argv) not in (3, 4):
        raise SystemExit(__doc__)
    data = open(sys.argv[1], "rb").read()
    text = sys.argv[3] if len(sys.argv) == 4 else DEFAULT_TEXT
    tables = read_tables(data)
    long_loca = struct.unpack(">h", tables["head"][50:52])[0] == 1
    source_map = character_map(tables["cmap"])

    # .notdef first, then the text's glyphs and everything they are built from.
    wanted = [0]
    pending = [source_map[ord(c)] for c in text if ord(c) in source_map]
    while pending:
        glyph = pending.pop(0)
        if glyph in wanted:
            continue
        wanted.append(glyph)
        pending.extend(g for _, g in components(glyph_bytes(tables, long_loca, glyph)))
    new_index = {old: new for new, old in enumerate(wanted)}

    source_metrics = struct.unpack(">H", tables["hhea"][34:36])[0]
    glyf = b""
    loca = [0]
    hmtx = b""
    for old in wanted:
        piece = glyph_bytes(tables, long_loca, old)
        for at, component in components(piece):
            struct.pack_into(">H", piece, at, new_index[component])
        glyf += piece + b"\0" * (-len(piece) % 4)
        loca.append(len(glyf))
        metric = min(old, source_metrics - 1)
        advance = struct.unpack(">H", tables["hmtx"][4 * metric : 4 * metric + 2])[0]
        if old < source_metrics:
            bearing = struct.unpack(">h", tables["hmtx"][4 * old + 2 : 4 * old + 4])[0]
        else:
            at = 4 * source_metrics + 2 * (old - source_metrics)
            bearing = struct.unpack(">h", tables["hmtx"][at : at + 2])[0]
        hmtx += struct.pack(">Hh", advance, bearing)

    mapping = {ord(c): new_index[source_map[ord(c)]] for c in text if ord(c) in source_map}
    subtable4 = format4(mapping)
    cmap = struct.pack(">HHHHIHHI", 0, 2, 3, 1, 20, 3, 10, 20 + len(subtable4)) + subtable4 + format12(mapping)

    head = bytearray(tables["head"])
    struct.pack_into(">I", head, 8, 0)  # checkSumAdjustment, set below
    struct.pack_into(">h", head, 50, 1)  # long loca offsets
    hhea = bytearray(tables["hhea"])
    struct.pack_into(">H", hhea, 34, len(wanted))
    maxp = bytearray(tables["maxp"])
    struct.pack_into(">H", maxp, 4, len(wanted))

    out_tables = {
        "OS/2": tables["OS/2"],
        "cmap": cmap,
        "glyf": glyf,
        "head": bytes(head),
        "hhea": bytes(hhea),
        "hmtx": hmtx,
        "loca": struct.pack(">%dI" % len(loca), *loca),
        "maxp": bytes(maxp),
        "name": tables["name"],
        "post": tables["post"],
    }
    tags = sorted(out_tables)
    search = 2 ** (len(tags).bit_length() - 1) * 16
    font = struct.pack(">IHHHH", 0x00010000, len(tags), search, (search // 16).bit_length() - 1, len(tags) * 16 - search)
    offset = 12 + 16 * len(tags)
    body = b""
    for tag in tags:
        table = out_tables[tag]
        font += struct.pack(">4sIII", tag.encode("latin-1"), checksum(table), offset + len(body), len(table))
        body += table + b"\0" * (-len(table) % 4)
    font = bytearray(font + body)
    head_at = offset + sum(len(out_tables[t]) + (-len(out_tables[t]) % 4) for t in tags[: tags.index("head")])
    struct.pack_into(">I", font, head_at + 8, (0xB1B0AFBA - checksum(bytes(font))) & 0xFFFFFFFF)
    open(sys.argv[2], "wb").write(font)


if __name__ == "__main__":
    main()
