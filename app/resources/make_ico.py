#!/usr/bin/env python3
"""Writes the program's icons from the two XPM pictures beside this script: quorvel.ico for
Windows, and PNG pictures at 48, 64 and 128 pixels for Linux desktops (the 32-pixel picture
enlarged pixel by pixel, as pixel art keeps its crisp edges that way).

Each picture becomes a 24-bit icon entry (Windows keeps the colour bitmap bottom-up, with a 1-bit
mask in which the XPM's "None" pixels are transparent). Run it after changing either picture:
    python3 app/resources/make_ico.py
"""
import pathlib
import re
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent


def read_xpm(path):
    rows = re.findall(r'"([^"]*)"', path.read_text())
    width, height, colours, per_pixel = map(int, rows[0].split()[:4])
    palette = {}
    for line in rows[1:1 + colours]:
        key, value = line[:per_pixel], line[per_pixel:].split()[-1]
        palette[key] = None if value.lower() == "none" else tuple(
            int(value[i:i + 2], 16) for i in (1, 3, 5))
    pixels = [[palette[row[x * per_pixel:(x + 1) * per_pixel]] for x in range(width)]
              for row in rows[1 + colours:1 + colours + height]]
    return width, height, pixels


def entry_image(width, height, pixels):
    colour_stride = (width * 3 + 3) & ~3
    mask_stride = ((width + 31) // 32) * 4
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 24, 0,
                         (colour_stride + mask_stride) * height, 0, 0, 0, 0)
    colour, mask = bytearray(), bytearray()
    for row in reversed(pixels):
        line = bytearray()
        bits = bytearray(mask_stride)
        for x, pixel in enumerate(row):
            red, green, blue = pixel or (0, 0, 0)
            line += bytes((blue, green, red))
            if pixel is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        colour += line + bytes(colour_stride - len(line))
        mask += bits
    return header + colour + mask


def png(width, height, pixels, size):
    rows = b""
    for y in range(size):
        row = bytearray(b"\0")  # no filter
        for x in range(size):
            pixel = pixels[y * height // size][x * width // size]
            row += bytes((*pixel, 255)) if pixel else bytes(4)
        rows += row

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def main():
    pictures = [read_xpm(HERE / name) for name in ("quorvel_icon_32.xpm", "quorvel_icon_16.xpm")]
    images = [entry_image(*picture) for picture in pictures]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (width, height, _), image in zip(pictures, images):
        out += struct.pack("<BBBBHHII", width, height, 0, 0, 1, 24, len(image), offset)
        offset += len(image)
    for image in images:
        out += image
    (HERE / "quorvel.ico").write_bytes(out)
    for size in (48, 64, 128):
        (HERE / f"quorvel_icon_{size}.png").write_bytes(png(*pictures[0], size))


if __name__ == "__main__":
    main()
