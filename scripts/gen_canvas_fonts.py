#!/usr/bin/env python3
"""Writes src/canvas/VS_FontTables.cpp, the glyph tables of the three canvas fonts.

The letters are designed once, as strokes on a grid of x 0..4 and y 0..9 with
the baseline at y = 2 (descenders reach y = 0). The stroke font is that design;
the outline font draws a closed box around every stroke, and the filled font
fills the same box as a triangle strip, both in units of a 1000-unit em whose
extremes are y -218 and 727.

Run from the tree root: python3 scripts/gen_canvas_fonts.py
"""

import math
import os

# Control codes 1..29: symbols for overlays.
SYMBOLS = {
    1: "2,2 2,9; 0,7 2,9 4,7",            # up arrow
    2: "2,9 2,2; 0,4 2,2 4,4",            # down arrow
    3: "4,5 0,5; 2,7 0,5 2,3",            # left arrow
    4: "0,5 4,5; 2,7 4,5 2,3",            # right arrow
    5: "0,2 4,2 4,8 0,8 0,2",             # box
    6: "2,9 4,5 2,1 0,5 2,9",             # diamond
    7: "0,2 4,2 2,8 0,2",                 # triangle up
    8: "0,8 4,8 2,2 0,8",                 # triangle down
    9: "1,2 3,2 4,3 4,7 3,8 1,8 0,7 0,3 1,2",  # circle
    10: "0,3 4,7; 0,7 4,3",               # cross
    11: "1,2 3,2 4,3 4,7 3,8 1,8 0,7 0,3 1,2; 2,2 2,8; 0,5 4,5",  # circled plus
    12: "0,5 1,3 4,8",                    # check mark
    13: "1,7 3,7 3,9 1,9 1,7",            # degree
    14: "2,8 2,4; 0,6 4,6; 0,2 4,2",      # plus-minus
    15: "0,5 4,5; 2,8 2,7; 2,3 2,2",      # division
    16: "4,8 0,6 4,4; 0,2 4,2",           # less or equal
    17: "0,8 4,6 0,4; 0,2 4,2",           # greater or equal
    18: "0,6 4,6; 0,4 4,4; 1,2 3,8",      # not equal
    19: "0,6 1,7 3,6 4,7; 0,3 1,4 3,3 4,4",  # almost equal
    20: "1,4 3,4 3,6 1,6 1,4",            # bullet
    21: "2,9 2,1; 0,7 4,7",               # dagger
    22: "1,2 1,8; 3,2 3,8; 0,7 2,9 4,7",  # double up arrow
    23: "0,5 4,5; 1,6 0,5 1,4; 3,6 4,5 3,4",  # left-right arrow
    24: "2,2 2,9; 1,8 2,9 3,8; 1,3 2,2 3,3",  # up-down arrow
    25: "2,9 2,1; 0,5 4,5; 0,8 4,2; 0,2 4,8",  # star
    26: "3,9 1,9 0,8 3,6 4,5 1,3; 1,7 0,6 3,4 4,3 3,2 1,2",  # section
    27: "2,2 2,9 4,9 4,2; 2,9 1,9 0,8 0,7 1,6 2,6",  # pilcrow
    28: "2,5 1,6 0,5 1,4 2,5 3,6 4,5 3,4 2,5",  # infinity
    29: "0,2 0,3; 2,2 2,3; 4,2 4,3",      # ellipsis
}

PRINTABLE = {
    " ": "",
    "!": "2,9 2,4; 2,3 2,2",
    '"': "1,9 1,7; 3,9 3,7",
    "#": "1,2 1,9; 3,2 3,9; 0,4 4,4; 0,7 4,7",
    "$": "4,8 1,8 0,7 1,6 3,6 4,5 3,4 0,4; 2,9 2,3",
    "%": "0,2 4,9; 0,9 1,9 1,8 0,8 0,9; 3,3 4,3 4,2 3,2 3,3",
    "&": "4,2 0,7 1,9 2,8 0,5 0,3 1,2 2,2 4,5",
    "'": "2,9 2,7",
    "(": "3,9 1,7 1,4 3,2",
    ")": "1,9 3,7 3,4 1,2",
    "*": "2,8 2,4; 0,7 4,5; 0,5 4,7",
    "+": "2,7 2,3; 0,5 4,5",
    ",": "2,3 2,2 1,1",
    "-": "0,5 4,5",
    ".": "2,3 2,2",
    "/": "0,2 4,9",
    "0": "1,2 0,3 0,8 1,9 3,9 4,8 4,3 3,2 1,2; 0,3 4,8",
    "1": "1,8 2,9 2,2; 1,2 3,2",
    "2": "0,8 1,9 3,9 4,8 4,7 0,2 4,2",
    "3": "0,8 1,9 3,9 4,8 4,7 3,6 2,6; 3,6 4,5 4,3 3,2 1,2 0,3",
    "4": "3,2 3,9 0,4 4,4",
    "5": "4,9 0,9 0,6 3,6 4,5 4,3 3,2 0,2",
    "6": "4,8 3,9 1,9 0,8 0,3 1,2 3,2 4,3 4,5 3,6 0,6",
    "7": "0,9 4,9 1,2",
    "8": "1,6 0,7 0,8 1,9 3,9 4,8 4,7 3,6 1,6 0,5 0,3 1,2 3,2 4,3 4,5 3,6",
    "9": "4,6 1,6 0,7 0,8 1,9 3,9 4,8 4,3 3,2 0,2",
    ":": "2,6 2,5; 2,3 2,2",
    ";": "2,6 2,5; 2,3 2,2 1,1",
    "<": "4,8 0,5 4,2",
    "=": "0,6 4,6; 0,4 4,4",
    ">": "0,8 4,5 0,2",
    "?": "0,8 1,9 3,9 4,8 4,7 2,5 2,4; 2,3 2,2",
    "@": "3,4 3,6 1,6 1,4 3,4 4,5 4,8 3,9 1,9 0,8 0,3 1,2 4,2",
    "A": "0,2 0,7 2,9 4,7 4,2; 0,5 4,5",
    "B": "0,2 0,9 3,9 4,8 4,7 3,6 0,6; 3,6 4,5 4,3 3,2 0,2",
    "C": "4,8 3,9 1,9 0,8 0,3 1,2 3,2 4,3",
    "D": "0,2 0,9 2,9 4,7 4,4 2,2 0,2",
    "E": "4,9 0,9 0,2 4,2; 0,6 3,6",
    "F": "4,9 0,9 0,2; 0,6 3,6",
    "G": "4,8 3,9 1,9 0,8 0,3 1,2 3,2 4,3 4,5 2,5",
    "H": "0,9 0,2; 4,9 4,2; 0,6 4,6",
    "I": "1,9 3,9; 2,9 2,2; 1,2 3,2",
    "J": "4,9 4,3 3,2 1,2 0,3",
    "K": "0,9 0,2; 4,9 0,5; 1,6 4,2",
    "L": "0,9 0,2 4,2",
    "M": "0,2 0,9 2,6 4,9 4,2",
    "N": "0,2 0,9 4,2 4,9",
    "O": "1,2 0,3 0,8 1,9 3,9 4,8 4,3 3,2 1,2",
    "P": "0,2 0,9 3,9 4,8 4,7 3,6 0,6",
    "Q": "1,2 0,3 0,8 1,9 3,9 4,8 4,3 3,2 1,2; 2,4 4,1",
    "R": "0,2 0,9 3,9 4,8 4,7 3,6 0,6; 2,6 4,2",
    "S": "4,8 3,9 1,9 0,8 0,7 1,6 3,6 4,5 4,3 3,2 1,2 0,3",
    "T": "0,9 4,9; 2,9 2,2",
    "U": "0,9 0,3 1,2 3,2 4,3 4,9",
    "V": "0,9 2,2 4,9",
    "W": "0,9 1,2 2,6 3,2 4,9",
    "X": "0,9 4,2; 0,2 4,9",
    "Y": "0,9 2,6 4,9; 2,6 2,2",
    "Z": "0,9 4,9 0,2 4,2",
    "[": "3,9 1,9 1,1 3,1",
    "\\": "0,9 4,2",
    "]": "1,9 3,9 3,1 1,1",
    "^": "0,6 2,9 4,6",
    "_": "0,0 4,0",
    "`": "1,9 3,7",
    "a": "1,6 3,6 4,5 4,2; 4,4 1,4 0,3 1,2 4,2",
    "b": "0,9 0,2 3,2 4,3 4,5 3,6 0,6",
    "c": "4,6 1,6 0,5 0,3 1,2 4,2",
    "d": "4,9 4,2 1,2 0,3 0,5 1,6 4,6",
    "e": "0,4 4,4 4,5 3,6 1,6 0,5 0,3 1,2 4,2",
    "f": "4,9 2,9 1,8 1,2; 0,6 3,6",
    "g": "4,6 1,6 0,5 0,3 1,2 4,2; 4,6 4,1 3,0 0,0",
    "h": "0,9 0,2; 0,6 3,6 4,5 4,2",
    "i": "2,6 2,2; 2,8 2,7",
    "j": "3,6 3,1 2,0 0,0; 3,8 3,7",
    "k": "0,9 0,2; 3,6 0,3; 1,4 4,2",
    "l": "1,9 2,9 2,2; 1,2 3,2",
    "m": "0,2 0,6; 0,5 1,6 2,5 2,2; 2,5 3,6 4,5 4,2",
    "n": "0,2 0,6; 0,5 1,6 3,6 4,5 4,2",
    "o": "1,2 0,3 0,5 1,6 3,6 4,5 4,3 3,2 1,2",
    "p": "0,0 0,6 3,6 4,5 4,3 3,2 0,2",
    "q": "4,0 4,6 1,6 0,5 0,3 1,2 4,2",
    "r": "0,2 0,6; 0,4 2,6 4,6",
    "s": "4,6 1,6 0,5 1,4 3,4 4,3 3,2 0,2",
    "t": "1,9 1,3 2,2 4,2; 0,6 3,6",
    "u": "0,6 0,3 1,2 3,2 4,3; 4,6 4,2",
    "v": "0,6 2,2 4,6",
    "w": "0,6 1,2 2,5 3,2 4,6",
    "x": "0,6 4,2; 0,2 4,6",
    "y": "0,6 2,2; 4,6 2,2 1,0",
    "z": "0,6 4,6 0,2 4,2",
    "{": "3,9 2,8 2,6 1,5 2,4 2,2 3,1",
    "|": "2,9 2,0",
    "}": "1,9 2,8 2,6 3,5 2,4 2,2 1,1",
    "~": "0,5 1,6 3,5 4,6",
}

STROKE_ADVANCE = 6
EM_ADVANCE = 700
HALF_WIDTH = 40  # half the stroke width of the outline and filled fonts


def parse(design):
    lines = []
    for part in design.split(";"):
        points = [tuple(int(v) for v in p.split(",")) for p in part.split()]
        if points:
            lines.append(points)
    return lines


def em(point):
    """Grid point to em units: x 130 a step; y 687 at the cap line, 0 at the
    baseline, -178 at the descender line."""
    x, y = point
    ex = x * 130
    ey = round((y - 2) * 687 / 7) if y >= 2 else round((y - 2) * 178 / 2)
    return ex, ey


def boxes(lines):
    """A box of HALF_WIDTH on each side of every stroke segment (butt ends)."""
    out = []
    for line in lines:
        for p, q in zip(line, line[1:]):
            (px, py), (qx, qy) = em(p), em(q)
            dx, dy = qx - px, qy - py
            length = math.hypot(dx, dy)
            nx, ny = -dy / length * HALF_WIDTH, dx / length * HALF_WIDTH
            out.append([(round(px + nx), round(py + ny)), (round(qx + nx), round(qy + ny)),
                        (round(qx - nx), round(qy - ny)), (round(px - nx), round(py - ny))])
    return out


def contour_commands(points):
    cmds = [(1,) + points[0]]
    cmds += [(2,) + p for p in points[1:-1]]
    cmds.append((3,) + points[-1])
    return cmds


def glyphs():
    table = dict(SYMBOLS)
    for ch, design in PRINTABLE.items():
        table[ord(ch)] = design
    return dict(sorted(table.items()))


def stroke_records():
    for code, design in glyphs().items():
        cmds = []
        for line in parse(design):
            cmds += contour_commands(line)
        cmds.append((4, STROKE_ADVANCE, 0))
        yield code, cmds


def outline_records():
    for code, design in glyphs().items():
        if code < 32:
            continue
        cmds = []
        for box in boxes(parse(design)):
            cmds += contour_commands(box)
        cmds.append((4, EM_ADVANCE, 0))
        yield code, cmds


def filled_records():
    for code, design in glyphs().items():
        if code < 32:
            continue
        cmds = []
        for a, b, c, d in boxes(parse(design)):
            cmds += contour_commands([a, d, b, c])  # zig-zag order for a strip
        cmds.append((4, EM_ADVANCE, 0))
        yield code, cmds


def emit(name, records):
    out = ["const VS_GlyphRecord %s[] = {" % name]
    for code, cmds in records:
        assert len(cmds) <= 256, code
        body = ", ".join("{%d, %d, %d}" % c for c in cmds)
        out.append("    {%d, {%s}}," % (code, body))
    out.append("    {256, {}},")
    out.append("};")
    return "\n".join(out)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    strokes = list(stroke_records())
    outlines = list(outline_records())
    filled = list(filled_records())
    assert len(strokes) == 124 and len(outlines) == 95 and len(filled) == 95
    text = "\n".join([
        "// Generated by scripts/gen_canvas_fonts.py: edit the letter designs there.",
        "// Each record: a character code, then commands (op, x, y) up to op 0;",
        "// a record with code 256 ends a table.",
        "",
        '#include "canvas/VS_Font.h"',
        "",
        "namespace VS_FontTables {",
        "",
        "// Stroke font: open polylines on a grid of x 0..4, y 0..9 (baseline 2).",
        emit("kStroke", strokes),
        "",
        "// Outline font: a closed box around every stroke, in a 1000-unit em.",
        emit("kOutline", outlines),
        "",
        "// Filled font: the same boxes as triangle strips.",
        emit("kFilled", filled),
        "",
        "} // namespace VS_FontTables",
        "",
    ])
    with open(os.path.join(root, "src", "canvas", "VS_FontTables.cpp"), "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
