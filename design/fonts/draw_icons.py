#!/usr/bin/env python3
"""Draws the icon fonts of the instrument as BDF (run once; the BDF files are
the design source from then on and may be edited by hand or in a BDF editor).

    python3 draw_icons.py

icons18.bdf: 32 x 32 pictures of the icon menus under their entry codes;
icons27.bdf: 48 x 48 notice pictures; icons32.bdf: the 32 x 15 function-key
icons above F1 to F3.  Codes are the engine's character codes (ENCODING).
"""

def frame(w, h, x1, y1, x2, y2, px):
    for x in range(x1, x2 + 1):
        px.add((x, y1)); px.add((x, y2))
    for y in range(y1, y2 + 1):
        px.add((x1, y)); px.add((x2, y))

def fill(x1, y1, x2, y2, px):
    for y in range(y1, y2 + 1):
        for x in range(x1, x2 + 1):
            px.add((x, y))

def line(x1, y1, x2, y2, px):
    n = max(abs(x2 - x1), abs(y2 - y1), 1)
    for i in range(n + 1):
        px.add((round(x1 + (x2 - x1) * i / n), round(y1 + (y2 - y1) * i / n)))

def triangle_right(x1, y1, h, px):
    for i in range(h):
        d = min(i, h - 1 - i)
        for x in range(x1, x1 + d + 1):
            px.add((x, y1 + i))

def triangle_left(x2, y1, h, px):
    for i in range(h):
        d = min(i, h - 1 - i)
        for x in range(x2 - d, x2 + 1):
            px.add((x, y1 + i))

def bdf(name, w, h, ascent, glyphs):
    out = ["STARTFONT 2.1", "FONT -qorda-%s-medium-r-normal--%d-%d-75-75-c-%d-misc-fontspecific" % (name, h, h * 10, w * 10),
           "SIZE %d 75 75" % h, "FONTBOUNDINGBOX %d %d 0 %d" % (w, h, ascent - h),
           "COMMENT drawn for the instrument; public domain like the misc-fixed fonts",
           "STARTPROPERTIES 2", "FONT_ASCENT %d" % ascent, "FONT_DESCENT %d" % (h - ascent), "ENDPROPERTIES",
           "CHARS %d" % len(glyphs)]
    for code, (label, px) in sorted(glyphs.items()):
        out += ["STARTCHAR %s" % label, "ENCODING %d" % code, "SWIDTH 1000 0", "DWIDTH %d 0" % w,
                "BBX %d %d 0 %d" % (w, h, ascent - h), "BITMAP"]
        nbytes = (w + 7) // 8
        for y in range(h):
            v = 0
            for x in range(w):
                if (x, y) in px:
                    v |= 1 << (nbytes * 8 - 1 - x)
            out.append("%0*X" % (nbytes * 2, v))
        out.append("ENDCHAR")
    out.append("ENDFONT")
    open(name + ".bdf", "w").write("\n".join(out) + "\n")

# Function-key icons, 32 x 15 cells (baseline 12): a rounded key outline
# with the sign inside.
def key(sign):
    px = set()
    frame(32, 15, 1, 0, 30, 14, px)
    for c in [(1, 0), (30, 0), (1, 14), (30, 14)]:
        px.discard(c)
    sign(px)
    return px

keys = {
    0x2E: ("back", key(lambda p: (triangle_left(11, 3, 9, p), fill(12, 6, 20, 8, p)))),
    0x32: ("delete", key(lambda p: (line(11, 3, 20, 11, p), line(20, 3, 11, 11, p), line(12, 3, 21, 11, p), line(21, 3, 12, 11, p)))),
    0x34: ("stop", key(lambda p: fill(12, 3, 19, 11, p))),
    0x35: ("play", key(lambda p: triangle_right(13, 2, 11, p))),
}
bdf("icons32", 32, 15, 12, keys)

# Icon-menu pictures, 32 x 32 cells (baseline 29).
def info():
    px = set(); frame(32, 32, 2, 2, 29, 29, px); fill(14, 7, 17, 10, px); fill(14, 13, 17, 24, px); fill(12, 24, 19, 25, px); return px
def battery():
    px = set(); frame(32, 32, 3, 9, 26, 22, px); fill(27, 13, 29, 18, px); fill(5, 11, 16, 20, px); return px
def ret():
    px = set(); triangle_left(9, 8, 15, px); fill(10, 13, 24, 17, px); fill(22, 13, 26, 26, px); return px
icons = {33: ("info", info()), 34: ("battery", battery()), 47: ("return", ret())}
bdf("icons18", 32, 32, 29, icons)

# Notice pictures, 48 x 48 cells: 0x41 a warning sign.
def warning():
    px = set()
    for y in range(4, 44):
        half = (y - 4) * 22 // 40
        px.add((24 - half, y)); px.add((24 + half, y))
    fill(2, 43, 46, 44, px); fill(22, 16, 26, 32, px); fill(22, 36, 26, 39, px)
    return px
bdf("icons27", 48, 48, 47, {0x41: ("warning", warning())})
