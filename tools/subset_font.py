#!/usr/bin/env python3
"""Cuts a TrueType font down to the glyphs of a set of characters, for shipping with a web page.

    subset_font.py [--ascii] [--chars TEXT] IN.ttf OUT.ttf

Keeps the glyphs the characters map to (with the parts of composite glyphs and the glyph .notdef),
numbers them anew and rewrites the tables that name glyphs (cmap, glyf, loca, hmtx, kern, maxp,
post). Tables a browser has no use for here (the OpenType layout and math tables, FontForge's
time stamp) are left out, and of the names all but the Windows ones a browser reads; GPOS
kerning goes, the older kern table keeps it. Standard library only. Prints the sizes before and
after.
"""
import argparse
import struct
import sys

KEPT_TABLES = [b'OS/2', b'cmap', b'cvt ', b'fpgm', b'gasp', b'glyf', b'head', b'hhea', b'hmtx',
               b'kern', b'loca', b'maxp', b'name', b'post', b'prep']

# Composite glyph flags.
ARG_1_AND_2_ARE_WORDS = 0x0001
WE_HAVE_A_SCALE = 0x0008
MORE_COMPONENTS = 0x0020
WE_HAVE_AN_X_AND_Y_SCALE = 0x0040
WE_HAVE_A_TWO_BY_TWO = 0x0080


class FontError(Exception):
    pass


def read_tables(data):
    if data[:4] not in (b'\x00\x01\x00\x00', b'true'):
        raise FontError('not a TrueType font with glyf outlines')
    count = struct.unpack_from('>H', data, 4)[0]
    tables = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack_from('>4sIII', data, 12 + 16 * i)
        tables[tag] = data[offset:offset + length]
    for tag in (b'cmap', b'glyf', b'head', b'hhea', b'hmtx', b'loca', b'maxp'):
        if tag not in tables:
            raise FontError('the font has no %s table' % tag.decode())
    return tables


def unicode_map(cmap):
    """Code point to glyph of the font's Unicode subtable (format 4 or 12)."""
    count = struct.unpack_from('>H', cmap, 2)[0]
    best = None
    for i in range(count):
        platform, encoding, offset = struct.unpack_from('>HHI', cmap, 4 + 8 * i)
        fmt = struct.unpack_from('>H', cmap, offset)[0]
        if (platform, encoding, fmt) in ((3, 10, 12), (0, 4, 12)):
            best = (fmt, offset)
            break
        if (platform, encoding, fmt) in ((3, 1, 4), (0, 3, 4)) and best is None:
            best = (fmt, offset)
    if best is None:
        raise FontError('the font has no Unicode character map')
    fmt, offset = best
    mapping = {}
    if fmt == 12:
        groups = struct.unpack_from('>I', cmap, offset + 12)[0]
        for g in range(groups):
            start, end, glyph = struct.unpack_from('>III', cmap, offset + 16 + 12 * g)
            for c in range(start, end + 1):
                mapping[c] = glyph + c - start
        return mapping
    segs = struct.unpack_from('>H', cmap, offset + 6)[0] // 2
    ends = offset + 14
    starts = ends + 2 * segs + 2
    deltas = starts + 2 * segs
    ranges = deltas + 2 * segs
    for s in range(segs):
        end = struct.unpack_from('>H', cmap, ends + 2 * s)[0]
        start = struct.unpack_from('>H', cmap, starts + 2 * s)[0]
        delta = struct.unpack_from('>h', cmap, deltas + 2 * s)[0]
        range_offset = struct.unpack_from('>H', cmap, ranges + 2 * s)[0]
        for c in range(start, end + 1):
            if c == 0xFFFF:
                continue
            if range_offset == 0:
                glyph = (c + delta) & 0xFFFF
            else:
                at = ranges + 2 * s + range_offset + 2 * (c - start)
                glyph = struct.unpack_from('>H', cmap, at)[0]
                if glyph:
                    glyph = (glyph + delta) & 0xFFFF
            if glyph:
                mapping[c] = glyph
    return mapping


def glyph_spans(tables):
    long_loca = struct.unpack_from('>h', tables[b'head'], 50)[0] == 1
    loca = tables[b'loca']
    count = struct.unpack_from('>H', tables[b'maxp'], 4)[0]
    if long_loca:
        offsets = struct.unpack_from('>%dI' % (count + 1), loca)
    else:
        offsets = [2 * o for o in struct.unpack_from('>%dH' % (count + 1), loca)]
    return [(offsets[g], offsets[g + 1]) for g in range(count)]


def components(glyph):
    """The (offset of the glyph index, glyph index) of each part of a composite glyph."""
    if len(glyph) < 10 or struct.unpack_from('>h', glyph, 0)[0] >= 0:
        return []
    parts = []
    at = 10
    while True:
        flags, index = struct.unpack_from('>HH', glyph, at)
        parts.append((at + 2, index))
        at += 4 + (4 if flags & ARG_1_AND_2_ARE_WORDS else 2)
        if flags & WE_HAVE_A_SCALE:
            at += 2
        elif flags & WE_HAVE_AN_X_AND_Y_SCALE:
            at += 4
        elif flags & WE_HAVE_A_TWO_BY_TWO:
            at += 8
        if not flags & MORE_COMPONENTS:
            return parts


def cmap_table(mapping):
    """A cmap with one format 4 subtable, for Unicode and for Windows Unicode BMP."""
    codes = sorted(c for c in mapping if c < 0xFFFF)
    segments = []  # (start, end, delta)
    for c in codes:
        delta = (mapping[c] - c) & 0xFFFF
        if segments and segments[-1][1] == c - 1 and segments[-1][2] == delta:
            segments[-1][1] = c
        else:
            segments.append([c, c, delta])
    segments.append([0xFFFF, 0xFFFF, 1])
    n = len(segments)
    power = 1
    while power * 2 <= n:
        power *= 2
    body = struct.pack('>HHHH', 2 * n, 2 * power, power.bit_length() - 1, 2 * n - 2 * power)
    body += b''.join(struct.pack('>H', s[1]) for s in segments) + b'\0\0'
    body += b''.join(struct.pack('>H', s[0]) for s in segments)
    body += b''.join(struct.pack('>H', s[2]) for s in segments)
    body += b'\0\0' * n
    sub = struct.pack('>HHH', 4, 6 + len(body), 0) + body
    return struct.pack('>HHHHIHHI', 0, 2, 0, 3, 20, 3, 1, 20) + sub


def kern_table(kern, new_id):
    """The kern table (version 0, format 0 subtables) with the kept pairs, renumbered."""
    version, count = struct.unpack_from('>HH', kern, 0)
    if version != 0:
        return None
    at = 4
    out = []
    for _ in range(count):
        _, length, coverage = struct.unpack_from('>HHH', kern, at)
        if coverage >> 8 == 0:
            pairs_count = struct.unpack_from('>H', kern, at + 6)[0]
            pairs = []
            for p in range(pairs_count):
                left, right, value = struct.unpack_from('>HHh', kern, at + 14 + 6 * p)
                if left in new_id and right in new_id:
                    pairs.append((new_id[left], new_id[right], value))
            pairs.sort()
            n = len(pairs)
            power = 1
            while power * 2 <= n:
                power *= 2
            body = struct.pack('>HHHH', n, 6 * power, max(power.bit_length() - 1, 0),
                               6 * n - 6 * power)
            body += b''.join(struct.pack('>HHh', *p) for p in pairs)
            if n:
                out.append(struct.pack('>HHH', 0, 6 + len(body), coverage) + body)
        at += length
    if not out:
        return None
    return struct.pack('>HH', 0, len(out)) + b''.join(out)


# The names a browser reads or the licence asks to keep: copyright, family, style, unique name,
# full name, version, PostScript name, licence and its address.
KEPT_NAMES = {0, 1, 2, 3, 4, 5, 6, 13, 14}


def name_table(name):
    """The name table (format 0) with only the Windows Unicode records of KEPT_NAMES."""
    count, strings = struct.unpack_from('>HH', name, 2)
    records = []
    for i in range(count):
        platform, encoding, language, name_id, length, offset = struct.unpack_from(
            '>6H', name, 6 + 12 * i)
        if platform == 3 and encoding in (0, 1) and name_id in KEPT_NAMES:
            records.append((platform, encoding, language, name_id,
                            name[strings + offset:strings + offset + length]))
    if not records:
        return name
    header = struct.pack('>HHH', 0, len(records), 6 + 12 * len(records))
    table = b''
    data = b''
    for platform, encoding, language, name_id, text in sorted(records):
        table += struct.pack('>6H', platform, encoding, language, name_id, len(text), len(data))
        data += text
    return header + table + data


def checksum(data):
    data += b'\0' * (-len(data) % 4)
    return sum(struct.unpack('>%dI' % (len(data) // 4), data)) & 0xFFFFFFFF


def write_font(tables):
    tags = sorted(tables)
    n = len(tags)
    power = 1
    while power * 2 <= n:
        power *= 2
    header = struct.pack('>IHHHH', 0x00010000, n, 16 * power, power.bit_length() - 1,
                         16 * n - 16 * power)
    offset = 12 + 16 * n
    records = b''
    body = b''
    for tag in tags:
        data = tables[tag]
        records += struct.pack('>4sIII', tag, checksum(data), offset + len(body), len(data))
        body += data + b'\0' * (-len(data) % 4)
    font = bytearray(header + records + body)
    head_at = offset + sum(len(tables[t]) + (-len(tables[t]) % 4) for t in tags[:tags.index(b'head')])
    struct.pack_into('>I', font, head_at + 8, (0xB1B0AFBA - checksum(bytes(font))) & 0xFFFFFFFF)
    return bytes(font)


def subset(data, chars):
    tables = read_tables(data)
    mapping = unicode_map(tables[b'cmap'])
    spans = glyph_spans(tables)
    glyf = tables[b'glyf']
    wanted = {c: mapping[c] for c in chars if c in mapping}
    keep = {0}
    todo = list(wanted.values())
    while todo:
        g = todo.pop()
        if g in keep or g >= len(spans):
            continue
        keep.add(g)
        start, end = spans[g]
        todo.extend(index for _, index in components(glyf[start:end]))
    order = sorted(keep)
    new_id = {old: new for new, old in enumerate(order)}

    new_glyf = bytearray()
    offsets = []
    for old in order:
        offsets.append(len(new_glyf))
        start, end = spans[old]
        glyph = bytearray(glyf[start:end])
        for at, index in components(bytes(glyph)):
            struct.pack_into('>H', glyph, at, new_id[index])
        new_glyf += glyph + b'\0' * (-len(glyph) % 4)
    offsets.append(len(new_glyf))

    metrics_count = struct.unpack_from('>H', tables[b'hhea'], 34)[0]
    hmtx = tables[b'hmtx']

    def metric(g):
        advance = struct.unpack_from('>H', hmtx, 4 * min(g, metrics_count - 1))[0]
        if g < metrics_count:
            lsb = struct.unpack_from('>h', hmtx, 4 * g + 2)[0]
        else:
            lsb = struct.unpack_from('>h', hmtx, 4 * metrics_count + 2 * (g - metrics_count))[0]
        return struct.pack('>Hh', advance, lsb)

    out = {tag: tables[tag] for tag in KEPT_TABLES if tag in tables}
    out[b'glyf'] = bytes(new_glyf)
    out[b'loca'] = struct.pack('>%dI' % len(offsets), *offsets)
    out[b'hmtx'] = b''.join(metric(g) for g in order)
    hhea = bytearray(tables[b'hhea'])
    struct.pack_into('>H', hhea, 34, len(order))
    out[b'hhea'] = bytes(hhea)
    maxp = bytearray(tables[b'maxp'])
    struct.pack_into('>H', maxp, 4, len(order))
    out[b'maxp'] = bytes(maxp)
    head = bytearray(tables[b'head'])
    struct.pack_into('>I', head, 8, 0)
    struct.pack_into('>h', head, 50, 1)
    out[b'head'] = bytes(head)
    if b'name' in tables:
        out[b'name'] = name_table(tables[b'name'])
    if b'post' in tables:
        post = bytearray(tables[b'post'][:32])
        struct.pack_into('>I', post, 0, 0x00030000)
        out[b'post'] = bytes(post)
    out[b'cmap'] = cmap_table({c: new_id[g] for c, g in wanted.items()})
    if b'kern' in tables:
        kern = kern_table(tables[b'kern'], new_id)
        if kern:
            out[b'kern'] = kern
        else:
            del out[b'kern']
    if b'OS/2' in tables and wanted:
        os2 = bytearray(tables[b'OS/2'])
        struct.pack_into('>HH', os2, 64, min(wanted), min(max(wanted), 0xFFFF))
        out[b'OS/2'] = bytes(os2)
    return write_font(out), len(order), len(spans)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--ascii', action='store_true', help='keep the printable ASCII characters')
    parser.add_argument('--chars', default='', help='characters to keep')
    parser.add_argument('input')
    parser.add_argument('output')
    args = parser.parse_args()
    chars = {ord(c) for c in args.chars}
    if args.ascii:
        chars.update(range(0x20, 0x7F))
    try:
        with open(args.input, 'rb') as f:
            data = f.read()
        result, kept, total = subset(data, chars)
        with open(args.output, 'wb') as f:
            f.write(result)
    except (OSError, FontError, struct.error) as e:
        sys.exit('subset_font: %s: %s' % (args.input, e))
    print('subset_font: %s: %d of %d glyphs, %d bytes -> %s: %d bytes'
          % (args.input, kept, total, len(data), args.output, len(result)))


if __name__ == '__main__':
    main()
