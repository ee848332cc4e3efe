#!/usr/bin/env python3
"""Writes the name -> code point table of the icon font as a C++ source.

    icon_codepoints.py materialdesignicons.css OUTPUT.cpp

The table comes from the rules ".mdi-NAME::before { content: "\\F0XXX"; }" of
the font package's style sheet; the source holds it sorted by name, so the
program finds a name by binary search.
"""

import os
import re
import sys

RULE = re.compile(r'\.mdi-([a-z0-9-]+)::before\s*\{\s*content:\s*"\\([0-9A-Fa-f]{4,6})"')


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: %s STYLESHEET OUTPUT.cpp\n" % argv[0])
        return 2
    try:
        with open(argv[1], encoding="utf-8") as css:
            text = css.read()
    except OSError as error:
        sys.stderr.write("%s\n" % error)
        return 1
    table = {}
    for name, code in RULE.findall(text):
        value = int(code, 16)
        if table.setdefault(name, value) != value:
            sys.stderr.write("%s: icon %s has two code points\n" % (argv[1], name))
            return 1
    if not table:
        sys.stderr.write("%s: no icon rules found\n" % argv[1])
        return 1
    lines = [
        "// Generated at build time from the icon font's style sheet; do not edit.",
        "",
        '#include "platform/ui/IconFont.h"',
        "",
        "namespace IconFontTable {",
        "",
        "const TIconCodepoint Entries[] = {",
    ]
    for name in sorted(table):
        lines.append('    {"%s", 0x%05X},' % (name, table[name]))
    lines += [
        "};",
        "",
        "const std::size_t Count = sizeof(Entries) / sizeof(Entries[0]);",
        "",
        "} // namespace IconFontTable",
        "",
    ]
    try:
        partial = argv[2] + ".part"
        with open(partial, "w", encoding="utf-8") as out:
            out.write("\n".join(lines))
        os.replace(partial, argv[2])
    except OSError as error:
        sys.stderr.write("%s\n" % error)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
