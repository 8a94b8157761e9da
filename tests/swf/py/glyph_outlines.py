# Reads glyph outlines of a TrueType font with fontTools and prints them as
# JSON: units per em, and per character its code, advance and contours of
# explicit segments ("L": end; "Q": control, end) in font units.
#   python3 glyph_outlines.py FONT TEXT
import json
import sys

from fontTools.pens.basePen import decomposeQuadraticSegment
from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1])
glyphs = font.getGlyphSet()
cmap = font.getBestCmap()
out = {"unitsPerEm": font["head"].unitsPerEm, "glyphs": []}
for ch in sys.argv[2]:
    name = cmap[ord(ch)]
    pen = RecordingPen()
    glyphs[name].draw(pen)
    contours, contour, start, at = [], None, None, None
    for op, args in pen.value:
        if op == "moveTo":
            start = at = args[0]
            contour = {"start": list(start), "segments": []}
        elif op == "lineTo":
            at = args[0]
            contour["segments"].append({"kind": "L", "points": [list(at)]})
        elif op == "qCurveTo":
            pts = list(args)
            if pts[-1] is None:
                raise SystemExit("contour without on-curve points")
            for control, end in decomposeQuadraticSegment(pts):
                contour["segments"].append({"kind": "Q", "points": [list(control), list(end)]})
                at = end
        elif op in ("closePath", "endPath"):
            if at != start:
                contour["segments"].append({"kind": "L", "points": [list(start)]})
            contours.append(contour)
        else:
            raise SystemExit("unexpected pen operation " + op)
    out["glyphs"].append({"code": ord(ch), "advance": glyphs[name].width, "contours": contours})
print(json.dumps(out))
