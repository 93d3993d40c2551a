#!/usr/bin/env python3
"""Draws the design view's own cursors (32 x 32 PNG, black strokes with a white halo).

    python3 scripts/draw-cursors.py view/ui/cursors
"""
import math
import struct
import sys
import zlib

SIZE = 32


def png(pixels):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


class Canvas:
    def __init__(self):
        self.px = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]
        self.strokes = []

    def line(self, x0, y0, x1, y1):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        self.strokes += [(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps) for i in range(steps + 1)]

    def poly(self, points, closed=False):
        pts = points + ([points[0]] if closed else [])
        for a, b in zip(pts, pts[1:]):
            self.line(*a, *b)

    def arc(self, cx, cy, r, start, end):
        n = 48
        pts = [(cx + r * math.cos(math.radians(start + (end - start) * i / n)),
                cy + r * math.sin(math.radians(start + (end - start) * i / n))) for i in range(n + 1)]
        self.poly(pts)

    def arrow(self, x, y, angle):
        for side in (150, -150):
            a = math.radians(angle + side)
            self.line(x, y, x + 5 * math.cos(a), y + 5 * math.sin(a))

    def render(self):
        for halo, colour in ((1, (255, 255, 255, 255)), (0, (0, 0, 0, 255))):
            for x, y in self.strokes:
                for dx in range(-halo, halo + 1):
                    for dy in range(-halo, halo + 1):
                        ix, iy = int(round(x)) + dx, int(round(y)) + dy
                        if 0 <= ix < SIZE and 0 <= iy < SIZE:
                            self.px[iy][ix] = colour
        return png(self.px)


def four_way(c, cx, cy, reach):
    c.line(cx - reach, cy, cx + reach, cy)
    c.line(cx, cy - reach, cx, cy + reach)
    c.arrow(cx + reach, cy, 0)
    c.arrow(cx - reach, cy, 180)
    c.arrow(cx, cy + reach, 90)
    c.arrow(cx, cy - reach, 270)


def move_picture():  # 1713: pan the picture inside its frame
    c = Canvas()
    c.poly([(4, 4), (27, 4), (27, 27), (4, 27)], closed=True)
    c.poly([(7, 24), (12, 17), (16, 21), (20, 15), (24, 24)])
    four_way(c, 16, 16, 7)
    return c


def rotate():  # 1714: turn the object
    c = Canvas()
    c.arc(16, 16, 10, 200, 500)
    c.arrow(16 + 10 * math.cos(math.radians(500)), 16 + 10 * math.sin(math.radians(500)), 500 + 90)
    c.line(15, 16, 17, 16)
    return c


def corner_radius():  # 1715: round the corners
    c = Canvas()
    c.poly([(6, 26), (6, 16)])
    c.arc(16, 16, 10, 180, 270)
    c.poly([(16, 6), (26, 6)])
    c.line(10, 10, 20, 20)
    c.arrow(20, 20, 45)
    c.arrow(10, 10, 225)
    return c


def move_in_frame():  # 1716: move the content within the frame
    c = Canvas()
    for x in range(3, 28, 4):
        c.line(x, 3, x + 2, 3)
        c.line(x, 28, x + 2, 28)
    for y in range(3, 28, 4):
        c.line(3, y, 3, y + 2)
        c.line(28, y, 28, y + 2)
    c.line(10, 16, 22, 16)
    c.arrow(22, 16, 0)
    c.arrow(10, 16, 180)
    return c


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for number, make in ((1713, move_picture), (1714, rotate), (1715, corner_radius), (1716, move_in_frame)):
        with open(f"{folder}/{number}.png", "wb") as out:
            out.write(make().render())
