#!/usr/bin/env python3
"""Writes the code scanner's sample frames: grey PNG pictures of device
numbers of the sandbox, one per symbology, as the stand-in camera plays them.

The symbols come from zint (Debian package "zint"), read module by module
from its --dump output and drawn here, so the frames are the same on every
machine. Run it again after changing the list below:

    tools/codes/make_sample_frames.py resources/bundle/scan-samples bench/devices
"""

import pathlib
import struct
import subprocess
import sys
import zlib

BACKGROUND = 205
INK = 25
PAPER = 250

# (file name, zint symbology, data, place) -- place is "centre" or "left".
SAMPLES = [
    ("qr-4270000001.png", "QRCODE", "4270000001", "centre"),
    ("ean13-4270000000010.png", "EANX", "427000000001", "centre"),
    ("ean8-42700050.png", "EANX", "4270005", "centre"),
    ("code128-08600000000001.png", "CODE128", "08600000000001", "centre"),
    ("code39-2005300002.png", "CODE39", "2005300002", "centre"),
    ("code93-4270000002.png", "CODE93", "4270000002", "centre"),
    ("pdf417-4270000002.png", "PDF417", "4270000002", "centre"),
    ("outside-code128-08600000000002.png", "CODE128", "08600000000002", "left"),
]


def modules(symbology, data):
    """The symbol's rows of modules (True for ink)."""
    dump = subprocess.run(["zint", "--barcode=" + symbology, "--data=" + data, "--dump"],
                          check=True, capture_output=True, text=True).stdout
    rows = []
    for line in dump.splitlines():
        bits = []
        for digit in line.replace(" ", ""):
            value = int(digit, 16)
            bits.extend(bool(value >> (3 - i) & 1) for i in range(4))
        while bits and not bits[-1]:
            bits.pop()
        rows.append(bits)
    width = max(len(row) for row in rows)
    return [row + [False] * (width - len(row)) for row in rows]


def draw(frame, width, rows, centre_x, centre_y, scale, row_height):
    quiet = 10 * scale
    symbol_width = len(rows[0]) * scale
    symbol_height = len(rows) * row_height
    left = centre_x - symbol_width // 2
    top = centre_y - symbol_height // 2
    for y in range(top - quiet, top + symbol_height + quiet):
        for x in range(left - quiet, left + symbol_width + quiet):
            frame[y * width + x] = PAPER
    for r, row in enumerate(rows):
        for c, ink in enumerate(row):
            if not ink:
                continue
            for y in range(top + r * row_height, top + (r + 1) * row_height):
                start = y * width + left + c * scale
                frame[start:start + scale] = bytes([INK]) * scale


def frame_with(rows, width, height, place):
    frame = bytearray([BACKGROUND]) * (width * height)
    two_dimensional = len(rows) > 1
    scale = 3
    while len(rows[0]) * scale > width * 0.4 and scale > 1:
        scale -= 1
    row_height = scale * (3 if len(rows) > 8 and len(rows[0]) > 3 * len(rows) else 1) if two_dimensional else 40 * scale
    centre_x = width // 2 if place == "centre" else width // 6
    draw(frame, width, rows, centre_x, height // 2, scale, row_height)
    return frame


def write_png(path, frame, width, height):
    raw = b"".join(b"\x00" + bytes(frame[y * width:(y + 1) * width]) for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.write_bytes(png)


def main():
    samples = pathlib.Path(sys.argv[1])
    bench = pathlib.Path(sys.argv[2])
    samples.mkdir(parents=True, exist_ok=True)
    bench.mkdir(parents=True, exist_ok=True)
    for name, symbology, data, place in SAMPLES:
        write_png(samples / name, frame_with(modules(symbology, data), 1280, 720, place), 1280, 720)
    write_png(bench / "code128-640x480.png", frame_with(modules("CODE128", "08600000000001"), 640, 480, "centre"),
              640, 480)


if __name__ == "__main__":
    main()
