#!/usr/bin/env python3
"""An independent reader of a parameter-set stream, for the tests.

Layout: an 8-byte big-endian signed total length (the 8 included), then one
variant holding a map of string to variant in the version-11 data-stream
encoding, big-endian. A variant is a 32-bit type id, an 8-bit null flag and
the value. Prints the map as JSON: every value as {"t": kind, "v": value},
64-bit integers as decimal strings, doubles as numbers, byte arrays as hex.
Exits 1 on any damage.
"""
import json
import struct
import sys


class Damaged(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, n):
        if self.at + n > len(self.data):
            raise Damaged("truncated")
        chunk = self.data[self.at:self.at + n]
        self.at += n
        return chunk

    def unpack(self, fmt):
        return struct.unpack(">" + fmt, self.take(struct.calcsize(">" + fmt)))[0]

    def string(self):
        n = self.unpack("I")
        if n == 0xFFFFFFFF:
            return None
        if n % 2:
            raise Damaged("odd string length")
        return self.take(n).decode("utf-16-be", errors="surrogatepass")

    def variant(self):
        kind = self.unpack("I")
        self.unpack("b")  # null flag
        if kind == 0:
            self.string()
            return {"t": "none", "v": None}
        if kind == 1:
            return {"t": "bool", "v": self.unpack("B") != 0}
        if kind == 2:
            return {"t": "i32", "v": str(self.unpack("i"))}
        if kind == 3:
            return {"t": "u32", "v": str(self.unpack("I"))}
        if kind == 4:
            return {"t": "i64", "v": str(self.unpack("q"))}
        if kind == 5:
            return {"t": "u64", "v": str(self.unpack("Q"))}
        if kind == 6:
            return {"t": "f64", "v": self.unpack("d")}
        if kind == 8:
            return {"t": "map", "v": self.map_body()}
        if kind == 9:
            return {"t": "list", "v": [self.variant() for _ in range(self.unpack("I"))]}
        if kind == 10:
            return {"t": "str", "v": self.string()}
        if kind == 11:
            return {"t": "strlist", "v": [self.string() for _ in range(self.unpack("I"))]}
        if kind == 12:
            n = self.unpack("I")
            return {"t": "bytes", "v": None if n == 0xFFFFFFFF else self.take(n).hex()}
        raise Damaged("type %d" % kind)

    def map_body(self):
        out = {}
        for _ in range(self.unpack("I")):
            key = self.string()
            out[key] = self.variant()
        return out


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    try:
        r = Reader(data)
        length = r.unpack("q")
        if length != len(data):
            raise Damaged("length %d of %d bytes" % (length, len(data)))
        top = r.variant()
        if top["t"] != "map" or r.at != len(data):
            raise Damaged("not one map")
    except Damaged as e:
        print(e, file=sys.stderr)
        return 1
    json.dump(top["v"], sys.stdout, sort_keys=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
