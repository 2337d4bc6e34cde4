#!/usr/bin/env python3
"""Writes the game's built-in sprites as RGBA PNG files (deterministic bytes).

  assets/resources/FinishSprite/Finish.png  a green badge with a white tick
  assets/resources/Sprites/RoundRect.png    a white rounded rectangle (UI panels), whose
                                            corners are its border: drawn unstretched
  assets/resources/Sprites/Circle.png       a white disc
  assets/resources/Sprites/Coin.png         a gold coin

Shapes are drawn as signed-distance functions with 4x4 supersampling for smooth
edges. Run from anywhere: python3 tools/content/make_sprites.py
"""

import math
import os
import struct
import zlib

# The repository root: this file is in tools/content/.
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RES = os.path.join(ROOT, "assets", "resources")
SUB = 4  # supersamples per axis


def write_png(path, width, height, pixel, text=None):
    """pixel(x, y) -> (r, g, b, a) floats 0..1, y = 0 at the top row; text: the
    picture's tEXt entries (keyword -> value), e.g. its "border"."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter: none
        for x in range(width):
            r, g, b, a = pixel(x, y)
            rows += bytes(max(0, min(255, int(round(c * 255)))) for c in (r, g, b, a))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    texts = b"".join(chunk(b"tEXt", key.encode("latin-1") + b"\0" + value.encode("latin-1"))
                     for key, value in sorted((text or {}).items()))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + texts +
           chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def coverage(x, y, inside):
    """Share of the pixel (x, y) for which inside(px, py) holds."""
    hits = 0
    for sy in range(SUB):
        for sx in range(SUB):
            if inside(x + (sx + 0.5) / SUB, y + (sy + 0.5) / SUB):
                hits += 1
    return hits / (SUB * SUB)


def over(dst, src, alpha):
    """Composites colour src (rgb) with coverage alpha over dst (rgba)."""
    r, g, b, a = dst
    out_a = alpha + a * (1 - alpha)
    if out_a == 0:
        return (0, 0, 0, 0)
    mix = [(s * alpha + d * a * (1 - alpha)) / out_a for s, d in zip(src, (r, g, b))]
    return (mix[0], mix[1], mix[2], out_a)


def dist_segment(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - (ax + t * vx), py - (ay + t * vy))


def finish_badge(size=128):
    c = size / 2
    ring = size * 0.47
    disc = size * 0.42
    stroke = size * 0.06
    tick = [(0.30, 0.52), (0.44, 0.66), (0.71, 0.36)]
    tick = [(u * size, v * size) for u, v in tick]

    def pixel(x, y):
        px = (0, 0, 0, 0)
        a = coverage(x, y, lambda u, v: math.hypot(u - c, v - c) <= ring)
        px = over(px, (1, 1, 1), a)
        a = coverage(x, y, lambda u, v: math.hypot(u - c, v - c) <= disc)
        px = over(px, (0.20, 0.70, 0.32), a)

        def on_tick(u, v):
            return min(dist_segment(u, v, *tick[0], *tick[1]),
                       dist_segment(u, v, *tick[1], *tick[2])) <= stroke
        a = coverage(x, y, on_tick)
        return over(px, (1, 1, 1), a)

    write_png(os.path.join(RES, "FinishSprite", "Finish.png"), size, size, pixel)


def round_rect(size=96, radius=32):
    """Its border (left bottom right top, in pixels) is the corners: an image
    draws them at one canvas unit a pixel and stretches only what lies between."""
    def inside(u, v):
        qx = max(abs(u - size / 2) - (size / 2 - radius), 0)
        qy = max(abs(v - size / 2) - (size / 2 - radius), 0)
        return math.hypot(qx, qy) <= radius

    write_png(os.path.join(RES, "Sprites", "RoundRect.png"), size, size,
              lambda x, y: over((0, 0, 0, 0), (1, 1, 1), coverage(x, y, inside)),
              text={"border": "%d %d %d %d" % (radius, radius, radius, radius)})


def circle(size=64):
    c = size / 2
    write_png(os.path.join(RES, "Sprites", "Circle.png"), size, size,
              lambda x, y: over((0, 0, 0, 0), (1, 1, 1),
                                coverage(x, y, lambda u, v: math.hypot(u - c, v - c) <= c)))


def coin(size=64):
    c = size / 2

    def pixel(x, y):
        px = (0, 0, 0, 0)
        px = over(px, (0.80, 0.52, 0.10),
                  coverage(x, y, lambda u, v: math.hypot(u - c, v - c) <= c * 0.96))
        px = over(px, (1.00, 0.80, 0.22),
                  coverage(x, y, lambda u, v: math.hypot(u - c, v - c) <= c * 0.80))
        px = over(px, (0.92, 0.66, 0.14),
                  coverage(x, y, lambda u, v: c * 0.52 <= math.hypot(u - c, v - c) <= c * 0.60))
        # A small highlight towards the upper left.
        return over(px, (1.0, 0.95, 0.70),
                    0.8 * coverage(x, y, lambda u, v: math.hypot(u - c * 0.72, v - c * 0.62)
                                   <= c * 0.14))

    write_png(os.path.join(RES, "Sprites", "Coin.png"), size, size, pixel)


def main():
    finish_badge()
    round_rect()
    circle()
    coin()


if __name__ == "__main__":
    main()
