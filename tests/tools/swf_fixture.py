#!/usr/bin/env python3
# Writes small SWF movies from a JSON description, straight from the
# published file format, so the importer's tests have movies that no part of
# this program wrote.
#
#   swf_fixture.py DESCRIPTION.json OUT.swf
#
# DESCRIPTION:
#   {"width": 500, "height": 400, "rate": 24, "version": 8, "frames": 1,
#    "background": [r, g, b],
#    "bitmaps": [{"id": 10, "kind": "jpeg2" | "jpeg3" | "lossless" | "lossless2",
#                 "jpeg": "file.jpg",                      (jpeg2, jpeg3)
#                 "alpha": [a, ...] | "alphaFile": "f",    (jpeg3: one byte a pixel)
#                 "alphaRaw": "hex"                         (jpeg3: the stored bytes as they are)
#                 "width": w, "height": h, "rgba": [r, g, b, a]}],   (lossless: one colour)
#    "shapes": [{"id": 1, "version": 1 | 2 | 3, "bounds": [xmin, xmax, ymin, ymax],
#                "fills": [FILL...], "lines": [LINE...], "records": [RECORD...]}],
#    "place": [{"id": 1, "depth": 1, "matrix": [a, b, c, d, tx, ty]}],
#    "sprites": [{"id": 5, "timeline": [[OP...], ...]}],
#    "timeline": [[OP...], ...]}                 (one list a frame; replaces "place")
#   OP: {"place": id, "depth": d, "matrix": [...], "cxform": CX}   (a new object)
#       {"move": d, "matrix": [...], "cxform": CX}                  (changes it)
#       {"remove": d}
#   CX: [rMul, gMul, bMul, aMul, rAdd, gAdd, bAdd, aAdd], multiply terms in
#       256ths; written as CXFORMWITHALPHA with both groups.
#   FILL: {"type": "solid", "rgba": [r, g, b, a]}
#         {"type": "linear" | "radial", "matrix": [...], "stops": [[ratio, r, g, b, a], ...]}
#         {"type": "bitmap", "bitmap": id, "matrix": [...], "repeat": true}
#   LINE: {"width": twips, "rgba": [r, g, b, a]}
#   RECORD: {"move": [x, y], "fill0": i, "fill1": i, "line": i,
#            "newFills": [FILL...], "newLines": [LINE...]}     (a style change)
#           {"edge": [dx, dy]}  {"curve": [cdx, cdy, adx, ady]}
# Coordinates and translations are in twips; style indexes count from 1
# (0: none); colours without alpha in DefineShape and DefineShape2.

import json
import struct
import sys
import zlib


class Bits:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.n = 0

    def u(self, value, count):
        for i in range(count - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.n += 1
            if self.n == 8:
                self.out.append(self.acc)
                self.acc = self.n = 0

    def s(self, value, count):
        self.u(value & ((1 << count) - 1), count)

    def align(self):
        if self.n:
            self.u(0, 8 - self.n)

    def byte(self, *values):
        self.align()
        self.out.extend(values)

    def raw(self, data):
        self.align()
        self.out.extend(data)

    def u16(self, v):
        self.raw(struct.pack("<H", v))

    def u32(self, v):
        self.raw(struct.pack("<I", v))

    def data(self):
        self.align()
        return bytes(self.out)


def sbits(*values):
    """The bit count a signed field needs for all the values."""
    n = 1
    for v in values:
        need = (v.bit_length() + 1) if v >= 0 else ((-v - 1).bit_length() + 1)
        n = max(n, need)
    return n


def ubits(v):
    return max(1, int(v).bit_length())


def rect(b, xmin, xmax, ymin, ymax):
    n = sbits(xmin, xmax, ymin, ymax)
    b.u(n, 5)
    for v in (xmin, xmax, ymin, ymax):
        b.s(v, n)
    b.align()


def fixed(v):
    return int(round(v * 65536))


def matrix(b, m):
    a, bb, c, d, tx, ty = m
    b.align()
    if (a, d) != (1, 1):
        b.u(1, 1)
        sa, sd = fixed(a), fixed(d)
        n = sbits(sa, sd)
        b.u(n, 5)
        b.s(sa, n)
        b.s(sd, n)
    else:
        b.u(0, 1)
    if (bb, c) != (0, 0):
        b.u(1, 1)
        r0, r1 = fixed(bb), fixed(c)
        n = sbits(r0, r1)
        b.u(n, 5)
        b.s(r0, n)
        b.s(r1, n)
    else:
        b.u(0, 1)
    tx, ty = int(tx), int(ty)
    n = sbits(tx, ty) if (tx, ty) != (0, 0) else 0
    b.u(n, 5)
    if n:
        b.s(tx, n)
        b.s(ty, n)
    b.align()


def colour(b, rgba, alpha):
    b.byte(*rgba[:3])
    if alpha:
        b.byte(rgba[3] if len(rgba) > 3 else 255)


def count(b, n, version):
    if n >= 255 and version > 1:
        b.byte(255)
        b.u16(n)
    else:
        b.byte(n)


def fill_styles(b, fills, version):
    alpha = version >= 3
    count(b, len(fills), version)
    for f in fills:
        kind = f["type"]
        if kind == "solid":
            b.byte(0x00)
            colour(b, f["rgba"], alpha)
        elif kind in ("linear", "radial"):
            b.byte(0x10 if kind == "linear" else 0x12)
            matrix(b, f["matrix"])
            stops = f["stops"]
            b.byte(len(stops) & 0x0F)
            for s in stops:
                b.byte(s[0])
                colour(b, s[1:], alpha)
        elif kind == "bitmap":
            b.byte(0x40 if f.get("repeat", True) else 0x41)
            b.u16(f["bitmap"])
            matrix(b, f["matrix"])
        else:
            raise ValueError("unknown fill " + kind)


def line_styles(b, lines, version):
    count(b, len(lines), version)
    for l in lines:
        b.u16(l["width"])
        colour(b, l["rgba"], version >= 3)


def shape_records(b, records, fill_bits, line_bits, version):
    for r in records:
        if "edge" in r:
            dx, dy = r["edge"]
            n = max(2, sbits(dx, dy))
            b.u(1, 1)
            b.u(1, 1)
            b.u(n - 2, 4)
            b.u(1, 1)  # general line
            b.s(dx, n)
            b.s(dy, n)
        elif "curve" in r:
            v = r["curve"]
            n = max(2, sbits(*v))
            b.u(1, 1)
            b.u(0, 1)
            b.u(n - 2, 4)
            for x in v:
                b.s(x, n)
        else:
            new = "newFills" in r or "newLines" in r
            b.u(0, 1)
            b.u(1 if new else 0, 1)
            b.u(1 if "line" in r else 0, 1)
            b.u(1 if "fill1" in r else 0, 1)
            b.u(1 if "fill0" in r else 0, 1)
            b.u(1 if "move" in r else 0, 1)
            if "move" in r:
                x, y = r["move"]
                n = sbits(x, y)
                b.u(n, 5)
                b.s(x, n)
                b.s(y, n)
            if "fill0" in r:
                b.u(r["fill0"], fill_bits)
            if "fill1" in r:
                b.u(r["fill1"], fill_bits)
            if "line" in r:
                b.u(r["line"], line_bits)
            if new:
                fills, lines = r.get("newFills", []), r.get("newLines", [])
                fill_styles(b, fills, version)
                line_styles(b, lines, version)
                fill_bits, line_bits = ubits(len(fills)), ubits(len(lines))
                b.u(fill_bits, 4)
                b.u(line_bits, 4)
    b.u(0, 6)  # end of shape
    b.align()


def define_shape(s):
    version = s.get("version", 3)
    b = Bits()
    b.u16(s["id"])
    rect(b, *s.get("bounds", [0, 2000, 0, 2000]))
    fills, lines = s.get("fills", []), s.get("lines", [])
    fill_styles(b, fills, version)
    line_styles(b, lines, version)
    fill_bits, line_bits = ubits(len(fills)), ubits(len(lines))
    b.u(fill_bits, 4)
    b.u(line_bits, 4)
    shape_records(b, s["records"], fill_bits, line_bits, version)
    return {1: 2, 2: 22, 3: 32}[version], b.data()


def define_bitmap(m, base):
    kind = m["kind"]
    b = Bits()
    b.u16(m["id"])
    if kind in ("jpeg2", "jpeg3"):
        with open(resolve(base, m["jpeg"]), "rb") as f:
            jpeg = f.read()
        if kind == "jpeg2":
            b.raw(jpeg)
            return 21, b.data()
        if "alphaRaw" in m:
            plane = bytes.fromhex(m["alphaRaw"])
        elif "alphaFile" in m:
            with open(resolve(base, m["alphaFile"]), "rb") as f:
                plane = zlib.compress(f.read())
        else:
            plane = zlib.compress(bytes(m["alpha"]))
        b.u32(len(jpeg))
        b.raw(jpeg)
        b.raw(plane)
        return 35, b.data()
    w, h = m["width"], m["height"]
    r, g, bl, a = m["rgba"]
    if kind == "lossless":
        pixels = bytes([255, r, g, bl]) * (w * h)
        code = 20
    else:
        pixels = bytes([a, r, g, bl]) * (w * h)
        code = 36
    b.byte(5)
    b.u16(w)
    b.u16(h)
    b.raw(zlib.compress(pixels))
    return code, b.data()


def place(p):
    b = Bits()
    b.byte(0x06)  # has matrix, has character
    b.u16(p["depth"])
    b.u16(p["id"])
    matrix(b, p.get("matrix", [1, 0, 0, 1, 0, 0]))
    return 26, b.data()


def cxform(b, cx):
    b.align()
    mult, add = cx[:4], cx[4:]
    n = sbits(*cx)
    b.u(1, 1)  # add terms
    b.u(1, 1)  # multiply terms
    b.u(n, 4)
    for v in mult + add:
        b.s(v, n)
    b.align()


def place2(op):
    """One PlaceObject2 (a new object, a move) or RemoveObject2."""
    b = Bits()
    if "remove" in op:
        b.u16(op["remove"])
        return 28, b.data()
    move = "move" in op
    flags = (0x01 if move else 0x02) | (0x04 if "matrix" in op else 0) | (0x08 if "cxform" in op else 0)
    b.byte(flags)
    b.u16(op["move"] if move else op["depth"])
    if not move:
        b.u16(op["place"])
    if "matrix" in op:
        matrix(b, op["matrix"])
    if "cxform" in op:
        cxform(b, op["cxform"])
    return 26, b.data()


def timeline(frames):
    body = bytearray()
    for ops in frames:
        for op in ops:
            body += tag(*place2(op))
        body += tag(1, b"")
    return body


def define_sprite(sp):
    frames = sp["timeline"]
    body = struct.pack("<HH", sp["id"], len(frames)) + bytes(timeline(frames)) + tag(0, b"")
    return 39, body


def sound_format(b, s):
    b.u(s.get("format", 0), 4)
    b.u(s.get("rate", 3), 2)
    b.u(1 if s.get("bits16", True) else 0, 1)
    b.u(1 if s.get("stereo", False) else 0, 1)


def define_sound(s):
    b = Bits()
    b.u16(s["id"])
    sound_format(b, s)
    b.u32(s.get("count", 0))
    if s.get("format", 0) == 2:
        b.u16(s.get("seek", 0))
    b.raw(bytes.fromhex(s.get("data", "")))
    return 14, b.data()


def stream_head(st):
    b = Bits()
    b.byte(0)
    sound_format(b, st)
    b.u16(st.get("per_frame", 0))
    return 45, b.data()


def stream_block(st, hexdata):
    body = bytes.fromhex(hexdata)
    if st.get("format", 0) == 2:
        body = struct.pack("<Hh", st.get("per_frame", 0), 0) + body
    return 19, body


def start_sound(st):
    b = Bits()
    b.u16(st["id"])
    b.u(0, 2)
    b.u(1 if st.get("stop") else 0, 1)
    b.u(0, 1)
    b.u(1 if "envelope" in st else 0, 1)
    b.u(1 if "loops" in st else 0, 1)
    b.u(1 if "out" in st else 0, 1)
    b.u(1 if "in" in st else 0, 1)
    if "in" in st:
        b.u32(st["in"])
    if "out" in st:
        b.u32(st["out"])
    if "loops" in st:
        b.u16(st["loops"])
    if "envelope" in st:
        b.byte(len(st["envelope"]))
        for pos, left, right in st["envelope"]:
            b.u32(pos)
            b.u16(left)
            b.u16(right)
    return 15, b.data()


def frame_extras(description, index):
    """Stream blocks, sound starts and raw tags of one frame ("frame_tags": {index: [[code, hex]]})."""
    body = bytearray()
    st = description.get("stream")
    if st and str(index) in st.get("blocks", {}):
        body += tag(*stream_block(st, st["blocks"][str(index)]))
    for start in description.get("starts", {}).get(str(index), []):
        body += tag(*start_sound(start))
    for code, hexdata in description.get("frame_tags", {}).get(str(index), []):
        body += tag(code, bytes.fromhex(hexdata))
    return body


def tag(code, body):
    if len(body) < 0x3F:
        return struct.pack("<H", (code << 6) | len(body)) + body
    return struct.pack("<HI", (code << 6) | 0x3F, len(body)) + body


def resolve(base, path):
    import os
    return path if os.path.isabs(path) else os.path.join(base, path)


def movie(description, base="."):
    body = bytearray()
    bg = description.get("background", [255, 255, 255])
    body += tag(9, bytes(bg))
    for code, hexdata in description.get("head_tags", []):
        body += tag(code, bytes.fromhex(hexdata))
    for snd in description.get("sounds", []):
        body += tag(*define_sound(snd))
    if "stream" in description:
        body += tag(*stream_head(description["stream"]))
    for m in description.get("bitmaps", []):
        body += tag(*define_bitmap(m, base))
    for s in description.get("shapes", []):
        body += tag(*define_shape(s))
    for sp in description.get("sprites", []):
        body += tag(*define_sprite(sp))
    frames = description.get("frames", 1)
    if "timeline" in description:
        frames = len(description["timeline"])
        body += timeline(description["timeline"])
    else:
        for p in description.get("place", []):
            body += tag(*place(p))
        for index in range(frames):
            body += frame_extras(description, index)
            body += tag(1, b"")
    body += tag(0, b"")
    head = Bits()
    rect(head, 0, description.get("width", 500) * 20, 0, description.get("height", 400) * 20)
    head.u16(description.get("rate", 24) << 8)
    head.u16(frames)
    header = head.data()
    total = 8 + len(header) + len(body)
    return b"FWS" + bytes([description.get("version", 8)]) + struct.pack("<I", total) + header + bytes(body)


def main():
    import os
    if len(sys.argv) != 3:
        sys.stderr.write("usage: swf_fixture.py DESCRIPTION.json OUT.swf\n")
        return 2
    with open(sys.argv[1]) as f:
        description = json.load(f)
    data = movie(description, os.path.dirname(os.path.abspath(sys.argv[1])))
    with open(sys.argv[2], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
