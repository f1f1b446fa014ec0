#!/usr/bin/env python3
"""Writes the HEIC, AVIF and JPEG XL fixtures in tests/fixtures/ from small PNGs made here.

Needs heif-enc (libheif-examples), avifenc (libavif-bin) and cjxl (libjxl-tools):
    apt-get install libheif-examples libavif-bin libjxl-tools
    python3 tools/make_heif_fixtures.py
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "tests", "fixtures")

RED, BLUE, GREEN, YELLOW = (255, 0, 0), (0, 0, 255), (0, 255, 0), (255, 255, 0)


def chunk(kind, body):
    data = kind + body
    return struct.pack(">I", len(body)) + data + struct.pack(">I", zlib.crc32(data))


def png(path, width, height, pixel, channels=3, depth=8, icc=None):
    """pixel(x, y) gives a tuple of channel values at the depth."""
    colour_type = {3: 2, 4: 6}[channels]
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            for value in pixel(x, y):
                rows += struct.pack(">H", value) if depth == 16 else bytes([value])
    head = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head)
    if icc:
        out += chunk(b"iCCP", b"swapped\0\0" + zlib.compress(icc))
    out += chunk(b"IDAT", zlib.compress(bytes(rows))) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(out)


def read_png(path):
    """(width, height, channels, depth, rows of samples) of a non-interlaced RGB(A) PNG."""
    with open(path, "rb") as f:
        data = f.read()
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour_type = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
    channels = {2: 3, 6: 4}[colour_type]
    step = channels * depth // 8
    stride = width * step
    raw, rows, prev = zlib.decompress(idat), [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - step] if x >= step else 0
            b, c = prev[x], prev[x - step] if x >= step else 0
            p = a + b - c
            guess = [0, a, b, (a + b) // 2,
                     a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else
                     b if abs(p - b) <= abs(p - c) else c][kind]
            line[x] = (line[x] + guess) & 255
        rows.append(line)
        prev = line
    if depth == 16:
        rows = [[(r[i] << 8) | r[i + 1] for i in range(0, stride, 2)] for r in rows]
    else:
        rows = [list(r) for r in rows]
    return width, height, channels, depth, rows


def to_8bit_png(source, target):
    width, height, channels, depth, rows = read_png(source)
    scale = 257 if depth == 16 else 1
    png(target, width, height,
        lambda x, y: tuple(round(v / scale) for v in rows[y][x * channels:(x + 1) * channels]),
        channels=channels)


def quadrant(x, y, width, height):
    return [[RED, BLUE], [GREEN, YELLOW]][y * 2 // height][x * 2 // width]


def s15(v):
    return struct.pack(">i", round(v * 65536))


def swapped_icc():
    """A display profile with sRGB's red and green colorants swapped: stored red is green."""
    tags = [
        (b"wtpt", b"XYZ \0\0\0\0" + s15(0.9642) + s15(1.0) + s15(0.8249)),
        (b"rXYZ", b"XYZ \0\0\0\0" + s15(0.3851) + s15(0.7169) + s15(0.0971)),
        (b"gXYZ", b"XYZ \0\0\0\0" + s15(0.4360) + s15(0.2225) + s15(0.0139)),
        (b"bXYZ", b"XYZ \0\0\0\0" + s15(0.1431) + s15(0.0606) + s15(0.7139)),
        (b"rTRC", b"curv\0\0\0\0\0\0\0\x01\x02\x33\0\0"),
        (b"gTRC", b"curv\0\0\0\0\0\0\0\x01\x02\x33\0\0"),
        (b"bTRC", b"curv\0\0\0\0\0\0\0\x01\x02\x33\0\0"),
        (b"cprt", b"text\0\0\0\0Public domain\0\0\0"),
        (b"desc", b"desc\0\0\0\0" + struct.pack(">I", 8) + b"swapped\0" + bytes(4 + 4 + 2 + 1 + 67)),
    ]
    offset = 128 + 4 + 12 * len(tags)
    table, data = b"", b""
    for sig, body in tags:
        while len(body) % 4:
            body += b"\0"
        table += sig + struct.pack(">II", offset + len(data), len(body))
        data += body
    size = offset + len(data)
    header = (struct.pack(">I", size) + b"\0\0\0\0" + b"\x02\x10\0\0" + b"mntrRGB XYZ " +
              bytes(12) + b"acsp" + bytes(24) + struct.pack(">I", 0) +
              s15(0.9642) + s15(1.0) + s15(0.8249) + bytes(48))
    assert len(header) == 128
    return header + struct.pack(">I", len(tags)) + table + data


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    tmp = tempfile.mkdtemp()
    src = lambda name: os.path.join(tmp, name)
    out = lambda name: os.path.join(FIXTURES, name)

    png(src("quadrants.png"), 64, 32, lambda x, y: quadrant(x, y, 64, 32))
    png(src("square.png"), 128, 64, lambda x, y: quadrant(x, y, 128, 64))
    # Left half opaque red, right half clear, a half-transparent blue band across the middle.
    png(src("alpha.png"), 64, 64,
        lambda x, y: (0, 0, 255, 128) if 24 <= y < 40 else ((255, 0, 0, 255) if x < 32 else (0, 0, 0, 0)),
        channels=4)
    # 16 bits a sample: the encoders keep 10 or 12 of them.
    png(src("deep.png"), 64, 64, lambda x, y: (0x8000, 0x4000, 0xC000), depth=16)
    png(src("icc.png"), 64, 64, lambda x, y: RED, icc=swapped_icc())
    png(src("flat.png"), 64, 64, lambda x, y: (200, 100, 50))
    png(src("red.png"), 32, 32, lambda x, y: RED)
    png(src("blue.png"), 32, 32, lambda x, y: BLUE)

    heic = ["heif-enc", "-q", "95", "-p", "chroma=444"]
    run(*heic, src("quadrants.png"), "-o", out("quadrants.heic"))
    run(*heic, src("alpha.png"), "-o", out("alpha.heic"))
    run(*heic, "-b", "10", src("deep.png"), "-o", out("deep10.heic"))
    run(*heic, src("icc.png"), "-o", out("icc.heic"))

    avif = ["avifenc", "--min", "0", "--max", "4", "--minalpha", "0", "--maxalpha", "0", "-y", "444", "-s", "8"]
    run(*avif, src("quadrants.png"), out("quadrants.avif"))
    # Stored turned a quarter left of upright and mirrored: shown as the quadrants turned right.
    run(*avif, "--irot", "1", "--imir", "1", src("quadrants.png"), out("rotated.avif"))
    run(*avif, "--grid", "2x1", src("square.png"), out("grid.avif"))
    run(*avif, src("alpha.png"), out("alpha.avif"))
    run(*avif, "-d", "12", src("deep.png"), out("deep12.avif"))
    # Display P3 primaries, sRGB curve, BT.601 matrix, in the nclx box.
    run(*avif, "--cicp", "12/13/6", src("flat.png"), out("p3.avif"))
    # Two frames, red then blue, with the first as the primary still image.
    run(*avif, src("red.png"), src("blue.png"), out("sequence.avif"))

    run("cjxl", "-d", "0", src("quadrants.png"), out("quadrants.jxl"))
    run("cjxl", os.path.join(FIXTURES, "rotated.jpg"), out("rotated.jxl"))
    run("cjxl", "-d", "0", src("alpha.png"), out("alpha.jxl"))
    run("cjxl", "-d", "0", src("icc.png"), out("icc.jxl"))
    run("cjxl", "-d", "1", src("quadrants.png"), out("lossy.jxl"))
    run("cjxl", "-d", "0", os.path.join(FIXTURES, "animated.gif"), out("animated.jxl"))

    # What the reference decoders draw from the lossy ones, as PNG.
    for name in ["quadrants.heic", "alpha.heic", "deep10.heic", "rotated.avif", "grid.avif",
                 "alpha.avif", "deep12.avif"]:
        stem, kind = name.split(".")
        decoded = src(f"{stem}_{kind}.png")
        run("heif-convert", out(name), decoded)
        # heif-convert keeps 16 bits for the deep ones; 8 bits are what the program shows.
        to_8bit_png(decoded, out(f"{stem}_{kind}.png"))
    run("djxl", out("lossy.jxl"), out("lossy_jxl.png"), "--bits_per_sample=8")


if __name__ == "__main__":
    sys.exit(main())
