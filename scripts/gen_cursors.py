#!/usr/bin/env python3
"""Draws the program's cursor images (resources/cursors/macos/*.png) and the
docking tab-bar background tile (resources/MacTabBarBG.png).

Every cursor is 16 x 16 pixels: black marks with a one-pixel white halo so the
pointer shows on any background, and the pixel at the hot spot is always
opaque. Only the standard library is used (PNG written with zlib).

    python3 scripts/gen_cursors.py [resource folder]
"""
import math
import os
import struct
import sys
import zlib

T = (0, 0, 0, 0)
B = (0, 0, 0, 255)
W = (255, 255, 255, 255)
SIZE = 16


def write_png(path, width, height, pixels):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixels[y * width + x])

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


class Canvas:
    def __init__(self, w=SIZE, h=SIZE):
        self.w, self.h = w, h
        self.p = [T] * (w * h)

    def px(self, x, y, c=B):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h:
            self.p[y * self.w + x] = c

    def get(self, x, y):
        return self.p[y * self.w + x]

    def line(self, x0, y0, x1, y1, c=B):
        x0, y0, x1, y1 = int(round(x0)), int(round(y0)), int(round(x1)), int(round(y1))
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.px(x0, y0, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def thick(self, x0, y0, x1, y1, c=B):
        for ox, oy in ((0, 0), (1, 0), (0, 1)):
            self.line(x0 + ox, y0 + oy, x1 + ox, y1 + oy, c)

    def rect(self, x0, y0, x1, y1, c=B, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if fill is not None and x0 < x < x1 and y0 < y < y1:
                    self.px(x, y, fill)
                elif x in (x0, x1) or y in (y0, y1):
                    self.px(x, y, c)

    def polygon(self, pts, c=B, outline=None):
        # Even-odd fill at pixel centres, then the edges.
        ys = [p[1] for p in pts]
        for y in range(int(math.floor(min(ys))), int(math.ceil(max(ys))) + 1):
            yc = y + 0.0
            xs = []
            n = len(pts)
            for i in range(n):
                (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % n]
                if (ya <= yc < yb) or (yb <= yc < ya):
                    xs.append(xa + (yc - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                for x in range(int(math.ceil(xs[i])), int(math.floor(xs[i + 1])) + 1):
                    self.px(x, y, c)
        edge = outline if outline is not None else c
        for i in range(len(pts)):
            (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % len(pts)]
            self.line(xa, ya, xb, yb, edge)

    def ellipse(self, cx, cy, rx, ry, c=B, fill=None, start=0.0, end=360.0):
        if fill is not None:
            for y in range(self.h):
                for x in range(self.w):
                    if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 < 1.0:
                        self.px(x, y, fill)
        steps = int(8 * (rx + ry)) + 8
        for i in range(steps + 1):
            a = math.radians(start + (end - start) * i / steps)
            self.px(cx + rx * math.cos(a), cy - ry * math.sin(a), c)

    def halo(self):
        out = list(self.p)
        for y in range(self.h):
            for x in range(self.w):
                if self.get(x, y) != T:
                    continue
                for dy in (-1, 0, 1):
                    for dx in (-1, 0, 1):
                        xx, yy = x + dx, y + dy
                        if 0 <= xx < self.w and 0 <= yy < self.h and self.get(xx, yy) == B:
                            out[y * self.w + x] = W
        self.p = out


# Shapes -------------------------------------------------------------------

def arrow(c, x, y, hollow=False):
    pts = [(x, y), (x, y + 10), (x + 3, y + 7), (x + 5, y + 11), (x + 6, y + 10), (x + 4, y + 6), (x + 7, y + 6)]
    if hollow:
        c.polygon(pts, W, outline=B)
    else:
        c.polygon(pts, B)


def head(c, x, y, angle, size=3):
    # A filled arrowhead whose point is at (x, y), pointing along angle.
    a = math.radians(angle)
    ux, uy = math.cos(a), -math.sin(a)
    px_, py_ = -uy, ux
    bx, by = x - ux * size, y - uy * size
    c.polygon([(x, y), (bx + px_ * size, by + py_ * size), (bx - px_ * size, by - py_ * size)], B)


def double_arrow(c, x, y, angle, half=6):
    a = math.radians(angle)
    ux, uy = math.cos(a), -math.sin(a)
    x0, y0 = x - ux * half, y - uy * half
    x1, y1 = x + ux * half, y + uy * half
    c.line(x0, y0, x1, y1)
    head(c, x1, y1, angle)
    head(c, x0, y0, angle + 180)


def crosshair(c, x, y, arm=4):
    c.line(x - arm, y, x + arm, y)
    c.line(x, y - arm, x, y + arm)


def badge(c, x0, y0, x1, y1):
    # A white box for a small mark drawn over a larger shape.
    for yy in range(y0, y1 + 1):
        for xx in range(x0, x1 + 1):
            c.px(xx, yy, W)


def plus(c, x, y, r=2):
    c.line(x - r, y, x + r, y)
    c.line(x, y - r, x, y + r)


def minus(c, x, y, r=2):
    c.line(x - r, y, x + r, y)


def four_way(c, x, y, half=6, size=2):
    c.line(x - half, y, x + half, y)
    c.line(x, y - half, x, y + half)
    head(c, x + half, y, 0, size)
    head(c, x - half, y, 180, size)
    head(c, x, y - half, 90, size)
    head(c, x, y + half, 270, size)


def pen(c, x, y):
    # A pen whose nib point is at (x, y), its body going down and right.
    c.polygon([(x, y), (x - 2, y + 4), (x + 7, y + 13), (x + 9, y + 11), (x + 2, y + 2)], B)
    c.line(x + 1, y + 4, x + 6, y + 9, W)


def bucket(c, drip_x, drip_y, filled=True):
    # A tipped paint bucket; the paint runs down to (drip_x, drip_y).
    body = [(2, 5), (7, 0), (12, 5), (7, 10)]
    c.polygon(body, B if filled else W, outline=B)
    c.line(3, 3, 1, 1)
    c.line(1, 1, 1, 6)
    c.line(12, 5, drip_x, drip_y - 3)
    c.line(drip_x, drip_y - 3, drip_x, drip_y)


def trapezoid(c, x0, y0):
    c.polygon([(x0 + 2, y0), (x0 + 5, y0), (x0 + 7, y0 + 5), (x0, y0 + 5)], W, outline=B)
    c.line(x0 + 3, y0, x0 + 3, y0 + 5)


def magnifier(c, sign):
    c.ellipse(6, 6, 5, 5, B, fill=W)
    c.thick(10, 10, 14, 14)
    if sign == "+":
        plus(c, 6, 6, 2)
    else:
        minus(c, 6, 6, 2)


def ibeam(c, x, y):
    c.line(x, y - 6, x, y + 6)
    c.line(x - 2, y - 6, x + 2, y - 6)
    c.line(x - 2, y + 6, x + 2, y + 6)


# Cursors: file, hot spot, drawing --------------------------------------------

def d_select(c):
    arrow(c, 1, 1)


def d_drag(c):
    four_way(c, 7, 7)


def d_drag_copy(c):
    four_way(c, 7, 7, half=5)
    badge(c, 10, 10, 15, 15)
    c.rect(10, 10, 15, 15)
    plus(c, 12, 12, 1)


def d_rotate_c(c):
    c.ellipse(4, 7, 3, 3)
    c.px(4, 7)
    c.ellipse(8, 7, 6, 6, B, start=-70, end=70)
    head(c, 10, 1, 160, 2)


def d_handclose(c):
    c.polygon([(3, 5), (12, 5), (13, 8), (12, 12), (4, 12), (2, 8)], W, outline=B)
    for x in (5, 7, 9, 11):
        c.line(x, 4, x, 6)
    c.line(4, 4, 12, 4)
    c.px(7, 6)


def d_handopen(c):
    c.polygon([(4, 7), (12, 7), (12, 12), (10, 15), (6, 15), (4, 12)], W, outline=B)
    for x in (5, 7, 9, 11):
        c.rect(x - 1, 1 + abs(x - 8) // 2, x, 7, B, fill=W)
    c.line(12, 9, 14, 7)
    c.px(8, 8)


def d_rectangl(c):
    crosshair(c, 6, 7, 3)
    c.rect(9, 10, 15, 15)


def d_line(c):
    crosshair(c, 7, 7, 3)
    c.line(10, 15, 15, 10)


def d_ellipse(c):
    crosshair(c, 6, 6, 3)
    c.ellipse(12, 12, 3, 2.5)


def d_cutter(c):
    c.polygon([(1, 11), (8, 4), (9, 6)], B)
    c.thick(9, 3, 13, 0)
    c.thick(10, 5, 14, 2)
    c.rect(9, 1, 14, 6, B, fill=B)


def d_stroke(c):
    crosshair(c, 8, 7, 3)
    for x in range(2, 15):
        c.px(x, 13 + round(math.sin(x * 0.9)))


def d_poly_drag(c):
    arrow(c, 1, 1)
    badge(c, 9, 9, 15, 15)
    four_way(c, 12, 12, half=3, size=1)


def poly_base(c):
    pen(c, 4, 1)


def d_poly_end(c):
    poly_base(c)
    badge(c, 0, 10, 6, 15)
    c.ellipse(3, 12.5, 2, 2)


def d_poly_snap(c):
    poly_base(c)
    badge(c, 0, 10, 6, 15)
    c.rect(1, 11, 5, 15)


def d_poly_del(c):
    poly_base(c)
    badge(c, 0, 10, 6, 15)
    minus(c, 3, 13)


def d_poly_add(c):
    poly_base(c)
    badge(c, 0, 10, 6, 15)
    plus(c, 3, 13)


def d_poly(c):
    poly_base(c)


def d_pick_col(c):
    c.thick(1, 14, 9, 6)
    c.px(1, 14)
    c.polygon([(8, 5), (11, 2), (14, 5), (11, 8)], B)
    c.ellipse(12.5, 2.5, 2, 2, B, fill=B)


def d_paint_un(c):
    c.ellipse(3, 3, 2, 2)
    c.px(3, 3)
    c.polygon([(6, 10), (10, 6), (14, 10), (10, 14)], W, outline=B)
    c.line(7, 8, 6, 7)


def d_persp(c):
    arrow(c, 0, 0)
    trapezoid(c, 8, 10)


def d_pers_rst(c):
    arrow(c, 0, 0)
    trapezoid(c, 8, 10)
    c.line(13, 4, 15, 6)
    c.line(15, 4, 13, 6)


def d_pers_act(c):
    arrow(c, 2, 1)
    c.polygon([(10, 10), (13, 10), (15, 15), (8, 15)], B)


def d_persp_on(c):
    arrow(c, 0, 0)
    trapezoid(c, 8, 10)
    c.rect(13, 2, 15, 4, B, fill=B)


def d_paint_cu(c):
    bucket(c, 12, 14)


def d_auto_paint(c):
    bucket(c, 11, 14)
    plus(c, 14, 1, 1)


def d_auto_unpaint(c):
    bucket(c, 12, 15, filled=False)
    plus(c, 14, 1, 1)


def d_unpaint(c):
    bucket(c, 12, 14, filled=False)


def contour_base(c):
    arrow(c, 2, 1, hollow=True)


def contour_with(mark):
    def draw(c):
        contour_base(c)
        if mark:
            badge(c, 9, 9, 15, 15)
            mark(c)
    return draw


def m_action(c):
    c.rect(11, 11, 13, 13, B, fill=B)


def m_reset(c):
    c.line(10, 10, 14, 14)
    c.line(14, 10, 10, 14)


def m_handle_close(c):
    c.rect(9, 11, 11, 13, B, fill=B)
    c.rect(13, 11, 15, 13, B, fill=B)
    c.line(11, 12, 13, 12)


def m_break(c):
    c.line(9, 14, 11, 12)
    c.line(13, 10, 15, 8)


def m_handle_open(c):
    c.rect(9, 11, 11, 13)
    c.rect(13, 11, 15, 13)


def m_plus(c):
    plus(c, 12, 12)


def m_on(c):
    c.ellipse(12, 14, 3, 3, B, start=20, end=160)
    c.rect(11, 10, 13, 12, B, fill=B)


def d_zoomout(c):
    magnifier(c, "-")


def d_zoomin(c):
    magnifier(c, "+")


def d_rotate(c):
    c.ellipse(7, 8, 6, 6, B, start=110, end=400)
    head(c, 4, 2, 150, 2)
    c.px(7, 8)
    c.px(6, 8)
    c.px(8, 8)
    c.px(7, 7)
    c.px(7, 9)


def d_eraser(c):
    c.polygon([(1, 11), (9, 3), (13, 7), (5, 15)], W, outline=B)
    c.polygon([(1, 11), (5, 7), (9, 11), (5, 15)], B)
    c.px(4, 14)


def d_ink_curs(c):
    c.polygon([(0, 0), (6, 2), (13, 9), (9, 13), (2, 6)], B)
    c.line(2, 2, 6, 6, W)
    c.px(0, 0)


def d_select_lasso(c):
    c.ellipse(9, 5, 6, 4)
    c.line(5, 8, 4, 11)
    c.line(4, 11, 3, 14)
    c.px(3, 14)


def d_add_key_point(c):
    crosshair(c, 8, 7, 3)
    badge(c, 10, 10, 15, 15)
    c.rect(10, 10, 12, 12, B, fill=B)
    plus(c, 14, 14, 1)


def d_add_control_point(c):
    crosshair(c, 8, 7, 3)
    badge(c, 10, 10, 15, 15)
    c.ellipse(11, 11, 1.5, 1.5)
    plus(c, 14, 14, 1)


def resize(angle, x, y):
    def draw(c):
        double_arrow(c, x, y, angle)
        c.px(x, y)
    return draw


def d_tl_left_right(c):
    c.line(9, 2, 9, 14)
    double_arrow(c, 9, 8, 0, half=6)


def d_fe_add(c):
    arrow(c, 0, 0)
    badge(c, 9, 9, 15, 15)
    plus(c, 12, 12)


def d_fe_delete(c):
    arrow(c, 0, 0)
    badge(c, 9, 9, 15, 15)
    minus(c, 12, 12)


def d_text_add(c):
    ibeam(c, 8, 8)
    badge(c, 11, 11, 15, 15)
    plus(c, 13, 13, 1)


def d_text_edit(c):
    ibeam(c, 8, 8)


CURSORS = [
    ("select.png", 1, 1, d_select),
    ("drag.png", 7, 7, d_drag),
    ("drag_copy.png", 7, 7, d_drag_copy),
    ("rotate_c.png", 4, 7, d_rotate_c),
    ("handclose.png", 7, 6, d_handclose),
    ("handopen.png", 8, 8, d_handopen),
    ("rectangl.png", 6, 7, d_rectangl),
    ("line.png", 7, 7, d_line),
    ("ellipse.png", 6, 6, d_ellipse),
    ("cutter.png", 1, 11, d_cutter),
    ("stroke.png", 8, 7, d_stroke),
    ("poly_drag.png", 1, 1, d_poly_drag),
    ("poly_end.png", 4, 1, d_poly_end),
    ("poly_snap.png", 4, 1, d_poly_snap),
    ("poly_del.png", 4, 1, d_poly_del),
    ("poly_add.png", 4, 1, d_poly_add),
    ("poly.png", 4, 1, d_poly),
    ("pick_col.png", 1, 14, d_pick_col),
    ("paint_un.png", 3, 3, d_paint_un),
    ("persp.png", 0, 0, d_persp),
    ("pers_rst.png", 0, 0, d_pers_rst),
    ("pers_act.png", 2, 1, d_pers_act),
    ("persp_on.png", 0, 0, d_persp_on),
    ("paint_cu.png", 12, 14, d_paint_cu),
    ("auto_paint.png", 11, 14, d_auto_paint),
    ("auto_unpaint.png", 12, 15, d_auto_unpaint),
    ("unpaint.png", 12, 14, d_unpaint),
    ("contour.png", 2, 1, contour_with(None)),
    ("contour_action.png", 2, 1, contour_with(m_action)),
    ("contour_reset.png", 2, 1, contour_with(m_reset)),
    ("handle_close.png", 2, 1, contour_with(m_handle_close)),
    ("contour_break.png", 2, 1, contour_with(m_break)),
    ("handle_open.png", 2, 1, contour_with(m_handle_open)),
    ("contour_plus.png", 2, 1, contour_with(m_plus)),
    ("contour_on.png", 2, 1, contour_with(m_on)),
    ("zoomout.png", 6, 6, d_zoomout),
    ("zoomin.png", 6, 6, d_zoomin),
    ("rotate.png", 7, 8, d_rotate),
    ("eraser.png", 4, 14, d_eraser),
    ("ink_curs.png", 0, 0, d_ink_curs),
    ("select_lasso.png", 3, 14, d_select_lasso),
    ("AddKeyPoint.png", 8, 7, d_add_key_point),
    ("add_control_point.png", 8, 7, d_add_control_point),
    ("resize0.png", 8, 7, resize(0, 8, 7)),
    ("resize15.png", 7, 7, resize(15, 7, 7)),
    ("resize30.png", 8, 7, resize(30, 8, 7)),
    ("resize45.png", 7, 7, resize(45, 7, 7)),
    ("resize60.png", 8, 7, resize(60, 8, 7)),
    ("resize75.png", 7, 7, resize(75, 7, 7)),
    ("resize90.png", 7, 7, resize(90, 7, 7)),
    ("resizem15.png", 8, 5, resize(-15, 8, 5)),
    ("resizem30.png", 8, 8, resize(-30, 8, 8)),
    ("resizem45.png", 7, 7, resize(-45, 7, 7)),
    ("resizem60.png", 8, 7, resize(-60, 8, 7)),
    ("resizem75.png", 7, 7, resize(-75, 7, 7)),
    ("tl_left_right.png", 9, 8, d_tl_left_right),
    ("fe_add_control_point.png", 0, 0, d_fe_add),
    ("fe_delete_control_point.png", 0, 0, d_fe_delete),
    ("text_add.png", 8, 8, d_text_add),
    ("text_edit.png", 8, 8, d_text_edit),
]


def tab_bar_tile(path):
    # 8 x 24: a soft vertical grey gradient, a light top edge and a darker
    # bottom edge; tiled across the docking tab bars.
    w, h = 8, 24
    pixels = []
    for y in range(h):
        if y == 0:
            v = 246
        elif y == h - 1:
            v = 150
        else:
            v = int(round(232 - (232 - 200) * (y - 1) / (h - 3)))
        pixels.extend([(v, v, v, 255)] * w)
    write_png(path, w, h, pixels)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources")
    folder = os.path.join(root, "cursors", "macos")
    os.makedirs(folder, exist_ok=True)
    assert len(CURSORS) == 60
    for name, hx, hy, draw in CURSORS:
        c = Canvas()
        draw(c)
        c.halo()
        if c.get(hx, hy) == T:
            raise SystemExit(f"{name}: the hot spot ({hx}, {hy}) is transparent")
        write_png(os.path.join(folder, name), c.w, c.h, c.p)
    tab_bar_tile(os.path.join(root, "MacTabBarBG.png"))


if __name__ == "__main__":
    main()
