#!/usr/bin/env python3
# Draws one frame of a movie as SVG, from swf-parser's view of it (the JSON
# of tests/swf/node/read_swf.mjs), following the published format.
#
# The movie is played from its first frame: PlaceObject and RemoveObject
# build each timeline's display list; a sprite placed anew starts at its
# frame 0 and plays one frame per frame of the timeline holding it, looping;
# the SetTarget / GotoFrame actions of a DoAction send the named instance to
# a frame. Then the frame is drawn in depth order:
# - shapes: edges joined into one path per fill style (filled even-odd, which
#   is exact for the planar shapes exporters write) and one path per line
#   style; solid, linear and radial gradient fills through their matrices (the
#   gradient square spans -16384 to 16384 twips); bitmap fills as patterns of
#   the JPEG character's bytes (alpha planes left out);
# - texts (DefineText): each glyph entry draws the glyph shape of its font
#   (DefineFont), scaled by font size / em square, at the pen, which starts at
#   the record's offset and moves by the entry's advance;
# - colour transforms (multiply and add terms per channel, composed through
#   the sprites a character sits in) are applied to the colours themselves,
#   as a player does: fills, gradient stops, lines, text; bitmaps through an
#   feColorMatrix on the image;
# - a placement with a clip depth is not drawn: its fills become a clip path
#   over the depths above it up to the clip depth (nested clips intersect).
# Units are twips.
#   python3 swf_to_svg.py MOVIE.json [FRAME] > frame.svg
import base64
import json
import sys


def fixed(v):
    return v["epsilons"] / 65536.0 if isinstance(v, dict) else float(v)


def fixed8(v):
    return v["epsilons"] / 256.0 if isinstance(v, dict) else float(v)


IDENTITY = (1.0, 0.0, 0.0, 1.0, 0.0, 0.0)


def to_matrix(m):
    if not m:
        return IDENTITY
    return (fixed(m["scaleX"]), fixed(m["rotateSkew0"]), fixed(m["rotateSkew1"]), fixed(m["scaleY"]),
            float(m["translateX"]), float(m["translateY"]))


def svg_matrix(m):
    return "matrix(%.9g %.9g %.9g %.9g %.9g %.9g)" % m


def multiply(outer, inner):
    """The matrix applying inner first, then outer (SVG's outer * inner)."""
    a1, b1, c1, d1, e1, f1 = outer
    a2, b2, c2, d2, e2, f2 = inner
    return (a1 * a2 + c1 * b2, b1 * a2 + d1 * b2, a1 * c2 + c1 * d2, b1 * c2 + d1 * d2,
            a1 * e2 + c1 * f2 + e1, b1 * e2 + d1 * f2 + f1)


# A colour transform: four multipliers (1.0 = unchanged) and four offsets (0-255).
NO_CXFORM = ((1.0, 1.0, 1.0, 1.0), (0.0, 0.0, 0.0, 0.0))


def to_cxform(c):
    if not c:
        return NO_CXFORM
    mult = tuple(fixed8(c.get(k + "Mult", {"epsilons": 256})) for k in ("red", "green", "blue", "alpha"))
    add = tuple(float(c.get(k + "Add", 0)) for k in ("red", "green", "blue", "alpha"))
    return mult, add


def compose(outer, inner):
    """inner first, then outer."""
    (om, oa), (im, ia) = outer, inner
    return tuple(im[i] * om[i] for i in range(4)), tuple(ia[i] * om[i] + oa[i] for i in range(4))


def clamp(v):
    return max(0, min(255, int(round(v))))


def colour(c, cx):
    m, a = cx
    rgba = (c["r"], c["g"], c["b"], c.get("a", 255))
    r, g, b, al = (clamp(rgba[i] * m[i] + a[i]) for i in range(4))
    return "rgb(%d,%d,%d)" % (r, g, b), al / 255.0


class Defs:
    def __init__(self, bitmaps):
        self.items, self.count, self.bitmaps = [], 0, bitmaps

    def name(self, stem):
        self.count += 1
        return "%s%d" % (stem, self.count)

    def fill(self, style, cx):
        kind = style.get("type")
        if kind == 4:  # solid
            rgb, alpha = colour(style["color"], cx)
            return 'fill="%s" fill-opacity="%g"' % (rgb, alpha)
        if kind in (2, 3):
            name = self.name("g")
            stops = "".join('<stop offset="%g" stop-color="%s" stop-opacity="%g"/>'
                            % ((s["ratio"] / 255.0,) + colour(s["color"], cx))
                            for s in style["gradient"]["colors"])
            # The gradient square's size goes into the coordinates, so the
            # transform keeps a unit scale: cairo pads a radial gradient
            # only so far out in its own units, and these ones are tiny.
            a, b, c, d, tx, ty = to_matrix(style["matrix"])
            k = abs(a * d - b * c) ** 0.5 or 1.0
            m = svg_matrix((a / k, b / k, c / k, d / k, tx, ty))
            half = 16384 * k
            if kind == 2:
                self.items.append('<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="%g" y1="0" '
                                  'x2="%g" y2="0" gradientTransform="%s">%s</linearGradient>'
                                  % (name, -half, half, m, stops))
            else:
                self.items.append('<radialGradient id="%s" gradientUnits="userSpaceOnUse" cx="0" cy="0" r="%g" '
                                  'gradientTransform="%s">%s</radialGradient>' % (name, half, m, stops))
            return 'fill="url(#%s)"' % name
        if kind in (0, 1, 64, 65) or "bitmapId" in style:
            bitmap = self.bitmaps.get(style.get("bitmapId"))
            if not bitmap:
                return 'fill="none"'
            data, w, h = bitmap
            name = self.name("p")
            filt = ""
            if cx != NO_CXFORM:
                f = self.name("f")
                m, a = cx
                values = " ".join("%g" % v for v in (
                    m[0], 0, 0, 0, a[0] / 255.0, 0, m[1], 0, 0, a[1] / 255.0,
                    0, 0, m[2], 0, a[2] / 255.0, 0, 0, 0, m[3], a[3] / 255.0))
                self.items.append('<filter id="%s" x="0" y="0" width="1" height="1" '
                                  'color-interpolation-filters="sRGB"><feColorMatrix type="matrix" values="%s"/>'
                                  '</filter>' % (f, values))
                filt = ' filter="url(#%s)"' % f
            self.items.append('<pattern id="%s" patternUnits="userSpaceOnUse" width="%d" height="%d" '
                              'patternTransform="%s"><image width="%d" height="%d"%s '
                              'href="data:image/jpeg;base64,%s"/></pattern>'
                              % (name, w, h, svg_matrix(to_matrix(style["matrix"])), w, h, filt, data))
            return 'fill="url(#%s)"' % name
        return 'fill="none"'


def edges(records, fills, lines):
    """Segments per fill style and per line style; styles are (list, index)."""
    fills, lines = list(fills), list(lines)
    fill_base = line_base = 0
    by_fill, by_line = {}, {}
    x = y = 0
    left = right = line = 0
    for r in records:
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
        ex, ey = x + r["delta"]["x"], y + r["delta"]["y"]
        if "controlDelta" in r:
            seg = ("Q", (x, y), (x + r["controlDelta"]["x"], y + r["controlDelta"]["y"]), (ex, ey))
        else:
            seg = ("L", (x, y), (ex, ey))
        for f in {left, right} - {0}:
            by_fill.setdefault(f, []).append(seg)
        if line:
            by_line.setdefault(line, []).append(seg)
        x, y = ex, ey
    return fills, lines, by_fill, by_line


def path(segs):
    d, at = [], None
    for s in segs:
        if s[1] != at:
            d.append("M%g %g" % s[1])
        d.append(("Q%g %g %g %g" % (s[2] + s[3])) if s[0] == "Q" else ("L%g %g" % s[2]))
        at = s[-1]
    return " ".join(d)


class Movie:
    def __init__(self, movie):
        self.header = movie["header"]
        self.bitmaps, self.characters = {}, {}
        self.background = None
        self.collect(movie["tags"])
        self.root = movie["tags"]

    def collect(self, tags):
        for t in tags:
            name = t["tagName"]
            if name == "DefineBitmap":
                data = bytes(t["data"])
                if t.get("mediaType") == "image/x-swf-jpeg3":  # u32 length, JPEG, zlib alpha (not drawn)
                    data = data[4:4 + int.from_bytes(data[:4], "little")]
                if data[:4] == b"\xff\xd9\xff\xd8":  # the old players' marker pair
                    data = data[4:]
                self.bitmaps[t["id"]] = (base64.b64encode(data).decode(), t["width"], t["height"])
            elif name in ("DefineShape", "DefineText", "DefineFont", "DefineSprite", "DefineMorphShape"):
                self.characters[t["id"]] = t
                if name == "DefineSprite":
                    self.collect(t["tags"])
            elif name == "SetBackgroundColor" and self.background is None:
                self.background = t["color"]


def frames_of(tags):
    frames, current = [], []
    for t in tags:
        if t["tagName"] == "ShowFrame":
            frames.append(current)
            current = []
        else:
            current.append(t)
    if current:
        frames.append(current)
    return frames or [[]]


class Instance:
    """A timeline being played: the root's or a placed sprite's."""

    def __init__(self, movie, tags):
        self.movie, self.frames = movie, frames_of(tags)
        self.frame, self.list = -1, {}
        self.step()

    def step(self):
        """On to the next frame (a sprite loops); its tags, then its actions."""
        for p in self.list.values():
            if p.get("instance"):
                p["instance"].step_if_old()
        self.frame += 1
        if self.frame >= len(self.frames):
            self.frame, self.list = 0, {}
        self.apply(self.frames[self.frame])

    def step_if_old(self):
        self.step()

    def goto(self, frame):
        frame = max(0, min(frame, len(self.frames) - 1))
        self.list = {}
        for f in range(frame + 1):
            self.frame = f
            self.apply(self.frames[f], run_actions=(f == frame))

    def apply(self, tags, run_actions=True):
        gotos = []
        for t in tags:
            name = t["tagName"]
            if name == "PlaceObject":
                depth = t["depth"]
                p = self.list.get(depth) if t.get("isUpdate") else None
                if p is None or ("characterId" in t and t["characterId"] != p.get("id")):
                    p = {}
                if "characterId" in t:
                    p["id"] = t["characterId"]
                    p.pop("instance", None)
                for key in ("matrix", "colorTransform", "clipDepth", "name"):
                    if key in t:
                        p[key] = t[key]
                character = self.movie.characters.get(p.get("id"))
                if character and character["tagName"] == "DefineSprite" and not p.get("instance"):
                    p["instance"] = Instance(self.movie, character["tags"])
                self.list[depth] = p
            elif name == "RemoveObject":
                self.list.pop(t["depth"], None)
            elif name == "DoAction":
                target = ""
                for a in t.get("actions", []):
                    if a["name"] == "SetTarget":
                        target = a.get("targetName", "")
                    elif a["name"] == "GotoFrame":
                        gotos.append((target, a["frame"]))
        if run_actions:
            for target, frame in gotos:
                for p in self.list.values():
                    if p.get("instance") and p.get("name") == target:
                        p["instance"].goto(frame)


class Painter:
    def __init__(self, movie):
        self.movie, self.defs = movie, Defs(movie.bitmaps)

    def shape(self, tag, m, cx):
        fills, lines, by_fill, by_line = edges(tag["shape"]["records"], tag["shape"]["initialStyles"]["fill"],
                                               tag["shape"]["initialStyles"]["line"])
        out = []
        for f in sorted(by_fill):
            out.append('<path fill-rule="evenodd" %s d="%s"/>' % (self.defs.fill(fills[f - 1], cx), path(by_fill[f])))
        for i in sorted(by_line):
            style = lines[i - 1]
            rgb, alpha = colour(style["fill"]["color"] if "fill" in style else style["color"], cx)
            out.append('<path fill="none" stroke="%s" stroke-opacity="%g" stroke-width="%g" stroke-linecap="round" '
                       'stroke-linejoin="round" d="%s"/>' % (rgb, alpha, max(style["width"], 20), path(by_line[i])))
        return '<g transform="%s">%s</g>' % (svg_matrix(m), "".join(out))

    def glyph_paths(self, tag):
        """(transform, path) per glyph entry of a text, in the text's space."""
        out = []
        font, size, col, x, y = None, 0, None, 0, 0
        for r in tag["records"]:
            if "fontId" in r:
                font = self.movie.characters.get(r["fontId"])
            if "fontSize" in r:
                size = r["fontSize"]
            if "color" in r:
                col = r["color"]
            x = r.get("offsetX", x)
            y = r.get("offsetY", y)
            em = 1024.0
            if font and font.get("emSquareSize"):
                em = float(font["emSquareSize"])
            for e in r["entries"]:
                glyphs = font.get("glyphs") or [] if font else []
                if 0 <= e["index"] < len(glyphs):
                    _, _, by_fill, _ = edges(glyphs[e["index"]]["records"], [{}], [])
                    segs = [s for f in sorted(by_fill) for s in by_fill[f]]
                    if segs:
                        s = size / em
                        out.append(((s, 0.0, 0.0, s, float(x), float(y)), path(segs), col))
                x += e["advance"]
        return out

    def text(self, tag, m, cx):
        m = multiply(m, to_matrix(tag.get("matrix")))
        out = []
        for g, d, col in self.glyph_paths(tag):
            rgb, alpha = colour(col or {"r": 0, "g": 0, "b": 0}, cx)
            out.append('<path transform="%s" fill-rule="evenodd" fill="%s" fill-opacity="%g" d="%s"/>'
                       % (svg_matrix(multiply(m, g)), rgb, alpha, d))
        return "".join(out)

    def clip_shape(self, p, m):
        """The areas a clip placement masks with, in the timeline's space."""
        character = self.movie.characters.get(p.get("id"))
        if not character:
            return ""
        if character["tagName"] == "DefineShape":
            _, _, by_fill, _ = edges(character["shape"]["records"], character["shape"]["initialStyles"]["fill"],
                                     character["shape"]["initialStyles"]["line"])
            segs = [s for f in sorted(by_fill) for s in by_fill[f]]
            return '<path transform="%s" clip-rule="evenodd" d="%s"/>' % (svg_matrix(m), path(segs)) if segs else ""
        if character["tagName"] == "DefineText":
            tm = multiply(m, to_matrix(character.get("matrix")))
            return "".join('<path transform="%s" d="%s"/>' % (svg_matrix(multiply(tm, g)), d)
                           for g, d, _ in self.glyph_paths(character))
        return ""

    def timeline(self, instance, m, cx):
        items = sorted(instance.list.items())
        out, i = [], 0
        while i < len(items):
            depth, p = items[i]
            pm = multiply(m, to_matrix(p.get("matrix")))
            pcx = compose(cx, to_cxform(p.get("colorTransform")))
            if p.get("clipDepth"):
                end = p["clipDepth"]
                j = i + 1
                while j < len(items) and items[j][0] <= end:
                    j += 1
                inner = Instance.__new__(Instance)
                inner.list = dict(items[i + 1:j])
                name = self.defs.name("c")
                self.defs.items.append('<clipPath id="%s">%s</clipPath>' % (name, self.clip_shape(p, pm)))
                out.append('<g clip-path="url(#%s)">%s</g>' % (name, self.timeline(inner, m, cx)))
                i = j
                continue
            out.append(self.place(p, pm, pcx))
            i += 1
        return "".join(out)

    def place(self, p, m, cx):
        character = self.movie.characters.get(p.get("id"))
        if not character:
            return ""
        kind = character["tagName"]
        if kind == "DefineShape":
            return self.shape(character, m, cx)
        if kind == "DefineText":
            return self.text(character, m, cx)
        if kind == "DefineSprite" and p.get("instance"):
            return self.timeline(p["instance"], m, cx)
        return ""


def main():
    movie = Movie(json.load(open(sys.argv[1])))
    wanted = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    root = Instance(movie, movie.root)
    for _ in range(wanted):
        root.step()
    painter = Painter(movie)
    body = painter.timeline(root, IDENTITY, NO_CXFORM)
    size = movie.header["frameSize"]
    print('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%d %d %d %d">'
          % (size["xMax"] / 20, size["yMax"] / 20, size["xMin"], size["yMin"], size["xMax"], size["yMax"]))
    print('<rect x="0" y="0" width="%d" height="%d" fill="white"/>' % (size["xMax"], size["yMax"]))
    print("<defs>%s</defs>" % "".join(painter.defs.items))
    print(body)
    print("</svg>")


main()
