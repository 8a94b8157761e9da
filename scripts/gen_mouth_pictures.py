#!/usr/bin/env python3
"""Draws the eight lip-sync mouth pictures, each at 40 and 20 pixels, in both skins.

One drawing per mouth on a 40 x 40 grid, front view, in one style: lips in a
lip colour with an ink outline, the opening dark, teeth white, the tongue pink.
The mouths follow the chart the sound editor and the mapping dialog show:

    A closed (m, b, p)        B slightly open, teeth together (most consonants)
    C open (mid vowels)       D wide open (open vowels)
    E rounded (oh, er)        F puckered (w, r, oo)
    G upper teeth on the lower lip (f, v)
    X rest (pauses)

The drawing is SVG, rendered by rsvg-convert at both sizes, so the small
picture is drawn, not scaled from the big one. The light skin's pictures go to
resources/icons/LipSyncLib/, the dark skin's to
resources/Styles/Dark_mac/icons/LipSyncLib/ (the skin's folder overrides a
resource of the same name). Run from anywhere; the files are rewritten.
"""
import os
import subprocess
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")

SKINS = {
    os.path.join(ROOT, "icons", "LipSyncLib"): {
        "ink": "#5a1e26", "lip": "#d8606c", "lipshade": "#b8424f", "mouth": "#3a1016",
        "teeth": "#ffffff", "tongue": "#e8838f", "line": "#5a1e26"},
    os.path.join(ROOT, "Styles", "Dark_mac", "icons", "LipSyncLib"): {
        "ink": "#f4c9cd", "lip": "#e2707b", "lipshade": "#c4505c", "mouth": "#240a0e",
        "teeth": "#f4f4f4", "tongue": "#f094a0", "line": "#f4c9cd"},
}

CX, CY = 20.0, 21.0
STROKE = 'stroke="{ink}" stroke-width="1.4" stroke-linejoin="round" stroke-linecap="round"'


def f(v):
    return ("%.2f" % v).rstrip("0").rstrip(".")


def lips_outline(w, gap, lift=0.0, full=1.0):
    """The outer lip shape: corners at +-w, an upper lip with a bow over a gap."""
    top = CY - gap / 2 - lift
    bot = CY + gap / 2
    L, R = (CX - w, CY), (CX + w, CY)
    return ("M{Lx} {Ly} C{a} {b} {c} {d} {cx} {e} C{g} {d} {h} {b} {Rx} {Ry} "
            "C{i} {j} {k} {j} {Lx} {Ly} Z").format(
        Lx=f(L[0]), Ly=f(L[1]), Rx=f(R[0]), Ry=f(R[1]),
        a=f(CX - w * 0.62), b=f(top - 4.2 * full), c=f(CX - w * 0.28), d=f(top - 5.6 * full),
        cx=f(CX), e=f(top - 4.0 * full), g=f(CX + w * 0.28), h=f(CX + w * 0.62),
        i=f(CX + w * 0.62), j=f(bot + 8.5 * full), k=f(CX - w * 0.62))


def opening(w, gap, lift=0.0):
    """The dark opening between the lips (a lens from corner to corner)."""
    k = 0.667 * gap
    l, r = CX - w + 2.2, CX + w - 2.2
    return ("M{l} {y} C{a} {t} {b} {t} {r} {y} C{b} {u} {a} {u} {l} {y} Z").format(
        l=f(l), r=f(r), y=f(CY - lift / 2), a=f(CX - w * 0.45), b=f(CX + w * 0.45),
        t=f(CY - lift / 2 - k - lift / 2), u=f(CY - lift / 2 + k + lift / 2))


def open_mouth(w, gap, upper=0.0, lower=0.0, tongue=0.0):
    """Lips parted by gap; upper and lower teeth as heights from the opening's
    top and bottom; a tongue as the height of its visible arc."""
    op = opening(w, gap)
    parts = [f'<path d="{lips_outline(w, gap)}" fill="{{lip}}" {STROKE}/>',
             '<clipPath id="o"><path d="%s"/></clipPath>' % op,
             f'<path d="{op}" fill="{{mouth}}"/>',
             '<g clip-path="url(#o)">']
    top, bot = CY - gap / 2 - 1, CY + gap / 2 + 1
    if tongue:
        parts.append(f'<ellipse cx="{f(CX)}" cy="{f(bot + w * 0.12)}" rx="{f(w * 0.62)}" '
                     f'ry="{f(w * 0.25 + tongue)}" fill="{{tongue}}"/>')
    if upper:
        parts.append(f'<rect x="{f(CX - w)}" y="{f(top)}" width="{f(2 * w)}" height="{f(upper + 1)}" '
                     f'fill="{{teeth}}"/>')
    if lower:
        parts.append(f'<rect x="{f(CX - w)}" y="{f(bot - lower - 1)}" width="{f(2 * w)}" '
                     f'height="{f(lower + 1)}" fill="{{teeth}}"/>')
    parts.append('</g>')
    if upper and lower and upper + lower >= gap - 0.1:
        # Teeth together: the line where they meet.
        y = top + upper + 1
        parts.append(f'<path d="M{f(CX - w + 3)} {f(y)} H{f(CX + w - 3)}" stroke="{{mouth}}" '
                     f'stroke-width="0.9" fill="none"/>')
    parts.append(f'<path d="{op}" fill="none" {STROKE}/>')
    return "".join(parts)


def closed_mouth(w, seam_curve, full):
    """Lips together: the outline and the seam between them."""
    return (f'<path d="{lips_outline(w, 0.0, full=full)}" fill="{{lip}}" {STROKE}/>'
            f'<path d="M{f(CX - w + 1)} {f(CY)} Q{f(CX)} {f(CY + seam_curve)} {f(CX + w - 1)} {f(CY)}" '
            f'fill="none" {STROKE}/>')


def round_mouth(rx, ry, irx, iry, upper=0.0, wrinkles=False):
    """Lips drawn into a ring: an outer oval of lip around a dark oval."""
    parts = [f'<ellipse cx="{f(CX)}" cy="{f(CY)}" rx="{f(rx)}" ry="{f(ry)}" fill="{{lip}}" {STROKE}/>',
             f'<clipPath id="o"><ellipse cx="{f(CX)}" cy="{f(CY + 0.5)}" rx="{f(irx)}" ry="{f(iry)}"/></clipPath>',
             f'<ellipse cx="{f(CX)}" cy="{f(CY + 0.5)}" rx="{f(irx)}" ry="{f(iry)}" fill="{{mouth}}"/>']
    if upper:
        parts.append(f'<g clip-path="url(#o)"><rect x="{f(CX - irx)}" y="{f(CY + 0.5 - iry - 1)}" '
                     f'width="{f(2 * irx)}" height="{f(upper + 1)}" fill="{{teeth}}"/></g>')
    parts.append(f'<ellipse cx="{f(CX)}" cy="{f(CY + 0.5)}" rx="{f(irx)}" ry="{f(iry)}" fill="none" {STROKE}/>')
    if wrinkles:
        # The creases of lips pushed forward, radiating from the opening.
        for dx, dy in ((-0.75, -0.66), (0.75, -0.66), (-0.75, 0.66), (0.75, 0.66), (-1.0, 0.0), (1.0, 0.0)):
            x0, y0 = CX + dx * (irx + 1.6), CY + 0.5 + dy * (iry + 1.6)
            x1, y1 = CX + dx * (rx - 1.4), CY + dy * (ry - 1.4)
            parts.append(f'<path d="M{f(x0)} {f(y0)} L{f(x1)} {f(y1)}" stroke="{{lipshade}}" '
                         f'stroke-width="1.1" stroke-linecap="round"/>')
    return "".join(parts)


def teeth_on_lip():
    """The upper teeth resting on the lower lip (f, v): the upper lip raised,
    the teeth in front of the lower lip's top edge."""
    w = 13.5
    upper_lip = ("M{l} {y} C{a} {t1} {b} {t2} {cx} {t3} C{c} {t2} {d} {t1} {r} {y} "
                 "C{d} {m} {a} {m} {l} {y} Z").format(
        l=f(CX - w), r=f(CX + w), y=f(CY - 1), a=f(CX - w * 0.6), b=f(CX - w * 0.28),
        c=f(CX + w * 0.28), d=f(CX + w * 0.6), cx=f(CX), t1=f(CY - 7.5), t2=f(CY - 9.0),
        t3=f(CY - 7.4), m=f(CY - 4.2))
    lower_lip = ("M{l} {y} C{a} {t} {b} {t} {r} {y} C{b} {m} {a} {m} {l} {y} Z").format(
        l=f(CX - w + 1.5), r=f(CX + w - 1.5), y=f(CY - 0.5), a=f(CX - w * 0.55), b=f(CX + w * 0.55),
        t=f(CY - 1.6), m=f(CY + 9.0))
    teeth = (f'<path d="M{f(CX - 8)} {f(CY - 4.6)} H{f(CX + 8)} V{f(CY + 0.4)} '
             f'Q{f(CX)} {f(CY + 1.4)} {f(CX - 8)} {f(CY + 0.4)} Z" fill="{{teeth}}" {STROKE}/>')
    gaps = "".join(f'<path d="M{f(CX + x)} {f(CY - 4.4)} V{f(CY + 0.5)}" stroke="{{ink}}" stroke-width="0.7"/>'
                   for x in (-4.0, 0.0, 4.0))
    return (f'<path d="{lower_lip}" fill="{{lip}}" {STROKE}/>'
            f'<path d="{upper_lip}" fill="{{lip}}" {STROKE}/>' + teeth + gaps)


MOUTHS = {
    # Closed: lips pressed flat and wide, a straight seam.
    "A": closed_mouth(14.5, 0.0, 0.55),
    # Slightly open: lips parted over teeth that meet.
    "B": open_mouth(14.0, 6.5, upper=3.3, lower=3.2),
    # Open: a medium opening, the upper teeth and the tongue showing.
    "C": open_mouth(13.5, 9.5, upper=3.0, tongue=2.0),
    # Wide: the jaw dropped, a tall opening.
    "D": open_mouth(14.5, 16.0, upper=3.2, tongue=3.5),
    # Rounded: lips in a wide oval ring.
    "E": round_mouth(11.5, 11.0, 6.8, 6.6, upper=1.8),
    # Puckered: lips pushed forward into a small ring.
    "F": round_mouth(8.0, 7.5, 2.8, 2.4, wrinkles=True),
    "G": teeth_on_lip(),
    # Rest: lips lightly together, full, the corners relaxed.
    "X": closed_mouth(11.5, 1.2, 0.9),
}


def svg(body, colours):
    inner = body
    for k, v in colours.items():
        inner = inner.replace("{" + k + "}", v)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40" viewBox="0 0 40 40">'
            + inner + '</svg>')


def main():
    with tempfile.TemporaryDirectory() as tmp:
        for folder, colours in SKINS.items():
            os.makedirs(folder, exist_ok=True)
            for mouth, body in MOUTHS.items():
                src = os.path.join(tmp, mouth + ".svg")
                with open(src, "w") as f_:
                    f_.write(svg(body, colours))
                for suffix, size in (("big", 40), ("small", 20)):
                    out = os.path.join(folder, "Mouth%s_%s.png" % (mouth, suffix))
                    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-f", "png",
                                    "-o", out, src], check=True)


if __name__ == "__main__":
    main()
