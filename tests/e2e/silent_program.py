#!/usr/bin/env python3
"""A stand-in for the program that hangs: it shows its main window once, in
the layout file the real-input runner reads (COURTNOTE_GEOMETRY_FILE), and
then never answers a layout request. The runner must fail on it within its
limit and name what it waited for."""

import os
import signal
import sys

path = os.environ["COURTNOTE_GEOMETRY_FILE"]
with open(path + ".part", "w", encoding="utf-8") as layout:
    layout.write("serial\t1\t0\n")
    layout.write("window\tfmMain\tTfmMain\t0\t0\t1600\t900\tCourtnote\tvisible\n")
os.replace(path + ".part", path)
# Blocks until it is ended, as a hung program does.
signal.pause()
sys.exit(0)
