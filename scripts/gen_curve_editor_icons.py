#!/usr/bin/env python3
# Draws the curve editor's icons (tool bar, projections, presets, value-field
# pictures) with every state image the icon-set loader reads. Run from the tree's top.
import math, os, struct, zlib

S = 24

def png(path, px):
    raw = b''.join(b'\0' + bytes(v for p in row for v in p) for row in px)
    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', S, S, 8, 6, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))

def canvas():
    return [[(0, 0, 0, 0) for _ in range(S)] for _ in range(S)]

def dot(px, x, y, c):
    if 0 <= x < S and 0 <= y < S:
        px[y][x] = c

def line(px, x0, y0, x1, y1, c):
    n = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
    for i in range(n + 1):
        t = i / n
        dot(px, round(x0 + (x1 - x0) * t), round(y0 + (y1 - y0) * t), c)

def curve(px, f, c):  # f maps 0..1 to 0..1
    pts = [(3 + 18 * i / 40, 20 - 17 * f(i / 40)) for i in range(41)]
    for a, b in zip(pts, pts[1:]):
        line(px, *a, *b, c)

def rect(px, x0, y0, x1, y1, c):
    for x in range(x0, x1 + 1):
        dot(px, x, y0, c); dot(px, x, y1, c)
    for y in range(y0, y1 + 1):
        dot(px, x0, y, c); dot(px, x1, y, c)

GLYPHS = {
    'select': lambda p, c: [line(p, 6, 4, 6, 19, c), line(p, 6, 4, 17, 15, c), line(p, 6, 19, 11, 14, c), line(p, 11, 14, 17, 15, c), line(p, 11, 14, 15, 21, c)],
    'grabber': lambda p, c: [rect(p, 6, 9, 18, 20, c), *[line(p, x, 4, x, 9, c) for x in (8, 11, 14, 17)]],
    'zoom': lambda p, c: [*[dot(p, round(10 + 6 * math.cos(a / 20 * math.pi)), round(10 + 6 * math.sin(a / 20 * math.pi)), c) for a in range(40)], line(p, 14, 14, 20, 20, c), line(p, 15, 14, 21, 20, c)],
    'grid': lambda p, c: [*[line(p, k, 3, k, 20, c) for k in (3, 9, 15, 21)], *[line(p, 3, k, 21, k, c) for k in (3, 9, 15, 21)]],
    'fit': lambda p, c: [rect(p, 3, 3, 20, 20, c), line(p, 6, 16, 11, 8, c), line(p, 11, 8, 17, 13, c)],
    'add': lambda p, c: [line(p, 12, 5, 12, 19, c), line(p, 5, 12, 19, 12, c), line(p, 11, 5, 11, 19, c), line(p, 5, 11, 19, 11, c)],
    'remove': lambda p, c: [line(p, 5, 12, 19, 12, c), line(p, 5, 11, 19, 11, c)],
    'lock': lambda p, c: [rect(p, 6, 11, 18, 20, c), line(p, 8, 11, 8, 7, c), line(p, 16, 11, 16, 7, c), line(p, 8, 7, 11, 4, c), line(p, 16, 7, 13, 4, c)],
    'NS': lambda p, c: [line(p, 12, 3, 12, 20, c), line(p, 12, 3, 8, 7, c), line(p, 12, 3, 16, 7, c)],
    'EW': lambda p, c: [line(p, 3, 12, 20, 12, c), line(p, 20, 12, 16, 8, c), line(p, 20, 12, 16, 16, c)],
    'FB': lambda p, c: [line(p, 5, 19, 19, 5, c), line(p, 19, 5, 13, 5, c), line(p, 19, 5, 19, 11, c)],
    'constant': lambda p, c: [line(p, 3, 14, 21, 14, c)],
    'linear': lambda p, c: curve(p, lambda t: t, c),
    'ease': lambda p, c: curve(p, lambda t: t * t * (3 - 2 * t), c),
    'v_ease': lambda p, c: curve(p, lambda t: 0.5 + math.copysign(abs(2 * t - 1) ** 0.5, 2 * t - 1) / 2, c),
    'x_ease': lambda p, c: curve(p, lambda t: t ** 4 / (t ** 4 + (1 - t) ** 4), c),
    'vx_ease': lambda p, c: curve(p, lambda t: 0.5 + math.copysign(abs(2 * t - 1) ** 0.25, 2 * t - 1) / 2, c),
    'slow_growth': lambda p, c: curve(p, lambda t: t ** 3, c),
    'fast_growth': lambda p, c: curve(p, lambda t: 1 - (1 - t) ** 3, c),
    'x_axis': lambda p, c: [line(p, 3, 18, 21, 18, c), line(p, 21, 18, 17, 14, c), line(p, 21, 18, 17, 22, c)],
    'y_axis': lambda p, c: [line(p, 6, 21, 6, 3, c), line(p, 6, 3, 2, 7, c), line(p, 6, 3, 10, 7, c)],
    'dist': lambda p, c: [line(p, 3, 12, 21, 12, c), line(p, 3, 8, 3, 16, c), line(p, 21, 8, 21, 16, c)],
    'angle': lambda p, c: [line(p, 4, 19, 21, 19, c), line(p, 4, 19, 17, 5, c), *[dot(p, round(4 + 10 * math.cos(a / 40)), round(19 - 10 * math.sin(a / 40)), c) for a in range(33)]],
    'panel': lambda p, c: [rect(p, 3, 4, 20, 19, c), line(p, 14, 4, 14, 19, c), *[line(p, 16, y, 18, y, c) for y in (7, 10, 13)]],
    'toolbars': lambda p, c: [rect(p, 3, 4, 20, 8, c), rect(p, 3, 11, 14, 15, c), *[dot(p, x, 6, c) for x in (6, 10, 14)]],
    'magnifier': lambda p, c: [*[dot(p, round(10 + 6 * math.cos(a / 8)), round(10 + 6 * math.sin(a / 8)), c) for a in range(51)],
                              line(p, 14, 14, 20, 20, c), line(p, 15, 14, 21, 20, c), line(p, 7, 10, 13, 10, c), line(p, 10, 7, 10, 13, c)],
}

ON, OFF, HOVER, DIS = (20, 20, 20, 255), (90, 90, 90, 255), (0, 70, 190, 255), (170, 170, 170, 255)

def draw(name, c, background=None):
    p = canvas()
    if background:
        for y in range(1, S - 1):
            for x in range(1, S - 1):
                p[y][x] = background
    GLYPHS[name](p, c)
    return p

def toggle(path, glyph):  # base is on; "_off", "_hover_on", ... the other states
    stem = path[:-4]
    lit = (255, 236, 170, 255)
    png(path, draw(glyph, ON, lit))
    png(stem + '_off.png', draw(glyph, OFF))
    png(stem + '_hover_on.png', draw(glyph, HOVER, lit))
    png(stem + '_hover_off.png', draw(glyph, HOVER))
    png(stem + '_disabled_on.png', draw(glyph, DIS, (230, 230, 230, 255)))
    png(stem + '_disabled_off.png', draw(glyph, DIS))

def plain(path, glyph):
    stem = path[:-4]
    png(path, draw(glyph, ON))
    png(stem + '_hover.png', draw(glyph, HOVER))
    png(stem + '_disabled.png', draw(glyph, DIS))

R = 'resources/'
for path, glyph in [('tools/scene/static_transform_tool_on.small.png', 'select'), ('tools/grabber_on.png', 'grabber'),
                    ('tools/zoom_on.png', 'zoom'), ('tools/onion/grid_toggle_on.png', 'grid'), ('tools/lock_on.png', 'lock'),
                    ('icons/SceneUILib/NS_on.png', 'NS'), ('icons/SceneUILib/EW_on.png', 'EW'), ('icons/SceneUILib/FB_on.png', 'FB')]:
    toggle(R + path, glyph)
for path, glyph in [('tools/view/snap_to_camera_on.png', 'fit'), ('tools/add_key_on.png', 'add'), ('tools/remove_key_on.png', 'remove'),
                    ('icons/SceneUILib/ease_constant_on.png', 'constant'), ('icons/SceneUILib/ease_linear_on.png', 'linear'),
                    ('icons/SceneUILib/ease_on.png', 'ease'), ('icons/SceneUILib/v_ease_on.png', 'v_ease'),
                    ('icons/SceneUILib/x_ease_on.png', 'x_ease'), ('icons/SceneUILib/vx_ease_on.png', 'vx_ease'),
                    ('icons/SceneUILib/slow_growth_on.png', 'slow_growth'), ('icons/SceneUILib/fast_growth_on.png', 'fast_growth')]:
    plain(R + path, glyph)
for name in ('x_axis', 'y_axis', 'dist', 'angle'):
    png(R + 'icons/SceneUILib/%s.png' % name, draw(name, ON))
# The function editor window: the status bar's two toggles and the zoom corner.
for path, glyph in [('icons/SceneUILib/toggle_ToolPanel.png', 'panel'), ('icons/SceneUILib/toggle_toolbars.png', 'toolbars')]:
    toggle(R + path, glyph)
png(R + 'icons/magnifier.png', draw('magnifier', ON))
