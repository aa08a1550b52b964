#!/usr/bin/env python3
"""Draws the program icon (a waveform on a rounded tile) as PNGs and a Windows .ico.

Pure Python so it runs anywhere: python3 icons/make_icons.py
"""
import math
import struct
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
SIZES = (32, 128, 256)  # the window's icons and the Windows icon file
DESKTOP_SIZES = (16, 24, 48, 64)  # the rest of the sizes Linux desktops look for
TILE = (24, 28, 38)
BARS = ((64, 210, 196), (246, 178, 72))  # teal to amber, left to right


def coverage(size, x, y):
    """Colour and alpha of the pixel centre (x, y) on a unit design scaled to size."""
    u, v = (x + 0.5) / size, (y + 0.5) / size
    # Rounded tile with a 0.2 corner radius.
    r = 0.2
    dx, dy = max(abs(u - 0.5) - (0.5 - r), 0), max(abs(v - 0.5) - (0.5 - r), 0)
    if math.hypot(dx, dy) > r:
        return None
    # Nine vertical bars whose heights trace a swelling wave.
    bars = 9
    left, right = 0.16, 0.84
    slot = (right - left) / bars
    i = math.floor((u - left) / slot)
    if 0 <= i < bars and (u - left) - i * slot < slot * 0.62:
        height = 0.12 + 0.28 * abs(math.sin(0.9 + i * 0.62)) * (0.55 + 0.45 * math.sin(math.pi * (i + 0.5) / bars))
        if abs(v - 0.5) < height:
            t = i / (bars - 1)
            return tuple(round(a + (b - a) * t) for a, b in zip(*BARS))
    return TILE


def render(size, samples=4):
    rows = []
    for y in range(size):
        row = bytearray([0])  # PNG filter: none
        for x in range(size):
            acc = [0, 0, 0]
            alpha = 0
            for sy in range(samples):
                for sx in range(samples):
                    c = coverage(size * samples, x * samples + sx, y * samples + sy)
                    if c:
                        alpha += 1
                        acc = [a + b for a, b in zip(acc, c)]
            n = samples * samples
            colour = [round(a / alpha) if alpha else 0 for a in acc]
            row += bytes(colour + [round(255 * alpha / n)])
        rows.append(bytes(row))
    return png(size, b"".join(rows))


def png(size, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def ico(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def main():
    images = []
    for size in SIZES:
        data = render(size)
        (HERE / f"wavelorn-{size}.png").write_bytes(data)
        images.append((size, data))
    (HERE / "wavelorn.ico").write_bytes(ico(images))
    for size in DESKTOP_SIZES:
        (HERE / "desktop" / f"wavelorn-{size}.png").write_bytes(render(size))


if __name__ == "__main__":
    main()
