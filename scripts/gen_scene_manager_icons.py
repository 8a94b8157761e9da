#!/usr/bin/env python3
# Draws the scene manager's current-scene mark: a small filled arrow pointing
# at the scene's name, with a darker rim. Run from the tree's top.
import os, struct, zlib

R = 'resources/'

def png(path, px):
    h, w = len(px), len(px[0])
    raw = b''.join(b'\0' + bytes(v for p in row for v in p) for row in px)
    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))

# 10 wide, 12 high: the arrow's tip at the right, centred vertically.
W, H = 10, 12
fill = (40, 130, 60, 255)
rim = (20, 70, 30, 255)
px = [[(0, 0, 0, 0) for _ in range(W)] for _ in range(H)]
for y in range(H):
    # Half-height of the arrow at column x shrinks towards the tip.
    for x in range(1, W - 1):
        half = (H - 2) / 2 * (1 - (x - 1) / (W - 2))
        centre = (H - 1) / 2
        d = abs(y - centre)
        if d <= half:
            px[y][x] = rim if (half - d < 1 or x == 1) else fill
png(R + 'icons/SequenceUI/current.png', px)
