#!/usr/bin/env python3
# Draws the pen list's brush and eraser marks and the font panel's four
# alignment toggles (with every state image the toggle icon-set loader reads).
# Run from the tree's top.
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

def canvas(s):
    return [[(0, 0, 0, 0) for _ in range(s)] for _ in range(s)]

def dot(px, x, y, c):
    if 0 <= y < len(px) and 0 <= x < len(px[0]):
        px[y][x] = c

def line(px, x0, y0, x1, y1, c):
    n = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
    for i in range(n + 1):
        t = i / n
        dot(px, round(x0 + (x1 - x0) * t), round(y0 + (y1 - y0) * t), c)

def fill(px, x0, y0, x1, y1, c):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            dot(px, x, y, c)

# 14 x 14 marks: a brush (handle, ferrule, tip) and an eraser (a tilted block).
brush = canvas(14)
for k in range(6):
    line(brush, 12 - k, 1 + k, 13 - k, 1 + k, (120, 80, 40, 255))
fill(brush, 5, 7, 7, 8, (150, 150, 160, 255))
for k in range(4):
    line(brush, 4 - k, 9 + k, 5 - k, 9 + k, (20, 20, 20, 255))
png(R + 'icons/brush_penstyle.png', brush)

eraser = canvas(14)
for k in range(7):
    line(eraser, 6 + k, 1 + k, 1 + k, 6 + k, (220, 90, 110, 255) if k < 4 else (235, 235, 235, 255))
line(eraser, 1, 6, 7, 12, (60, 60, 60, 255))
line(eraser, 6, 1, 12, 7, (60, 60, 60, 255))
line(eraser, 7, 12, 12, 7, (60, 60, 60, 255))
png(R + 'icons/eraser_penstyle.png', eraser)

# 24 x 24 alignment toggles: five text lines placed by the alignment.
S = 24
LINES = [(4, 20), (8, 14), (12, 20), (16, 12), (20, 18)]  # (y, length)

def align_glyph(kind, c):
    px = canvas(S)
    for y, n in LINES:
        if kind == 'justify':
            x0, x1 = 2, 21
        elif kind == 'left':
            x0, x1 = 2, 2 + n - 1
        elif kind == 'right':
            x0, x1 = 21 - n + 1, 21
        else:
            x0 = 2 + (20 - n) // 2
            x1 = x0 + n - 1
        line(px, x0, y, x1, y, c)
    return px

def with_background(px, b):
    for y in range(1, S - 1):
        for x in range(1, S - 1):
            if px[y][x][3] == 0:
                px[y][x] = b
    return px

ON, OFF, HOVER, DIS = (20, 20, 20, 255), (90, 90, 90, 255), (0, 70, 190, 255), (170, 170, 170, 255)
LIT = (200, 215, 240, 255)
for kind, stem in [('left', 'leftAlign'), ('center', 'CenterAlign'), ('right', 'RightAlign'), ('justify', 'JustifyAlign')]:
    base = R + 'icons/FontUI/toggle_' + stem
    png(base + '.png', with_background(align_glyph(kind, ON), LIT))
    png(base + '_off.png', align_glyph(kind, OFF))
    png(base + '_hover_on.png', with_background(align_glyph(kind, HOVER), LIT))
    png(base + '_hover_off.png', align_glyph(kind, HOVER))
    png(base + '_disabled_on.png', with_background(align_glyph(kind, DIS), (230, 230, 230, 255)))
    png(base + '_disabled_off.png', align_glyph(kind, DIS))
