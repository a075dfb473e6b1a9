#!/usr/bin/env python3
"""Draws the icon fonts of the instrument as BDF (run once; the BDF files are
the design source from then on and may be edited by hand or in a BDF editor).

    python3 draw_icons.py

icons18.bdf: 32 x 32 pictures of the icon menus under their entry codes;
icons27.bdf: 48 x 48 notice pictures; icons32.bdf: the 32 x 15 function-key
icons above F1 to F3; icons22.bdf: the 10 x 20 signal indicator.  Codes are the engine's character codes (ENCODING).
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

def read_bdf(path):
    """The glyphs of a BDF file: code -> (bbx w, h, xoff, yoff, rows of bits)."""
    glyphs, cur, rows, bitmap = {}, None, [], False
    for line in open(path, encoding="latin-1"):
        w = line.split()
        if not w:
            continue
        if w[0] == "ENCODING":
            cur = int(w[1])
        elif w[0] == "BBX":
            bbx = tuple(int(v) for v in w[1:5])
        elif w[0] == "BITMAP":
            bitmap, rows = True, []
        elif w[0] == "ENDCHAR":
            bitmap = False
            glyphs[cur] = (bbx, rows)
        elif bitmap:
            rows.append(int(w[0], 16) << (32 - 4 * len(w[0])))
    return glyphs

SMALL = read_bdf("4x6.bdf")

def label(text, cx, baseline, px, font=SMALL):
    """Writes text centred on column cx with its baseline on row baseline."""
    width = 4 * len(text) - 1
    x = cx - width // 2
    for ch in text:
        (w, h, xo, yo), rows = font[ord(ch)]
        for r, bits in enumerate(rows):
            for c in range(w):
                if bits & (1 << (31 - c)):
                    px.add((x + xo + c, baseline - (yo + h) + r))
        x += 4

# Function-key icons, 32 x 15 cells (baseline 12), drawn above F1, F2 and
# F3: a key outline with the action's sign or a short word inside.
def key(sign=None, word=None):
    px = set()
    frame(32, 15, 1, 0, 30, 14, px)
    for c in [(1, 0), (30, 0), (1, 14), (30, 14)]:
        px.discard(c)
    if sign:
        sign(px)
    if word:
        label(word, 16, 10, px)
    return px

def back(p):
    triangle_left(11, 3, 9, p); fill(12, 6, 20, 8, p)

keys = {
    32: ("indicator-0", key(word="VIEW")),
    33: ("channel", key(word="CH")),
    37: ("settings", key(word="SET")),
    40: ("mixer-up", key(word="F+")),
    41: ("mixer-down", key(word="F-")),
    42: ("blank", set()),
    43: ("time-up", key(word="T+")),
    45: ("supply-on", key(word="ON")),
    46: ("back", key(back)),
    47: ("time-down", key(word="T-")),
    48: ("signal-mode", key(word="MODE")),
    50: ("delete", key(word="DEL")),
    51: ("back-to-survey", key(back)),
    52: ("logger-stop", key(lambda p: fill(12, 3, 19, 11, p))),
    53: ("logger-start", key(lambda p: triangle_right(13, 2, 11, p))),
    54: ("supply-off", key(word="OFF")),
    55: ("enter", key(word="OK")),
    57: ("narratives", key(word="NOTE")),
    58: ("alarms", key(word="ALRM")),
    61: ("record", key(word="REC")),
    91: ("cancel", key(lambda p: (line(11, 3, 20, 11, p), line(20, 3, 11, 11, p), line(12, 3, 21, 11, p), line(21, 3, 12, 11, p)))),
    139: ("indicator-1", key(word="BKSP")),
    145: ("indicator-2", key(word="SKIP")),
    146: ("indicator-3", key(word="GO")),
    147: ("reload", key(word="LOAD")),
    155: ("cursor-mode", key(word="CUR")),
    247: ("escape", key(word="ESC")),
}
bdf("icons32", 32, 15, 12, keys)

# Icon-menu pictures, 32 x 32 cells (baseline 29), under the entry codes of
# the icon menus: a frame, a sign above and a short word below.
def picture(word, sign=None):
    px = set()
    frame(32, 32, 0, 0, 31, 31, px)
    for c in [(0, 0), (31, 0), (0, 31), (31, 31)]:
        px.discard(c)
    if sign:
        sign(px)
    label(word, 16, 28, px)
    return px

def battery(p):
    frame(32, 32, 5, 5, 24, 16, p); fill(25, 8, 27, 13, p); fill(7, 7, 15, 14, p)
def ret(p):
    triangle_left(10, 3, 15, p); fill(11, 9, 24, 11, p); fill(22, 9, 24, 18, p)
def info(p):
    fill(14, 4, 17, 6, p); fill(14, 9, 17, 18, p); fill(12, 18, 19, 19, p)
def clock(p):
    frame(32, 32, 8, 3, 23, 18, p); line(15, 10, 15, 5, p); line(15, 10, 20, 13, p)
def power(p):
    fill(15, 3, 16, 10, p); frame(32, 32, 9, 6, 22, 19, p); fill(13, 6, 18, 8, p)
def wave(p):
    for x in range(4, 28):
        import math
        p.add((x, 11 + round(6 * math.sin((x - 4) / 3.0))))
def bars(p):
    for i, h in enumerate([4, 9, 13, 7, 11, 5]):
        fill(5 + 4 * i, 18 - h, 7 + 4 * i, 18, p)
def gear(p):
    frame(32, 32, 10, 5, 21, 16, p); fill(14, 2, 17, 19, p); fill(7, 9, 24, 12, p); fill(13, 8, 18, 13, p)
    for q in [(15, 10), (16, 10), (15, 11), (16, 11)]:
        p.discard(q)
def envelope(p):
    frame(32, 32, 5, 5, 26, 18, p); line(5, 5, 15, 12, p); line(26, 5, 16, 12, p)
def tree(p):
    fill(14, 3, 17, 6, p); fill(15, 7, 16, 10, p); fill(7, 10, 24, 11, p)
    fill(7, 12, 8, 14, p); fill(23, 12, 24, 14, p); fill(5, 15, 10, 18, p); fill(21, 15, 26, 18, p)
def checklist(p):
    for i in range(3):
        frame(32, 32, 6, 4 + 5 * i, 9, 7 + 5 * i, p); fill(12, 5 + 5 * i, 25, 6 + 5 * i, p)
def hatch(p):
    frame(32, 32, 5, 6, 26, 17, p); line(5, 6, 15, 2, p); line(26, 6, 16, 2, p)
def leak(p):
    frame(32, 32, 5, 4, 26, 17, p); fill(15, 9, 16, 12, p)
def drop(p):
    for y in range(4, 18):
        half = min((y - 4) // 2, 5)
        fill(16 - half, y, 15 + half, y, p)

def circle(cx, cy, r, px, gap_top=0):
    import math
    for i in range(96):
        a = 2 * math.pi * i / 96
        x, y = round(cx + r * math.sin(a)), round(cy - r * math.cos(a))
        if gap_top and abs(x - cx) < gap_top and y < cy:
            continue
        px.add((x, y))
def lan(p):
    for x1 in (4, 18):
        frame(32, 32, x1, 3, x1 + 9, 9, p); fill(x1 + 4, 10, x1 + 5, 11, p); fill(x1 + 2, 12, x1 + 7, 12, p)
    fill(8, 13, 9, 16, p); fill(22, 13, 23, 16, p); fill(8, 16, 23, 16, p); fill(15, 17, 16, 19, p)
def lcd(p):
    frame(32, 32, 5, 3, 26, 16, p); frame(32, 32, 7, 5, 24, 14, p); fill(8, 6, 15, 13, p)
    fill(14, 17, 17, 18, p); fill(10, 19, 21, 19, p)
def language(p):
    frame(32, 32, 5, 2, 26, 15, p); line(9, 15, 8, 19, p); line(8, 19, 13, 15, p)
    for q in [(9, 15), (10, 15), (11, 15), (12, 15)]:
        p.discard(q)
    line(11, 13, 15, 5, p); line(16, 5, 20, 13, p); fill(13, 10, 18, 10, p)
def due_list(p):
    frame(32, 32, 8, 3, 23, 19, p); fill(12, 2, 19, 4, p); fill(15, 7, 16, 13, p); fill(15, 15, 16, 16, p)
def factory(p):
    fill(4, 12, 27, 12, p); frame(32, 32, 4, 12, 27, 19, p)
    for x in (4, 10, 16):
        line(x, 12, x + 6, 6, p); fill(x + 6, 6, x + 6, 12, p)
    fill(22, 3, 24, 11, p)
    for x in (7, 13, 19):
        fill(x, 15, x + 2, 17, p)
def fan(p):
    circle(15.5, 10.5, 9, p); fill(14, 9, 17, 12, p)
    for i in range(5):
        fill(12 - i, 4 + i, 13, 4 + i, p); fill(18, 13 + i, 19 + i, 13 + i, p)
        fill(18 + i, 8 - i, 19 + i, 8 - i, p); fill(12 - i, 13 + i, 12 - i + 1, 13 + i, p)
def hold(p):
    frame(32, 32, 5, 11, 26, 19, p)
    for x in range(11, 21):
        p.discard((x, 11))
def arrow_down(p):
    fill(15, 2, 16, 12, p)
    for i in range(4):
        fill(12 + i, 12 + i, 19 - i, 12 + i, p)
def arrow_up(p):
    fill(15, 6, 16, 16, p)
    for i in range(4):
        fill(12 + i, 5 - i, 19 - i, 5 - i, p)
def hatch_in(p):
    hold(p); arrow_down(p)
def hatch_out(p):
    hold(p); arrow_up(p)
def crane(p):
    fill(6, 3, 7, 19, p); fill(6, 3, 26, 4, p); line(8, 8, 12, 5, p); fill(3, 18, 10, 19, p)
    fill(22, 5, 22, 11, p); frame(32, 32, 19, 12, 25, 17, p)
def line_leak(p):
    frame(32, 32, 5, 4, 26, 17, p); fill(9, 10, 22, 11, p)
def switch_off(p):
    circle(15.5, 11.5, 7.5, p, gap_top=4); fill(15, 2, 16, 11, p)
def mixer(p):
    circle(15.5, 10.5, 8, p); line(10, 5, 21, 16, p); line(21, 5, 10, 16, p)
def meter(p):
    arc = set()
    circle(15.5, 17.5, 12, arc)
    p |= {q for q in arc if q[1] <= 17}
    fill(4, 17, 27, 17, p); line(15, 16, 22, 8, p); fill(14, 15, 17, 17, p)
def tank(p):
    frame(32, 32, 7, 5, 24, 19, p); line(7, 5, 11, 2, p); line(24, 5, 20, 2, p); fill(11, 2, 20, 2, p)
    for x in range(8, 24, 2):
        p.add((x, 11))
def pulses(p):
    for x in range(4, 28, 2):
        import math
        p.add((x, 11 + round(6 * math.sin((x - 4) / 3.0))))
def level(p):
    frame(32, 32, 4, 7, 27, 14, p); fill(6, 9, 19, 12, p)
def reference(p):
    fill(4, 11, 27, 11, p)
    for i in range(5):
        fill(15 - i, 4 + i, 16 + i, 4 + i, p)
    fill(15, 12, 16, 17, p)
def device(p):
    frame(32, 32, 9, 2, 22, 19, p); frame(32, 32, 11, 4, 20, 10, p)
    for x in (12, 15, 18):
        fill(x, 13, x + 1, 14, p); fill(x, 16, x + 1, 17, p)
def ship_hold(p):
    frame(32, 32, 4, 9, 27, 19, p); fill(8, 5, 23, 7, p); fill(4, 13, 27, 13, p)
def new_list(p):
    checklist(p)
    for q in list(p):
        if q[0] >= 19:
            p.discard(q)
    fill(21, 9, 27, 10, p); fill(23, 7, 24, 12, p)
def grid(p):
    frame(32, 32, 4, 3, 27, 18, p)
    for y in (7, 11, 15):
        fill(4, y, 27, y, p)
    for x in (11, 19):
        fill(x, 3, x, 18, p)
def flag(p):
    fill(7, 2, 8, 19, p); frame(32, 32, 9, 3, 24, 12, p)
    for y in range(4, 12):
        for x in range(10, 24):
            if ((x - 10) // 3 + (y - 4) // 3) % 2 == 0:
                p.add((x, y))
def recorded_wave(p):
    wave(p); fill(3, 19, 28, 19, p); fill(3, 3, 3, 19, p)
def lines_list(p):
    for i in range(4):
        fill(6, 4 + 4 * i, 7, 5 + 4 * i, p); fill(10, 4 + 4 * i, 25, 5 + 4 * i, p)
def clipboard(p):
    frame(32, 32, 7, 3, 24, 19, p); fill(12, 2, 19, 4, p)
    for y in (8, 11, 14, 17):
        fill(10, y, 21, y, p)

icons = {
    33: ("info", picture("INFO", info)),
    34: ("battery", picture("BATT", battery)),
    36: ("message", picture("MSG", envelope)),
    43: ("setting2", picture("SET", gear)),
    46: ("setting", picture("SET", gear)),
    47: ("return", picture("BACK", ret)),
    48: ("network", picture("LAN", lan)),
    50: ("return1", picture("BACK", ret)),
    53: ("dynamic", picture("DYN", wave)),
    54: ("fft", picture("FFT", bars)),
    59: ("system", picture("SYS", device)),
    83: ("shutdown", picture("OFF", switch_off)),
    84: ("measurement-mode", picture("MODE", meter)),
    85: ("power-down", picture("AUTO", power)),
    87: ("time", picture("TIME", clock)),
    88: ("factory", picture("FACT", factory)),
    89: ("lcd", picture("LCD", lcd)),
    91: ("static", picture("STAT", level)),
    92: ("variable-mixer", picture("MIX", mixer)),
    95: ("language", picture("LANG", language)),
    60: ("hatch-test", picture("HTCH", hatch)),
    61: ("hatch-survey", picture("SURV", clipboard)),
    62: ("tank-test", picture("QVK", tank)),
    69: ("spot-leak", picture("SPOT", leak)),
    70: ("linear-leak", picture("LINE", line_leak)),
    71: ("open-hatch-in", picture("IN", hatch_in)),
    72: ("open-hatch-out", picture("OUT", hatch_out)),
    73: ("drain", picture("DRN", drop)),
    74: ("hatch-back", picture("BACK", ret)),
    75: ("survey-end", picture("END", flag)),
    77: ("hold-hatch", picture("HOLD", ship_hold)),
    78: ("survey-back", picture("BACK", ret)),
    80: ("view-hatch-surveys", picture("LIST", lines_list)),
    81: ("start-hatch-survey", picture("NEW", new_list)),
    82: ("hatch-survey-data", picture("DATA", grid)),
    86: ("conditional-survey", picture("COND", due_list)),
    90: ("survey", picture("PLAN", checklist)),
    93: ("node-tree", picture("TREE", tree)),
    96: ("ventilator", picture("VENT", fan)),
    97: ("loading-port", picture("PORT", crane)),
    100: ("tank-pseudo-dynamic", picture("PSD", pulses)),
    101: ("tank-static", picture("REF", reference)),
    103: ("tank-dynamic", picture("WAVE", recorded_wave)),
}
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

# icons22.bdf: the 10 x 20 signal indicator of the measurement screens: the
# signal too low (a downward arrow on a floor line) and too high (an upward
# arrow under a ceiling line); 0x55 and 0x44 for the free-running screens,
# 0x3C and 0x35 for the timed screens, which draw them higher up.
def signal_low():
    p = set()
    fill(4, 2, 5, 9, p)
    for i in range(5):
        for x in range(i, 10 - i):
            p.add((x, 10 + i))
    fill(0, 17, 9, 18, p)
    return p

def signal_high():
    p = set()
    fill(0, 1, 9, 2, p)
    for i in range(5):
        for x in range(4 - i, 6 + i):
            p.add((x, 4 + i))
    fill(4, 9, 5, 16, p)
    return p

bdf("icons22", 10, 20, 17, {0x35: ("high_timed", signal_high()), 0x3C: ("low_timed", signal_low()),
                            0x44: ("high", signal_high()), 0x55: ("low", signal_low())})
