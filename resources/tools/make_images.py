#!/usr/bin/env python3
# Run: python3 resources/tools/make_images.py   (rewrites resources/images/ and resources/resources.qrc;
#      add --check to only compare what it would write with the files on disk)
"""Draws Quipster's tool bar images and application icon.

Only the Python standard library is used.  The tool bar images (16x15, and
32x30 for high-DPI screens) and the small application icons (16 to 32 pixels)
are pixel grids written out below, one character per pixel, so that they can
be reviewed and edited as text.  The larger icons (48 to 256 pixels) and the
scalable SVG are drawn from one shared description of the shapes.

The output is deterministic: running the script again gives byte-identical
files.
"""

import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.normpath(os.path.join(HERE, ".."))


# --------------------------------------------------------------------------
# PNG output


def png_bytes(width, height, pixels):
    """pixels: list of rows, each a list of (r, g, b, a) tuples of 0..255."""

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = bytearray()
    for row in pixels:
        raw.append(0)  # filter type: none
        for r, g, b, a in row:
            if a == 0:
                r = g = b = 0
            raw += bytes((r, g, b, a))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


# --------------------------------------------------------------------------
# Colours shared by every pixel grid.  '.' is transparent.


def rgba(hex_colour, alpha=255):
    v = int(hex_colour.lstrip("#"), 16)
    return ((v >> 16) & 255, (v >> 8) & 255, v & 255, alpha)


PALETTE = {
    ".": (0, 0, 0, 0),
    # outlines and neutral greys
    "k": rgba("#2f3640"),          # outline
    "-": rgba("#2f3640", 150),     # outline, half covered (smooths curves)
    "K": rgba("#5f6b78"),          # dark grey detail (text lines, slots)
    "G": rgba("#a6b0bb"),          # mid grey
    "l": rgba("#dde2e8"),          # light grey
    "w": rgba("#ffffff"),          # white
    # folder yellows
    "Y": rgba("#e0a526"),          # folder back
    "y": rgba("#f7cf5a"),          # folder front
    "o": rgba("#ffe7a3"),          # folder front highlight
    # blue
    "b": rgba("#4a86db"),          # blue (floppy disk, baseline, sliders)
    # green
    "e": rgba("#3bab5c"),          # green (reload arrow, printer lamp)
    # the smiling speech bubble (same colours as the application icon)
    "n": rgba("#6b4300"),          # bubble outline
    "m": rgba("#6b4300", 150),     # bubble outline, half covered
    "N": rgba("#a8741a"),          # bubble outline, inner half of a thick outline
    "s": None,                     # bubble: the icon's top to bottom gradient (see grid_pixels)
    "h": rgba("#ffeaa0"),          # bubble highlight
    "f": rgba("#4a2f00"),          # eyes and smile
    "q": rgba("#4a2f00", 130),     # eyes and smile, half covered
    "p": rgba("#f59a70"),          # cheeks
}


def grid_pixels(name, text, width, height):
    """Turns a pixel grid into RGBA rows.  's' pixels get the bubble's gradient,
    running from the first to the last row that holds an 's'."""
    rows = [line.strip() for line in text.strip("\n").splitlines()]
    if len(rows) != height or any(len(r) != width for r in rows):
        raise SystemExit("%s: the grid is not %dx%d (%s)" % (name, width, height,
                         ", ".join(str(len(r)) for r in rows)))
    unknown = set("".join(rows)) - set(PALETTE)
    if unknown:
        raise SystemExit("%s: unknown colour characters %s" % (name, "".join(sorted(unknown))))
    bubble_rows = [y for y, row in enumerate(rows) if "s" in row] or [0]
    first, last = bubble_rows[0], bubble_rows[-1]
    pixels = []
    for y, row in enumerate(rows):
        t = (y - first) / (last - first) if last > first else 0.0
        fill = mix(rgba(FILL_TOP), rgba(FILL_BOTTOM), t)
        pixels.append([fill if c == "s" else PALETTE[c] for c in row])
    return pixels


# --------------------------------------------------------------------------
# The application icon, drawn from shapes on a 256x256 canvas.  The same
# numbers give the SVG and the large PNG sizes.

BUBBLE_LEFT, BUBBLE_TOP, BUBBLE_RIGHT, BUBBLE_BOTTOM, BUBBLE_RADIUS = 16, 24, 240, 188, 64
TAIL_ROOT = 112            # x where the tail leaves the bottom edge
TAIL_TIP = (46, 234)
TAIL_JOIN_ANGLE = 110      # degrees on the lower left corner where the tail comes back
OUTLINE_WIDTH = 12
EYES = ((98, 92), (158, 92))
EYE_RX, EYE_RY = 12, 17
SMILE_CENTRE, SMILE_RADIUS, SMILE_FROM, SMILE_TO, SMILE_WIDTH = (128, 100), 50, 35, 145, 14
CHEEKS = ((62, 124), (194, 124))
CHEEK_RX, CHEEK_RY = 14, 9
SHINE_RADIUS, SHINE_FROM, SHINE_TO, SHINE_WIDTH = 42, 196, 248, 10

FILL_TOP, FILL_BOTTOM = "#ffdb5c", "#f7b02c"
OUTLINE_COLOUR, FACE_COLOUR, CHEEK_COLOUR = "#6b4300", "#4a2f00", "#f59a70"
CHEEK_OPACITY, SHINE_OPACITY = 0.75, 0.6


def polar(cx, cy, r, degrees):
    a = math.radians(degrees)
    return cx + r * math.cos(a), cy + r * math.sin(a)


def corner_centres():
    l, t, r, b, rad = BUBBLE_LEFT, BUBBLE_TOP, BUBBLE_RIGHT, BUBBLE_BOTTOM, BUBBLE_RADIUS
    return {"tl": (l + rad, t + rad), "tr": (r - rad, t + rad),
            "br": (r - rad, b - rad), "bl": (l + rad, b - rad)}


def tail_join():
    cx, cy = corner_centres()["bl"]
    return polar(cx, cy, BUBBLE_RADIUS, TAIL_JOIN_ANGLE)


def bubble_outline():
    """The bubble's edge as ('line', a, b) and ('arc', centre, radius, from, to) pieces."""
    c = corner_centres()
    l, t, r, b, rad = BUBBLE_LEFT, BUBBLE_TOP, BUBBLE_RIGHT, BUBBLE_BOTTOM, BUBBLE_RADIUS
    return [
        ("line", (c["tl"][0], t), (c["tr"][0], t)),
        ("arc", c["tr"], rad, 270, 360),
        ("line", (r, c["tr"][1]), (r, c["br"][1])),
        ("arc", c["br"], rad, 0, 90),
        ("line", (c["br"][0], b), (TAIL_ROOT, b)),
        ("line", (TAIL_ROOT, b), TAIL_TIP),
        ("line", TAIL_TIP, tail_join()),
        ("arc", c["bl"], rad, TAIL_JOIN_ANGLE, 180),
        ("line", (l, c["bl"][1]), (l, c["tl"][1])),
        ("arc", c["tl"], rad, 180, 270),
    ]


def segment_distance(p, a, b):
    (px, py), (ax, ay), (bx, by) = p, a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def arc_distance(p, centre, radius, start, end):
    """Distance from p to the arc running clockwise (on screen) from start to end degrees."""
    px, py = p
    cx, cy = centre
    angle = math.degrees(math.atan2(py - cy, px - cx))
    while angle < start:
        angle += 360
    if angle <= end:
        return abs(math.hypot(px - cx, py - cy) - radius)
    return min(math.dist(p, polar(cx, cy, radius, a)) for a in (start, end))


def inside_triangle(p, a, b, c):
    def side(u, v, w):
        return (v[0] - u[0]) * (w[1] - u[1]) - (v[1] - u[1]) * (w[0] - u[0])
    s1, s2, s3 = side(a, b, p), side(b, c, p), side(c, a, p)
    return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)


def bubble_distance(p):
    """Signed distance to the bubble's edge, negative inside."""
    d = float("inf")
    for piece in bubble_outline():
        if piece[0] == "line":
            d = min(d, segment_distance(p, piece[1], piece[2]))
        else:
            d = min(d, arc_distance(p, *piece[1:]))
    c = corner_centres()
    x = min(max(p[0], c["tl"][0]), c["tr"][0])
    y = min(max(p[1], c["tl"][1]), c["bl"][1])
    inside = math.hypot(p[0] - x, p[1] - y) <= BUBBLE_RADIUS
    inside = inside or inside_triangle(p, (TAIL_ROOT, BUBBLE_BOTTOM), TAIL_TIP, tail_join())
    return -d if inside else d


def ellipse_distance(p, centre, rx, ry):
    """Approximate signed distance to an ellipse (good enough for anti-aliasing)."""
    dx, dy = (p[0] - centre[0]) / rx, (p[1] - centre[1]) / ry
    k = math.hypot(dx, dy)
    if k == 0:
        return -min(rx, ry)
    grad = math.hypot(dx / rx, dy / ry)
    return (k - 1) * k / grad if grad else 0.0


def mix(c1, c2, t):
    return tuple(round(a + (b - a) * t) for a, b in zip(c1, c2))


def draw_icon(size):
    """Renders the shapes at size x size, anti-aliased by distance to each edge."""
    scale = 256.0 / size
    top, bottom = rgba(FILL_TOP), rgba(FILL_BOTTOM)
    outline, face, cheek = rgba(OUTLINE_COLOUR), rgba(FACE_COLOUR), rgba(CHEEK_COLOUR)
    shine_centre = corner_centres()["tl"]
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            p = ((x + 0.5) * scale, (y + 0.5) * scale)

            def cover(distance):  # coverage of a pixel by the region "distance < 0"
                return max(0.0, min(1.0, 0.5 - distance / scale))

            layers = []
            d = bubble_distance(p)
            t = (p[1] - BUBBLE_TOP) / (BUBBLE_BOTTOM - BUBBLE_TOP)
            layers.append((mix(top, bottom, max(0.0, min(1.0, t))), cover(d)))
            layers.append(((255, 255, 255, round(255 * SHINE_OPACITY)), cover(
                arc_distance(p, shine_centre, SHINE_RADIUS, SHINE_FROM, SHINE_TO) - SHINE_WIDTH / 2)))
            for centre in CHEEKS:
                layers.append((cheek[:3] + (round(255 * CHEEK_OPACITY),),
                               cover(ellipse_distance(p, centre, CHEEK_RX, CHEEK_RY))))
            layers.append((outline, cover(abs(d) - OUTLINE_WIDTH / 2)))
            for centre in EYES:
                layers.append((face, cover(ellipse_distance(p, centre, EYE_RX, EYE_RY))))
            layers.append((face, cover(arc_distance(p, SMILE_CENTRE, SMILE_RADIUS,
                                                    SMILE_FROM, SMILE_TO) - SMILE_WIDTH / 2)))
            # composite source-over, front to back in the order above
            r = g = b = a = 0.0
            for (cr, cg, cb, ca), coverage in layers:
                sa = ca / 255.0 * coverage
                if sa <= 0:
                    continue
                r = cr * sa + r * (1 - sa)
                g = cg * sa + g * (1 - sa)
                b = cb * sa + b * (1 - sa)
                a = sa + a * (1 - sa)
            if a > 0:
                row.append((round(r / a), round(g / a), round(b / a), round(a * 255)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def icon_svg():
    def num(v):
        return ("%.2f" % v).rstrip("0").rstrip(".")

    def pt(p):
        return "%s %s" % (num(p[0]), num(p[1]))

    d = []
    for piece in bubble_outline():
        if piece[0] == "line":
            if not d:
                d.append("M " + pt(piece[1]))
            d.append("L " + pt(piece[2]))
        else:
            (cx, cy), rad, start, end = piece[1:]
            d.append("A %s %s 0 0 1 %s" % (num(rad), num(rad), pt(polar(cx, cy, rad, end))))
    d.append("Z")
    shine_c = corner_centres()["tl"]
    sh0, sh1 = polar(*shine_c, SHINE_RADIUS, SHINE_FROM), polar(*shine_c, SHINE_RADIUS, SHINE_TO)
    sm0 = polar(*SMILE_CENTRE, SMILE_RADIUS, SMILE_FROM)
    sm1 = polar(*SMILE_CENTRE, SMILE_RADIUS, SMILE_TO)
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
        '  <title>Quipster</title>',
        '  <defs>',
        '    <linearGradient id="fill" gradientUnits="userSpaceOnUse" x1="0" y1="%s" x2="0" y2="%s">'
        % (num(BUBBLE_TOP), num(BUBBLE_BOTTOM)),
        '      <stop offset="0" stop-color="%s"/>' % FILL_TOP,
        '      <stop offset="1" stop-color="%s"/>' % FILL_BOTTOM,
        '    </linearGradient>',
        '  </defs>',
        '  <path id="bubble" d="%s" fill="url(#fill)"/>' % " ".join(d),
        '  <path d="M %s A %s %s 0 0 1 %s" fill="none" stroke="#ffffff" stroke-opacity="%s"'
        ' stroke-width="%s" stroke-linecap="round"/>'
        % (pt(sh0), num(SHINE_RADIUS), num(SHINE_RADIUS), pt(sh1), num(SHINE_OPACITY), num(SHINE_WIDTH)),
    ]
    for cx, cy in CHEEKS:
        lines.append('  <ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" fill-opacity="%s"/>'
                     % (num(cx), num(cy), num(CHEEK_RX), num(CHEEK_RY), CHEEK_COLOUR, num(CHEEK_OPACITY)))
    lines.append('  <path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linejoin="round"/>'
                 % (" ".join(d), OUTLINE_COLOUR, num(OUTLINE_WIDTH)))
    for cx, cy in EYES:
        lines.append('  <ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"/>'
                     % (num(cx), num(cy), num(EYE_RX), num(EYE_RY), FACE_COLOUR))
    lines.append('  <path d="M %s A %s %s 0 0 1 %s" fill="none" stroke="%s" stroke-width="%s"'
                 ' stroke-linecap="round"/>'
                 % (pt(sm0), num(SMILE_RADIUS), num(SMILE_RADIUS), pt(sm1), FACE_COLOUR, num(SMILE_WIDTH)))
    lines.append('</svg>')
    return "\n".join(lines) + "\n"


# --------------------------------------------------------------------------
# Tool bar images: 16x15 for ordinary screens, 32x30 ("@2x") for high-DPI
# screens.  One character per pixel, colours from PALETTE.

# Open: a folder opening, its front flap swung forward.
OPEN_1X = """
................
.kkkk...........
kYYYYk..........
kYYYYYkkkkkkkk..
kYYYYYYYYYYYYk..
kYYYYYYYYYYYYk..
kYYkkkkkkkkkkkkk
kYYkoooooooooook
kYkyyyyyyyyyyyk.
kYkyyyyyyyyyyyk.
kkyyyyyyyyyyyk..
kkyyyyyyyyyyyk..
kyyyyyyyyyyyk...
kkkkkkkkkkkkk...
................
"""

OPEN_2X = """
................................
................................
..kkkkkkkk......................
.kkkkkkkkkk.....................
kkYYYYYYYYkk....................
kkYYYYYYYYYkk...................
kkYYYYYYYYYYkkkkkkkkkkkkkkkk....
kkYYYYYYYYYYYkkkkkkkkkkkkkkk....
kkYYYYYYYYYYYYYYYYYYYYYYYYkk....
kkYYYYYYYYYYYYYYYYYYYYYYYYkk....
kkYYYYYYYYYYYYYYYYYYYYYYYYkk....
kkYYYYYYYYYYYYYYYYYYYYYYYYkk....
kkYYYYkkkkkkkkkkkkkkkkkkkkkkkkkk
kkYYYkkkkkkkkkkkkkkkkkkkkkkkkkk.
kkYYYkkooooooooooooooooooooookk.
kkYYYkkyyyyyyyyyyyyyyyyyyyyyykk.
kkYYkkyyyyyyyyyyyyyyyyyyyyyykk..
kkYYkkyyyyyyyyyyyyyyyyyyyyyykk..
kkYYkkyyyyyyyyyyyyyyyyyyyyyykk..
kkYkkyyyyyyyyyyyyyyyyyyyyyykk...
kkYkkyyyyyyyyyyyyyyyyyyyyyykk...
kkkkyyyyyyyyyyyyyyyyyyyyyykk....
kkkkyyyyyyyyyyyyyyyyyyyyyykk....
kkkkyyyyyyyyyyyyyyyyyyyyyykk....
kkkyyyyyyyyyyyyyyyyyyyyyykkk....
kkkyyyyyyyyyyyyyyyyyyyyyykkk....
kkkkkkkkkkkkkkkkkkkkkkkkkkkk....
kkkkkkkkkkkkkkkkkkkkkkkkkkkk....
................................
................................
"""

# Reload: a circular arrow turning clockwise (open the file again).
RELOAD_1X = """
........e.......
........ee......
......eeeee.....
....eeeeeee.....
...eee..ee......
...ee...e.......
..ee............
..ee............
..ee........ee..
..ee........ee..
...ee......ee...
...eee....eee...
....eeeeeeee....
......eeee......
................
"""

RELOAD_2X = """
................e...............
................ee..............
................eee.............
................eeee............
............eeeeeeeee...........
..........eeeeeeeeeeee..........
.........eeeeeeeeeeeee..........
.......eeeeeeeeeeeeee...........
.......eeeeeee..eeee............
......eeeeee....eee.............
.....eeeee......ee..............
.....eeeee......e...............
....eeeee.......................
....eeeee.......................
....eeee........................
....eeee........................
....eeee................eeee....
....eeee................eeee....
....eeeee..............eeeee....
....eeeee..............eeeee....
.....eeeee............eeeee.....
.....eeeee............eeeee.....
......eeeeee........eeeeee......
.......eeeeeee....eeeeeee.......
.......eeeeeeeeeeeeeeeeee.......
.........eeeeeeeeeeeeee.........
..........eeeeeeeeeeee..........
............eeeeeeee............
................................
................................
"""

# Save as: a floppy disk with its shutter and label.
SAVE_AS_1X = """
kkkkkkkkkkkkk...
kbbGGGGKKGGbbk..
kbbGGGGKKGGbbbk.
kbbGGGGKKGGbbbk.
kbbGGGGGGGGbbbk.
kbbbbbbbbbbbbbk.
kbbbbbbbbbbbbbk.
kbwwwwwwwwwwwbk.
kbwKKKKKKKKKwbk.
kbwwwwwwwwwwwbk.
kbwKKKKKKKwwwbk.
kbwwwwwwwwwwwbk.
kbwwwwwwwwwwwbk.
kkkkkkkkkkkkkkk.
................
"""

SAVE_AS_2X = """
kkkkkkkkkkkkkkkkkkkkkkkkkk......
kkkkkkkkkkkkkkkkkkkkkkkkkkk.....
kkbbbbllllllllKKKKGGGGbbbbkk....
kkbbbblGGGGGGGKKKKGGGGbbbbbkk...
kkbbbblGGGGGGGKKKKGGGGbbbbbbkk..
kkbbbblGGGGGGGKKKKGGGGbbbbbbkk..
kkbbbblGGGGGGGKKKKGGGGbbbbbbkk..
kkbbbblGGGGGGGKKKKGGGGbbbbbbkk..
kkbbbblGGGGGGGGGGGGGGGbbbbbbkk..
kkbbbbKKKKKKKKKKKKKKKKbbbbbbkk..
kkbbbbbbbbbbbbbbbbbbbbbbbbbbkk..
kkbbbbbbbbbbbbbbbbbbbbbbbbbbkk..
kkbbbbbbbbbbbbbbbbbbbbbbbbbbkk..
kkbbbbbbbbbbbbbbbbbbbbbbbbbbkk..
kkbbwwwwwwwwwwwwwwwwwwwwwwbbkk..
kkbbwwwwwwwwwwwwwwwwwwwwwwbbkk..
kkbbwwKKKKKKKKKKKKKKKKKKwwbbkk..
kkbbwwKKKKKKKKKKKKKKKKKKwwbbkk..
kkbbwwwwwwwwwwwwwwwwwwwwwwbbkk..
kkbbwwwwwwwwwwwwwwwwwwwwwwbbkk..
kkbbwwKKKKKKKKKKKKKKwwwwwwbbkk..
kkbbwwKKKKKKKKKKKKKKwwwwwwbbkk..
kkbbwwwwwwwwwwwwwwwwwwwwwwbbkk..
kkbbwwwwwwwwwwwwwwwwwwwwwwbbkk..
kkbbwwwwwwwwwwwwwwwwwwwwwwbbkk..
kkbbwwwwwwwwwwwwwwwwwwwwwwbbkk..
kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk..
.kkkkkkkkkkkkkkkkkkkkkkkkkkkkk..
................................
................................
"""

# Print: a printer with paper going in and a printed page coming out.
PRINT_1X = """
...kkkkkkkkkk...
...kwwwwwwwwk...
...kwwwwwwwwk...
.kkkkkkkkkkkkkk.
kllllllllllllllk
kGGGGGGGGGGGeeGk
kGGGGGGGGGGGGGGk
kGGkkkkkkkkkkGGk
kGGkwwwwwwwwkGGk
kkkkwwwwwwwwkkkk
...kwKKKKKKwk...
...kwwwwwwwwk...
...kwKKKKwwwk...
...kwwwwwwwwk...
...kkkkkkkkkk...
"""

PRINT_2X = """
......kkkkkkkkkkkkkkkkkkkk......
......kkkkkkkkkkkkkkkkkkkk......
......kkwwwwwwwwwwwwwwwwkk......
......kkwwwwwwwwwwwwwwwwkk......
......kkwwwwwwwwwwwwwwwwkk......
......kkwwwwwwwwwwwwwwwwkk......
...kkkkkkkkkkkkkkkkkkkkkkkkkk...
..kkkkkkkkkkkkkkkkkkkkkkkkkkkk..
.kkllllllllllllllllllllllllllkk.
kkllllllllllllllllllllllllllllkk
kkGGGGGGGGGGGGGGGGGGGGGGeeeeGGkk
kkGGGGGGGGGGGGGGGGGGGGGGeeeeGGkk
kkGGGGGGGGGGGGGGGGGGGGGGGGGGGGkk
kkGGGGGGGGGGGGGGGGGGGGGGGGGGGGkk
kkGGGGkkkkkkkkkkkkkkkkkkkkGGGGkk
kkGGGGkkkkkkkkkkkkkkkkkkkkGGGGkk
kkGGGGkkwwwwwwwwwwwwwwwwkkGGGGkk
kkGGGGkkwwwwwwwwwwwwwwwwkkGGGGkk
kkkkkkkkwwwwwwwwwwwwwwwwkkkkkkkk
.kkkkkkkwwwwwwwwwwwwwwwwkkkkkkk.
......kkwwKKKKKKKKKKKKwwkk......
......kkwwKKKKKKKKKKKKwwkk......
......kkwwwwwwwwwwwwwwwwkk......
......kkwwwwwwwwwwwwwwwwkk......
......kkwwKKKKKKKKwwwwwwkk......
......kkwwKKKKKKKKwwwwwwkk......
......kkwwwwwwwwwwwwwwwwkk......
......kkwwwwwwwwwwwwwwwwkk......
......kkkkkkkkkkkkkkkkkkkk......
......kkkkkkkkkkkkkkkkkkkk......
"""

# Copy: two overlapping pages.
COPY_1X = """
kkkkkkk.........
klllllkk........
klGGGlklk.......
klllllkkkk......
klGGGGGGlk......
kllllllllk......
klGGGGkkkkkkk...
klllllkwwwwwkk..
klGGGGkwKKKwkwk.
klllllkwwwwwkkkk
kkkkkkkwKKKKKKwk
......kwwwwwwwwk
......kwKKKKKKwk
......kwwwwwwwwk
......kkkkkkkkkk
"""

COPY_2X = """
kkkkkkkkkkkkkk..................
kkkkkkkkkkkkkkk.................
kkllllllllllkklkk...............
kkllllllllllkkllkk..............
kkllGGGGGGllkklllkk.............
kkllGGGGGGllkkllllkk............
kkllllllllllkkkkkkkk............
kkllllllllllkkkkkkkk............
kkllGGGGGGGGGGGGllkk............
kkllGGGGGGGGGGGGllkk............
kkllllllllllllllllkk............
kkllllllllllllllllkk............
kkllGGGGGGGGkkkkkkkkkkkkkk......
kkllGGGGGGGGkkkkkkkkkkkkkkk.....
kkllllllllllkkwwwwwwwwwwkkwkk...
kkllllllllllkkwwwwwwwwwwkkwwkk..
kkllGGGGGGGGkkwwKKKKKKwwkkwwwkk.
kkllGGGGGGGGkkwwKKKKKKwwkkwwwwkk
kkllllllllllkkwwwwwwwwwwkkkkkkkk
kkllllllllllkkwwwwwwwwwwkkkkkkkk
kkkkkkkkkkkkkkwwKKKKKKKKKKKKwwkk
kkkkkkkkkkkkkkwwKKKKKKKKKKKKwwkk
............kkwwwwwwwwwwwwwwwwkk
............kkwwwwwwwwwwwwwwwwkk
............kkwwKKKKKKKKKKKKwwkk
............kkwwKKKKKKKKKKKKwwkk
............kkwwwwwwwwwwwwwwwwkk
............kkwwwwwwwwwwwwwwwwkk
............kkkkkkkkkkkkkkkkkkkk
............kkkkkkkkkkkkkkkkkkkk
"""

# Font: a bold letter A standing on a baseline.
FONT_1X = """
................
......kkkk......
......kkkk......
.....kkkkkk.....
.....kkkkkk.....
....kkk..kkk....
....kkk..kkk....
...kkkkkkkkkk...
...kkkkkkkkkk...
..kkk......kkk..
..kkk......kkk..
.kkk........kkk.
................
.bbbbbbbbbbbbbb.
................
"""

FONT_2X = """
................................
................................
............kkkkkkkk............
...........kkkkkkkkkk...........
...........kkkkkkkkkk...........
..........kkkkkkkkkkkk..........
..........kkkkkkkkkkkk..........
.........kkkkkk..kkkkkk.........
.........kkkkkk..kkkkkk.........
........kkkkkk....kkkkkk........
........kkkkkk....kkkkkk........
.......kkkkkk......kkkkkk.......
.......kkkkkk......kkkkkk.......
......kkkkkk........kkkkkk......
......kkkkkkkkkkkkkkkkkkkk......
.....kkkkkkkkkkkkkkkkkkkkkk.....
.....kkkkkkkkkkkkkkkkkkkkkk.....
....kkkkkkkkkkkkkkkkkkkkkkkk....
....kkkkkk............kkkkkk....
...kkkkkk..............kkkkkk...
...kkkkkk..............kkkkkk...
..kkkkkk................kkkkkk..
..kkkkkk................kkkkkk..
.kkkkkk..................kkkkkk.
................................
................................
..bbbbbbbbbbbbbbbbbbbbbbbbbbbb..
..bbbbbbbbbbbbbbbbbbbbbbbbbbbb..
................................
................................
"""

# Joke settings: three sliders.
SETTINGS_1X = """
.........kkkk...
.........kwwk...
.bbbbbbbbkwwkGG.
.........kwwk...
.........kkkk...
...kkkk.........
...kwwk.........
.bbkwwkGGGGGGGG.
...kwwk.........
...kkkk.........
.......kkkk.....
.......kwwk.....
.bbbbbbkwwkGGGG.
.......kwwk.....
.......kkkk.....
"""

SETTINGS_2X = """
...................kkkkkk.......
..................kkkkkkkk......
..................kkwwwwkk......
..................kkwwwwkk......
..bbbbbbbbbbbbbbbbkkwwwwkkGGGG..
..bbbbbbbbbbbbbbbbkkwwwwkkGGGG..
..................kkwwwwkk......
..................kkllllkk......
..................kkkkkkkk......
...................kkkkkk.......
.......kkkkkk...................
......kkkkkkkk..................
......kkwwwwkk..................
......kkwwwwkk..................
..bbbbkkwwwwkkGGGGGGGGGGGGGGGG..
..bbbbkkwwwwkkGGGGGGGGGGGGGGGG..
......kkwwwwkk..................
......kkllllkk..................
......kkkkkkkk..................
.......kkkkkk...................
...............kkkkkk...........
..............kkkkkkkk..........
..............kkwwwwkk..........
..............kkwwwwkk..........
..bbbbbbbbbbbbkkwwwwkkGGGGGGGG..
..bbbbbbbbbbbbkkwwwwkkGGGGGGGG..
..............kkwwwwkk..........
..............kkllllkk..........
..............kkkkkkkk..........
...............kkkkkk...........
"""

# About: the program's smiling speech bubble.
ABOUT_1X = """
................
................
....kkkkkkkk....
..kkhhsssssskk..
.khsssssssssssk.
.khsssfssfssssk.
.kssssfssfssssk.
.kssssssssssssk.
.kspsfssssfspsk.
.kssssffffssssk.
..kssssssssssk..
...ksskkkkkkk...
...ksk..........
...kk...........
................
"""

ABOUT_2X = """
................................
................................
........-kkkkkkkkkkkkkk-........
.....-kkkkkkkkkkkkkkkkkkkk-.....
....-kkkksssssssssssssskkkk-....
...-kksshhsssssssssssssssskk-...
...kksshssssssssssssssssssskk...
..-kkshsssssssssssssssssssskk-..
..kksshsssqfqssssssqfqsssssskk..
..kkshssssfffssssssfffsssssskk..
..kkssssssfffssssssfffsssssskk..
..kkssssssqfqssssssqfqsssssskk..
..kksssssssssssssssssssssssskk..
..kksssssssssssssssssssssssskk..
..kkspppsffssssssssssffspppskk..
..kkspppsfffssssssssfffspppskk..
..-kksssssffffssssffffssssskk-..
...kkssssssffffffffffsssssskk...
...-kksssssssffffffssssssskk-...
....-kksssssssssssssssskkkk-....
......kkssssskkkkkkkkkkkkk-.....
......kksssskkkkkkkkkkk-........
......kkssskk...................
......kksskk....................
......kkkkk.....................
......kkkk......................
......kk........................
......k.........................
................................
................................
"""

# --------------------------------------------------------------------------
# The application icon at the small sizes, tuned pixel by pixel.

ICON_16 = """
................
................
....nnnnnnnn....
..nnhhssssssnn..
.nhsssssssssssn.
.nhsssfssfssssn.
.nssssfssfssssn.
.nssssssssssssn.
.nspsfssssfspsn.
.nssssffffssssn.
..nssssssssssn..
...nssnnnnnnn...
...nsn..........
...nn...........
................
................
"""

ICON_22 = """
......................
......................
....nnnnnnnnnnnnnn....
...nhhssssssssssssn...
..nhsssssssssssssssn..
.nhssssffssssffsssssn.
.nsssssffssssffsssssn.
.nsssssffssssffsssssn.
.nssssssssssssssssssn.
.nssssssssssssssssssn.
.nsppsfssssssssfsppsn.
.nsppssffssssffssppsn.
.nsssssssffffsssssssn.
..nssssssssssssssssn..
..nnssssssssssssssnn..
....nsssssnnnnnnnn....
....nsssnn............
....nssn..............
....nnn...............
....n.................
......................
......................
"""

ICON_24 = """
........................
........................
.....nnnnnnnnnnnnnn.....
...nnhhssssssssssssnn...
..nhhssssssssssssssssn..
..nhsssssssssssssssssn..
.nhsssssffssssffssssssn.
.nssssssffssssffssssssn.
.nssssssffssssffssssssn.
.nssssssssssssssssssssn.
.nssssssssssssssssssssn.
.nssppsfssssssssfsppssn.
.nssppssffssssffssppssn.
.nssssssssffffssssssssn.
..nssssssssssssssssssn..
..nssssssssssssssssssn..
...nnssssssssssssssnn...
.....nssssnnnnnnnnn.....
.....nssnn..............
.....nsn................
....nsn.................
....nn..................
........................
........................
"""

ICON_32 = """
................................
................................
................................
........mnnnnnnnnnnnnnnm........
.....mnnnNNNNNNNNNNNNNNnnnm.....
....mnNNNssssssssssssssNNNnm....
...mnNsshhssssssssssssssssNnm...
...nNsshsssssssssssssssssssNn...
..mnNshssssssssssssssssssssNnm..
..nNsshsssqfqssssssqfqssssssNn..
..nNshssssfffssssssfffssssssNn..
..nNssssssfffssssssfffssssssNn..
..nNssssssqfqssssssqfqssssssNn..
..nNssssssssssssssssssssssssNn..
..nNssssssssssssssssssssssssNn..
..nNspppsffssssssssssffspppsNn..
..nNspppsfffssssssssfffspppsNn..
..mnNsssssffffssssffffsssssNnm..
...nNssssssffffffffffssssssNn...
...mnNsssssssffffffsssssssNnm...
....mnNssssssssssssssssNNNnm....
......nNsssssNNNNNNNNNNnnnm.....
......nNssssNnnnnnnnnnnm........
......nNsssNn...................
......nNssNn....................
......nNNNn.....................
......nNnn......................
......nn........................
......n.........................
................................
................................
................................
"""


TOOLBAR = [  # file name, 16x15 grid, 32x30 grid, in tool bar order
    ("open", OPEN_1X, OPEN_2X),
    ("reload", RELOAD_1X, RELOAD_2X),
    ("save_as", SAVE_AS_1X, SAVE_AS_2X),
    ("print", PRINT_1X, PRINT_2X),
    ("copy", COPY_1X, COPY_2X),
    ("font", FONT_1X, FONT_2X),
    ("settings", SETTINGS_1X, SETTINGS_2X),
    ("about", ABOUT_1X, ABOUT_2X),
]
ICON_GRIDS = {16: ICON_16, 22: ICON_22, 24: ICON_24, 32: ICON_32}
ICON_DRAWN_SIZES = (48, 64, 128, 256)


def images():
    """Yields (path under images/, bytes) for every image."""
    for name, one, two in TOOLBAR:
        yield "toolbar/%s.png" % name, png_bytes(16, 15, grid_pixels(name, one, 16, 15))
        yield "toolbar/%s@2x.png" % name, png_bytes(32, 30, grid_pixels(name + "@2x", two, 32, 30))
    for size in sorted(list(ICON_GRIDS) + list(ICON_DRAWN_SIZES)):
        if size in ICON_GRIDS:
            pixels = grid_pixels("icon %d" % size, ICON_GRIDS[size], size, size)
        else:
            pixels = draw_icon(size)
        yield "icon/quipster-%d.png" % size, png_bytes(size, size, pixels)
    yield "icon/quipster.svg", icon_svg().encode("utf-8")


def qrc(names):
    """The resource collection: every image, reachable as :/toolbar/open.png and so on."""
    lines = ['<!DOCTYPE RCC>',
             '<!-- Written by tools/make_images.py together with the images; CMakeLists.txt reads it. -->',
             '<RCC version="1.0">',
             '  <qresource prefix="/">']
    lines += ['    <file alias="%s">images/%s</file>' % (name, name) for name in names]
    lines += ['  </qresource>', '</RCC>']
    return ("\n".join(lines) + "\n").encode("utf-8")


def outputs():
    """Yields (path under resources/, bytes) for every generated file."""
    names = []
    for name, data in images():
        names.append(name)
        yield "images/" + name, data
    yield "resources.qrc", qrc(names)


def png_pixels(data):
    """The raw pixel rows of a PNG written by png_bytes (None if it is not one)."""
    if not data.startswith(b"\x89PNG\r\n\x1a\n"):
        return None
    pos, idat = 8, b""
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if kind == b"IDAT":
            idat += data[pos + 8:pos + 8 + length]
        pos += 12 + length
    if pos != len(data):
        return None
    try:
        return zlib.decompress(idat)
    except zlib.error:
        return None


def same_image(old, new):
    """True when old and new are the same file, or PNGs whose pixels differ by
    at most 1 in any channel (another zlib or libm may round differently)."""
    if old == new:
        return True
    a, b = png_pixels(old), png_pixels(new)
    if a is None or b is None or len(a) != len(b) or old[:33] != new[:33]:
        return False
    return all(abs(x - y) <= 1 for x, y in zip(a, b))


def main(argv):
    check = "--check" in argv[1:]
    differ = []
    for rel, data in outputs():
        path = os.path.join(RESOURCES, *rel.split("/"))
        if check:
            try:
                with open(path, "rb") as f:
                    old = f.read()
            except OSError:
                old = None
            if old is None or not same_image(old, data):
                differ.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        print("wrote " + rel)
    if check:
        for rel in differ:
            print("differs: " + rel)
        print("everything is up to date" if not differ else "%d file(s) differ" % len(differ))
        return 1 if differ else 0
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
