#!/usr/bin/env python3
"""Writes the shot symbols of the images folder (resources/Images).

A made shot is a disc, a missed one a cross, each with a dark outline so that
it reads on any part of the court. The "_ro" symbols mark the shots already
recorded; the others, the shot being placed now, carry a white halo besides.
The symbols in the images folder itself have the made and missed colours; those
of the quarter folders "1T" to "4T" and of "S" (extra time) carry that period's
colour, for the map's "different colours" view.

    python3 tools/courtpictures/shot_symbols.py resources/Images
"""

import os
import sys

OUTLINE = "#1b1b1b"

# folder -> (colour of a made shot, colour of a missed shot)
FOLDERS = {
    "": ("#2e9d3a", "#d62f2f"),
    "1T": ("#1e88e5", "#1e88e5"),
    "2T": ("#43a047", "#43a047"),
    "3T": ("#8e24aa", "#8e24aa"),
    "4T": ("#f4511e", "#f4511e"),
    "S": ("#ec407a", "#ec407a"),
}

HALO = '  <circle cx="50" cy="50" r="45" fill="none" stroke="#ffffff" stroke-width="8"/>\n' \
       '  <circle cx="50" cy="50" r="45" fill="none" stroke="{o}" stroke-width="2"/>\n'

MADE = '  <circle cx="50" cy="50" r="{r}" fill="{c}" stroke="{o}" stroke-width="7"/>\n'

MISSED = ('  <path d="M{a} {a} L{b} {b} M{b} {a} L{a} {b}" stroke="{o}" stroke-width="27"'
          ' stroke-linecap="round"/>\n'
          '  <path d="M{a} {a} L{b} {b} M{b} {a} L{a} {b}" stroke="{c}" stroke-width="15"'
          ' stroke-linecap="round"/>\n')


def symbol(made, colour, read_only):
    body = []
    if not read_only:
        body.append(HALO.format(o=OUTLINE))
    if made:
        body.append(MADE.format(r=30 if not read_only else 38, c=colour, o=OUTLINE))
    else:
        a, b = (30, 70) if not read_only else (22, 78)
        body.append(MISSED.format(a=a, b=b, c=colour, o=OUTLINE))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" '
            'viewBox="0 0 100 100">\n' + "".join(body) + '</svg>\n')


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: shot_symbols.py IMAGES_FOLDER")
    images = sys.argv[1]
    for folder, (ok, ko) in FOLDERS.items():
        target = os.path.join(images, folder)
        os.makedirs(target, exist_ok=True)
        for made, colour in ((True, ok), (False, ko)):
            for read_only in (False, True):
                name = ("ok" if made else "ko") + ("_ro" if read_only else "") + ".svg"
                with open(os.path.join(target, name), "w", encoding="utf-8", newline="\n") as f:
                    f.write(symbol(made, colour, read_only))


if __name__ == "__main__":
    main()
