#!/usr/bin/env python3
"""Builds the scoreboard font "5x7 DOT Matrix" from its dot table.

    dot_matrix_font.py TABLE OUTPUT.ttf

Every lit dot of the table becomes a round dot, so that text reads like the
lamps of a scoreboard. Needs Debian's fontTools (python3-fonttools).
"""

import math
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.misc.timeTools import timestampFromString
from fontTools.pens.ttGlyphPen import TTGlyphPen

FAMILY = "5x7 DOT Matrix"
STYLE = "Regular"
COLUMNS = 5
CELL_ROWS = 7
PITCH = 100  # font units from one dot to the next
RADIUS = 47  # a dot's radius: lamps that read bright when small, still apart
ADVANCE = (COLUMNS + 1) * PITCH
ABOVE = 2  # rows the table may use above the cell (accents on capitals)
BELOW = 2  # rows it may use below the baseline (descenders, cedillas)
UNITS_PER_EM = (CELL_ROWS + ABOVE) * PITCH
ASCENT = (CELL_ROWS + ABOVE) * PITCH
DESCENT = BELOW * PITCH


class TableError(Exception):
    pass


def read_table(path):
    """Returns {code point: (top, rows)} in the order of the table."""
    glyphs = {}
    block = None  # (line number, code point, top, rows) of the glyph being read

    def close():
        line_no, code, top, rows = block
        if len(rows) == 0:
            raise TableError("%s:%d: glyph U+%04X has no rows" % (path, line_no, code))
        if top < -ABOVE or top + len(rows) > CELL_ROWS + BELOW:
            raise TableError("%s:%d: glyph U+%04X leaves the rows the font has" % (path, line_no, code))
        glyphs[code] = (top, rows)

    with open(path, encoding="utf-8") as table:
        for line_no, line in enumerate(table, 1):
            line = line.rstrip("\n")
            if block is None:
                if not line.strip() or line.startswith("#"):
                    continue
                words = line.split()
                if not words[0].startswith("U+"):
                    raise TableError("%s:%d: expected a glyph header \"U+XXXX\"" % (path, line_no))
                try:
                    code = int(words[0][2:], 16)
                except ValueError:
                    raise TableError("%s:%d: bad code point %r" % (path, line_no, words[0])) from None
                if code in glyphs:
                    raise TableError("%s:%d: glyph U+%04X given twice" % (path, line_no, code))
                top = 0
                for word in words[1:]:
                    if word.startswith("top="):
                        try:
                            top = int(word[4:])
                        except ValueError:
                            raise TableError("%s:%d: bad %r" % (path, line_no, word)) from None
                    elif len(word) == 1 and word != chr(code):
                        raise TableError("%s:%d: U+%04X is not %r" % (path, line_no, code, word))
                block = (line_no, code, top, [])
            elif not line.strip():
                close()
                block = None
            else:
                if len(line) != COLUMNS or set(line) - {".", "#"}:
                    raise TableError("%s:%d: a row is five of \".\" and \"#\"" % (path, line_no))
                block[3].append(line)
    if block is not None:
        close()
    if not glyphs:
        raise TableError("%s: no glyphs" % path)
    return glyphs


def draw_dot(pen, cx, cy):
    """A circle of eight quadratic arcs, clockwise as TrueType outer contours are."""
    control = RADIUS / math.cos(math.pi / 8)
    points = []
    for k in range(8):
        # clockwise: the angle decreases
        on = -k * math.pi / 4
        off = on - math.pi / 8
        points.append((round(cx + RADIUS * math.cos(on)), round(cy + RADIUS * math.sin(on))))
        points.append((round(cx + control * math.cos(off)), round(cy + control * math.sin(off))))
    pen.moveTo(points[0])
    for k in range(8):
        end = points[(2 * k + 2) % 16]
        pen.qCurveTo(points[2 * k + 1], end)
    pen.closePath()


def glyph_name(code):
    return "space" if code == 0x20 else "uni%04X" % code


def build(table_path, output_path):
    glyphs = read_table(table_path)
    order = [".notdef"] + [glyph_name(code) for code in glyphs]
    outlines = {}
    metrics = {}

    pen = TTGlyphPen(None)
    # .notdef: an empty box of dots round the cell, so a missing character shows
    for row in range(CELL_ROWS):
        for col in range(COLUMNS):
            if row in (0, CELL_ROWS - 1) or col in (0, COLUMNS - 1):
                draw_dot(pen, col * PITCH + PITCH // 2, (CELL_ROWS - 1 - row) * PITCH + PITCH // 2)
    outlines[".notdef"] = pen.glyph()
    metrics[".notdef"] = (ADVANCE, 0)

    for code, (top, rows) in glyphs.items():
        pen = TTGlyphPen(None)
        for i, dots in enumerate(rows):
            row = top + i  # 0 is the cell's top row, CELL_ROWS - 1 stands on the baseline
            cy = (CELL_ROWS - 1 - row) * PITCH + PITCH // 2
            for col, dot in enumerate(dots):
                if dot == "#":
                    draw_dot(pen, col * PITCH + PITCH // 2, cy)
        name = glyph_name(code)
        outlines[name] = pen.glyph()
        metrics[name] = (ADVANCE, 0)

    builder = FontBuilder(UNITS_PER_EM, isTTF=True)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap({code: glyph_name(code) for code in glyphs})
    builder.setupGlyf(outlines)
    glyf = builder.font["glyf"]
    # left side bearings from the outlines' bounds, as the hmtx table wants them
    for name in order:
        glyph = glyf[name]
        glyph.recalcBounds(glyf)
        metrics[name] = (ADVANCE, getattr(glyph, "xMin", 0))
    builder.setupHorizontalMetrics(metrics)
    builder.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    builder.setupNameTable(
        {
            "familyName": FAMILY,
            "styleName": STYLE,
            "uniqueFontIdentifier": "Courtnote: " + FAMILY,
            "fullName": FAMILY,
            "psName": FAMILY.replace(" ", "") + "-" + STYLE,
            "version": "Version 1.000",
        }
    )
    builder.setupOS2(
        sTypoAscender=ASCENT,
        sTypoDescender=-DESCENT,
        sTypoLineGap=0,
        usWinAscent=ASCENT,
        usWinDescent=DESCENT,
        sxHeight=5 * PITCH,
        sCapHeight=CELL_ROWS * PITCH,
        achVendID="CNOT",
        fsType=0,
    )
    builder.setupPost()
    # the same table gives the same bytes: fixed time stamps
    stamp = timestampFromString("Mon Jan  1 00:00:00 2024")
    builder.setupHead(unitsPerEm=UNITS_PER_EM, created=stamp, modified=stamp)
    builder.font.recalcTimestamp = False
    # a failed run leaves no half-written font for the build to take as done
    partial = output_path + ".part"
    builder.save(partial)
    os.replace(partial, output_path)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: %s TABLE OUTPUT.ttf\n" % argv[0])
        return 2
    try:
        build(argv[1], argv[2])
    except (OSError, TableError, ValueError) as error:
        sys.stderr.write("%s\n" % error)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
