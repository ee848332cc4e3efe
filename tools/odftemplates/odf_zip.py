"""Zips the XML parts of an OpenDocument template kept in the sources into
its package: "mimetype" first and stored, as the format asks, then every other
part deflated, in name order, with a fixed time stamp so that the same parts
give the same bytes.

    odf_zip.py PARTS_FOLDER OUTPUT_FILE
"""

import os
import sys
import tempfile
import zipfile

STAMP = (1980, 1, 1, 0, 0, 0)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: odf_zip.py PARTS_FOLDER OUTPUT_FILE\n")
        return 2
    folder, output = argv[1], argv[2]
    names = []
    for base, _, files in os.walk(folder):
        for name in files:
            names.append(os.path.relpath(os.path.join(base, name), folder).replace(os.sep, "/"))
    if "mimetype" not in names:
        sys.stderr.write("odf_zip.py: %s has no mimetype\n" % folder)
        return 1
    names.remove("mimetype")
    out_dir = os.path.dirname(os.path.abspath(output))
    os.makedirs(out_dir, exist_ok=True)
    fd, temp = tempfile.mkstemp(dir=out_dir, suffix=".part")
    os.close(fd)
    try:
        with zipfile.ZipFile(temp, "w") as package:
            for name, method in [("mimetype", zipfile.ZIP_STORED)] + [
                (n, zipfile.ZIP_DEFLATED) for n in sorted(names)
            ]:
                info = zipfile.ZipInfo(name, STAMP)
                info.compress_type = method
                info.external_attr = 0o644 << 16
                with open(os.path.join(folder, name), "rb") as part:
                    package.writestr(info, part.read())
        os.chmod(temp, 0o644)
        os.replace(temp, output)
    finally:
        if os.path.exists(temp):
            os.remove(temp)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
