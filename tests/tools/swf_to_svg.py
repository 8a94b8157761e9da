#!/usr/bin/env python3
# Draws the first frame of a movie as SVG, from swf-parser's view of it
# (the JSON of tests/swf/node/read_swf.mjs), following the published
# format: the edges of a shape joined into one path per fill style (filled
# even-odd, which is exact for the planar shapes exporters write) and one
# path per line style; solid, linear and radial gradient fills through their
# matrices (the gradient square spans -16384 to 16384 twips); bitmap fills as
# patterns of the JPEG character's bytes (alpha planes left out); characters placed by their matrix
# in depth order. Units are twips.
#   python3 swf_to_svg.py MOVIE.json > frame.svg
import base64
import json
import sys


def fixed(v):
    return v["epsilons"] / 65536.0 if isinstance(v, dict) else float(v)


def matrix(m):
    if not m:
        return "matrix(1 0 0 1 0 0)"
    return "matrix(%g %g %g %g %g %g)" % (fixed(m["scaleX"]), fixed(m["rotateSkew0"]), fixed(m["rotateSkew1"]),
                                          fixed(m["scaleY"]), m["translateX"], m["translateY"])


def colour(c):
    return "rgb(%d,%d,%d)" % (c["r"], c["g"], c["b"]), c.get("a", 255) / 255.0


class Paint:
    def __init__(self, bitmaps):
        self.defs, self.count, self.bitmaps = [], 0, bitmaps

    def fill(self, style):
        kind = style.get("type")
        if kind == 4:  # solid
            rgb, alpha = colour(style["color"])
            return 'fill="%s" fill-opacity="%g"' % (rgb, alpha)
        self.count += 1
        name = "p%d" % self.count
        if kind in (2, 3):
            stops = "".join('<stop offset="%g" stop-color="%s" stop-opacity="%g"/>' % ((s["ratio"] / 255.0,) + colour(s["color"]))
                            for s in style["gradient"]["colors"])
            if kind == 2:
                self.defs.append('<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="-16384" y1="0" x2="16384" '
                                 'y2="0" gradientTransform="%s">%s</linearGradient>' % (name, matrix(style["matrix"]), stops))
            else:
                self.defs.append('<radialGradient id="%s" gradientUnits="userSpaceOnUse" cx="0" cy="0" r="16384" '
                                 'gradientTransform="%s">%s</radialGradient>' % (name, matrix(style["matrix"]), stops))
            return 'fill="url(#%s)"' % name
        if kind in (0, 1, 64, 65) or "bitmapId" in style:
            bitmap = self.bitmaps.get(style.get("bitmapId"))
            if not bitmap:
                return 'fill="none"'
            data, w, h = bitmap
            self.defs.append('<pattern id="%s" patternUnits="userSpaceOnUse" width="%d" height="%d" '
                             'patternTransform="%s"><image width="%d" height="%d" href="data:image/jpeg;base64,%s"/>'
                             '</pattern>' % (name, w, h, matrix(style["matrix"]), w, h, data))
            return 'fill="url(#%s)"' % name
        return 'fill="none"'


def shape_paths(tag, paint):
    fills, lines = list(tag["shape"]["initialStyles"]["fill"]), list(tag["shape"]["initialStyles"]["line"])
    fill_base, line_base = 0, 0
    by_fill, by_line = {}, {}
    x = y = 0
    left = right = line = 0
    for r in tag["shape"]["records"]:
        if r["type"] == 1:  # style change
            if r.get("newStyles"):
                fill_base, line_base = len(fills), len(lines)
                fills += r["newStyles"]["fill"]
                lines += r["newStyles"]["line"]
                left = right = line = 0
            if "moveTo" in r:
                x, y = r["moveTo"]["x"], r["moveTo"]["y"]
            left = fill_base + r["leftFill"] if r.get("leftFill") else (0 if "leftFill" in r else left)
            right = fill_base + r["rightFill"] if r.get("rightFill") else (0 if "rightFill" in r else right)
            line = line_base + r["lineStyle"] if r.get("lineStyle") else (0 if "lineStyle" in r else line)
            continue
        if "controlDelta" in r:
            cx, cy = x + r["controlDelta"]["x"], y + r["controlDelta"]["y"]
            ex, ey = x + r["delta"]["x"], y + r["delta"]["y"]
            seg = ("Q", (x, y), (cx, cy), (ex, ey))
        else:
            ex, ey = x + r["delta"]["x"], y + r["delta"]["y"]
            seg = ("L", (x, y), (ex, ey))
        for f in {left, right} - {0}:
            by_fill.setdefault(f, []).append(seg)
        if line:
            by_line.setdefault(line, []).append(seg)
        x, y = ex, ey
    out = []

    def path(segs):
        d, at = [], None
        for s in segs:
            if s[1] != at:
                d.append("M%g %g" % s[1])
            d.append(("Q%g %g %g %g" % (s[2] + s[3])) if s[0] == "Q" else ("L%g %g" % s[2]))
            at = s[-1]
        return " ".join(d)

    for f in sorted(by_fill):
        out.append('<path fill-rule="evenodd" %s d="%s"/>' % (paint.fill(fills[f - 1]), path(by_fill[f])))
    for l in sorted(by_line):
        style = lines[l - 1]
        rgb, alpha = colour(style["fill"]["color"]) if "fill" in style else colour(style["color"])
        out.append('<path fill="none" stroke="%s" stroke-opacity="%g" stroke-width="%g" stroke-linecap="round" '
                   'stroke-linejoin="round" d="%s"/>' % (rgb, alpha, max(style["width"], 20), path(by_line[l])))
    return out


def main():
    movie = json.load(open(sys.argv[1]))
    size = movie["header"]["frameSize"]
    bitmaps, shapes, placed = {}, {}, {}
    for t in movie["tags"]:
        name = t["tagName"]
        if name == "DefineBitmap":
            data = bytes(t["data"])
            if t.get("mediaType") == "image/x-swf-jpeg3":  # u32 length, JPEG, zlib alpha (not drawn)
                data = data[4:4 + int.from_bytes(data[:4], "little")]
            if data[:4] == b"\xff\xd9\xff\xd8":  # the old players' marker pair
                data = data[4:]
            bitmaps[t["id"]] = (base64.b64encode(data).decode(), t["width"], t["height"])
        elif name == "DefineShape":
            shapes[t["id"]] = t
        elif name == "PlaceObject" and "characterId" in t:
            placed[t["depth"]] = (t["characterId"], t.get("matrix"))
        elif name == "ShowFrame":
            break
    paint = Paint(bitmaps)
    body = []
    for depth in sorted(placed):
        cid, m = placed[depth]
        if cid in shapes:
            body.append('<g transform="%s">%s</g>' % (matrix(m), "".join(shape_paths(shapes[cid], paint))))
    print('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%d %d %d %d">'
          % (size["xMax"] / 20, size["yMax"] / 20, size["xMin"], size["yMin"], size["xMax"], size["yMax"]))
    print('<rect x="0" y="0" width="%d" height="%d" fill="white"/>' % (size["xMax"], size["yMax"]))
    print("<defs>%s</defs>" % "".join(paint.defs))
    print("".join(body))
    print("</svg>")


main()
