#!/usr/bin/env python3
"""Draws the program's own bundle pictures into data/pictures.

Writes the lock toggles, the batch renamer's message icons (32 and 16 pixels)
with their masks, the preferences list's row background, the folder window's
buttons, the about artwork, the program's icon and the sample picture, under the exact file names
the program asks for (" PicLock.png" and " PicUnLock.png" begin with a space;
"kavio5about" and "PicAbout" have no extension but are PNG files).

A mask is a grey picture of the same size: black opaque, white transparent.
Only the standard library is used; every shape is antialiased by sampling
each pixel 4 x 4 times. The output is the same on every run.

Usage: gen-bundle-pictures.py [output folder]   (default: data/pictures)
"""
import importlib.util
import math
import os
import struct
import sys
import zlib

SS = 4  # samples per pixel side

# The theme pictures' shapes serve here too.
_spec = importlib.util.spec_from_file_location(
    "make_themes", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "themes", "make-themes.py"))
_themes = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_themes)
rounded = _themes.rounded_rect
union = _themes.union


def segment(x0, y0, x1, y1, width):
    return _themes.segment(x0, y0, x1, y1, width / 2)


def write_png(path, width, height, pixels, alpha=True):
    """pixels: rows of (r, g, b, a) tuples, 0..255."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw.extend((r, g, b, a) if alpha else (r, g, b))
    colour_type = 6 if alpha else 2

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(png)
    os.replace(tmp, path)


# --- shapes: each answers whether a point (in pixel units) lies inside.

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= width / 2


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def scaled(shape, factor):
    return lambda x, y: shape(x / factor, y / factor)


# --- painting

def blank(w, h, colour=(0, 0, 0, 0)):
    return [[colour for _ in range(w)] for _ in range(h)]


def coverage(shape, px, py):
    hits = 0
    for sy in range(SS):
        for sx in range(SS):
            if shape(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS):
                hits += 1
    return hits / (SS * SS)


def over(dst, src, cover):
    """src colour (r, g, b, a) over dst with extra coverage."""
    sa = src[3] / 255 * cover
    da = dst[3] / 255
    oa = sa + da * (1 - sa)
    if oa <= 0:
        return (0, 0, 0, 0)
    rgb = tuple(round((src[i] * sa + dst[i] * da * (1 - sa)) / oa) for i in range(3))
    return rgb + (round(oa * 255),)


def paint(img, shape, colour):
    for y, row in enumerate(img):
        for x in range(len(row)):
            c = coverage(shape, x, y)
            if c > 0:
                row[x] = over(row[x], colour, c)


def paint_gradient(img, shape, top, bottom):
    h = len(img)
    for y, row in enumerate(img):
        t = y / max(1, h - 1)
        colour = tuple(round(top[i] + (bottom[i] - top[i]) * t) for i in range(4))
        for x in range(len(row)):
            c = coverage(shape, x, y)
            if c > 0:
                row[x] = over(row[x], colour, c)


def opaque_on_white(img):
    """The picture as the program sees it with its mask taken away: every
    pixel composited on white."""
    return [[over((255, 255, 255, 255), p, 1.0) for p in row] for row in img]


def mask_of(img):
    """Black where the picture is opaque, white where transparent."""
    return [[(255 - p[3],) * 3 + (255,) for p in row] for row in img]


# --- the pictures

WHITE = (255, 255, 255, 255)
INK = (40, 44, 52, 255)


def message_icon(kind, size):
    """The renamer's message icons on a 32-unit design, drawn at `size`."""
    f = size / 32
    img = blank(size, size)
    if kind == "info":
        paint_gradient(img, scaled(circle(16, 16, 14.5), f), (86, 156, 236, 255), (32, 96, 200, 255))
        paint(img, scaled(union(circle(16, 9.5, 2.3), rounded(14, 13.5, 18, 25, 1.2)), f), WHITE)
    elif kind == "warn":
        paint_gradient(img, scaled(polygon([(16, 2), (30.5, 28.5), (1.5, 28.5)]), f),
                       (255, 214, 64, 255), (236, 160, 20, 255))
        paint(img, scaled(union(rounded(14.3, 10, 17.7, 20.5, 1.2), circle(16, 24.3, 2.0)), f), INK)
    elif kind == "stop":
        s = 6.5
        octagon = [(16 - s, 2), (16 + s, 2), (30, 16 - s), (30, 16 + s),
                   (16 + s, 30), (16 - s, 30), (2, 16 + s), (2, 16 - s)]
        paint_gradient(img, scaled(polygon(octagon), f), (238, 84, 72, 255), (188, 32, 28, 255))
        paint(img, scaled(union(segment(10.5, 10.5, 21.5, 21.5, 3.6), segment(21.5, 10.5, 10.5, 21.5, 3.6)), f),
              WHITE)
    else:  # ok
        paint_gradient(img, scaled(circle(16, 16, 14.5), f), (104, 204, 104, 255), (40, 150, 56, 255))
        paint(img, scaled(union(segment(9, 16.5, 14, 21.5, 3.6), segment(14, 21.5, 23.5, 10.5, 3.6)), f), WHITE)
    return img


def lock(closed):
    img = blank(20, 20)
    body = rounded(4, 9, 16, 18.5, 1.8)
    if closed:
        shackle = minus(ring(10, 8.5, 4.2, 2.0), rect(0, 8.6, 20, 20))
        legs = union(rect(4.8, 8.0, 6.8, 10), rect(13.2, 8.0, 15.2, 10))
    else:
        shackle = minus(ring(14, 5.5, 4.2, 2.0), rect(0, 5.6, 20, 20))
        legs = rect(16.2, 5.0, 18.2, 10)
    paint(img, union(shackle, legs), (110, 116, 126, 255))
    paint_gradient(img, body, (236, 188, 72, 255), (196, 140, 36, 255))
    paint(img, circle(10, 13, 1.5), INK)
    paint(img, rect(9.4, 13, 10.6, 16.2), INK)
    return img


def button(glyph, down=False):
    size = 24
    img = blank(size, size)
    frame = rounded(1, 1, 23, 23, 4)
    top, bottom = ((196, 204, 216, 255), (160, 170, 186, 255)) if down else ((252, 252, 252, 255),
                                                                             (222, 226, 232, 255))
    paint(img, frame, (120, 128, 140, 255))
    paint_gradient(img, rounded(2, 2, 22, 22, 3.2), top, bottom)
    paint(img, glyph, INK)
    return img


def arrow(direction):
    if direction == "back":
        return union(polygon([(6, 12), (12.5, 5.5), (12.5, 18.5)]), rect(11, 10, 18, 14))
    if direction == "forward":
        return union(polygon([(18, 12), (11.5, 5.5), (11.5, 18.5)]), rect(6, 10, 13, 14))
    return union(polygon([(12, 5.5), (5.5, 12), (18.5, 12)]), rect(10, 10.5, 14, 18.5))


def single_glyph():
    return union(minus(rect(6, 6, 18, 18), rect(7.5, 7.5, 16.5, 16.5)),
                 polygon([(8, 16), (11, 11), (13, 14), (14.5, 12.5), (16, 16)]))


def multi_glyph():
    cells = [rect(5.5 + 5 * i, 5.5 + 5 * j, 8.5 + 5 * i, 8.5 + 5 * j) for i in range(3) for j in range(3)]
    return union(*cells)


def row_background():
    img = blank(4, 20)
    paint_gradient(img, rect(0, 0, 4, 20), (112, 160, 228, 255), (56, 108, 200, 255))
    paint(img, rect(0, 0, 4, 1), (92, 140, 212, 255))
    return img


def landscape(w, h, title):
    """A small landscape: sky, sun, hills and water; the about artwork adds a
    band where the window writes its texts."""
    img = blank(w, h)
    paint_gradient(img, rect(0, 0, w, h * 0.62), (64, 132, 216, 255), (196, 224, 248, 255))
    paint(img, circle(w * 0.76, h * 0.24, h * 0.1), (255, 224, 120, 255))
    paint(img, circle(w * 0.76, h * 0.24, h * 0.07), (255, 246, 200, 255))
    hill = polygon([(0, h * 0.62), (w * 0.22, h * 0.36), (w * 0.42, h * 0.62)])
    hill2 = polygon([(w * 0.28, h * 0.62), (w * 0.55, h * 0.3), (w * 0.86, h * 0.62)])
    paint(img, hill, (86, 128, 96, 255))
    paint(img, hill2, (62, 108, 80, 255))
    paint(img, polygon([(w * 0.55, h * 0.3), (w * 0.5, h * 0.38), (w * 0.6, h * 0.38)]), (244, 248, 252, 255))
    paint_gradient(img, rect(0, h * 0.62, w, h), (52, 96, 160, 255), (24, 52, 104, 255))
    # A boat on the water.
    paint(img, polygon([(w * 0.3, h * 0.72), (w * 0.44, h * 0.72), (w * 0.41, h * 0.76), (w * 0.33, h * 0.76)]),
          (120, 72, 40, 255))
    paint(img, polygon([(w * 0.37, h * 0.52), (w * 0.37, h * 0.71), (w * 0.43, h * 0.71)]), (250, 250, 244, 255))
    if title:
        paint(img, rect(0, h * 0.8, w, h), (16, 24, 40, 200))
    return opaque_on_white(img)


def about_artwork(w, h, band):
    """The about box: a card with rounded corners (transparent outside), a
    small landscape across its top and pale paper below it, where the window
    writes its texts in dark brown."""
    top = landscape(w, band, False)
    img = blank(w, h)
    card = rounded(0, 0, w, h, 14)
    inner = rounded(1, 1, w - 1, h - 1, 13)
    for y in range(h):
        t = max(0, y - band) / max(1, h - band - 1)
        paper = tuple(round(a + (b - a) * t) for a, b in zip((252, 249, 241, 255), (241, 232, 214, 255)))
        edge = (178, 150, 118, 255)
        for x in range(w):
            c = coverage(card, x, y)
            if c <= 0:
                continue
            colour = top[y][x] if y < band else paper
            if band <= y < band + 2:
                colour = edge
            if coverage(inner, x, y) < 1:
                colour = edge
            img[y][x] = colour[:3] + (round(255 * c),)
    return img


def app_icon(s):
    """The program's own icon: a small landscape on a rounded square, the
    corners transparent."""
    img = blank(s, s)
    card = rounded(s * 0.04, s * 0.04, s * 0.96, s * 0.96, s * 0.18)

    def within(shape):
        return lambda x, y: card(x, y) and shape(x, y)

    paint_gradient(img, within(rect(0, 0, s, s * 0.64)), (64, 132, 216, 255), (196, 224, 248, 255))
    paint(img, within(circle(s * 0.7, s * 0.3, s * 0.11)), (255, 224, 120, 255))
    paint(img, within(polygon([(0, s * 0.66), (s * 0.3, s * 0.34), (s * 0.6, s * 0.66)])), (86, 128, 96, 255))
    paint(img, within(polygon([(s * 0.35, s * 0.66), (s * 0.66, s * 0.4), (s, s * 0.66)])), (62, 108, 80, 255))
    paint_gradient(img, within(rect(0, s * 0.64, s, s)), (52, 96, 160, 255), (24, 52, 104, 255))
    return img


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "pictures")
    os.makedirs(out, exist_ok=True)

    def save(name, img, alpha=True):
        write_png(os.path.join(out, name), len(img[0]), len(img), img, alpha)

    save(" PicLock.png", lock(True))
    save(" PicUnLock.png", lock(False))

    # Masked icons: the picture opaque on white, the transparency in its mask.
    icons = [
        ("info", 32, "RenamerUI_ImgInfo.png", "RenamerUI_ImgInfoMask.png"),
        ("warn", 32, "warn.png", "warn_mask.png"),
        ("stop", 32, "stop.png", "stop_mask.png"),
        ("ok", 32, "ok.png", "ok_mask.png"),
        ("info", 16, "RenamerUI_ImgInfo16.png", "RenamerUI_ImgInfo16Mask.png"),
        ("warn", 16, "RenamerUI_ImgWarn16.png", "RenamerUI_ImgWarn16Mask.png"),
        ("stop", 16, "RenamerUI_ImgStop16.png", "RenamerUI_ImgStop16Mask.png"),
        ("ok", 16, "RenamerUI_ImgOK16.png", "RenamerUI_ImgOK16Mask.png"),
    ]
    for kind, size, picture, mask in icons:
        img = message_icon(kind, size)
        save(picture, opaque_on_white(img), alpha=False)
        save(mask, mask_of(img), alpha=False)

    save("PicLBRowImg.png", row_background(), alpha=False)
    save("PicButtonBack.png", button(arrow("back")))
    save("PicButtonPrev.png", button(arrow("forward")))
    save("PicButtonUp.png", button(arrow("up")))
    save("PicButtonSingle.png", button(single_glyph()))
    save("PicButtonSingle2.png", button(single_glyph(), down=True))
    save("PicButtonMulti.png", button(multi_glyph()))
    save("PicButtonMulti2.png", button(multi_glyph(), down=True))
    save("kavio5about", about_artwork(524, 506, 118))
    save("PicAbout", landscape(320, 240, False), alpha=False)
    save("KavioAppIcon.png", app_icon(128))


if __name__ == "__main__":
    main()
