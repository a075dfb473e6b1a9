#!/usr/bin/env python3
"""One-time conversion of the misc-fixed fonts of Debian's xfonts-base to the
trimmed BDF files kept here.  Run once with xfonts-base and pcf2bdf installed:

    python3 convert.py /usr/share/fonts/X11/misc

Only the glyphs of the Unicode code points that the instrument's 8-bit
character set (Windows-1252, codes 32 to 255) maps to are kept, so the files
stay small.  The build reads the committed BDF files and needs neither tool.
"""
import gzip, subprocess, sys, os

FACES = ["4x6", "5x7", "5x8", "6x10", "6x13", "7x13", "8x13", "9x15", "10x20"]

def wanted():
    cps = set()
    for b in range(32, 256):
        try:
            cps.add(ord(bytes([b]).decode("cp1252")))
        except UnicodeDecodeError:
            pass
    return cps

def trim(bdf, keep):
    out, glyph, in_glyph, enc = [], [], False, None
    count = 0
    for line in bdf.splitlines():
        if line.startswith("STARTCHAR"):
            in_glyph, glyph, enc = True, [line], None
            continue
        if in_glyph:
            glyph.append(line)
            if line.startswith("ENCODING"):
                enc = int(line.split()[1])
            if line.startswith("ENDCHAR"):
                in_glyph = False
                if enc in keep:
                    out.extend(glyph)
                    count += 1
            continue
        if line.startswith("CHARS "):
            out.append("CHARS @COUNT@")
            continue
        out.append(line)
    return "\n".join(out).replace("@COUNT@", str(count)) + "\n"

def main(src):
    keep = wanted()
    for face in FACES:
        pcf = gzip.decompress(open(os.path.join(src, face + ".pcf.gz"), "rb").read())
        bdf = subprocess.run(["pcf2bdf"], input=pcf, capture_output=True, check=True).stdout.decode("latin-1")
        open(face + ".bdf", "w", encoding="latin-1").write(trim(bdf, keep))

main(sys.argv[1])
