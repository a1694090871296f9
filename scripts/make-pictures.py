#!/usr/bin/env python3
"""Draws the app's pictures: SVG icons and PNG fills under resources/.

Python 3 standard library only. Run from anywhere; it writes
resources/images/*.svg, resources/images/*.png and resources/button.png.
Every picture is drawn here, so edit this file and run it again rather than
editing the output.

SVGs stay within what SDL2_image's SVG loader reads: a sized <svg> with a
viewBox and plain shapes (path, rect, circle, line, polyline, polygon) with
fill/stroke attributes. No text, styles, groups, transforms or references.
"""

import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
IMAGES = os.path.join(ROOT, "images")

# Palette. Pictures that code tints are drawn white; the rest use these.
WHITE = (255, 255, 255)
NAVY = (16, 36, 56)  # header and tab bar
PAGE = (244, 246, 248)  # content area
INK = (51, 51, 51)  # text and marks on light ground
GREY = (112, 120, 128)  # icons on light ground (4.5 : 1 on white)
LINE = (206, 212, 218)  # borders of cards (decoration, not a control's edge)
EMPTY = (128, 136, 144)  # empty box, off switch: 3 : 1 on white
TAB_IDLE = (116, 182, 228)  # tab label colour when not selected
ACCENT = (20, 112, 204)  # primary buttons (white text 5 : 1)
ACCENT_DOWN = (14, 86, 160)
# A disabled button: grey, weaker than the accent (white text 3.6 : 1
# against 5 : 1) but its edge still 3.6 : 1 on white.
DISABLED = (128, 136, 144)
# The edge of an entry field and of a light button: 4.1 : 1 on white,
# 3.4 : 1 on the filter band (228, 234, 240).
FIELD_EDGE = (118, 126, 134)
LIGHT_BTN = (228, 232, 236)
LIGHT_BTN_DOWN = (204, 210, 216)
OK_GREEN = (30, 150, 70)
WARN_AMBER = (245, 166, 35)
DELETE_RED = (225, 65, 65)
FEVER_RED = (198, 40, 40)  # the destructive red, 5.6 : 1 on white

STROKE = 5  # the one stroke weight of the icon set


def hexc(c):
    return "#%02x%02x%02x" % c


def f(v):
    """Short number for SVG coordinates."""
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


def pts(points):
    return " ".join("%s,%s" % (f(x), f(y)) for x, y in points)


# --- SVG shape helpers (each returns one element) ---------------------------


def stroke_attrs(color, width=STROKE):
    return ('fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" '
            'stroke-linejoin="round"' % (hexc(color), f(width)))


def polyline(points, color, width=STROKE):
    return '<polyline points="%s" %s/>' % (pts(points), stroke_attrs(color, width))


def line(a, b, color, width=STROKE):
    return '<line x1="%s" y1="%s" x2="%s" y2="%s" %s/>' % (
        f(a[0]), f(a[1]), f(b[0]), f(b[1]), stroke_attrs(color, width))


def path_stroke(d, color, width=STROKE):
    return '<path d="%s" %s/>' % (d, stroke_attrs(color, width))


def path_fill(d, color, opacity=None):
    op = '' if opacity is None else ' fill-opacity="%s"' % f(opacity)
    return '<path d="%s" fill="%s"%s/>' % (d, hexc(color), op)


def circle_fill(c, r, color, opacity=None):
    op = '' if opacity is None else ' fill-opacity="%s"' % f(opacity)
    return '<circle cx="%s" cy="%s" r="%s" fill="%s"%s/>' % (
        f(c[0]), f(c[1]), f(r), hexc(color), op)


def circle_stroke(c, r, color, width=STROKE, opacity=None):
    op = '' if opacity is None else ' stroke-opacity="%s"' % f(opacity)
    return '<circle cx="%s" cy="%s" r="%s" %s%s/>' % (
        f(c[0]), f(c[1]), f(r), stroke_attrs(color, width), op)


def rect_fill(x, y, w, h, rx, color, opacity=None):
    op = '' if opacity is None else ' fill-opacity="%s"' % f(opacity)
    return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" ry="%s" fill="%s"%s/>' % (
        f(x), f(y), f(w), f(h), f(rx), f(rx), hexc(color), op)


def rect_stroke(x, y, w, h, rx, color, width=STROKE):
    return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" ry="%s" %s/>' % (
        f(x), f(y), f(w), f(h), f(rx), f(rx), stroke_attrs(color, width))


def polygon_fill(points, color):
    return '<polygon points="%s" fill="%s"/>' % (pts(points), hexc(color))


def arc_path(c, r, a0, a1):
    """Path of a circular arc from angle a0 to a1 (degrees, clockwise from
    3 o'clock on screen, y down)."""
    x0 = c[0] + r * math.cos(math.radians(a0))
    y0 = c[1] + r * math.sin(math.radians(a0))
    x1 = c[0] + r * math.cos(math.radians(a1))
    y1 = c[1] + r * math.sin(math.radians(a1))
    large = 1 if (a1 - a0) % 360 > 180 else 0
    return "M%s,%s A%s,%s 0 %d 1 %s,%s" % (f(x0), f(y0), f(r), f(r), large, f(x1), f(y1))


def capsule_path(a, b, r):
    """Outline of a capsule (a stroke of radius r from a to b)."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    n = math.hypot(dx, dy)
    nx, ny = -dy / n * r, dx / n * r
    p1 = (a[0] + nx, a[1] + ny)
    p2 = (b[0] + nx, b[1] + ny)
    p3 = (b[0] - nx, b[1] - ny)
    p4 = (a[0] - nx, a[1] - ny)
    return "M%s,%s L%s,%s A%s,%s 0 0 0 %s,%s L%s,%s A%s,%s 0 0 0 %s,%s Z" % (
        f(p1[0]), f(p1[1]), f(p2[0]), f(p2[1]), f(r), f(r), f(p3[0]), f(p3[1]),
        f(p4[0]), f(p4[1]), f(r), f(r), f(p1[0]), f(p1[1]))


def svg(w, h, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="0 0 %d %d">\n  %s\n</svg>\n' % (w, h, w, h, "\n  ".join(body)))


# --- Icons ------------------------------------------------------------------
# Header action icons sit on a 96 x 96 canvas (the touch target) with the mark
# about 56 across in the middle; tab icons are 64 across on the whole tab
# button (below); row symbols at the size the row shows them.


def icon_back(c):
    return [polyline([(50, 26), (28, 48), (50, 70)], c), line((30, 48), (70, 48), c)]


def icon_refresh(c):
    # An open ring with an arrow head at its top, centred so that it turns
    # about its middle.
    centre, r = (48, 48), 22
    a_start, a_end = -15, 270  # clockwise; the gap is at the upper right
    t = math.radians(a_end)
    end = (centre[0] + r * math.cos(t), centre[1] + r * math.sin(t))
    tangent = (-math.sin(t), math.cos(t))  # direction of turning
    normal = (math.cos(t), math.sin(t))
    tip = (end[0] + tangent[0] * 4, end[1] + tangent[1] * 4)
    wing = 10
    back = (tip[0] - tangent[0] * wing, tip[1] - tangent[1] * wing)
    return [path_stroke(arc_path(centre, r, a_start, a_end), c),
            polyline([(back[0] + normal[0] * wing, back[1] + normal[1] * wing), tip,
                      (back[0] - normal[0] * wing, back[1] - normal[1] * wing)], c)]


def icon_delete(c):
    return [
        line((24, 30), (72, 30), c),
        path_stroke("M40,30 V23 H56 V30", c),
        path_stroke("M30,30 L34,74 H62 L66,30", c),
        line((43, 41), (43, 63), c),
        line((53, 41), (53, 63), c),
    ]


def icon_close(c):
    # A cross: leaves a mode (selection) without doing anything.
    return [line((32, 32), (64, 64), c), line((64, 32), (32, 64), c)]


def icon_send(c):
    # Arrow leaving a tray: export and share.
    return [
        path_stroke("M28,46 V70 H68 V46", c),
        line((48, 20), (48, 56), c),
        polyline([(36, 32), (48, 20), (60, 32)], c),
    ]


def icon_select_all(c, filled):
    body = [path_stroke("M28,24 H66 a6,6 0 0 1 6,6 V68", c)]
    if filled:
        body += [rect_fill(21.5, 31.5, 45, 45, 7, c),
                 polyline([(33, 54), (41, 62), (56, 46)], NAVY)]
    else:
        body += [rect_stroke(24, 34, 40, 40, 6, c),
                 polyline([(33, 54), (41, 62), (56, 46)], c)]
    return body


def icon_select_box(selected):
    if selected:
        return [rect_fill(24, 24, 48, 48, 9, ACCENT),
                polyline([(35, 49), (44, 58), (61, 40)], WHITE)]
    return [rect_fill(24, 24, 48, 48, 9, WHITE), rect_stroke(26.5, 26.5, 43, 43, 7, EMPTY)]


def icon_choice(chosen):
    if chosen:
        return [circle_fill((48, 48), 24, ACCENT), polyline([(37, 49), (45, 57), (60, 41)], WHITE)]
    return [circle_stroke((48, 48), 21.5, EMPTY)]


def icon_chevron(c):
    return [polyline([(20, 12), (32, 24), (20, 36)], c)]


def icon_bluetooth(c):
    # The rune: two arrow heads on a vertical stem.
    return [polyline([(19, 22), (43, 42), (32, 53), (32, 11), (43, 22), (19, 42)], c)]


def icon_memory_card(c):
    return [
        path_stroke("M20,9 H40 L48,17 V53 a3,3 0 0 1 -3,3 H20 a3,3 0 0 1 -3,-3 V12 a3,3 0 0 1 3,-3 Z", c),
        line((26, 19), (26, 27), c),
        line((33, 19), (33, 27), c),
        line((40, 22), (40, 27), c),
    ]


BATTERY_W, BATTERY_H = 96, 48
# Outline: stroke centred on this rect; inner free area follows from it.
BATTERY_BODY = (6.5, 6.5, 76, 35)
BATTERY_GAP = 4  # between the outline's inner edge and the bar


def battery_bar_box():
    x, y, w, h = BATTERY_BODY
    half = STROKE / 2
    bx = x + half + BATTERY_GAP
    by = y + half + BATTERY_GAP
    return bx, by, w - STROKE - 2 * BATTERY_GAP, h - STROKE - 2 * BATTERY_GAP


def icon_battery_outline(c):
    x, y, w, h = BATTERY_BODY
    return [rect_stroke(x, y, w, h, 7, c), rect_fill(x + w + 4, 17, 6, 14, 2, c)]


def icon_gps(c):
    return [
        path_stroke("M24,42 C24,42 11,28.5 11,19 a13,13 0 0 1 26,0 C37,28.5 24,42 24,42 Z", c),
        circle_fill((24, 19), 4.5, c),
    ]


def icon_thermometer(c):
    return [
        path_stroke("M19,29.5 V11 a5,5 0 0 1 10,0 V29.5 a9,9 0 1 1 -10,0 Z", c),
        circle_fill((24, 36), 4, c),
        line((24, 36), (24, 19), c, 3),
    ]


def icon_search(c):
    # A lens and its handle, centred on the 96 x 96 target.
    return [circle_stroke((42, 42), 17, c), line((54.5, 54.5), (70, 70), c, 7)]


def icon_fever():
    # The thermometer in red with a filled bulb and a "!" beside it: a mark
    # that says "fever" without relying on the colour alone.
    red = FEVER_RED
    return [
        path_stroke("M13,29.5 V11 a5,5 0 0 1 10,0 V29.5 a9,9 0 1 1 -10,0 Z", red),
        circle_fill((18, 36), 5, red),
        line((18, 36), (18, 15), red, 4),
        line((38, 8), (38, 30), red, 6),
        circle_fill((38, 40), 3.5, red),
    ]


def icon_toggle(on):
    if on:
        return [rect_fill(8, 20, 104, 56, 28, ACCENT), circle_fill((84, 48), 22, WHITE)]
    return [rect_fill(8, 20, 104, 56, 28, EMPTY), circle_fill((36, 48), 22, WHITE)]


def icon_connect(connected):
    # A power mark: lit on green while the link is up, grey on white when not.
    centre = (48, 48)
    if connected:
        ground, mark = [circle_fill(centre, 40, OK_GREEN)], WHITE
    else:
        ground, mark = [circle_fill(centre, 40, WHITE), circle_stroke(centre, 37.5, EMPTY)], GREY
    return ground + [path_stroke(arc_path((48, 51), 18, -50, 230), mark),
                     line((48, 27), (48, 47), mark)]


# Tab icons are drawn at their place on the tab button's own canvas, so that
# the button's bright and dimmed pictures carry the icon in the right colour.
TAB_W, TAB_H = 180, 130
TAB_ICON = (58, 14)  # top-left of the 64 x 64 icon: centred, 84 above the bottom
TAB_SELECTED_BAND = (32, 66, 100)  # the selected tab, a little lighter than the bar


def tab_scanner(c, o):
    # A hand-held reader sending: device with a window, two waves above it.
    x, y = o
    return [
        rect_stroke(x + 19.5, y + 28.5, 25, 31, 6, c),
        rect_fill(x + 26, y + 35, 12, 8, 2, c),
        path_stroke(arc_path((x + 32, y + 26), 9, -135, -45), c),
        path_stroke(arc_path((x + 32, y + 26), 19, -140, -40), c),
    ]


def tab_log(c, o):
    x, y = o
    return [
        rect_stroke(x + 14, y + 8, 36, 48, 5, c),
        line((x + 22, y + 21), (x + 42, y + 21), c),
        line((x + 22, y + 32), (x + 42, y + 32), c),
        line((x + 22, y + 43), (x + 34, y + 43), c),
    ]


def gear_path(centre, r_out, r_in, teeth):
    pts_ = []
    step = 360 / teeth
    for i in range(teeth):
        base = i * step - 90
        for a, r in ((base - step * 0.18, r_out), (base + step * 0.18, r_out),
                     (base + step * 0.32, r_in), (base + step * 0.68, r_in)):
            pts_.append((centre[0] + r * math.cos(math.radians(a)),
                         centre[1] + r * math.sin(math.radians(a))))
    return "M" + " L".join("%s,%s" % (f(x), f(y)) for x, y in pts_) + " Z"


def tab_settings(c, o):
    centre = (o[0] + 32, o[1] + 32)
    return [path_stroke(gear_path(centre, 24, 17.5, 8), c), circle_stroke(centre, 7, c)]


def tab_memory(c, o):
    # Stored records: a stack of discs.
    x, y = o
    return [
        path_stroke("M%s,%s a20,7 0 0 0 40,0 a20,7 0 0 0 -40,0 V%s a20,7 0 0 0 40,0 V%s" % (
            f(x + 12), f(y + 16), f(y + 48), f(y + 16)), c),
        path_stroke("M%s,%s a20,7 0 0 0 40,0" % (f(x + 12), f(y + 32)), c),
    ]


def tab_button(draw, selected):
    # Bright (not selected): the icon in the idle blue on the bar, nothing
    # else. Dimmed (selected): a lighter band over the whole button and the
    # icon in white, like the label.
    if selected:
        return [rect_fill(0, 0, TAB_W, TAB_H, 0, TAB_SELECTED_BAND)] + draw(WHITE, TAB_ICON)
    return draw(TAB_IDLE, TAB_ICON)


def spinner():
    # Turned by the busy animation: a bright quarter on a faint ring.
    return [circle_stroke((56, 56), 40, WHITE, 10, 0.25),
            path_stroke(arc_path((56, 56), 40, -90, 0), WHITE, 10)]


def spinner_back():
    return [rect_fill(0, 0, 176, 176, 28, NAVY, 0.88)]


def result_warning():
    return [
        path_fill("M64,14 L118,110 H10 Z", WARN_AMBER),
        path_stroke("M64,14 L118,110 H10 Z", WARN_AMBER, 12),
        line((64, 46), (64, 80), INK, 10),
        circle_fill((64, 97), 6, INK),
    ]


def result_check():
    return [circle_fill((64, 64), 56, OK_GREEN),
            polyline([(38, 66), (56, 84), (90, 48)], WHITE, 10)]


SVGS = [
    # file, width, height, body
    ("back.svg", 96, 96, icon_back(WHITE)),
    ("refresh.svg", 96, 96, icon_refresh(WHITE)),
    ("delete.svg", 96, 96, icon_delete(WHITE)),
    ("close.svg", 96, 96, icon_close(WHITE)),
    # Dimmed (selection mode): the same bin in the idle blue, visibly weaker.
    ("delete_dim.svg", 96, 96, icon_delete(TAB_IDLE)),
    ("send.svg", 96, 96, icon_send(WHITE)),
    ("select_all.svg", 96, 96, icon_select_all(WHITE, True)),
    ("select_all_dim.svg", 96, 96, icon_select_all(TAB_IDLE, False)),
    ("select_box.svg", 96, 96, icon_select_box(True)),
    ("select_box_dim.svg", 96, 96, icon_select_box(False)),
    ("choice.svg", 96, 96, icon_choice(False)),
    ("choice_dim.svg", 96, 96, icon_choice(True)),
    ("toggle.svg", 120, 96, icon_toggle(True)),
    ("toggle_dim.svg", 120, 96, icon_toggle(False)),
    ("connect.svg", 96, 96, icon_connect(True)),
    ("connect_dim.svg", 96, 96, icon_connect(False)),
    ("chevron.svg", 48, 48, icon_chevron(GREY)),
    ("bluetooth.svg", 64, 64, icon_bluetooth(WHITE)),
    ("memory_card.svg", 64, 64, icon_memory_card(WHITE)),
    ("battery.svg", BATTERY_W, BATTERY_H, icon_battery_outline(WHITE)),
    ("gps.svg", 48, 48, icon_gps(GREY)),
    ("thermometer.svg", 48, 48, icon_thermometer(GREY)),
    ("search.svg", 96, 96, icon_search(WHITE)),
    ("fever.svg", 48, 48, icon_fever()),
    ("spinner.svg", 112, 112, spinner()),
    ("spinner_back.svg", 176, 176, spinner_back()),
    ("warning.svg", 128, 128, result_warning()),
    ("success.svg", 128, 128, result_check()),
]
for name, draw in (("scanner", tab_scanner), ("log", tab_log), ("settings", tab_settings),
                   ("memory", tab_memory)):
    SVGS.append(("tab_%s.svg" % name, TAB_W, TAB_H, tab_button(draw, False)))
    SVGS.append(("tab_%s_dim.svg" % name, TAB_W, TAB_H, tab_button(draw, True)))


# --- PNG fills --------------------------------------------------------------


def write_png(path, width, height, pixels):
    """pixels: list of rows, each a list of (r, g, b, a)."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # no filter
        for p in row:
            raw.extend(p)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def inside_round_rect(x, y, left, top, right, bottom, radius):
    if x < left or x > right or y < top or y > bottom:
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def rounded_panel(size, radius, fill, border=None, border_width=0, samples=4):
    """A square picture: a rounded rect filling it, with an optional border,
    anti-aliased by sampling each pixel on a grid."""
    w = h = size
    rows = []
    for py in range(h):
        row = []
        for px in range(w):
            cover_outer = 0
            cover_inner = 0
            for sy in range(samples):
                for sx in range(samples):
                    x = px + (sx + 0.5) / samples
                    y = py + (sy + 0.5) / samples
                    if inside_round_rect(x, y, 0, 0, w, h, radius):
                        cover_outer += 1
                        if border is None or inside_round_rect(
                                x, y, border_width, border_width, w - border_width,
                                h - border_width, max(radius - border_width, 0)):
                            cover_inner += 1
            n = samples * samples
            a_out = cover_outer / n
            if a_out == 0:
                row.append((0, 0, 0, 0))
                continue
            # Within the covered part, the share of fill versus border.
            share = cover_inner / cover_outer
            c = fill if border is None else tuple(
                round(fill[i] * share + border[i] * (1 - share)) for i in range(3))
            row.append((c[0], c[1], c[2], round(255 * a_out)))
        rows.append(row)
    return w, h, rows


def solid(size, color, alpha=255):
    return size, size, [[(color[0], color[1], color[2], alpha)] * size for _ in range(size)]


PNGS = [
    # path under resources/, picture
    ("button.png", rounded_panel(64, 14, WHITE, FIELD_EDGE, 2)),
    ("images/card.png", rounded_panel(80, 24, WHITE)),
    ("images/row_card.png", rounded_panel(64, 16, WHITE, (226, 230, 234), 2)),
    ("images/btn_fill.png", rounded_panel(64, 16, WHITE)),
    ("images/btn_accent.png", rounded_panel(64, 16, ACCENT)),
    ("images/btn_accent_pressed.png", rounded_panel(64, 16, ACCENT_DOWN)),
    ("images/btn_accent_dim.png", rounded_panel(64, 16, DISABLED)),
    # The light button (Cancel, choices, filter chips) keeps its edge on
    # white and on the light bands: the field edge grey.
    ("images/btn_light.png", rounded_panel(64, 16, LIGHT_BTN, FIELD_EDGE, 2)),
    ("images/btn_light_pressed.png", rounded_panel(64, 16, LIGHT_BTN_DOWN, FIELD_EDGE, 2)),
    # A secondary button that still shows its edge on white (accent border
    # 5 : 1), and the destructive pair (white text on the red 5.6 : 1).
    ("images/btn_outline.png", rounded_panel(64, 16, WHITE, ACCENT, 3)),
    ("images/btn_outline_pressed.png", rounded_panel(64, 16, LIGHT_BTN, ACCENT, 3)),
    ("images/btn_danger.png", rounded_panel(64, 16, FEVER_RED)),
    ("images/btn_danger_pressed.png", rounded_panel(64, 16, (150, 28, 28))),
    ("images/white.png", solid(8, WHITE)),
    ("images/navy.png", solid(8, NAVY)),
    ("images/page.png", solid(8, PAGE)),
    ("images/dim.png", solid(8, (0, 0, 0), 128)),
]


def battery_bar():
    _, _, w, h = battery_bar_box()
    return [rect_fill(0, 0, w, h, 3, WHITE)], w, h


def main():
    os.makedirs(IMAGES, exist_ok=True)
    for name, w, h, body in SVGS:
        with open(os.path.join(IMAGES, name), "w", encoding="utf-8") as out:
            out.write(svg(w, h, body))
    bar, bw, bh = battery_bar()
    with open(os.path.join(IMAGES, "battery_bar.svg"), "w", encoding="utf-8") as out:
        out.write(svg(int(bw), int(bh), bar))
    for rel, (w, h, rows) in PNGS:
        write_png(os.path.join(ROOT, rel), w, h, rows)
    bx, by, _, _ = battery_bar_box()
    print("battery bar %dx%d, its top-left at (%s, %s) of the outline" % (bw, bh, f(bx), f(by)))


if __name__ == "__main__":
    main()
