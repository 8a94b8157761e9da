#!/usr/bin/env python3
"""Writes the tool and toolbar icons as SVG, one drawing per icon in two skins.

Every icon is drawn once on a 32 x 32 grid with 2-pixel strokes, round joins
and three colours: ink (outlines), paper (fills) and one accent (the part that
acts: the brush's tip, the paint, the key). At 16 pixels the strokes become
1 pixel wide, at 24 one and a half; the program renders the SVG at each size,
so nothing is scaled from a bitmap.

The light drawings go to resources/icons/tools/, the dark skin's to
resources/Styles/Dark_mac/icons/tools/ (the skin's folder overrides a resource
of the same name). Run from anywhere; the files are rewritten in place.
"""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")

SKINS = {
    os.path.join(ROOT, "icons", "tools"): {
        "I": "#2b323c", "F": "#ffffff", "A": "#2f7bd8", "S": "#c3ccd8"},
    os.path.join(ROOT, "Styles", "Dark_mac", "icons", "tools"): {
        "I": "#e4e8ee", "F": "#3a414c", "A": "#62a8ff", "S": "#5d6776"},
}

# Shared strokes: {I} ink, {F} paper, {A} accent, {S} soft grey.
LINE = 'fill="none" stroke="{I}" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"'
ALINE = 'fill="none" stroke="{A}" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"'
SHAPE = 'fill="{F}" stroke="{I}" stroke-width="2" stroke-linejoin="round"'
ASHAPE = 'fill="{A}" stroke="{I}" stroke-width="1.5" stroke-linejoin="round"'
DASH = 'fill="none" stroke="{I}" stroke-width="2" stroke-dasharray="3 3" stroke-linecap="butt"'

MAGNIFIER = (f'<circle cx="13" cy="13" r="8" {SHAPE}/>'
             f'<path d="M19 19 L27 27" fill="none" stroke="{{I}}" stroke-width="3.5" stroke-linecap="round"/>')
HAND = (f'<path d="M11 28 C8 25 5 21 5 18 L5 15 C5 13 7.5 13 8.5 15 L10 18 L10 8 C10 6 13 6 13 8 L13 15 '
        f'L13 5.5 C13 3.5 16 3.5 16 5.5 L16 15 L16 7 C16 5 19 5 19 7 L19 15 L19 10 C19 8 22 8 22 10 '
        f'L22 20 C22 24 20 27 18 28 Z" {SHAPE}/>')
CORNERS = (f'<path d="M3 8 V3 H8 M24 3 H29 V8 M29 24 V29 H24 M8 29 H3 V24" {ALINE}/>')
ARROW = f'<path d="M8 4 L8 24 L13 19 L16.5 26.5 L19.5 25 L16 17.5 L23 17.5 Z" {SHAPE}/>'
BOX_HANDLES = ''.join(
    f'<rect x="{x - 2.5}" y="{y - 2.5}" width="5" height="5" fill="{{F}}" stroke="{{I}}" stroke-width="1.5"/>'
    for x, y in ((7, 7), (25, 7), (25, 25), (7, 25)))
BUCKET = (f'<path d="M4 15 L14 5 L24 15 L14 25 Z" {SHAPE}/>'
          f'<path d="M9 10 C7 6 10 3 13 5" {LINE}/>')
DROP = 'M26 16 C26 16 30 21 30 23.5 A4 4 0 0 1 22 23.5 C22 21 26 16 26 16 Z'
DROPPER = (f'<path d="M18 8 L24 14 L11 27 L7 27 L5 25 L5 21 Z" {SHAPE}/>'
           f'<path d="M17 5 L27 15 M21 3 C23 1 26 1 28 4 C31 6 31 9 29 11 Z" {LINE}/>')
PEG = (f'<circle cx="{{x}}" cy="9" r="3.5" {ASHAPE}/>'
       f'<path d="M{{x}} 12.5 V24 M{{l}} 25 H{{r}}" {LINE}/>')


def peg(x):
    return PEG.replace("{x}", str(x)).replace("{l}", str(x - 4)).replace("{r}", str(x + 4))


ICONS = {
    # ---- drawing tools ----
    "zoom": MAGNIFIER + f'<path d="M9.5 13 H16.5 M13 9.5 V16.5" {ALINE}/>',
    "hand": HAND,
    "rotate_view": (f'<rect x="10" y="10" width="12" height="12" {SHAPE}/>'
                    f'<path d="M6 21 A11 11 0 1 1 13 27" {ALINE}/>'
                    f'<path d="M2.5 17.5 L6 22 L10.5 18.5" {ALINE}/>'),
    "select": ARROW,
    "contour_editor": (f'<path d="M5 25 C8 9 24 9 27 25" {LINE}/>'
                       f'<path d="M8 9 L24 9" {ALINE}/>'
                       f'<circle cx="8" cy="9" r="2.5" fill="{{A}}"/><circle cx="24" cy="9" r="2.5" fill="{{A}}"/>'
                       f'<rect x="2.5" y="22.5" width="5" height="5" {SHAPE}/>'
                       f'<rect x="24.5" y="22.5" width="5" height="5" {SHAPE}/>'
                       f'<rect x="13.5" y="10" width="5" height="5" fill="{{I}}"/>'),
    "perspective": (f'<path d="M10 6 L22 6 L28 26 L4 26 Z" {SHAPE}/>'
                    f'<path d="M16 6 L16 26 M7 16 L25 16" fill="none" stroke="{{S}}" stroke-width="1.5"/>'
                    + ''.join(f'<rect x="{x - 2.5}" y="{y - 2.5}" width="5" height="5" fill="{{A}}"/>'
                              for x, y in ((10, 6), (22, 6), (28, 26), (4, 26)))),
    "reposition_all": (f'<path d="M16 3 V29 M3 16 H29" {LINE}/>'
                       f'<path d="M12 7 L16 3 L20 7 M12 25 L16 29 L20 25 M7 12 L3 16 L7 20 M25 12 L29 16 L25 20" {ALINE}/>'
                       f'<rect x="12" y="12" width="8" height="8" {SHAPE}/>'),
    "brush": (f'<path d="M28 4 L18 14" fill="none" stroke="{{I}}" stroke-width="3.5" stroke-linecap="round"/>'
              f'<path d="M18 14 C14 12 10 15 11.5 18.5 C8.5 20.5 6 24 4 28 C8.5 27 13 24.5 15 21 '
              f'C18.5 20.5 20 17 18 14 Z" {ASHAPE}/>'),
    "pencil": (f'<path d="M22 4 L28 10 L12 26 L6 20 Z" {SHAPE}/>'
               f'<path d="M6 20 L12 26 L4 28 Z" {ASHAPE}/>'
               f'<path d="M19 7 L25 13" {LINE}/>'),
    "rectangle": f'<rect x="5" y="8" width="22" height="16" rx="1" {LINE}/><rect x="5" y="8" width="22" height="16" rx="1" fill="{{A}}" opacity="0.25"/>',
    "ellipse": f'<ellipse cx="16" cy="16" rx="12" ry="9" {LINE}/><ellipse cx="16" cy="16" rx="12" ry="9" fill="{{A}}" opacity="0.25"/>',
    "polyline": (f'<path d="M5 26 L11 8 L20 21 L27 6" {LINE}/>'
                 + ''.join(f'<rect x="{x - 2.5}" y="{y - 2.5}" width="5" height="5" fill="{{A}}"/>'
                           for x, y in ((5, 26), (11, 8), (20, 21), (27, 6)))),
    "line": (f'<path d="M6 26 L26 6" {LINE}/>'
             f'<circle cx="6" cy="26" r="3" fill="{{A}}"/><circle cx="26" cy="6" r="3" fill="{{A}}"/>'),
    "paint": BUCKET + f'<path d="{DROP}" {ASHAPE}/>',
    "unpaint": BUCKET + f'<path d="{DROP}" {SHAPE}/><path d="M21 29 L31 18" {ALINE}/>',
    "paint_unpainted": (f'<rect x="4" y="4" width="24" height="24" {DASH}/>'
                        f'<path d="M16 8 C16 8 22 15 22 19 A6 6 0 0 1 10 19 C10 15 16 8 16 8 Z" {ASHAPE}/>'),
    "dropper": DROPPER + f'<path d="M5 21 L11 27 L7 27 L5 25 Z" fill="{{A}}"/>',
    "pen_dropper": DROPPER + f'<path d="M15 29 C20 26 25 30 30 27" {ALINE}/>',
    "close_gap": (f'<path d="M3 9 C8 9 11 11 13 14" {LINE}/>'
                  f'<path d="M19 18 C21 21 24 23 29 23" {LINE}/>'
                  f'<path d="M13 14 L19 18" fill="none" stroke="{{A}}" stroke-width="2" stroke-dasharray="2 2"/>'
                  f'<circle cx="13" cy="14" r="2" fill="{{A}}"/><circle cx="19" cy="18" r="2" fill="{{A}}"/>'),
    "stroke": (f'<path d="M4 25 C9 5 22 27 28 7" fill="none" stroke="{{A}}" stroke-width="2" '
               f'stroke-dasharray="3 2.5" stroke-linecap="round"/>'
               f'<circle cx="4" cy="25" r="2.5" fill="{{I}}"/><circle cx="28" cy="7" r="2.5" fill="{{I}}"/>'),
    "edit_texture": ('<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1">'
                     '<stop offset="0" stop-color="{A}"/><stop offset="1" stop-color="{F}"/></linearGradient></defs>'
                     f'<rect x="5" y="5" width="20" height="20" fill="url(#g)" stroke="{{I}}" stroke-width="2"/>'
                     f'<path d="M8 22 L22 8" {LINE}/>'
                     f'<circle cx="8" cy="22" r="3" {SHAPE}/><circle cx="22" cy="8" r="3" {SHAPE}/>'
                     f'<path d="M27 13 A12 12 0 0 1 13 27" {ALINE}/>'),
    "eraser": (f'<g transform="rotate(-45 16 16)"><rect x="4" y="10" width="24" height="12" rx="2" {SHAPE}/>'
               f'<rect x="4" y="10" width="9" height="12" rx="2" {ASHAPE}/></g>'
               f'<path d="M14 29 H29" {LINE}/>'),
    "cutter": (f'<path d="M4 28 L14 18" fill="none" stroke="{{I}}" stroke-width="4" stroke-linecap="round"/>'
               f'<path d="M14 18 L26 4 L28 6 L17 21 Z" {ASHAPE}/>'
               f'<path d="M18 28 L29 17" fill="none" stroke="{{I}}" stroke-width="2" stroke-dasharray="2 2.5"/>'),
    "scissor": (f'<circle cx="8" cy="23" r="4" {SHAPE}/><circle cx="23" cy="24" r="4" {SHAPE}/>'
                f'<path d="M11 20 L26 4 M20 21 L9 5" fill="none" stroke="{{I}}" stroke-width="2.5" stroke-linecap="round"/>'
                f'<circle cx="15.5" cy="14" r="1.5" fill="{{A}}"/>'),
    "text": (f'<path d="M6 8 V5 H26 V8 M16 5 V27 M11 27 H21" fill="none" stroke="{{I}}" stroke-width="3" '
             f'stroke-linecap="round" stroke-linejoin="round"/>'
             f'<path d="M24 18 V28" {ALINE}/>'),
    "one_shot_dropper": DROPPER + f'<path d="M24 30 V20 L21 22" {ALINE}/>',
    # ---- scene-planning tools ----
    "scene_zoom": CORNERS + '<g transform="translate(3 3) scale(0.8)">' + MAGNIFIER + '</g>',
    "scene_hand": CORNERS + '<g transform="translate(4 3) scale(0.8)">' + HAND + '</g>',
    "scene_rotate": (f'<path d="M16 11 V21 M11 16 H21" {LINE}/>'
                     f'<circle cx="16" cy="16" r="2" fill="{{I}}"/>'
                     f'<path d="M26 12 A11 11 0 1 0 27 19" {ALINE}/>'
                     f'<path d="M22.5 10 L26.5 12.5 L29 8" {ALINE}/>'),
    "static_transform": (f'<rect x="7" y="7" width="18" height="18" {DASH}/>' + BOX_HANDLES +
                         f'<path d="M16 12 V20" {LINE}/><circle cx="16" cy="11" r="3" {ASHAPE}/>'),
    "transform": (f'<rect x="7" y="7" width="18" height="18" {LINE}/>' + BOX_HANDLES +
                  f'<path d="M16 10 L22 16 L16 22 L10 16 Z" {ASHAPE}/>'),
    "scale": (f'<rect x="4" y="12" width="16" height="16" {SHAPE}/>'
              f'<rect x="4" y="4" width="24" height="24" {DASH}/>'
              f'<path d="M14 18 L26 6 M19 6 H26 V13" {ALINE}/>'),
    "motion_point": (f'<path d="M4 26 C8 8 20 28 28 6" {LINE}/>'
                     f'<circle cx="4" cy="26" r="2.5" fill="{{I}}"/><circle cx="28" cy="6" r="2.5" fill="{{I}}"/>'
                     f'<circle cx="15.5" cy="17" r="4" {ASHAPE}/>'),
    "scene_select": (f'<rect x="14" y="14" width="14" height="14" {DASH}/>' + ARROW),
    "skew": (f'<path d="M11 7 L28 7 L21 25 L4 25 Z" {SHAPE}/>'
             f'<path d="M9 3 H22 M19 0.5 L22 3 L19 5.5 M23 29 H10 M13 26.5 L10 29 L13 31.5" {ALINE}/>'),
    "show_all_pegs": peg(7) + peg(16) + peg(25),
    "peg_ghosts": (peg(22) + f'<g opacity="0.45">' + peg(10) + '</g>'
                   + f'<path d="M13 9 H18" fill="none" stroke="{{S}}" stroke-width="1.5" stroke-dasharray="2 2"/>'),
    "pivot_path": (f'<path d="M4 26 C10 4 22 4 28 26" fill="none" stroke="{{A}}" stroke-width="2" '
                   f'stroke-dasharray="3 2.5" stroke-linecap="round"/>'
                   f'<circle cx="16" cy="11" r="4" {SHAPE}/>'
                   f'<path d="M16 5 V17 M10 11 H22" {LINE}/>'),
    "element_arms": (f'<path d="M16 16 L6 6 M16 16 L26 8 M16 16 L16 27" {ALINE}/>'
                     f'<rect x="2" y="2" width="8" height="8" {SHAPE}/>'
                     f'<rect x="22" y="4" width="8" height="8" {SHAPE}/>'
                     f'<rect x="12" y="23" width="8" height="7" {SHAPE}/>'
                     f'<circle cx="16" cy="16" r="3" fill="{{I}}"/>'),
    "peg_only": (peg(16) + f'<rect x="3" y="3" width="26" height="26" rx="3" {DASH}/>'),
    # ---- main toolbar ----
    "file_new": (f'<path d="M7 3 H19 L25 9 V29 H7 Z" {SHAPE}/><path d="M19 3 V9 H25" {LINE}/>'
                 f'<path d="M16 14 V24 M11 19 H21" fill="none" stroke="{{A}}" stroke-width="2.5" stroke-linecap="round"/>'),
    "file_open": (f'<path d="M3 8 H12 L14 11 H26 V26 H3 Z" {SHAPE}/>'
                  f'<path d="M3 26 L8 15 H30 L26 26 Z" {ASHAPE}/>'),
    "file_save": (f'<path d="M4 4 H23 L28 9 V28 H4 Z" {SHAPE}/>'
                  f'<rect x="9" y="4" width="12" height="8" fill="{{S}}" stroke="{{I}}" stroke-width="1.5"/>'
                  f'<rect x="8" y="17" width="16" height="11" {ASHAPE}/>'),
    "undo": (f'<path d="M8 13 H20 A7 7 0 0 1 20 27 H12" {LINE}/>'
             f'<path d="M13 7 L7 13 L13 19" fill="none" stroke="{{A}}" stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round"/>'),
    "redo": (f'<path d="M24 13 H12 A7 7 0 0 0 12 27 H20" {LINE}/>'
             f'<path d="M19 7 L25 13 L19 19" fill="none" stroke="{{A}}" stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round"/>'),
    "play": (f'<rect x="3" y="5" width="26" height="22" rx="3" {SHAPE}/>'
             f'<path d="M13 10 L22 16 L13 22 Z" fill="{{A}}" stroke="{{A}}" stroke-width="2" stroke-linejoin="round"/>'),
    "onion_skin": (f'<rect x="3" y="3" width="16" height="16" rx="2" fill="{{S}}" opacity="0.6"/>'
                   f'<rect x="8" y="8" width="16" height="16" rx="2" fill="{{A}}" opacity="0.45"/>'
                   f'<rect x="13" y="13" width="16" height="16" rx="2" {SHAPE}/>'),
    "light_table": (f'<path d="M3 22 L9 14 H29 L23 22 Z" {SHAPE}/>'
                    f'<path d="M3 22 V25 H23 V22 M23 25 L29 17 V14" {LINE}/>'
                    f'<path d="M16 3 V8 M9 5 L11 9 M23 5 L21 9" {ALINE}/>'),
    "floating_tools": (f'<rect x="9" y="2" width="14" height="28" rx="2" {SHAPE}/>'
                       f'<path d="M9 7 H23" {LINE}/>'
                       f'<rect x="12" y="10" width="8" height="5" fill="{{A}}"/>'
                       f'<rect x="12" y="17" width="8" height="5" fill="{{S}}"/>'
                       f'<rect x="12" y="24" width="8" height="3" fill="{{S}}"/>'),
    "full_screen": (f'<rect x="4" y="6" width="24" height="20" rx="1" fill="{{F}}" stroke="{{S}}" stroke-width="1.5"/>'
                    f'<path d="M3 10 V4 H9 M23 4 H29 V10 M29 22 V28 H23 M9 28 H3 V22" {LINE}/>'
                    f'<path d="M9 10 L13 14 M23 10 L19 14 M23 22 L19 18 M9 22 L13 18" {ALINE}/>'),
    "status_bar": (f'<rect x="3" y="5" width="26" height="22" rx="2" {SHAPE}/>'
                   f'<path d="M3 10 H29" {LINE}/>'
                   f'<rect x="5" y="21" width="22" height="4" fill="{{A}}"/>'),
}


def main():
    for folder, colours in SKINS.items():
        os.makedirs(folder, exist_ok=True)
        for name, body in sorted(ICONS.items()):
            text = body
            for key, value in colours.items():
                text = text.replace("{" + key + "}", value)
            svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">'
                   + text + "</svg>\n")
            with open(os.path.join(folder, name + ".svg"), "w", encoding="utf-8") as out:
                out.write(svg)


if __name__ == "__main__":
    main()
