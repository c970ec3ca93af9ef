#!/usr/bin/python3
"""Reads the 80 x 25 text screen back from a screenshot of the window and compares it,
cell by cell, with the text expected there.

Usage: text_cells.py SHOT.png X Y WIDTH HEIGHT FONT.psf[.gz] EXPECTED.txt
X Y WIDTH HEIGHT: the window on the screenshot. EXPECTED.txt: up to 25 lines of up to 80
characters (shorter ones end in blanks). The font is read here, independently of the
program: PSF 1 with its Unicode table. Each cell is sampled where the 720 x 400 screen's
pixel centres land in the 4:3 picture and matched with the nearest glyph of the printable
ASCII characters. Exit 0 when every cell shows its expected character; else each wrong row
is printed with what was seen."""
import gzip
import sys

from PIL import Image

COLUMNS, ROWS, CELL_W, CELL_H = 80, 25, 9, 16


def read_font(path):
    data = open(path, "rb").read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    if data[:2] != b"\x36\x04":
        sys.exit("text_cells.py: only PSF 1 fonts are read here")
    count = 512 if data[2] & 1 else 256
    height = data[3]
    table = 4 + count * height
    glyph_of = {}
    at, glyph = table, 0
    while at + 1 < len(data) and glyph < count:
        code = data[at] | data[at + 1] << 8
        at += 2
        if code == 0xFFFF:
            glyph += 1
        elif code < 0xFFFE:
            glyph_of.setdefault(code, glyph)
    bitmaps = {}
    for char in range(0x20, 0x7F):
        g = glyph_of.get(char)
        if g is None:
            continue
        rows = data[4 + g * height: 4 + (g + 1) * height]
        bits = 0
        for row in rows:
            bits = bits << 8 | row
        bitmaps[chr(char)] = bits << 8 * (16 - height)
    return bitmaps


def fit(width, height):
    if width * 3 > height * 4:
        w, h = height * 4 // 3, height
    else:
        w, h = width, width * 3 // 4
    return (width - w) // 2, (height - h) // 2, w, h


def nearest_output(source_index, source_size, picture_size):
    # The output pixel whose sampling position lies nearest the source pixel's centre.
    return min(range(picture_size),
               key=lambda i: abs((i + 0.5) * source_size / picture_size - (source_index + 0.5)))


def main():
    shot, x, y, width, height, font_path, expected_path = sys.argv[1:8]
    x, y, width, height = int(x), int(y), int(width), int(height)
    bitmaps = read_font(font_path)
    image = Image.open(shot).convert("L")
    pixels = image.load()
    px, py, pw, ph = fit(width, height)
    xs = [x + px + nearest_output(i, COLUMNS * CELL_W, pw) for i in range(COLUMNS * CELL_W)]
    ys = [y + py + nearest_output(i, ROWS * CELL_H, ph) for i in range(ROWS * CELL_H)]
    expected = open(expected_path, encoding="latin-1").read().split("\n")[:ROWS]
    expected = [line.ljust(COLUMNS)[:COLUMNS] for line in expected]
    expected += [" " * COLUMNS] * (ROWS - len(expected))
    wrong = 0
    for row in range(ROWS):
        seen = []
        for column in range(COLUMNS):
            bits = 0
            for gy in range(CELL_H):
                for gx in range(8):
                    on = pixels[xs[column * CELL_W + gx], ys[row * CELL_H + gy]] > 85
                    bits = bits << 1 | on
            seen.append(min(bitmaps, key=lambda c: bin(bitmaps[c] ^ bits).count("1")))
        line = "".join(seen)
        if line != expected[row]:
            wrong += 1
            print(f"row {row + 1}: expected {expected[row].rstrip()!r}")
            print(f"row {row + 1}: seen     {line.rstrip()!r}")
    sys.exit(1 if wrong else 0)


main()
