#!/usr/bin/env python3
"""Writes the shipped themes "default" and "DarkMode": their style documents,
pattern and frame folders and the small pictures in them. Only the standard
library is used; run it from anywhere and commit what it writes:

    python3 data/themes/make-themes.py

Every picture is drawn here from a handful of shapes (lines, gradients,
rounded rectangles, strokes), supersampled 4 x 4 for smooth edges.
"""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SS = 4  # supersampling per axis


# --- PNG output -------------------------------------------------------------

def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, width, height, rows, grey=False):
    """rows: height lists of width pixels; (r, g, b) tuples, or ints when grey."""
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for p in row:
            if grey:
                raw.append(p)
            else:
                raw.extend(p)
    header = struct.pack(">IIBBBBB", width, height, 8, 0 if grey else 2, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + \
        _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


# --- colours and shapes -----------------------------------------------------

def rgb(text):
    text = text.lstrip("&c")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def hexc(c):
    return "&c%02X%02X%02X" % c


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def coverage(width, height, inside):
    """Per-pixel share (0..1) of the 4 x 4 subsamples for which inside(x, y) holds."""
    out = []
    for y in range(height):
        row = []
        for x in range(width):
            n = 0
            for sy in range(SS):
                for sx in range(SS):
                    if inside(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS):
                        n += 1
            row.append(n / (SS * SS))
        out.append(row)
    return out


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def segment(ax, ay, bx, by, half_width):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        px, py = ax + t * dx, ay + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= half_width * half_width
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def paint(background, width, height, layers):
    """layers: (shape, colour) drawn in order over a flat background."""
    rows = [[background] * width for _ in range(height)]
    for shape, colour in layers:
        cov = coverage(width, height, shape)
        for y in range(height):
            for x in range(width):
                if cov[y][x] > 0:
                    rows[y][x] = mix(rows[y][x], colour, cov[y][x])
    return rows


def grey_mask(width, height, shape, soft=None):
    """Black (opaque) where the shape is, white elsewhere; `soft` adds a
    half-transparent shadow shape under it."""
    cov = coverage(width, height, shape)
    soft_cov = coverage(width, height, soft) if soft else None
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            opacity = cov[y][x]
            if soft_cov:
                opacity = max(opacity, soft_cov[y][x] * 0.35)
            row.append(int(round(255 * (1 - opacity))))
        rows.append(row)
    return rows


def vertical_gradient(height, top, bottom):
    return [[mix(top, bottom, y / max(1, height - 1))] for y in range(height)]


# --- documents --------------------------------------------------------------

def write_text(path, lines):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def write_pattern(folder, background, pieces, method_x=0, method_y=0, comment=""):
    """pieces: {number: (width, height, rows)} written as <n>.png."""
    os.makedirs(folder, exist_ok=True)
    lines = ["!Format=[PlanePrefs]", "!DocumentName=[Class:ImagePatt]", "!DocumentVersion=[100]",
             "!CompVersion=[100]"]
    if comment:
        lines.append("% " + comment)
    if pieces:
        lines.append("ImgExtension=[png]")
    lines += ["ImgResizeMethodX=[%d]" % method_x, "ImgResizeMethodY=[%d]" % method_y,
              "ColorBackground=[%s]" % hexc(background), "Info_Creator=[kavio]"]
    write_text(os.path.join(folder, "patt.ppref"), lines)
    for n, (w, h, rows) in sorted(pieces.items()):
        write_png(os.path.join(folder, "%d.png" % n), w, h, rows)


def write_frame(folder, card, border, window_border):
    size = 128
    os.makedirs(folder, exist_ok=True)
    body = rounded_rect(4, 3, 123, 122, 9)
    shadow = rounded_rect(3, 5, 125, 126, 10)
    window = rounded_rect(10, 9, 117, 116, 4)
    frame_rgb = paint(card, size, size, [
        (union(body), border),
        (rounded_rect(5, 4, 122, 121, 8), card),
        (rounded_rect(9, 8, 118, 117, 5), window_border),
    ])
    write_png(os.path.join(folder, "frame.png"), size, size, frame_rgb)
    write_png(os.path.join(folder, "frameMask.png"), size, size, grey_mask(size, size, body, shadow), grey=True)
    write_png(os.path.join(folder, "pictureMask.png"), size, size, grey_mask(size, size, window), grey=True)
    write_text(os.path.join(folder, "template.ppref"), [
        "!Format=[PlanePrefs]", "!DocumentName=[Class:ImageTemplate]", "!DocumentVersion=[101]",
        "!CompVersion=[101]", "% A card with rounded corners and a soft shadow; the picture is fitted",
        "% into the window inside it.", "ImgFrameRGB=[frame.png]", "ImgFrameMask=[frameMask.png]",
        "ImgPictureMask=[pictureMask.png]", "ClopMethod=[0]", "Info_Creator=[kavio]"])


def glyph_picture(path, background, colour, strokes):
    size = 12
    rows = paint(background, size, size, [(union(*strokes), colour)])
    write_png(path, size, size, rows)


def close_strokes():
    return [segment(3.5, 3.5, 8.5, 8.5, 0.85), segment(8.5, 3.5, 3.5, 8.5, 0.85)]


def add_strokes():
    return [segment(6, 2.5, 6, 9.5, 0.8), segment(2.5, 6, 9.5, 6, 0.8)]


# --- the themes -------------------------------------------------------------

THEMES = {
    "default": {
        "title": "the light default theme",
        "app": dict(fill="EDEDED", line="9A9A9A", text="1E1E1E", size=12),
        "panel": dict(fill="FFFFFF", line="D2D2D2", select="3D7BD9", text="202020", size=11,
                      shade="E4E4E4"),
        "pickup": dict(fill="FFF8E8", line="E2CFA4", select="D08A2E", text="5A3E0E"),
        "dirList": dict(fill="EEF1F5", text="202020", size=12),
        "preview": dict(fill="E6E6E6", edge="C8C8C8"),
        "list": dict(fill="F6F6F6", text="303030", size=11),
        "tool": dict(top="F2F2F2", bottom="DCDCDC", line="ADADAD", select="C3D6F2", text="303030", size=11),
        "sep": dict(fill="DADADA", line="ABABAB", width=1),
        "tabBar": dict(fill="D5D5D5", top="C2C2C2", bottom="A2A2A2"),
        "under": dict(fill="F4F4F4", line="A2A2A2", width=1),
        "active": dict(fill="F4F4F4", shine="FFFFFF", line="A2A2A2", text="1A1A1A", size=12, glyph="6E6E6E"),
        "inactive": dict(fill="DDDDDD", shine="E8E8E8", line="AAAAAA", text="555555", size=12, glyph="7C7C7C"),
        "frame": dict(card="FFFFFF", border="C4C4C4", window="E2E2E2"),
    },
    "DarkMode": {
        "title": "the dark counterpart of the default theme",
        "app": dict(fill="2C2C2E", line="5C5C60", text="E6E6E6", size=12),
        "panel": dict(fill="1E1E20", line="3A3A3E", select="2F62B0", text="E2E2E2", size=11,
                      shade="121214"),
        "pickup": dict(fill="2A2418", line="5A4A2A", select="A8701E", text="F0D8A8"),
        "dirList": dict(fill="252528", text="DEDEDE", size=12),
        "preview": dict(fill="2A2A2D", edge="3E3E42"),
        "list": dict(fill="232326", text="D8D8D8", size=11),
        "tool": dict(top="3A3A3D", bottom="2E2E31", line="18181A", select="35507A", text="DADADA", size=11),
        "sep": dict(fill="303033", line="18181A", width=1),
        "tabBar": dict(fill="262628", top="1A1A1C", bottom="141416"),
        "under": dict(fill="38383B", line="141416", width=1),
        "active": dict(fill="38383B", shine="48484C", line="141416", text="F0F0F0", size=12, glyph="B4B4B8"),
        "inactive": dict(fill="2A2A2C", shine="323235", line="18181A", text="A0A0A4", size=12, glyph="8C8C90"),
        "frame": dict(card="3A3A3E", border="222224", window="2A2A2D"),
    },
}


def make_theme(name, t):
    folder = os.path.join(HERE, name)
    os.makedirs(folder, exist_ok=True)
    c = lambda part, key: rgb(t[part][key])

    # Patterns: a bar is its background colour with a line or a gradient
    # along its top and bottom edges (stretched across the width).
    line = lambda colour: (1, 1, [[colour]])
    write_pattern(os.path.join(folder, "PanelPatt"), c("panel", "fill"), {
        2: (1, 4, vertical_gradient(4, c("panel", "shade"), c("panel", "fill")))},
        comment="The thumbnail panel: a soft shadow under its top edge.")
    write_pattern(os.path.join(folder, "PreviewPatt"), c("preview", "fill"), {
        4: line(c("preview", "edge"))}, comment="The side preview: a line along its left edge.")
    write_pattern(os.path.join(folder, "ToolPatt"), c("tool", "bottom"), {
        2: (1, 48, vertical_gradient(48, c("tool", "top"), c("tool", "bottom"))),
        8: line(c("tool", "line"))}, comment="The toolbar: a gradient and a line at the bottom.")
    write_pattern(os.path.join(folder, "TabBarPatt"), c("tabBar", "fill"), {
        2: line(c("tabBar", "top")), 8: line(c("tabBar", "bottom"))},
        comment="The bar behind the tabs: lines at its top and bottom.")
    write_pattern(os.path.join(folder, "TabActivePatt"), c("active", "fill"), {
        2: (1, 3, vertical_gradient(3, c("active", "shine"), c("active", "fill")))},
        comment="The selected tab: a highlight along its top edge.")
    write_pattern(os.path.join(folder, "TabInactivePatt"), c("inactive", "fill"), {
        2: (1, 3, vertical_gradient(3, c("inactive", "shine"), c("inactive", "fill")))},
        comment="The other tabs and the add-tab button.")
    write_frame(os.path.join(folder, "IconFrame"), c("frame", "card"), c("frame", "border"), c("frame", "window"))

    # Pictures are opaque: each is drawn on the colour it is shown on.
    glyph_picture(os.path.join(folder, "closeboxActive.png"), c("active", "fill"), c("active", "glyph"),
                  close_strokes())
    glyph_picture(os.path.join(folder, "closeboxInactive.png"), c("inactive", "fill"), c("inactive", "glyph"),
                  close_strokes())
    glyph_picture(os.path.join(folder, "addTab.png"), c("inactive", "fill"), c("inactive", "glyph"), add_strokes())

    h = lambda part, key: "&c" + t[part][key]
    lines = [
        "!Format=[PlanePrefs]",
        "!DocumentName=[Class:KavioStyle]",
        "!DocumentVersion=[100]",
        "!CompVersion=[100]",
        "%% kavio: %s. Written by make-themes.py." % t["title"],
        "% Keys: package path + \".*\" + property; a path asks its own key first, then",
        "% ever shorter paths (\"app\" last).",
        "",
        "% Everything",
        "app.*fillColor=[%s]" % h("app", "fill"),
        "app.*lineColor=[%s]" % h("app", "line"),
        "app.*lineWidth=[1]",
        "app.*textColor=[%s]" % h("app", "text"),
        "app.*textFont=[System]",
        "app.*textSize=[%d]" % t["app"]["size"],
        "",
        "% Thumbnail panel, its cells and the folder window's background",
        "app.folderView.panel.*fillPatt=[PanelPatt]",
        "app.folderView.panel.*fillColor=[%s]" % h("panel", "fill"),
        "app.folderView.panel.*lineColor=[%s]" % h("panel", "line"),
        "app.folderView.panel.*selectColor=[%s]" % h("panel", "select"),
        "app.folderView.panel.*textColor=[%s]" % h("panel", "text"),
        "app.folderView.panel.*textSize=[%d]" % t["panel"]["size"],
        "app.folderView.panel.*iconTemplate=[IconFrame]",
        "",
        "% Cells of a pick-up folder",
        "app.folderView.panel.pickup.*fillColor=[%s]" % h("pickup", "fill"),
        "app.folderView.panel.pickup.*lineColor=[%s]" % h("pickup", "line"),
        "app.folderView.panel.pickup.*selectColor=[%s]" % h("pickup", "select"),
        "app.folderView.panel.pickup.*textColor=[%s]" % h("pickup", "text"),
        "",
        "% Folder tree of the side bar",
        "app.folderView.dirList.*fillColor=[%s]" % h("dirList", "fill"),
        "app.folderView.dirList.*textColor=[%s]" % h("dirList", "text"),
        "app.folderView.dirList.*textSize=[%d]" % t["dirList"]["size"],
        "",
        "% Side preview and its folder list",
        "app.folderView.preview.*fillPatt=[PreviewPatt]",
        "app.folderView.preview.*fillColor=[%s]" % h("preview", "fill"),
        "app.folderView.preview.list.*fillColor=[%s]" % h("list", "fill"),
        "app.folderView.preview.list.*textColor=[%s]" % h("list", "text"),
        "app.folderView.preview.list.*textSize=[%d]" % t["list"]["size"],
        "",
        "% Toolbar",
        "app.folderView.tool.*fillPatt=[ToolPatt]",
        "app.folderView.tool.*fillColor=[%s]" % h("tool", "bottom"),
        "app.folderView.tool.*selectColor=[%s]" % h("tool", "select"),
        "app.folderView.tool.*textColor=[%s]" % h("tool", "text"),
        "app.folderView.tool.*textSize=[%d]" % t["tool"]["size"],
        "",
        "% Separator beside the side bar",
        "app.folderView.sep.*fillColor=[%s]" % h("sep", "fill"),
        "app.folderView.sep.*lineColor=[%s]" % h("sep", "line"),
        "app.folderView.sep.*lineWidth=[%d]" % t["sep"]["width"],
    ]
    for view in ("folderView", "pictureView"):
        title = "Folder window tabs" if view == "folderView" else "Picture viewer tabs"
        lines += [
            "",
            "% " + title,
            "app.%s.tab.*fillPatt=[TabBarPatt]" % view,
            "app.%s.tab.*fillColor=[%s]" % (view, h("tabBar", "fill")),
            "app.%s.tab.bar.*fillColor=[%s]" % (view, h("under", "fill")),
            "app.%s.tab.bar.*lineColor=[%s]" % (view, h("under", "line")),
            "app.%s.tab.bar.*lineWidth=[%d]" % (view, t["under"]["width"]),
        ]
        for state, patt, box in (("active", "TabActivePatt", "closeboxActive.png"),
                                 ("inactive", "TabInactivePatt", "closeboxInactive.png")):
            prefix = "app.%s.tab.%s" % (view, state)
            if view == "folderView":
                lines.append("%s.*fillPatt=[%s]" % (prefix, patt))
            lines += [
                "%s.*fillColor=[%s]" % (prefix, h(state, "fill")),
                "%s.*lineColor=[%s]" % (prefix, h(state, "line")),
                "%s.*textColor=[%s]" % (prefix, h(state, "text")),
                "%s.*textSize=[%d]" % (prefix, t[state]["size"]),
                "%s.*closeboxImg=[%s]" % (prefix, box),
            ]
            if view == "folderView" and state == "inactive":
                lines.append("%s.*addImg=[addTab.png]" % prefix)
    write_text(os.path.join(folder, "style.ppref"), lines)


def main():
    for name, theme in THEMES.items():
        make_theme(name, theme)


if __name__ == "__main__":
    main()
