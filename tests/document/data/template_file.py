#!/usr/bin/env python3
"""Template files ("vzt") written and read from the published layout alone.

write <out> <version text> <store version> [options]: a template whose body
  holds an empty level descriptor list and an empty level list.
    --copyright T --artist T   author strings
    --bitmaps label=path,...   a bitmap list (flag 1) with these pairs
    --section name:bytes,...   a bitmap section after the body ("name:#N" is
                               N bytes 'B'; "name:@N" claims N bytes, holds none)
    --raw HEX                  the whole file as these bytes instead
read <file>: prints one line per field of a template written by the program.
"""
import struct
import sys

SIGNATURE = b"Template - Vorlzask Technologies (c)2000\0"


def text(value, version):
    if version <= 40:
        raw = value.encode("utf-8" if version == 31 else "mac_roman")
        return struct.pack("<i", len(raw)) + raw
    raw = value.encode("utf-16-le")
    return struct.pack("<i", len(raw) // 2) + raw


def body(version):
    descriptors = struct.pack("<H", 56) + struct.pack("<II", 0, 0)
    levels = struct.pack("<H", 66) + struct.pack("<I", 0)
    if version > 44:
        levels += text("", version)
    if version > 50:
        levels += struct.pack("<i", -1)
    return descriptors + levels


def write(args):
    out, version_text, version = args[0], args[1], int(args[2])
    opts = dict(zip(args[3::2], args[4::2]))
    if "--raw" in opts:
        open(out, "wb").write(bytes.fromhex(opts["--raw"]))
        return
    data = SIGNATURE + version_text.encode("latin-1") + b"\0"
    data += text(opts.get("--copyright", ""), version) + text(opts.get("--artist", ""), version)
    payload = body(version)
    if version >= 58:
        data += struct.pack("<I", len(payload))
        if "--bitmaps" in opts:
            pairs = [p.split("=", 1) for p in opts["--bitmaps"].split(",") if p]
            data += b"\1" + struct.pack("<H", 77) + struct.pack("<i", len(pairs))
            for key, value in pairs:
                data += text(key, version) + text(value, version)
            data += text("", version)
        else:
            data += b"\0"
    data += payload
    if "--section" in opts:
        entries = [e.rsplit(":", 1) for e in opts["--section"].split(",") if e]
        data += struct.pack("<I", len(entries))
        for name, spec in entries:
            if spec.startswith("@"):
                data += text(name, version) + struct.pack("<I", int(spec[1:]))
                continue
            content = b"B" * int(spec[1:]) if spec.startswith("#") else spec.encode()
            data += text(name, version) + struct.pack("<I", len(content)) + content
    open(out, "wb").write(data)


def read(args):
    data = open(args[0], "rb").read()
    pos = data.index(b"\0")
    print("signature", data[:pos].decode("latin-1"))
    end = data.index(b"\0", pos + 1)
    print("version", data[pos + 1:end].decode("latin-1"))
    pos = end + 1

    def string():
        nonlocal pos
        (count,) = struct.unpack_from("<i", data, pos)
        value = data[pos + 4:pos + 4 + 2 * count].decode("utf-16-le")
        pos += 4 + 2 * count
        return value

    print("copyright", string())
    print("artist", string())
    (size,) = struct.unpack_from("<I", data, pos)
    flag = data[pos + 4]
    pos += 5
    print("flag", flag)
    if flag:
        (type_id, pairs) = struct.unpack_from("<Hi", data, pos)
        pos += 6
        for _ in range(pairs):
            string()
            string()
        string()
    body_start = pos
    (type_id,) = struct.unpack_from("<H", data, pos)
    print("first body type", type_id)
    # The descriptors come first; the body ends where the section starts.
    print("body size", size)
    pos = body_start + size
    print("section", "yes" if pos < len(data) else "no")
    if pos < len(data):
        (count,) = struct.unpack_from("<I", data, pos)
        pos += 4
        for _ in range(count):
            name = string()
            (length,) = struct.unpack_from("<I", data, pos)
            pos += 4 + length
            print("entry", name, length)
    print("end", "exact" if pos == len(data) else "trailing %d" % (len(data) - pos))


if __name__ == "__main__":
    {"write": write, "read": read}[sys.argv[1]](sys.argv[2:])
