#!/usr/bin/env python3
"""Writes the bundle's stand-in pictures that the screens ask for and that
are drawn here: plain ones (a fill and an outline, as every stand-in of the
bundle is) and those whose picture is what tells a user what a control does,
which carry a simple drawn symbol (a handset to answer, a handset laid down to
refuse or hang up, a microphone, a crossed microphone, a loudspeaker, a
keypad, the keys' digits, a face for the expressions, a keyboard, a back
arrow...).

Each picture is drawn at twice its size in points and written as
NAME@2x.png, so that the screens, painted at twice their points, show it
sharp. Shapes are sampled 4 x 4 times a pixel, so edges are smooth, and the
files are the same on every machine. Run it again after changing the list
at the end:

    tools/pictures/make_stand_ins.py resources/bundle/images
"""

import math
from functools import partial
import pathlib
import struct
import sys
import zlib

SCALE = 2
SAMPLES = 4

WHITE = (255, 255, 255, 255)
GREEN = (46, 184, 111, 255)
GREEN_DOWN = (30, 140, 80, 255)
RED = (200, 50, 50, 255)
RED_DOWN = (150, 35, 35, 255)
KEY = (60, 60, 60, 255)
KEY_DOWN = (100, 100, 100, 255)
INK = (120, 120, 128, 255)
INK_DOWN = (70, 70, 78, 255)
BLUE = (0, 122, 255, 255)
BLUE_DOWN = (0, 90, 200, 255)
PLAIN = (222, 229, 234, 255)
PLAIN_EDGE = (180, 190, 200, 255)


# Shapes: functions of a point (in points) that say whether it is inside.

def rect(x, y, w, h, r=0.0):
    def inside(px, py):
        if px < x or px > x + w or py < y or py > y + h:
            return False
        dx = max(x + r - px, 0, px - (x + w - r))
        dy = max(y + r - py, 0, py - (y + h - r))
        return dx * dx + dy * dy <= r * r
    return inside


def circle(cx, cy, r):
    return lambda px, py: (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    outer, inner = r + width / 2, r - width / 2
    return lambda px, py: inner * inner <= (px - cx) ** 2 + (py - cy) ** 2 <= outer * outer


def segment(x1, y1, x2, y2, width):
    """A stroke with round ends."""
    dx, dy = x2 - x1, y2 - y1
    length2 = dx * dx + dy * dy or 1e-9
    half2 = (width / 2) ** 2

    def inside(px, py):
        t = max(0.0, min(1.0, ((px - x1) * dx + (py - y1) * dy) / length2))
        qx, qy = x1 + t * dx - px, y1 + t * dy - py
        return qx * qx + qy * qy <= half2
    return inside


def arc(cx, cy, r, width, start, end):
    """A stroke along the circle from start to end degrees (clockwise on screen), round ends."""
    within = ring(cx, cy, r, width)
    a0, a1 = math.radians(start), math.radians(end)
    caps = [circle(cx + r * math.cos(a), cy + r * math.sin(a), width / 2) for a in (a0, a1)]

    def inside(px, py):
        if any(cap(px, py) for cap in caps):
            return True
        if not within(px, py):
            return False
        a = math.atan2(py - cy, px - cx)
        while a < a0:
            a += 2 * math.pi
        return a <= a1
    return inside


def polygon(points):
    def inside(px, py):
        result = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def union(*shapes):
    return lambda px, py: any(shape(px, py) for shape in shapes)


def minus(shape, cut):
    return lambda px, py: shape(px, py) and not cut(px, py)


def turned(shape, cx, cy, degrees):
    """The shape turned about the point."""
    a = math.radians(-degrees)
    c, s = math.cos(a), math.sin(a)

    def inside(px, py):
        dx, dy = px - cx, py - cy
        return shape(cx + dx * c - dy * s, cy + dx * s + dy * c)
    return inside


class Picture:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[(0.0, 0.0, 0.0, 0.0)] * (width * SCALE) for _ in range(height * SCALE)]

    def fill(self, shape, colour, box=None):
        """Paints the colour where the shape is, within the box (x, y, w, h) in points."""
        x, y, w, h = box or (0, 0, self.width, self.height)
        x0, y0 = max(0, int(x * SCALE) - 1), max(0, int(y * SCALE) - 1)
        x1 = min(self.width * SCALE, int(math.ceil((x + w) * SCALE)) + 1)
        y1 = min(self.height * SCALE, int(math.ceil((y + h) * SCALE)) + 1)
        r, g, b, a = (c / 255 for c in colour)
        step = 1 / (SCALE * SAMPLES)
        for py in range(y0, y1):
            row = self.pixels[py]
            for px in range(x0, x1):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if shape((px * SAMPLES + sx + 0.5) * step, (py * SAMPLES + sy + 0.5) * step):
                            hits += 1
                if hits:
                    cover = a * hits / (SAMPLES * SAMPLES)
                    dr, dg, db, da = row[px]
                    out = cover + da * (1 - cover)
                    if out > 0:
                        row[px] = ((r * cover + dr * da * (1 - cover)) / out,
                                   (g * cover + dg * da * (1 - cover)) / out,
                                   (b * cover + db * da * (1 - cover)) / out, out)

    def png(self):
        raw = bytearray()
        for row in self.pixels:
            raw.append(0)
            for r, g, b, a in row:
                raw += bytes(round(v * 255) for v in (r, g, b, a))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
        header = struct.pack(">IIBBBBB", self.width * SCALE, self.height * SCALE, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
                + chunk(b"IEND", b""))


# Symbols, drawn in a square of side s at (x, y).

def handset(x, y, s, degrees=-135):
    """A telephone handset: laid down (0 degrees) an arch with its ear and mouth pieces hanging down; by
    default turned up, as a phone is picked up."""
    cx, cy = x + s / 2, y + s / 2
    body = arc(cx, cy + s * 0.5, s * 0.62, s * 0.17, 236, 304)
    ends = [turned(rect(cx + side * s * 0.36 - s * 0.14, cy - s * 0.06, s * 0.28, s * 0.22, s * 0.07),
                   cx + side * s * 0.36, cy + s * 0.05, side * 25) for side in (-1, 1)]
    return turned(union(body, *ends), cx, cy, degrees)


def microphone(x, y, s, crossed=False):
    cx = x + s / 2
    head = rect(cx - s * 0.15, y + s * 0.08, s * 0.3, s * 0.5, s * 0.15)
    cradle = arc(cx, y + s * 0.42, s * 0.25, s * 0.07, 0, 180)
    stem = segment(cx, y + s * 0.67, cx, y + s * 0.84, s * 0.07)
    foot = segment(cx - s * 0.15, y + s * 0.86, cx + s * 0.15, y + s * 0.86, s * 0.07)
    shape = union(head, cradle, stem, foot)
    if crossed:
        bar = segment(x + s * 0.18, y + s * 0.12, x + s * 0.82, y + s * 0.88, s * 0.08)
        gap = segment(x + s * 0.18 + s * 0.07, y + s * 0.12 - s * 0.06, x + s * 0.82 + s * 0.07,
                      y + s * 0.88 - s * 0.06, s * 0.08)
        shape = union(minus(shape, gap), bar)
    return shape


def loudspeaker(x, y, s):
    cy = y + s / 2
    cone = polygon([(x + s * 0.1, cy - s * 0.12), (x + s * 0.25, cy - s * 0.12), (x + s * 0.45, cy - s * 0.3),
                    (x + s * 0.45, cy + s * 0.3), (x + s * 0.25, cy + s * 0.12), (x + s * 0.1, cy + s * 0.12)])
    waves = [arc(x + s * 0.45, cy, s * r, s * 0.07, -45, 45) for r in (0.18, 0.32)]
    return union(cone, *waves)


def keypad(x, y, s):
    dots = [circle(x + s * (0.28 + 0.22 * col), y + s * (0.14 + 0.24 * row), s * 0.08)
            for row in range(4) for col in range(3)]
    return union(*dots)


def face(x, y, s, line):
    cx, cy = x + s / 2, y + s / 2
    return union(ring(cx, cy, s * 0.4, line), circle(cx - s * 0.14, cy - s * 0.1, s * 0.055),
                 circle(cx + s * 0.14, cy - s * 0.1, s * 0.055), arc(cx, cy + s * 0.02, s * 0.2, line, 30, 150))


def keyboard(x, y, s, line):
    shape = [minus(rect(x + s * 0.1, y + s * 0.25, s * 0.8, s * 0.5, s * 0.08),
                   rect(x + s * 0.1 + line, y + s * 0.25 + line, s * 0.8 - 2 * line, s * 0.5 - 2 * line, s * 0.04))]
    for row in range(2):
        for col in range(5):
            shape.append(rect(x + s * (0.2 + 0.13 * col), y + s * (0.33 + 0.11 * row), s * 0.07, s * 0.06))
    shape.append(rect(x + s * 0.3, y + s * 0.57, s * 0.4, s * 0.07))
    return union(*shape)


def sound_waves(x, y, s, line):
    cx, cy = x + s * 0.3, y + s / 2
    return union(circle(cx, cy, s * 0.07), *[arc(cx, cy, s * r, line, -50, 50) for r in (0.2, 0.36)])


def plus(x, y, s, line):
    cx, cy = x + s / 2, y + s / 2
    return union(segment(cx - s * 0.22, cy, cx + s * 0.22, cy, line),
                 segment(cx, cy - s * 0.22, cx, cy + s * 0.22, line))


def backspace(x, y, w, h, line):
    """A key cap pointing left with a cross in it."""
    cy = y + h / 2
    outline = polygon([(x, cy), (x + h * 0.45, y), (x + w, y), (x + w, y + h), (x + h * 0.45, y + h)])
    inner = polygon([(x + line * 1.4, cy), (x + h * 0.45 + line * 0.6, y + line), (x + w - line, y + line),
                     (x + w - line, y + h - line), (x + h * 0.45 + line * 0.6, y + h - line)])
    mx = x + h * 0.45 + (w - h * 0.45) / 2 - line
    d = h * 0.2
    return union(minus(outline, inner), segment(mx - d, cy - d, mx + d, cy + d, line),
                 segment(mx - d, cy + d, mx + d, cy - d, line))


def person(x, y, s):
    cx = x + s / 2
    return union(circle(cx, y + s * 0.32, s * 0.2),
                 minus(circle(cx, y + s * 1.0, s * 0.4), rect(x, y + s * 0.95, s, s)))


def camera(x, y, s):
    """A camera's body with its lens (the button turns the cameras)."""
    cx, cy = x + s / 2, y + s / 2
    body = rect(cx - s * 0.45, cy - s * 0.25, s * 0.9, s * 0.55, s * 0.08)
    top = rect(cx - s * 0.15, cy - s * 0.35, s * 0.3, s * 0.12, s * 0.03)
    lens = minus(circle(cx, cy + s * 0.02, s * 0.18), circle(cx, cy + s * 0.02, s * 0.1))
    return union(minus(body, circle(cx, cy + s * 0.02, s * 0.2)), top, lens)


# Digits of the call keypad: strokes in a box 0..1 wide and 0..1.6 high.
DIGIT_STROKES = {
    "0": [("arc", 0.5, 0.5, 0.4, 180, 360), ("arc", 0.5, 1.1, 0.4, 0, 180), ("line", 0.1, 0.5, 0.1, 1.1),
          ("line", 0.9, 0.5, 0.9, 1.1)],
    "1": [("line", 0.55, 0.1, 0.55, 1.5), ("line", 0.25, 0.4, 0.55, 0.1)],
    "2": [("arc", 0.5, 0.5, 0.4, 180, 380), ("line", 0.85, 0.65, 0.1, 1.5), ("line", 0.1, 1.5, 0.9, 1.5)],
    "3": [("arc", 0.5, 0.45, 0.35, 200, 450), ("arc", 0.5, 1.13, 0.38, 270, 520)],
    "4": [("line", 0.7, 0.1, 0.1, 1.1), ("line", 0.1, 1.1, 0.95, 1.1), ("line", 0.7, 0.1, 0.7, 1.5)],
    "5": [("line", 0.85, 0.1, 0.2, 0.1), ("line", 0.2, 0.1, 0.15, 0.7), ("arc", 0.5, 1.08, 0.42, 220, 505)],
    "6": [("arc", 0.5, 1.08, 0.4, 0, 360), ("arc", 1.2, 1.0, 1.1, 200, 250)],
    "7": [("line", 0.1, 0.1, 0.9, 0.1), ("line", 0.9, 0.1, 0.35, 1.5)],
    "8": [("arc", 0.5, 0.43, 0.33, 0, 360), ("arc", 0.5, 1.12, 0.38, 0, 360)],
    "9": [("arc", 0.5, 0.52, 0.4, 0, 360), ("arc", -0.2, 0.6, 1.1, 20, 70)],
    "*": [("line", 0.5, 0.45, 0.5, 1.15), ("line", 0.2, 0.62, 0.8, 0.98), ("line", 0.2, 0.98, 0.8, 0.62)],
    "#": [("line", 0.35, 0.3, 0.25, 1.3), ("line", 0.75, 0.3, 0.65, 1.3), ("line", 0.05, 0.62, 0.95, 0.62),
          ("line", 0.05, 0.98, 0.95, 0.98)],
}


def digit(character, x, y, size, line):
    """The character, size points high, its top left at (x, y)."""
    unit = size / 1.6
    shapes = []
    for stroke in DIGIT_STROKES[character]:
        if stroke[0] == "line":
            _, x1, y1, x2, y2 = stroke
            shapes.append(segment(x + x1 * unit, y + y1 * unit, x + x2 * unit, y + y2 * unit, line))
        else:
            _, cx, cy, r, start, end = stroke
            shapes.append(arc(x + cx * unit, y + cy * unit, r * unit, line, start, end))
    return union(*shapes)


# The pictures.

def plain(width, height, colour=PLAIN, edge=PLAIN_EDGE, radius=0.0):
    picture = Picture(width, height)
    picture.fill(rect(0, 0, width, height, radius), edge)
    picture.fill(rect(0.5, 0.5, width - 1, height - 1, max(0.0, radius - 0.5)), colour)
    return picture


def outline(width, height, edge, radius=0.0):
    """An outline alone, see-through inside: a frame laid over what it frames."""
    picture = Picture(width, height)
    inner = rect(0.5, 0.5, width - 1, height - 1, max(0.0, radius - 0.5))
    picture.fill(minus(rect(0, 0, width, height, radius), inner), edge)
    return picture


def button_with(width, height, colour, symbol, ink=WHITE, radius=6):
    """A filled button with the symbol in a square of its height, centred."""
    picture = Picture(width, height)
    picture.fill(rect(0, 0, width, height, radius), colour)
    side = height * 0.7
    picture.fill(symbol((width - side) / 2, (height - side) / 2, side), ink)
    return picture


def symbol_only(width, height, symbol, ink):
    picture = Picture(width, height)
    side = min(width, height)
    picture.fill(symbol((width - side) / 2, (height - side) / 2, side), ink)
    return picture


def round_icon(symbol, ink, side=31):
    """A toolbar icon: the symbol in a ring."""
    picture = Picture(side, side)
    picture.fill(ring(side / 2, side / 2, side / 2 - 1.5, 1.5), ink)
    picture.fill(symbol(side * 0.18, side * 0.18, side * 0.64), ink)
    return picture


def call_key(character, colour):
    picture = Picture(86, 46)
    picture.fill(rect(1, 1, 84, 44, 5), colour)
    size, line = 20, 2.2
    width = size / 1.6
    picture.fill(digit(character, 43 - width / 2, 23 - size / 2, size, line), WHITE)
    return picture


def recording_overlay(level):
    """The voice note's overlay: a microphone and as many level bars as the level (1 to 7)."""
    picture = Picture(150, 150)
    picture.fill(rect(0, 0, 150, 150, 10), (0, 0, 0, 150))
    picture.fill(microphone(25, 25, 60), WHITE)
    for bar in range(level):
        picture.fill(rect(88, 88 - bar * 9, 12 + bar * 4, 5, 2), WHITE)
    return picture


def check_box(side, ticked, round_box):
    picture = Picture(side, side)
    c = side / 2
    box = circle(c, c, side / 2 - 1) if round_box else rect(1, 1, side - 2, side - 2, 3)
    if ticked:
        picture.fill(box, GREEN)
        picture.fill(union(segment(side * 0.27, side * 0.52, side * 0.43, side * 0.68, 2),
                           segment(side * 0.43, side * 0.68, side * 0.74, side * 0.33, 2)), WHITE)
    else:
        inner = circle(c, c, side / 2 - 2.2) if round_box else rect(2.2, 2.2, side - 4.4, side - 4.4, 2)
        picture.fill(minus(box, inner), INK)
    return picture


def triangle(width, height, pointing, colour=INK):
    picture = Picture(width, height)
    w, h = width, height
    corners = {"down": [(0, h * 0.2), (w, h * 0.2), (w / 2, h * 0.85)],
               "up": [(0, h * 0.8), (w, h * 0.8), (w / 2, h * 0.15)],
               "right": [(w * 0.2, 0), (w * 0.85, h / 2), (w * 0.2, h)]}[pointing]
    picture.fill(polygon(corners), colour)
    return picture


def portrait(side, colour):
    picture = Picture(side, side)
    picture.fill(circle(side / 2, side / 2, side / 2), colour)
    picture.fill(minus(person(side * 0.15, side * 0.12, side * 0.7), minus(rect(0, 0, side, side),
                                                                          circle(side / 2, side / 2, side / 2))),
                 WHITE)
    return picture


def underline(width, height, colour):
    """A line along the bottom, as under the selected title of a row of titles."""
    picture = Picture(width, height)
    picture.fill(rect(0, height - 2, width, 2), colour)
    return picture


def room_band():
    picture = Picture(320, 58)
    picture.fill(rect(0, 0, 320, 58, 8), (40, 44, 52, 255))
    return picture


def level_box(height):
    picture = Picture(9, height)
    picture.fill(rect(0, 0, 9, height, 2), GREEN)
    return picture


def chevron(width, height, colour):
    """A back arrow: an angle pointing left."""
    picture = Picture(width, height)
    line = width * 0.25
    picture.fill(union(segment(width * 0.8, line, width * 0.25, height / 2, line),
                       segment(width * 0.25, height / 2, width * 0.8, height - line, line)), colour)
    return picture


def pictures():
    yield "NavBack", partial(chevron, 12, 21, WHITE)
    yield "NavBackPre", partial(chevron, 12, 21, (200, 200, 200, 255))
    yield "title_bar_back", partial(chevron, 8, 8, WHITE)
    yield "title_bar_add", partial(symbol_only, 8, 8, lambda x, y, s: plus(x - 1, y - 1, s + 2, 1.5), WHITE)
    yield "call_answer_button", partial(button_with, 127, 42, GREEN, handset)
    yield "call_answer_button_on", partial(button_with, 127, 42, GREEN_DOWN, handset)
    laid_down = lambda x, y, s: handset(x, y, s, 0)
    yield "call_refuse_button", partial(button_with, 127, 42, RED, laid_down)
    yield "call_refuse_button_on", partial(button_with, 127, 42, RED_DOWN, laid_down)
    yield "call_hang_up_button", partial(button_with, 272, 42, RED, laid_down)
    yield "call_hang_up_button_on", partial(button_with, 272, 42, RED_DOWN, laid_down)
    for name, symbol in (("dial_icon", keypad), ("mute_icon", lambda x, y, s: microphone(x, y, s, True)),
                         ("handsfree_icon", loudspeaker)):
        yield name, partial(symbol_only, 30, 30, symbol, WHITE)
        yield name + "_on", partial(symbol_only, 30, 30, symbol, GREEN)
    for value, character in enumerate("0123456789*#"):
        yield "keyboard_%02d" % value, partial(call_key, character, KEY)
        yield "keyboard_%02d_on" % value, partial(call_key, character, KEY_DOWN)
    yield "camera_switch", partial(button_with, 70, 35, (90, 90, 90, 255), camera)

    line = 1.6
    toolbar = (("voice_icon", lambda x, y, s: sound_waves(x, y, s, line)),
               ("keyboard_icon", lambda x, y, s: keyboard(x, y, s, line * 0.8)),
               ("facial_expression_icon", lambda x, y, s: face(x, y, s, line)),
               ("add_icon", lambda x, y, s: plus(x, y, s, line)))
    for name, symbol in toolbar:
        yield name, partial(round_icon, symbol, INK)
        yield name + "_on", partial(round_icon, symbol, INK_DOWN)
    yield "input_box", partial(outline, 191, 33, (190, 190, 196, 255), 6)
    yield "input_box_on", partial(outline, 191, 33, BLUE, 6)
    yield "voice_record", partial(plain, 60, 31, (246, 246, 248, 255), (190, 190, 196, 255), 6)
    for level in range(1, 8):
        yield "press_speak_icon_%02d" % level, partial(recording_overlay, 8 - level)
    delete_key = lambda x, y, s: backspace(x + 4, y + 7, s - 8, s * 0.55, 1.6)
    yield "emoji_delete", partial(symbol_only, 40, 30, delete_key, INK)
    yield "emoji_delete_pressed", partial(symbol_only, 40, 30, delete_key, INK_DOWN)
    yield "common_resizable_blue_N", partial(plain, 13, 31, BLUE, BLUE, 4)
    yield "common_resizable_blue_H", partial(plain, 13, 31, BLUE_DOWN, BLUE_DOWN, 4)
    for name in ("bt_zp", "bt_pz", "bt_yyth", "bt_hjzx", "bt_kjhf", "bt_yytx", "bt_cltx"):
        yield name, partial(plain, 50, 50, WHITE, (200, 200, 206, 255), 8)
        yield name + "_on", partial(plain, 50, 50, (230, 230, 234, 255), (200, 200, 206, 255), 8)

    yield "ic_user", partial(symbol_only, 20, 20, person, WHITE)
    yield "ic_phone", partial(symbol_only, 20, 20, handset, WHITE)
    three_dots = lambda x, y, s: union(*[circle(x + s * f, y + s / 2, s * 0.09) for f in (0.2, 0.5, 0.8)])
    yield "title_bar_more", partial(symbol_only, 22, 22, three_dots, WHITE)

    yield "animation_bg", room_band
    for index, height in enumerate((14, 24, 34, 44), start=1):
        yield "animation_box%02d" % index, partial(level_box, height)
    two_people = lambda x, y, s: union(person(x, y + s * 0.1, s * 0.6), person(x + s * 0.4, y + s * 0.1, s * 0.6))
    yield "multivoice_icon", partial(symbol_only, 40, 40, two_people, WHITE)
    yield "mike_icon", partial(button_with, 89, 61, GREEN, microphone, radius=12)
    yield "status01_icon_off", partial(plain, 9, 9, (90, 90, 96, 255), (90, 90, 96, 255), 2)
    yield "status01_icon_on", partial(plain, 9, 9, GREEN, GREEN, 2)

    yield "choose", partial(check_box, 20, False, False)
    yield "choose_on", partial(check_box, 20, True, False)
    yield "check_off", partial(check_box, 22, False, True)
    yield "check_on", partial(check_box, 22, True, True)
    yield "arrow_down", partial(triangle, 12, 12, "down")
    yield "arrow_right", partial(triangle, 12, 12, "right")
    yield "buddy_header_arrow_down", partial(triangle, 12, 12, "down")
    yield "RightItemArrowDown", partial(triangle, 12, 7, "down", WHITE)
    yield "RightItemArrowUp", partial(triangle, 12, 7, "up", WHITE)
    # The rankings' period pointer: a notch of the grey strip under the period
    # switch, rising into the white row under the chosen period.
    yield "IcTriangle", partial(triangle, 14, 7, "up", (245, 245, 245, 255))
    yield "Dot", partial(plain, 7, 7, (200, 200, 206, 255), (200, 200, 206, 255), 3.5)
    yield "DotPre", partial(plain, 7, 7, GREEN, GREEN, 3.5)
    for name in ("ic_huanjiao", "ic_celiang", "ic_yongyao", "ic_qunfa"):
        yield name, partial(plain, 30, 30)
    yield "ic_yuedu", partial(plain, 16, 8)
    yield "search_frame", partial(plain, 320, 44, (242, 242, 242, 255), (242, 242, 242, 255))
    yield "navigation_bar_on", partial(underline, 101, 11, RED)
    yield "group_head", partial(portrait, 45, (120, 190, 150, 255))
    yield "add_contact", partial(plain, 45, 45, WHITE, (200, 200, 206, 255), 4)
    yield "button_white", partial(plain, 11, 19, WHITE, (200, 200, 206, 255), 4)
    yield "IcDrugDefault", partial(plain, 45, 45)
    yield "IcCouponClosePre", partial(plain, 36, 36, (170, 170, 176, 255), (150, 150, 156, 255))


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: make_stand_ins.py IMAGES_FOLDER [NAME...]")
    folder = pathlib.Path(sys.argv[1])
    wanted = set(sys.argv[2:])
    for name, draw in pictures():
        if wanted and name not in wanted:
            continue
        picture = draw()
        for old in (folder / (name + ".png"), folder / (name + "@2x.png")):
            old.unlink(missing_ok=True)
        (folder / (name + "@2x.png")).write_bytes(picture.png())


if __name__ == "__main__":
    main()
