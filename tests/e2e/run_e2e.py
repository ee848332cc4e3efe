#!/usr/bin/env python3
"""Real-input runs of Courtnote.

The staged program runs under its own Xvfb display with a private home and
settings; xdotool drives it with real X key and mouse events, as a person
would. Where a control is comes from the program itself: started with
COURTNOTE_GEOMETRY_FILE, it writes the place of every shown window, named
widget, button and menu item to that file (platform/ui/GeometryDump.h). Every
step leaves a screenshot under --out; every saved game is read back with the
model (e2e_game_facts) and compared with what was done.

Every process started here is ended on every way out: the program instances
and Xvfb die with this script (they get SIGKILL when it dies), and the normal
and failing paths end them explicitly.
"""

import argparse
import csv
import ctypes
import html
import html.parser
import json
import os
import re
import secrets
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.parse
import zipfile
from pathlib import Path

SCREEN = (1600, 900)


def time_scale():
    """COURTNOTE_TEST_TIME_SCALE, a positive number (1 when unset): the test
    command sets it from the machine's load, and CTest scales its own limits
    by it too (cmake/TestTimeLimits.cmake)."""
    text = os.environ.get("COURTNOTE_TEST_TIME_SCALE", "")
    try:
        value = float(text)
    except ValueError:
        return 1.0
    return value if 0 < value < float("inf") else 1.0


TIME_SCALE = time_scale()


def limit(seconds):
    """Every time limit of a run is a hang detector, never a speed test: what
    a quiet machine stays far below, scaled. A wait ends as soon as what it
    waits for shows, so a generous limit costs nothing."""
    return seconds * TIME_SCALE


# The whole run ends itself before CTest's time limit would kill it (--budget,
# scaled here, as CTest scales its limit).
RUN_BUDGET_SECONDS = 360
SHOWN_SECONDS = limit(45.0)      # a window, a control or a text to show after an input
PROGRAM_SECONDS = limit(90.0)    # the program to start, or to answer a layout request
WRITTEN_SECONDS = limit(90.0)    # a file to be written (a save, an auto-save, an export)
CLICK_APART_SECONDS = 0.6  # two clicks on one place, apart by more than a double click


class Failure(Exception):
    pass


def die_with_parent():
    """Child processes get SIGKILL when this script dies, however it dies."""
    libc = ctypes.CDLL(None, use_errno=True)
    PR_SET_PDEATHSIG = 1
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


class Processes:
    """Every process this run started, ended at the end whatever happened."""

    def __init__(self):
        self.started = []

    def start(self, args, **kwargs):
        process = subprocess.Popen(args, preexec_fn=die_with_parent, **kwargs)
        self.started.append(process)
        return process

    def end(self, process, grace=3.0):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(grace)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def end_all(self):
        for process in reversed(self.started):
            self.end(process)


class Display:
    """Xvfb on a free display number, with its own authority file."""

    def __init__(self, processes, work):
        self.processes = processes
        self.authority = work / "Xauthority"
        self.authority.touch()
        self.number = None
        self.server = None

    def start(self):
        for number in range(90, 190):
            if Path(f"/tmp/.X{number}-lock").exists() or Path(f"/tmp/.X11-unix/X{number}").exists():
                continue
            subprocess.run(["xauth", "-q", "-f", str(self.authority), "add", f":{number}", ".",
                            secrets.token_hex(16)], check=True)
            server = self.processes.start(
                ["Xvfb", f":{number}", "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
                 "-auth", str(self.authority), "-nolisten", "tcp", "-noreset"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.time() + limit(10)
            while time.time() < deadline and server.poll() is None:
                # Ours once its lock names our server: another run may have
                # taken the number between the check above and the start.
                try:
                    owner = int(Path(f"/tmp/.X{number}-lock").read_text().strip() or 0)
                except (OSError, ValueError):
                    owner = 0
                if owner == server.pid and Path(f"/tmp/.X11-unix/X{number}").exists():
                    self.number, self.server = number, server
                    return
                time.sleep(0.05)
            self.processes.end(server)  # taken meanwhile, or failed: try the next
        raise Failure("no free X display for Xvfb")

    def env(self):
        return {"DISPLAY": f":{self.number}", "XAUTHORITY": str(self.authority)}


class Geometry:
    """The program's own layout, as its geometry file says."""

    def __init__(self, path):
        self.path = path
        self.request_path = Path(str(path) + ".request")
        # The last request written; a restarted program answers the next ones.
        self.requested = 0

    def request(self):
        """Asks the program for a layout written once the input given so far
        is handled; returns the number its answer carries."""
        self.requested += 1
        part = Path(str(self.request_path) + ".part")
        part.write_text(str(self.requested))
        os.replace(part, self.request_path)
        return self.requested

    def read(self):
        """The last request the file answers and its entries."""
        try:
            text = self.path.read_text(encoding="utf-8")
        except FileNotFoundError:
            return 0, []
        answered = 0
        lines = text.splitlines()
        if lines and lines[0].startswith("serial\t"):
            answered = int(lines[0].split("\t")[2])
        return answered, self.parse(lines)

    def entries(self):
        return self.read()[1]

    @staticmethod
    def parse(lines):
        entries = []
        window = -1
        for line in lines:
            fields = line.split("\t")
            if len(fields) != 9:
                continue
            kind, path, cls, x, y, w, h, caption, state = fields
            entry = {"kind": kind, "path": path, "class": cls, "x": int(x), "y": int(y),
                     "w": int(w), "h": int(h), "text": caption, "state": set(state.split(","))}
            # The file lists each window, then what it holds.
            if kind == "window":
                window += 1
            entry["window"] = window
            entries.append(entry)
        return entries


def centre(entry, dx=0.5, dy=0.5):
    return entry["x"] + int(entry["w"] * dx), entry["y"] + int(entry["h"] * dy)


def sanitizer_reports(run):
    """The first line of each sanitizer report in the programs' logs."""
    found = set()
    for log in run.work.glob("*.log"):
        for line in log.read_text(errors="replace").splitlines():
            if "ERROR: AddressSanitizer" in line or ": runtime error: " in line:
                found.add(f"{log.name}: {line.strip()}")
    return found


class Program:
    """One running instance of the staged program."""

    def __init__(self, run, name, args):
        self.run = run
        self.name = name
        self.log = open(run.work / f"{name}.log", "ab")
        # Each instance writes its own layout.
        self.geometry = Geometry(run.work / f"geometry-{name}.txt")
        env = run.program_env()
        env["COURTNOTE_GEOMETRY_FILE"] = str(self.geometry.path)
        self.process = run.processes.start([str(run.program)] + [str(a) for a in args],
                                           env=env, stdout=self.log,
                                           stderr=subprocess.STDOUT, cwd=str(run.home))

    def alive(self):
        return self.process.poll() is None

    def exit_code(self):
        return self.process.returncode

    def kill9(self):
        self.process.send_signal(signal.SIGKILL)
        self.process.wait()

    def end(self):
        self.run.processes.end(self.process)


class Run:
    def __init__(self, options):
        self.options = options
        self.program = Path(options.program).resolve()
        self.out = Path(options.out).resolve()
        self.budget = limit(options.budget)
        self.deadline = time.time() + self.budget
        self.processes = Processes()
        self.work = Path(tempfile.mkdtemp(prefix="courtnote-e2e-"))
        self.home = self.work / "home"
        self.games = self.home / "Documents" / "Games"
        self.games.mkdir(parents=True)
        self.geometry = Geometry(self.work / "geometry.txt")
        self.display = Display(self.processes, self.work)
        self.scenario = "start"
        self.step_number = 0
        self.failed_checks = []
        self.program_instance = None
        self.shooter = None
        # Input given since the layout was last read as answered after it.
        self.acted = False
        self.last_click = (None, 0.0)
        # The desktop's opener, as the program finds it on PATH: a stub that
        # notes what it was asked to open (a help page, an exported page).
        self.bin = self.work / "bin"
        self.bin.mkdir()
        self.opened_log = self.work / "opened.txt"
        opener = self.bin / "xdg-open"
        opener.write_text('#!/bin/sh\nprintf \'%s\\n\' "$*" >> "$COURTNOTE_E2E_OPENED"\n')
        opener.chmod(0o755)
        config = self.home / ".config" / "Velmar"
        config.mkdir(parents=True)
        self.config = config / "Courtnote.conf"
        # A user who chose a theme and a country before: the first-start
        # questions are not what these runs are about.
        (config / "Courtnote.conf").write_text("[General]\nStyle=Windows10\nCountry=EUR\n")

    # -- environment ------------------------------------------------------

    def program_env(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "LSAN_", "ASAN_", "UBSAN_", "XDG_"))}
        runtime = self.work / "runtime"
        runtime.mkdir(mode=0o700, exist_ok=True)
        env.update(self.display.env())
        env.update({
            "HOME": str(self.home),
            "XDG_CONFIG_HOME": str(self.home / ".config"),
            "XDG_DATA_HOME": str(self.home / ".local" / "share"),
            "XDG_CACHE_HOME": str(self.home / ".cache"),
            "XDG_RUNTIME_DIR": str(runtime),
            "QT_QPA_PLATFORM": "xcb",
            "QT_ACCESSIBILITY": "0",
            "NO_AT_BRIDGE": "1",
            "LANG": "C.UTF-8",
            "COURTNOTE_GEOMETRY_FILE": str(self.geometry.path),
            "PATH": f"{self.bin}:{os.environ.get('PATH', '/usr/bin:/bin')}",
            "COURTNOTE_E2E_OPENED": str(self.opened_log),
            # A sanitized program stops at its first fault, which fails the
            # run; the leak check at exit is the unit tests' (a program a run
            # kills or ends leaves what it held), and the dynamic TLS table
            # is not followed (tools/courtnote.sh says why).
            "ASAN_OPTIONS": "intercept_tls_get_addr=0:detect_leaks=0",
        })
        return env

    def opened(self):
        """What the program asked the desktop to open, as local paths where
        they are files, in order."""
        try:
            lines = self.opened_log.read_text(encoding="utf-8").splitlines()
        except FileNotFoundError:
            return []
        return [urllib.parse.unquote(line[len("file://"):]) if line.startswith("file://") else line
                for line in lines if line]

    # -- steps, screenshots ---------------------------------------------

    def check_time(self):
        if time.time() > self.deadline:
            raise Failure(f"the run took longer than its budget, {self.budget:.0f} s "
                          f"(COURTNOTE_TEST_TIME_SCALE {TIME_SCALE:g})")

    def step(self, name):
        self.check_time()
        self.step_number += 1
        folder = self.out / self.scenario
        folder.mkdir(parents=True, exist_ok=True)
        shot = folder / f"{self.step_number:02d}-{name}.png"
        if self.shooter is None or self.shooter.poll() is not None:
            # One screenshot process for the run: starting one per step costs seconds.
            self.shooter = self.processes.start(
                [str(Path(self.options.screenshot).resolve())], env={**os.environ, **self.display.env()},
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.shooter.stdin.write(str(shot) + "\n")
        self.shooter.stdin.flush()
        self.shooter.stdout.readline()
        elapsed = time.time() - (self.deadline - self.budget)
        print(f"  {elapsed:6.1f}s [{self.scenario}] {self.step_number:02d} {name}", flush=True)

    # -- input --------------------------------------------------------------

    def xdotool(self, *args):
        self.acted = True
        subprocess.run(["xdotool", *map(str, args)], env={**os.environ, **self.display.env()},
                       check=True, timeout=PROGRAM_SECONDS)

    def pointer(self):
        where = subprocess.run(["xdotool", "getmouselocation", "--shell"], capture_output=True,
                               text=True, env={**os.environ, **self.display.env()}, timeout=PROGRAM_SECONDS)
        return dict(line.split("=", 1) for line in where.stdout.split() if "=" in line)

    def move(self, x, y):
        # --sync waits for the pointer to move: it never does when it is there already.
        # The program takes the move before any later input (X keeps their order).
        here = self.pointer()
        if (here.get("X"), here.get("Y")) != (str(x), str(y)):
            self.xdotool("mousemove", "--sync", x, y)

    def click(self, x, y, button=1):
        self.move(x, y)
        # A tool tip of the control the pointer rested on before may lie over
        # the place (a slow run rests long enough for one): it goes once the
        # pointer has left that control, and the click is the place's.
        def covered(entries):
            return [w for w in self.windows(entries) if w["class"] == "QTipLabel"
                    and w["x"] <= x < w["x"] + w["w"] and w["y"] <= y < w["y"] + w["h"]]
        if covered(self.geometry.entries()):
            self.wait("the tool tip over the click's place gone", lambda es: not covered(es)
                      and es != [])
        # A person's pace: a second click on the same place is no double click.
        place, when = self.last_click
        if place == (x, y, button):
            time.sleep(max(0.0, when + CLICK_APART_SECONDS - time.time()))
        self.xdotool("click", button)
        self.last_click = ((x, y, button), time.time())

    def click_entry(self, entry, button=1, dx=0.5, dy=0.5):
        if "RadioButton" in entry["class"] or "CheckBox" in entry["class"]:
            # Only the mark and its caption take a click, not the rest of the row.
            dx = min(dx, 8 / max(entry["w"], 1))
        self.click(*centre(entry, dx, dy), button=button)

    def focus_under_pointer(self):
        """Keys go to the window under the mouse: without a window manager
        nothing else gives a window the keyboard."""
        window = self.pointer().get("WINDOW")
        if window and window != "0":
            self.acted = True
            subprocess.run(["xdotool", "windowfocus", "--sync", window],
                           env={**os.environ, **self.display.env()}, timeout=PROGRAM_SECONDS,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def key(self, *keys):
        self.focus_under_pointer()
        for k in keys:
            self.xdotool("key", "--delay", 60, k)

    def type(self, text):
        self.focus_under_pointer()
        self.xdotool("type", "--delay", 40, text)

    # -- the layout -----------------------------------------------------------

    def wait_or_none(self, found, timeout):
        """What found gives within the time, or None."""
        try:
            return self.wait("", found, timeout)
        except Failure:
            return None

    def settle(self):
        """The layout once the program has handled every input given so far:
        asked of it, and answered by a file it wrote afterwards. A request is
        asked again now and then: one taken in by an input that opened a modal
        window is answered only when it closes, a later one at once."""
        first = self.geometry.request()
        deadline = time.time() + PROGRAM_SECONDS
        asked = time.time()
        while True:
            self.check_time()
            answered, entries = self.geometry.read()
            if answered >= first:
                self.acted = False
                return entries
            if self.program_instance and not self.program_instance.alive():
                raise Failure(f"the program ended (exit {self.program_instance.exit_code()})")
            if time.time() > deadline:
                raise Failure(f"the program did not answer a layout request within "
                              f"{PROGRAM_SECONDS:.0f} s")
            if time.time() - asked > 2.0:
                self.geometry.request()
                asked = time.time()
            time.sleep(0.02)

    def entries(self):
        """The layout as it is now, showing the effect of every input given."""
        if self.acted and self.program_instance is not None and self.program_instance.alive():
            return self.settle()
        return self.geometry.entries()

    def wait(self, what, found, timeout=SHOWN_SECONDS):
        deadline = time.time() + timeout
        # The first look after an input: a layout written once the program handled it.
        entries = self.entries()
        while True:
            self.check_time()
            if self.program_instance and not self.program_instance.alive():
                raise Failure(f"the program ended (exit {self.program_instance.exit_code()})"
                              f" while waiting for {what}")
            result = found(entries)
            if result:
                return result
            if time.time() > deadline:
                raise Failure(f"not shown within {timeout:.0f} s: {what}")
            time.sleep(0.1)
            entries = self.geometry.entries()

    @staticmethod
    def windows(entries, cls=None):
        return [e for e in entries if e["kind"] == "window" and (cls is None or e["class"] == cls)]

    @staticmethod
    def widgets(entries, suffix, within=""):
        return [e for e in entries if e["kind"] == "widget" and e["path"].endswith(suffix)
                and within in e["path"]]

    def window(self, cls, timeout=SHOWN_SECONDS):
        """A shown window of a class, once its layout stands still."""
        self.wait(f"window {cls}", lambda es: (self.windows(es, cls) or [None])[0], timeout)
        # Placed and arranged by what its showing queued: read once that is handled.
        self.acted = True
        return self.wait(f"window {cls}", lambda es: (self.windows(es, cls) or [None])[0], timeout)

    def gone(self, cls, timeout=SHOWN_SECONDS):
        self.wait(f"{cls} closed", lambda es: not self.windows(es, cls) and es != [], timeout)

    def widget(self, suffix, within="", timeout=SHOWN_SECONDS):
        return self.wait(f"widget {within}…{suffix}",
                         lambda es: (self.widgets(es, suffix, within) or [None])[0], timeout)

    def button(self, window_cls, caption, timeout=SHOWN_SECONDS):
        """A button of a window by its caption (message boxes name none)."""
        def find(entries):
            wins = self.windows(entries, window_cls)
            if not wins:
                return None
            w = wins[0]
            inside = [e for e in entries
                      if e["kind"] == "widget" and e["text"].replace("&", "") == caption
                      and w["x"] <= e["x"] < w["x"] + w["w"] and w["y"] <= e["y"] < w["y"] + w["h"]]
            # A window over the main one covers its entries too (the menu
            # pane's "Help"), and the geometry file lists the windows in no
            # fixed order: the window's own button first.
            own = [e for e in inside if e["window"] == w["window"]]
            return (own or inside or [None])[0]
        return self.wait(f"button {caption} of {window_cls}", find, timeout)

    def menu(self, top, item):
        """Chooses an entry of the menu pane: the menu button opens the pane,
        whose entries are buttons under the headings of their categories."""
        def entry_of(entries):
            return next((e for e in entries if e["kind"] == "widget"
                         and "/catMenuItems/" in e["path"] and e["w"] > 100
                         and e["text"].replace("&", "") == item), None)
        self.click_entry(self.widget("/btMenu"))
        self.click_entry(self.in_pane("SVMenu", f"menu entry {top} / {item}", entry_of))
        # The entry's action closes the pane first: the court is free once it has
        # slid away. Recent games keeps it open; Quit ends the program.
        if item not in ("Recent Games...", "Quit"):
            self.pane_closed("SVMenu")

    def pane(self, entries, name):
        return next((e for e in entries if e["kind"] == "widget"
                     and e["path"].endswith("/" + name)), None)

    def in_pane(self, name, what, found):
        """What found() finds in a side pane that is open and has stopped sliding
        (its entries stand where a click reaches them)."""
        def ready(entries):
            pane = self.pane(entries, name)
            if not pane or "opened" not in pane["state"] or "sliding" in pane["state"]:
                return None
            return found(entries)
        return self.wait(what, ready)

    def pane_closed(self, name):
        """Waits for a side pane to be closed and to have stopped sliding."""
        self.wait(f"the pane {name} closed", lambda es: (pane := self.pane(es, name)) is not None
                  and "closed" in pane["state"] and "sliding" not in pane["state"])

    def bar_menu(self, top, item, bar_name):
        """Chooses an item of an entry of a window's menu bar; a bar too
        narrow for its entries shows them in its extension pop-up first."""
        def in_popup(entries, text):
            return next((e for e in entries if e["kind"] == "action"
                         and f"{bar_name}/" not in e["path"]
                         and e["path"].endswith("/" + text)), None)
        for attempt in range(3):
            entries = self.wait(f"the menu bar {bar_name}", lambda es: [
                e for e in es if bar_name in e["path"] and e["kind"] in ("action", "widget")])
            extension = next((e for e in entries if e["path"].endswith("qt_menubar_ext_button")),
                             None)
            bar = next((e for e in entries if e["kind"] == "action"
                        and e["path"].endswith(f"{bar_name}/" + top)), None)
            # Entries that do not fit are behind the bar's extension button.
            self.click_entry(extension or bar)
            try:
                entry = self.wait(f"menu item {item}",
                                  lambda es: in_popup(es, item) or in_popup(es, top), timeout=limit(3))
                break
            except Failure:
                # A click that only closed a pop-up: once more.
                if attempt == 2:
                    raise
        if entry["path"].endswith("/" + top):
            self.click_entry(entry)
            entry = self.wait(f"menu item {item}", lambda es: in_popup(es, item))
        self.click_entry(entry)

    def dialog(self, what, besides=("TfmMain", "TfmSplash"), timeout=SHOWN_SECONDS):
        """The first shown window of another class than those given: a
        message, a question, a modal form (the splash, up for its second at
        the start while a question may already show, is none of them)."""
        return self.wait(what, lambda es: next(
            (w for w in self.windows(es) if w["class"] not in besides), None), timeout)

    def message_text(self, window, entries=None):
        """The longest text shown inside a window (a message box's message)."""
        entries = entries if entries is not None else self.entries()
        # The window as this reading lists it; what it holds, not what lies
        # under it (a box over the main window covers the main window's labels).
        same = next((w["window"] for w in self.windows(entries, window["class"])
                     if (w["path"], w["x"], w["y"], w["w"], w["h"])
                     == (window["path"], window["x"], window["y"], window["w"], window["h"])), None)
        inside = [e for e in entries if e["kind"] == "widget"
                  and (e["window"] == same if same is not None else
                       window["x"] <= e["x"] < window["x"] + window["w"]
                       and window["y"] <= e["y"] < window["y"] + window["h"])]
        return max((e["text"] for e in inside), key=len, default="")

    def answer(self, window, caption):
        """Clicks a button of a shown dialog and waits for the dialog to go
        (another of its kind may follow it at once: it says something else)."""
        said = self.message_text(window)
        button = self.button(window["class"], caption)
        self.click_entry(button)

        def closed(es):
            return es != [] and not any(
                w["class"] == window["class"] and w["path"] == window["path"]
                and self.message_text(w, es) == said for w in self.windows(es))

        self.wait(f"{window['class']} closed", closed)

    def text_of(self, suffix, within=""):
        return self.widget(suffix, within)["text"]

    def wait_text(self, suffix, wanted, within="", timeout=SHOWN_SECONDS):
        """Waits for a named widget to show a text (a predicate or the text)."""
        check = wanted if callable(wanted) else (lambda text: text == wanted)
        return self.wait(f"{within}…{suffix} showing {wanted!r}", lambda es: next(
            (e for e in self.widgets(es, suffix, within) if check(e["text"])), None), timeout)

    def field(self, panel, name, within=""):
        """An input field of a data-entry panel, by the name of its data field."""
        return self.wait(f"field {name} of {panel}", lambda es: next(
            (e for e in es if e["kind"] == "widget" and within in e["path"]
             and f"/{panel}/" in e["path"] and e["path"].endswith("/" + name)), None))

    def reach(self, entry):
        """Scrolls the scroll area that holds a widget with the mouse wheel, as
        a person does, until the whole widget lies in its view."""
        path = entry["path"]
        if "/qt_scrollarea_viewport/" not in path:
            return entry
        view_path = path.split("/qt_scrollarea_viewport/")[0] + "/qt_scrollarea_viewport"
        for _ in range(30):
            entries = self.entries()
            view = next(e for e in entries if e["path"] == view_path)
            entry = next(e for e in entries if e["path"] == path)
            if entry["y"] < view["y"]:
                wheel = 4
            elif entry["y"] + entry["h"] > view["y"] + view["h"]:
                wheel = 5
            else:
                return entry
            self.move(*centre(view))
            self.xdotool("click", wheel)
            try:
                self.wait(f"{path} scrolled", lambda es: any(
                    e["path"] == path and e["y"] != entry["y"] for e in es), timeout=limit(3))
            except Failure:
                pass
        raise Failure(f"scrolling does not reach {path}")

    def type_field(self, entry, text):
        """Types into an input field as a person does: a click into it, its
        old text selected with the keys, the new text typed over it."""
        entry = self.reach(entry)
        self.click_entry(entry)
        self.focus_under_pointer()
        self.xdotool("key", "--delay", 40, "End", "shift+Home")
        self.xdotool("type", "--delay", 40, text)
        self.wait_text(entry["path"], text)

    def court_frames(self, box, entries=None):
        """The shown player frames of a court or bench box, top to bottom."""
        entries = entries if entries is not None else self.entries()
        frames = [e for e in entries if e["kind"] == "widget"
                  and f"/{box}/" in e["path"] and e["class"] in ("TfmPlayer", "TfmRiserva")]
        return sorted(frames, key=lambda e: e["y"])

    def wait_frames(self, box, timeout=SHOWN_SECONDS):
        return self.wait(f"frames in {box}", lambda es: self.court_frames(box, es), timeout)

    # -- programs and files ------------------------------------------------------

    def use(self, program):
        """The instance the next steps drive and read."""
        self.program_instance = program
        self.geometry = program.geometry

    def start_program(self, name, *args):
        self.use(Program(self, name, args))
        self.window("TfmMain", timeout=PROGRAM_SECONDS)
        return self.program_instance

    def facts(self, game_file, *options):
        """What the model reads in a game file; options of the facts tool
        first (--clock-running rewrites the file as saved with its clock running)."""
        result = subprocess.run([str(Path(self.options.facts).resolve()), *options, str(game_file)],
                                capture_output=True, text=True, timeout=limit(60))
        if result.returncode != 0:
            raise Failure(f"the model cannot read {game_file}: {result.stderr.strip()}")
        return json.loads(result.stdout)

    def copy_fixture(self, name):
        target = self.games / name
        shutil.copyfile(Path(self.options.fixtures) / "model" / "fixture.cngame", target)
        return target

    def save_file_dialog(self, path):
        """Types a full file name into the shown file dialog and confirms it."""
        dialog = self.window("QFileDialog")
        edit = self.widget("fileNameEdit", within=dialog["path"])
        self.click_entry(edit)
        self.key("ctrl+a")
        self.type(str(path))
        self.step("file-chosen")
        self.key("Return")
        self.gone("QFileDialog")


def expect(condition, message):
    if not condition:
        raise Failure(message)


def expect_later(run, condition, message):
    """A check whose failure does not stop the scenario: the rest of it runs,
    and it fails at its end with every such message."""
    if not condition:
        print(f"  FAILED CHECK [{run.scenario}] {message}", flush=True)
        run.failed_checks.append(message)


def player(facts, team, number):
    for p in facts[team]["players"]:
        if p["number"] == number:
            return p
    raise Failure(f"no player {number} in {team}")


def counter(p, name):
    return p["counters"].get(name, 0)


# ---------------------------------------------------------------------------
# Scenarios


def frame_number(run, frame):
    return int(run.widget(frame["path"] + "/Number")["text"] or 0)


def place_shot(run, frame, key, depth):
    """A field-goal key over a frame: the map opens once, a click places the
    shot, and the dialog closes by itself after the confirmation delay and
    does not open again."""
    run.move(*centre(run.widget(frame["path"] + "/ImPlayer")))
    run.key(key)
    dialog = run.window("TfmMappaTiro")
    panel = run.widget("MappaPanel", within=dialog["path"])
    run.step(f"map-open-{key}")
    run.click_entry(panel, dx=0.5, dy=depth)
    run.step(f"map-placed-{key}")
    run.gone("TfmMappaTiro")
    # Every input handled (the layout read after it): the map is not up again.
    run.acted = True
    expect(not run.windows(run.entries(), "TfmMappaTiro"),
           f"the map opened again after one '{key}'")


def line_up(run):
    """Five of each team onto the empty court, from their bench rows."""
    for bench, court in (("sbBenchLeft", "paCampoLeft"), ("sbBenchRight", "paCampoRight")):
        for n in range(5):
            row = run.wait_frames(bench)[0]
            run.click_entry(run.widget(row["path"] + "/btcmd"))
            run.wait(f"{n + 1} on court", lambda es: len(run.court_frames(court, es)) == n + 1)


def reset_game(run):
    """Game > Reset, answered Yes: the game is ready for a tip-off."""
    run.menu("Game", "Reset")
    question = run.dialog("the reset question")
    run.step("reset-asked")
    run.answer(question, "Yes")


def file_stamp(path):
    try:
        stat = path.stat()
        return stat.st_mtime_ns, stat.st_size, stat.st_ino
    except FileNotFoundError:
        return None


def rewritten(run, path, before, what=None):
    """Waits for a file to be written anew (its time, size or file changed
    from before) and to read whole: the model reads it."""
    def done(_):
        if file_stamp(path) in (None, before):
            return None
        try:
            return run.facts(path)
        except Failure:
            return None  # caught half written
    return run.wait(what or f"{path.name} written", done, timeout=WRITTEN_SECONDS)


def save(run, game):
    """Ctrl+S over the scoreboard, and the wait for the game's file to be
    written; returns what the model reads in it."""
    before = file_stamp(game)
    run.move(*centre(run.widget("paTabellone")))
    run.key("ctrl+s")
    return rewritten(run, game, before)


def scenario_scoring(run):
    """A dozen events by key and click, a take-back, the clock, a substitution,
    a time-out and two map shots with the designed confirmation delay; saved."""
    game = run.copy_fixture("scoring.cngame")
    app = run.start_program("scoring", game)
    run.wait_frames("paCampoLeft")
    run.step("opened")
    # The fixture's game has ended: Game > Reset makes it ready for a tip-off.
    reset_game(run)
    save(run, game)
    run.step("reset")
    before = run.facts(game)
    expect(len(before["events"]) == 0, "events left after the reset")
    line_up(run)
    run.step("five-each-on-court")
    own = run.court_frames("paCampoLeft")
    opp = run.court_frames("paCampoRight")
    expect(len(own) >= 5 and len(opp) >= 5, f"court frames shown: {len(own)} + {len(opp)}")
    a, b, c = own[0], own[1], own[2]
    na, nb, nc = frame_number(run, a), frame_number(run, b), frame_number(run, c)
    events = 10 + 3  # the clock's start and stop, and the game's start

    # The clock, on for about two seconds and off again, starts the game.
    start_clock(run, seconds=2)
    stop_clock(run)
    run.step("clock-ran")

    # A made two of frame a on the map, with the designed delay.
    place_shot(run, a, "2", 0.3)
    events += 1
    # Keys over frame a: a defensive rebound and a steal, then the rebound
    # taken back with Shift.
    run.move(*centre(run.widget(a["path"] + "/ImPlayer")))
    run.key("d", "r")
    run.key("shift+d")
    events += 3
    run.step("keys-on-first-frame")
    # Clicks on frame b's boxes: two offensive rebounds, one taken back by a
    # right click; an assist.
    off = run.widget(b["path"] + "/OK_OFF")
    run.click_entry(off)
    run.click_entry(off)
    run.click_entry(off, button=3)
    run.click_entry(run.widget(b["path"] + "/OK_AST"))
    events += 4
    run.step("clicks-on-second-frame")

    # A time-out of the own team from the scoreboard.
    run.click_entry(run.widget("tbTimeOut"))
    run.step("time-out")

    # Substitution: frame c goes to the bench, a bench player comes in.
    run.click_entry(run.widget(c["path"] + "/bbEsce"))
    run.wait("the player out on the bench", lambda es: not any(
        e["path"] == c["path"] for e in es if e["kind"] == "widget"))
    bench = run.court_frames("sbBenchLeft")
    comes_in = next(r for r in bench if int(run.widget(r["path"] + "/stMaglia")["text"]) != nc)
    number_in = int(run.widget(comes_in["path"] + "/stMaglia")["text"] or 0)
    run.click_entry(run.widget(comes_in["path"] + "/btcmd"))
    run.wait("the player in on court", lambda es: len(run.court_frames("paCampoLeft", es)) == 5)
    events += 2
    run.step("substitution")

    # A missed three of an opponent, outside the arc.
    d = opp[0]
    nd = frame_number(run, d)
    place_shot(run, d, "e", 0.85)
    events += 1
    run.step("map-shots")

    after = save(run, game)
    run.step("saved")
    expect(app.alive(), "the program ended")

    pa0, pa1 = player(before, "team", na), player(after, "team", na)
    expect(counter(pa1, "OK_T2") == counter(pa0, "OK_T2") + 1, "made two of frame a")
    expect(counter(pa1, "OK_DEF") == counter(pa0, "OK_DEF"), "rebound taken back")
    expect(counter(pa1, "OK_ST") == counter(pa0, "OK_ST") + 1, "steal of frame a")
    expect(pa1["points"] == pa0["points"] + 2, "points of frame a")
    pb0, pb1 = player(before, "team", nb), player(after, "team", nb)
    expect(counter(pb1, "OK_OFF") == counter(pb0, "OK_OFF") + 1, "offensive rebounds of frame b")
    pd0, pd1 = player(before, "opponents", nd), player(after, "opponents", nd)
    expect(len(pa1["shots"]) == len(pa0["shots"]) + 1, "one shot of frame a on the map")
    expect(counter(pb1, "OK_AST") == counter(pb0, "OK_AST") + 1, "assist of frame b")
    expect(counter(pd1, "KO_T3") == counter(pd0, "KO_T3") + 1, "one missed three on the map")
    expect(counter(pd1, "OK_T2") == counter(pd0, "OK_T2"), "no made two of the opponent")
    expect(len(pd1["shots"]) == len(pd0["shots"]) + 1, "one shot of the opponent on the map")
    expect(after["team"]["points"] == before["team"]["points"] + 2, "own team points")
    expect(after["opponents"]["points"] == before["opponents"]["points"], "opponent points")
    expect(after["team"]["timeouts"] == before["team"]["timeouts"] + 1, "time-out")
    expect(player(after, "team", nc)["status"] != 1, "the player out is not on court")
    expect(player(after, "team", number_in)["status"] == 1, "the player in is on court")
    ran = before["clockSeconds"] - after["clockSeconds"]
    expect(2 <= ran and not after["clockRunning"], f"the clock ran {ran} s")
    expect(len(after["events"]) == len(before["events"]) + events,
           f"events: {len(before['events'])} + {events} expected, {len(after['events'])} saved")
    return app


def scenario_replace(run, app):
    """Another game opened while one is open, closed, new (cancelled), opened
    again, a damaged file opened: the program lives through all of it."""
    other = run.copy_fixture("other.cngame")
    damaged = run.games / "damaged.cngame"
    damaged.write_text('<?xml version="1.0"?><TCNGame><broken')
    first = run.games / "scoring.cngame"

    run.key("ctrl+o")
    run.save_file_dialog(other)
    run.wait_frames("paCampoLeft")
    run.step("other-open")
    expect(app.alive(), "the program ended on opening another game")

    run.menu("File", "Close")
    run.wait("the court empty", lambda es: not run.court_frames("paCampoLeft", es))
    run.step("closed")
    expect(app.alive(), "the program ended on closing")

    run.key("ctrl+o")
    run.save_file_dialog(first)
    run.wait_frames("paCampoLeft")
    run.step("open-again")

    run.key("ctrl+n")
    run.window("TfmSelectOption")
    run.step("new-type")
    run.click_entry(run.button("TfmSelectOption", "Exit"))
    run.gone("TfmSelectOption")
    run.step("new-cancelled")
    expect(app.alive(), "the program ended on a new game")

    run.key("ctrl+o")
    run.save_file_dialog(first)
    run.wait_frames("paCampoLeft")
    run.key("ctrl+o")
    run.save_file_dialog(damaged)
    error = run.wait("the error message", lambda es: next(
        (w for w in run.windows(es) if w["class"] not in ("TfmMain",)), None))
    run.step("damaged-error")
    run.move(*centre(error))
    run.key("Return")
    run.gone(error["class"])
    run.step("after-damaged")
    expect(app.alive(), "the program ended on a damaged file")


def scenario_two_instances(run, app):
    """The game open here is refused by a second instance, naming the file."""
    game = run.games / "scoring.cngame"
    run.key("ctrl+o")
    run.save_file_dialog(game)
    run.wait_frames("paCampoLeft")
    first = run.program_instance
    second = Program(run, "second", [game])
    run.use(second)
    message = run.wait("the refusal", lambda es: next(
        (e for e in es if e["kind"] == "widget" and "another running Courtnote" in e["text"]), None),
        timeout=PROGRAM_SECONDS)
    expect(str(game) in message["text"], f"the refusal names the file: {message['text']}")
    run.step("second-refused")
    run.move(*centre(message))
    run.key("Return")
    run.wait("the refusal closed", lambda es: es != [] and not any(
        "another running Courtnote" in e["text"] for e in es))
    run.step("second-without-game")
    expect(second.alive(), "the second instance ended")
    second.end()
    run.use(first)
    expect(first.alive(), "the first instance ended")


def scenario_edit_frames(run, app):
    """Game > Edit... > Save leaves the frames where a fresh open puts them."""
    run.key("ctrl+o")
    run.save_file_dialog(run.games / "scoring.cngame")
    run.wait_frames("paCampoLeft")
    run.acted = True

    def placed():
        return [(e["path"].rsplit("/", 1)[-1], e["x"], e["y"]) for box in
                ("paCampoLeft", "paCampoRight", "sbBenchLeft", "sbBenchRight")
                for e in run.court_frames(box, run.entries())]
    fresh = placed()
    expect(fresh, "no frames")
    run.key("ctrl+e")
    editor = run.window("TfmInput")
    run.step("editor")
    run.click_entry(run.widget("btOK", within=editor["path"]))
    run.gone("TfmInput")
    run.acted = True
    run.step("after-edit")
    expect(placed() == fresh, f"frames moved after the edit:\n{fresh}\n{placed()}")
    # The editor's OK leaves the game changed: saved, so the next open asks nothing.
    save(run, run.games / "scoring.cngame")


def scenario_kill(run, app):
    """Killed after an auto-save, started again, the game recovered."""
    game = run.games / "scoring.cngame"
    before = run.facts(game)
    own = run.court_frames("paCampoLeft")
    na = frame_number(run, own[0])
    run.move(*centre(run.widget(own[0]["path"] + "/ImPlayer")))
    run.key("r", "r", "o")
    run.step("scored")
    copy = Path(str(game) + ".autosave")
    # A tick may write the copy between two of the keys: wait for one that
    # holds all three events, not just for the file.
    wanted = len(before["events"]) + 3
    deadline = time.time() + WRITTEN_SECONDS
    saved = 0
    while saved != wanted and time.time() < deadline:
        time.sleep(0.3)
        if copy.exists():
            try:
                saved = len(run.facts(copy)["events"])
            except Failure:
                saved = 0  # caught while being replaced
    expect(saved == wanted, f"no auto-save copy with the three events within {WRITTEN_SECONDS} s")
    app.kill9()
    run.step("killed")
    run.start_program("restarted", game)
    question = run.dialog("the recovery question")
    run.step("recovery-asked")
    run.click_entry(run.button(question["class"], "Yes"))
    run.wait_frames("paCampoLeft")
    run.step("recovered")
    after = save(run, game)
    p0, p1 = player(before, "team", na), player(after, "team", na)
    expect(counter(p1, "OK_ST") == counter(p0, "OK_ST") + 2, "steals recovered")
    expect(counter(p1, "OK_OFF") == counter(p0, "OK_OFF") + 1, "rebound recovered")
    expect(len(after["events"]) == len(before["events"]) + 3, "three events recovered")
    return run.program_instance


def write_team_file(run, game):
    """A team file as the program writes one: the reset opponents of the
    saved game, another name ("Harbour Visitors") and label, three players."""
    text = game.read_text(encoding="utf-8")
    block = text[text.index("<Opponents>") + len("<Opponents>"):text.index("</Opponents>")]
    head, rest = block.split("<Players>", 1)
    players, tail = rest.split("</Players>", 1)
    kept = "<TCNPlayer>".join(players.split("<TCNPlayer>")[:4])
    team = (head + "<Players>" + kept + "</Players>" + tail).strip()
    team = team.replace("<Description>Ospiti &amp; Co.</Description>",
                        "<Description>Harbour Visitors</Description>", 1)
    team = team.replace("<Lable>OSP</Lable>", "<Lable>HVS</Lable>", 1)
    team_file = run.games / "visitors.cnteam"
    team_file.write_text('<?xml version="1.0" encoding="UTF-8"?>\n' + team + "\n",
                         encoding="utf-8")
    return team_file


def load_team_in_editor(run, team_file):
    """Ctrl+E, the Opponent page, File > Open of a team file; the editor's path."""
    run.key("ctrl+e")
    editor = run.window("TfmInput")["path"]
    run.bar_menu("View", "Opponent", "mmInput")
    run.bar_menu("File", "Open", "mmInput")
    run.save_file_dialog(team_file)
    run.wait_text(run.field("meOpponents", "Description", editor)["path"], "Harbour Visitors")
    run.step("team-loaded")
    return editor


def autosave_holds(run, copy, name):
    """Whether the auto-save copy exists and holds opponents of that name."""
    if not copy.exists():
        return False
    try:
        return run.facts(copy)["opponents"]["name"] == name
    except Failure:
        return False  # caught while being replaced


def scenario_editor_cancel(run):
    """A team file loaded in the game editor, an auto-save, Cancel and Yes,
    then the program killed and started again: the discarded team does not
    come back, whether the recovery question comes or not."""
    game = run.copy_fixture("editor-cancel.cngame")
    app = run.start_program("editor-cancel", game)
    run.wait_frames("paCampoLeft")
    reset_game(run)
    saved = save(run, game)["opponents"]["name"]
    team_file = write_team_file(run, game)
    editor = load_team_in_editor(run, team_file)
    copy = Path(str(game) + ".autosave")
    # The copy a tick writes while the editor holds the loaded team; a
    # program that leaves the editor's changes out of it writes none.
    if run.wait_or_none(lambda _: autosave_holds(run, copy, "Harbour Visitors"),
                        WRITTEN_SECONDS):
        run.step("autosaved-with-team")
    run.click_entry(run.widget("btCancel", within=editor))
    question = run.dialog("the question to discard the changes", ("TfmMain", "TfmInput"))
    run.step("discard-asked")
    run.answer(question, "Yes")
    run.gone("TfmInput")
    run.step("cancelled")
    # The copy as the game now stands, or none: once it no longer holds the
    # discarded team, the kill comes (a program that keeps it fails below).
    run.wait_or_none(lambda _: not autosave_holds(run, copy, "Harbour Visitors"),
                     WRITTEN_SECONDS)
    app.kill9()
    run.step("killed")
    run.start_program("editor-cancel-restarted", game)
    shown = run.wait("the recovery question or the court", lambda es: next(
        (w for w in run.windows(es) if w["class"] not in ("TfmMain", "TfmSplash")), None)
        or ({"court": True} if run.court_frames("sbBenchLeft", es) else None),
        timeout=PROGRAM_SECONDS)
    if "court" in shown:
        # No question: the program opened the game's own file.
        run.step("opened-without-question")
        opponents = run.facts(game)["opponents"]
    else:
        run.step("recovery-asked")
        run.answer(shown, "Yes")
        # The reset game's players are all on the bench.
        run.wait_frames("sbBenchLeft")
        run.step("recovered")
        opponents = save(run, game)["opponents"]
    expect(opponents["name"] == saved,
           f"after the kill the opponents are {opponents['name']!r}, not {saved!r}: "
           "the discarded team came back")
    # The next scenario starts a program of its own, alone on the display.
    run.program_instance.end()
    run.program_instance = None


def scenario_editor_load(run):
    """A team file opened on the game editor's Opponent page of a game not
    yet started, saved (Yes to the short roster) and the game saved: the file
    holds the loaded opponents."""
    game = run.copy_fixture("editor-load.cngame")
    run.start_program("editor-load", game)
    run.wait_frames("paCampoLeft")
    reset_game(run)
    save(run, game)
    team_file = write_team_file(run, game)
    loaded = [p["name"] for p in run.facts(game)["opponents"]["players"]][:3]
    editor = load_team_in_editor(run, team_file)
    run.click_entry(run.widget("btOK", within=editor))
    question = run.dialog("the short roster question", ("TfmMain", "TfmInput"))
    run.step("roster-asked")
    run.answer(question, "Yes")
    run.gone("TfmInput")
    save(run, game)
    opponents = run.facts(game)["opponents"]
    expect((opponents["name"], opponents["label"]) == ("Harbour Visitors", "HVS"),
           f"the saved opponents: {opponents['name']!r} {opponents['label']!r}")
    expect([p["name"] for p in opponents["players"]] == loaded,
           f"the saved opponents' players: {[p['name'] for p in opponents['players']]}")


# The game typed into the editor: the game's data, both teams, their players.
TYPED_GAME = {
    "season": "2026/27", "competition": "Winter League", "turn": "3", "place": "North Hall",
    "team": {"name": "Harbour Owls", "label": "HOW",
             "players": [("7", "Marsh", "Ada"), ("12", "Quill", "Ben")]},
    "opponents": {"name": "Valley Foxes", "label": "VFX", "players": [("4", "Reyes", "Cal")]},
}


def type_player(run, editor, number, surname, name):
    """Insert, the player's number and names typed into the player panel, Confirm."""
    roster = run.text_of("lbRoster", within=editor)
    # A new record takes the next free Id at once.
    last_id = run.field("mePlayer", "Id", editor)["text"]
    run.click_entry(run.button("TfmInput", "Insert"))
    id_path = run.field("mePlayer", "Id", editor)["path"]
    run.wait_text(id_path, lambda text: text not in ("", last_id))
    run.type_field(run.field("mePlayer", "Number", editor), number)
    run.type_field(run.field("mePlayer", "PlayerSurname", editor), surname)
    run.type_field(run.field("mePlayer", "PlayerName", editor), name)
    run.step(f"player-{number}-typed")
    run.click_entry(run.widget("bbPost", within=editor))
    run.wait_text("lbRoster", lambda text: text != roster, within=editor)


def scenario_new_game(run, app):
    """A new game typed in through the game editor with real keys: both teams
    and three players; saved, read back and shown on the court."""
    game = run.games / "typed.cngame"
    typed = TYPED_GAME
    run.move(*centre(run.widget("paTabellone")))
    run.key("ctrl+n")
    run.window("TfmSelectOption")
    run.click_entry(run.button("TfmSelectOption", "Double team"))
    run.step("double-team-chosen")
    run.click_entry(run.widget("bbOK", within="fmSelectOption"))
    run.save_file_dialog(game)
    window = run.window("TfmInput")
    editor = window["path"]
    run.step("editor-new-game")

    # The game page: a new game is being edited from the start.
    for field, value in (("Season", typed["season"]), ("Competition", typed["competition"]),
                         ("Turn", typed["turn"]), ("Place", typed["place"])):
        run.type_field(run.field("mePartita", field, editor), value)
    run.step("game-typed")
    # Confirm moves on to the own team, which has no label yet.
    run.click_entry(run.widget("bbPost", within=editor))
    run.type_field(run.field("meSquadra", "Description", editor), typed["team"]["name"])
    run.type_field(run.field("meSquadra", "Lable", editor), typed["team"]["label"])
    run.step("own-team-typed")
    # Confirm moves on to the own roster, which is not full.
    run.click_entry(run.widget("bbPost", within=editor))
    run.widget("dgPlayers", within=editor)
    for number, surname, name in typed["team"]["players"]:
        type_player(run, editor, number, surname, name)
    run.step("own-players-typed")

    run.bar_menu("View", "Opponent", "mmInput")
    run.type_field(run.field("meOpponents", "Description", editor), typed["opponents"]["name"])
    run.type_field(run.field("meOpponents", "Lable", editor), typed["opponents"]["label"])
    # The two teams may not wear the same colour: the next one of the list.
    run.click_entry(run.widget("cbJerseyOpp", within=editor))
    run.key("Down", "Return")
    run.step("opponents-typed")
    run.click_entry(run.widget("bbPost", within=editor))
    run.bar_menu("View", "Opp.Players", "mmInput")
    run.widget("dgPlayers", within=editor)
    for number, surname, name in typed["opponents"]["players"]:
        type_player(run, editor, number, surname, name)
    run.step("opponent-players-typed")

    # Save: the rosters are shorter than the game's list of players, which
    # the editor asks about once per team before it closes.
    run.click_entry(run.widget("btOK", within=editor))
    for _ in range(3):
        if not run.windows(run.entries(), "TfmInput"):
            break
        try:
            question = run.dialog("a question of the editor", ("TfmMain", "TfmInput"), timeout=limit(5))
        except Failure:
            continue
        text = run.message_text(question)
        run.step("save-asked")
        expect("players" in text.lower() or "giocatori" in text.lower(),
               f"the editor refused the game: {text}")
        run.answer(question, "Yes")
    run.gone("TfmInput")
    own = run.wait("the own players on the bench",
                   lambda es: len(run.court_frames("sbBenchLeft", es)) == 2
                   and run.court_frames("sbBenchLeft", es))
    run.wait("the opponent on the bench", lambda es: len(run.court_frames("sbBenchRight", es)) == 1)
    run.step("new-game-open")
    title_names(run, game)
    shown = sorted(run.text_of(row["path"] + "/stMaglia") for row in own)
    expect(shown == sorted(n for n, _, _ in typed["team"]["players"]),
           f"bench rows of the own team: {shown}")

    facts = run.facts(game)
    expect(facts["season"] == typed["season"], f"season: {facts['season']!r}")
    expect(facts["doubleTeam"], "a double-team game")
    for side in ("team", "opponents"):
        wanted = typed[side]
        got = facts[side]
        expect((got["name"], got["label"]) == (wanted["name"], wanted["label"]),
               f"{side}: {got['name']!r} {got['label']!r}")
        players = sorted((str(p["number"]), p["name"], p["firstName"]) for p in got["players"])
        expect(players == sorted(wanted["players"]), f"players of {side}: {players}")
        expect(all(p["status"] == 0 for p in got["players"]), f"{side} not all on the bench")

    # On the court: the first own player's frame shows his number.
    first = typed["team"]["players"][0][0]
    row = next(r for r in own if run.text_of(r["path"] + "/stMaglia") == first)
    run.click_entry(run.widget(row["path"] + "/btcmd"))
    frame = run.wait_frames("paCampoLeft")[0]
    expect(run.text_of(frame["path"] + "/Number") == first, "the frame of the player sent on")
    run.step("player-on-court")
    save(run, game)
    expect(player(run.facts(game), "team", int(first))["status"] == 1, "the player is on court")


def bench_row(run, box, number):
    """The bench row of a jersey number."""
    return next(r for r in run.wait_frames(box)
                if run.text_of(r["path"] + "/stMaglia") == str(number))


def court_frame(run, box, number):
    return next(f for f in run.wait_frames(box) if frame_number(run, f) == number)


def run_clock_out(run):
    """Clicks on the clock, a second off each, until the quarter is over."""
    timer = run.widget("stTimer")
    run.move(*centre(timer))
    for _ in range(6):
        run.xdotool("click", "--repeat", 70, "--delay", 15, 1)
        try:
            run.wait_text("stTimer", "00:00", timeout=limit(10))
            return
        except Failure:
            pass
    raise Failure(f"the clock did not reach 00:00: {run.text_of('stTimer')}")


def next_quarter(run, answers=()):
    """The scoreboard's Next, with the questions it asks answered in turn."""
    run.click_entry(run.widget("tbNext"))
    for caption in answers:
        question = run.dialog(f"the question answered {caption}")
        run.step("asked-" + caption.lower())
        run.answer(question, caption)


def scenario_whole_game(run, app):
    """A game's rough paths: Space without a line-up, a sixth player, a save
    with the clock running, a foul-out brought back a quarter later, the
    inactive-player dialog left with Esc, extra time added after the end."""
    game = run.copy_fixture("whole.cngame")
    run.move(*centre(run.widget("paTabellone")))
    run.key("ctrl+o")
    run.save_file_dialog(game)
    run.wait_frames("paCampoLeft")
    reset_game(run)

    # Space without a line-up: the program says why and records nothing.
    run.move(*centre(run.widget("paTabellone")))
    run.key("space")
    message = run.dialog("why the clock does not start")
    text = run.message_text(message)
    expect("not all of players are on court" in text, f"the message says: {text!r}")
    run.step("space-without-line-up")
    run.answer(message, "OK")
    save(run, game)
    facts = run.facts(game)
    expect(facts["events"] == [] and not facts["clockRunning"],
           f"Space without a line-up recorded {len(facts['events'])} events")

    # Short quarters, so that the clock can be run out by clicks: one regular
    # quarter of a minute, extra times of a minute.
    run.key("ctrl+e")
    editor = run.window("TfmInput")["path"]
    for field in ("Regular_quarter_count", "Regular_Quarter_Duration", "Extratime_Duration"):
        run.type_field(run.field("meQuarters", field, editor), "1")
    run.step("short-quarters")
    run.click_entry(run.widget("bbPost", within=editor))
    run.click_entry(run.widget("btOK", within=editor))
    run.gone("TfmInput")
    line_up(run)
    run.wait_text("stTimer", "01:00")

    # "Play!" for a sixth player: the court box scrolls to reach his frame,
    # and the greyed-out Start says why.
    box = run.widget("paCampoLeft")
    sixth = int(run.text_of(run.wait_frames("sbBenchLeft")[0]["path"] + "/stMaglia"))
    run.click_entry(run.widget(run.wait_frames("sbBenchLeft")[0]["path"] + "/btcmd"))
    frames = run.wait("six on court", lambda es: len(run.court_frames("paCampoLeft", es)) == 6
                      and run.court_frames("paCampoLeft", es))
    bottom = box["y"] + box["h"]
    expect(frames[-1]["y"] + frames[-1]["h"] > bottom, "six frames fit the court box: nothing to scroll")
    tool_tip(run, run.widget("tbStart"), "the Start button's tool tip", "not all of players",
             away=box)
    run.step("sixth-player-start-says-why")
    run.move(*centre(box))
    run.xdotool("click", "--repeat", 8, "--delay", 30, 5)
    frames = run.wait("the last frame scrolled into the box", lambda es: (
        fs := run.court_frames("paCampoLeft", es)) and fs[-1]["y"] + fs[-1]["h"] <= bottom + 2 and fs)
    run.step("court-box-scrolled")
    frame = court_frame(run, "paCampoLeft", sixth)
    button = run.widget(frame["path"] + "/bbEsce")
    expect(box["y"] <= button["y"] and button["y"] + button["h"] <= bottom,
           f"the sixth player's button lies outside the court box: {button}")
    run.click_entry(button)
    run.wait("five on court", lambda es: len(run.court_frames("paCampoLeft", es)) == 5)

    # A file saved with its clock running (the program's Save is off while the
    # clock runs; the auto-save copy and files of earlier versions hold such
    # games): opened, it has the clock stopped, with no event of its own.
    start_clock(run)
    stop_clock(run)
    save(run, game)
    running = run.facts(game, "--clock-running")
    expect(running["clockRunning"], "the file rewritten with the clock running says it runs")
    run.step("saved-running")
    run.key("ctrl+o")
    run.save_file_dialog(game)
    try:
        # Only if the program counts its game as changed since the save.
        question = run.dialog("the question to save the changes", timeout=limit(3))
        run.step("save-changes-asked")
        run.answer(question, "No")
    except Failure:
        pass
    run.wait_frames("paCampoLeft")
    clock_stands(run, "the clock runs in the game just opened")
    run.step("opened-stopped")
    save(run, game)
    reopened = run.facts(game)
    expect(not reopened["clockRunning"], "the clock runs in the file saved again")
    expect(len(reopened["events"]) == len(running["events"]),
           f"events: {len(running['events'])} saved running, {len(reopened['events'])} after")
    expect(reopened["clockSeconds"] == running["clockSeconds"], "the clock moved at the open")

    # Five fouls put the first own player out; another comes in for him.
    fouled = frame_number(run, run.wait_frames("paCampoLeft")[0])
    run.move(*centre(run.widget(court_frame(run, "paCampoLeft", fouled)["path"] + "/ImPlayer")))
    run.key(*["f"] * 5)
    run.wait("the fouled-out player off the court",
             lambda es: len(run.court_frames("paCampoLeft", es)) == 4)
    run.step("fouled-out")
    # The next player of the own team is expelled ...
    expelled = frame_number(run, run.wait_frames("paCampoLeft")[0])
    run.click_entry(run.widget(court_frame(run, "paCampoLeft", expelled)["path"] + "/bbEspulso"))
    run.answer(run.dialog("the expulsion question"), "Yes")
    run.wait("the expelled player off the court",
             lambda es: len(run.court_frames("paCampoLeft", es)) == 3)
    # ... his bench row's button opens the inactive-player dialog, and Esc leaves it.
    run.click_entry(run.widget(bench_row(run, "sbBenchLeft", expelled)["path"] + "/btcmd"))
    inactive = run.window("TfmPlayerInactive")
    run.step("inactive-dialog")
    # Keys go to the window under the pointer (no window manager gives the
    # dialog the keyboard): the pointer rests on the dialog's title area.
    run.move(*centre(inactive, 0.5, 0.05))
    run.key("Escape")
    run.gone("TfmPlayerInactive")
    # Substitutions work after it: two bench players in.
    for n in (4, 5):
        row = next(r for r in run.wait_frames("sbBenchLeft")
                   if int(run.text_of(r["path"] + "/stMaglia")) not in (fouled, expelled))
        run.click_entry(run.widget(row["path"] + "/btcmd"))
        run.wait(f"{n} on court", lambda es: len(run.court_frames("paCampoLeft", es)) == n)
    run.step("substituted-after-esc")

    # The first quarter run out, tied: the first extra time.
    run_clock_out(run)
    next_quarter(run)
    run.wait_text("stTimer", "01:00")
    # The fouled-out player comes back to the bench in the extra time, through
    # the inactive-player dialog's substitution button.
    run.click_entry(run.widget(bench_row(run, "sbBenchLeft", fouled)["path"] + "/btcmd"))
    dialog = run.window("TfmPlayerInactive")
    run.step("fouled-out-dialog")
    run.click_entry(run.widget("bbEsce", within=dialog["path"]))
    run.gone("TfmPlayerInactive")
    run.step("fouled-out-back")
    save(run, game)
    facts = run.facts(game)
    back = player(facts, "team", fouled)
    expect(back["status"] == 0 and counter(back, "KO_PF") == 4,
           f"the player brought back: status {back['status']}, {counter(back, 'KO_PF')} fouls")
    expect(player(facts, "team", expelled)["status"] == 3, "the expelled player stays expelled")
    fouls = {q["id"]: q["teamFouls"] for q in facts["quarters"]}
    expect(fouls == {"1T": 5, "1S": 0}, f"team fouls by quarter: {fouls}")

    # The second extra time, won by a free throw; the game ends, and extra
    # time added after the end is the next regular quarter, with an Id of its own.
    run_clock_out(run)
    next_quarter(run)
    run.wait_text("stTimer", "01:00")
    scorer = frame_number(run, run.wait_frames("paCampoLeft")[0])
    run.move(*centre(run.widget(court_frame(run, "paCampoLeft", scorer)["path"] + "/ImPlayer")))
    run.key("1")
    run_clock_out(run)
    next_quarter(run, ["Yes"])  # the end of the game
    run.step("game-ended")
    next_quarter(run, ["Yes"])  # extra time
    ask = run.dialog("the extra time's length")
    field = run.wait("the length field", lambda es: next(
        (e for e in es if e["kind"] == "widget" and e["path"].startswith(ask["path"] + "/")
         and e["class"] not in ("QLabel", "TLabel") and e["path"].rsplit("/", 1)[-1]
         in ("MoneyEdit", "MaskEdit", "EditSearch")), None))
    run.type_field(field, "3")
    run.step("extra-time-length")
    run.key("Return")
    run.gone(ask["class"])
    run.wait_text("stTimer", "03:00")
    # A click on the clock starts the added quarter: its first event is its own.
    run.click_entry(run.widget("stTimer"))
    run.wait_text("stTimer", "02:59")
    run.step("added-quarter")
    save(run, game)
    facts = run.facts(game)
    ids = [q["id"] for q in facts["quarters"]]
    expect(ids == ["1T", "1S", "2S", "4T"], f"quarters: {ids}")
    expect(facts["events"][-1]["quarter"] == "4T", f"last event in {facts['events'][-1]}")
    expect({e["quarter"] for e in facts["events"]} <= set(ids), "events of unknown quarters")
    expect(facts["team"]["points"] == 1 and facts["opponents"]["points"] == 0, "the score")


# ---------------------------------------------------------------------------
# The menu pane, its enabling and the window's title


def menu_entries(entries):
    """The shown entries of the menu pane by caption (an empty caption: the
    pane is closed to its icons)."""
    return {e["text"].replace("&", ""): e for e in entries if e["kind"] == "widget"
            and "/catMenuItems/" in e["path"] and e["w"] > 100 and e["text"]}


def open_menu_pane(run):
    run.click_entry(run.widget("/btMenu"))
    # Any language: the pane's entries once it is open.
    return menu_entries(run.in_pane("SVMenu", "the menu pane's entries", lambda es: (
        entries := menu_entries(es)) and len(entries) >= 15 and es))


def close_menu_pane(run):
    run.click_entry(run.widget("/btMenu"))
    run.pane_closed("SVMenu")


def menu_expected(facts, running, history=True):
    """The menu pane's entries, enabled or not, for a game (its facts; None: no
    game open) with its clock running or stopped; the recent games need a
    history."""
    game = facts is not None
    stopped = game and not running
    idle = not game or not running
    return {
        "New...": idle, "Open...": idle, "Save": stopped, "Save as...": stopped,
        "Recent Games...": history, "Close": stopped,
        "Edit...": stopped, "Reset": stopped and facts["status"] != 0,
        "Events history": stopped, "Game analysis": stopped,
        "Switch teams": stopped and facts["doubleTeam"],
        "Shoots-map": stopped and facts["useShootingMap"],
        "Export in HTML...": stopped, "Export in Excel...": stopped, "Export in PDF...": stopped,
        "Contents": idle, "About...": True, "Quit": True,
    }


def check_menu(run, case, expected):
    shown = open_menu_pane(run)
    run.step(f"menu-{case}")
    wrong = []
    for name, wanted in expected.items():
        entry = shown.get(name)
        if entry is None:
            wrong.append(f"{name!r} not shown")
        elif ("enabled" in entry["state"]) != wanted:
            wrong.append(f"{name!r} {'enabled' if wanted is False else 'disabled'}")
    close_menu_pane(run)
    expect(not wrong, f"the menu pane with {case}: " + ", ".join(wrong))


def title_names(run, game):
    """Waits for the title to name a game file (None: no game)."""
    def names(text):
        if game is None:
            return " - " not in text and text.strip() != ""
        return text.endswith(" - " + str(game)) or text.endswith(" - " + game.name)
    try:
        run.wait_text("lblTitle", names)
    except Failure:
        expect_later(run, False, f"the title {run.text_of('lblTitle')!r} does not name "
                     f"{'no game' if game is None else game.name}")


def open_game(run, game):
    """File > Open... from the menu pane, the file typed into the dialog."""
    run.menu("File", "Open...")
    run.save_file_dialog(game)
    run.wait_frames("paCampoLeft")


def clock_seconds(text):
    minutes, seconds = text.split(":")
    return int(minutes) * 60 + int(seconds)


def start_clock(run, seconds=1):
    """Space over the scoreboard, and the wait for the clock to run down so many seconds."""
    run.move(*centre(run.widget("paTabellone")))
    shown = clock_seconds(run.text_of("stTimer"))
    run.key("space")
    run.wait_text("stTimer", lambda text: shown - clock_seconds(text) >= seconds)


def clock_stands(run, message):
    """The clock is off: once every input is handled its Stop button is
    disabled, and its time is the same after more than a tick."""
    def stop_off(entries):
        stop = next(iter(run.widgets(entries, "/tbStop")), None)
        return entries if stop and "disabled" in stop["state"] else None
    try:
        entries = run.wait("the clock's Stop button disabled", stop_off)
    except Failure:
        raise Failure(f"{message}: its Stop button stays enabled")
    shown = next(iter(run.widgets(entries, "stTimer")))["text"]
    # Time for a tick to come, were the clock on.
    time.sleep(1.5)
    run.acted = True
    expect(run.text_of("stTimer") == shown, f"{message}: {shown} became {run.text_of('stTimer')}")


def stop_clock(run):
    run.move(*centre(run.widget("paTabellone")))
    run.key("space")
    clock_stands(run, "Space did not stop the clock")


def scenario_menus(run):
    """The menu pane's entries enabled as designed with no game, a game with
    the clock stopped and with it running; the title names the open file
    after Open, Save as and Close (and New, in new-game)."""
    app = run.start_program("menus")
    check_menu(run, "no-game", menu_expected(None, False, history=False))
    title_names(run, None)

    game = run.copy_fixture("menus.cngame")
    open_game(run, game)
    title_names(run, game)
    facts = run.facts(game)
    check_menu(run, "clock-stopped", menu_expected(facts, False))

    copy = run.games / "menus-copy.cngame"
    run.menu("File", "Save as...")
    run.save_file_dialog(copy)
    run.wait(f"{copy.name} written", lambda es: copy.exists())
    run.step("saved-as")
    title_names(run, copy)
    expect(run.facts(copy)["events"] == facts["events"], "Save as wrote other events")

    reset_game(run)
    line_up(run)
    start_clock(run)
    check_menu(run, "clock-running", menu_expected(run.facts(copy), True))
    stop_clock(run)
    save(run, copy)
    check_menu(run, "stopped-after-running", menu_expected(run.facts(copy), False))

    run.menu("File", "Close")
    run.wait("the court empty", lambda es: not run.court_frames("paCampoLeft", es))
    run.step("closed")
    title_names(run, None)
    check_menu(run, "closed", menu_expected(None, False))
    return app


# ---------------------------------------------------------------------------
# Exports


EXPORTS = {
    # kind: menu entry, key, template list's title, extension of the output
    "html": ("Export in HTML...", "F7", "Choose HTML page template", ".htm"),
    "excel": ("Export in Excel...", "F8", "Choose excel document template", ".xlsx"),
    "pdf": ("Export in PDF...", "F6", "Choose PDF document template", ".pdf"),
}


def outputs(folder, extension):
    return {p: p.stat().st_mtime_ns for p in folder.glob("*" + extension)}


def export(run, kind, how, refused=False):
    """An export by the menu pane or by its key: the template list answered
    with its first template, and the wait for the document (for a refused
    one, for the message, which it returns)."""
    entry, key, title, extension = EXPORTS[kind]
    before = outputs(run.games, extension)
    if how == "menu":
        run.menu("Report", entry)
    else:
        run.move(*centre(run.widget("paTabellone")))
        run.key(key)
    choice = run.window("TfmSelectOption")
    expect(choice["text"] == title, f"the template list is titled {choice['text']!r}")
    run.step(f"{kind}-template-{how}")
    run.click_entry(run.widget("bbOK", within=choice["path"]))
    run.gone("TfmSelectOption")
    if refused:
        # Refused: a message says so. A document written meanwhile ends the wait too.
        def outcome(entries):
            message = next((w for w in run.windows(entries) if w["class"] not in
                            ("TfmMain", "TfmSplash", "TfmProgressForm", "QLabel",
                             "QTipLabel")), None)
            if message:
                return message
            now = outputs(run.games, extension)
            return next(({"written": p} for p, stamp in now.items() if before.get(p) != stamp),
                        None)
        try:
            message = run.wait(f"the refusal of the {kind} export", outcome,
                               timeout=WRITTEN_SECONDS)
        except Failure:
            return None
        if "written" in message:
            run.wait("the export's end", lambda es: not run.windows(es, "TfmProgressForm")
                     and es != [])
            return None
        run.step(f"{kind}-refused")
        text = run.message_text(message)
        run.answer(message, "OK")
        return text

    def written(entries):
        problem = next((w for w in run.windows(entries) if w["class"] not in
                        ("TfmMain", "TfmSplash", "TfmProgressForm", "QLabel", "QTipLabel")), None)
        if problem:
            raise Failure(f"the {kind} export says: {run.message_text(problem, entries)!r}")
        now = outputs(run.games, extension)
        return next((p for p, stamp in now.items() if before.get(p) != stamp), None)
    path = run.wait(f"the {kind} document", written, timeout=WRITTEN_SECONDS)
    # Written beside and renamed, or written in place: the size stands still once done.
    size = -1
    while size != path.stat().st_size:
        size = path.stat().st_size
        time.sleep(0.5)
    run.wait("the export's end", lambda es: not run.windows(es, "TfmProgressForm") and es != [])
    run.step(f"{kind}-written-{how}")
    return path


def name_cell(text):
    return " ".join(text.split())


class Tables(html.parser.HTMLParser):
    """The tables of a page as rows of cell texts, each under the last
    heading before it; the pictures and the scripts of the page."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tables, self.images, self.scripts, self.headings = [], [], 0, []
        self.heading = None
        self.cell = None
        self.row = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "table":
            self.tables.append({"heading": self.headings[-1] if self.headings else "",
                                "class": attrs.get("class", ""), "rows": []})
        elif tag == "tr" and self.tables:
            self.row = []
            self.tables[-1]["rows"].append(self.row)
        elif tag in ("td", "th") and self.row is not None:
            self.cell = []
        elif tag in ("h1", "h2", "h3"):
            self.heading = []
        elif tag == "img":
            self.images.append(attrs.get("src", ""))
        elif tag == "script":
            self.scripts += 1

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.cell is not None:
            self.row.append(name_cell("".join(self.cell)))
            self.cell = None
        elif tag == "tr":
            self.row = None
        elif tag in ("h1", "h2", "h3") and self.heading is not None:
            self.headings.append(name_cell("".join(self.heading)))
            self.heading = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell.append(data)
        if self.heading is not None:
            self.heading.append(data)


def chromium(*args, timeout=limit(90)):
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        raise Failure("chromium is missing (Debian package chromium)")
    with tempfile.TemporaryDirectory(prefix="courtnote-e2e-chromium-") as profile:
        result = subprocess.run(
            [browser, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
             f"--user-data-dir={profile}", *args],
            capture_output=True, text=True, timeout=timeout, preexec_fn=die_with_parent)
    if result.returncode != 0:
        raise Failure(f"chromium failed: {result.stderr[-800:]}")
    return result.stdout


def read_page(run, page):
    """The page as Chromium builds it (its DOM once loaded, after its
    scripts, if any, ran) and how many of its pictures load: read from a copy
    beside it (its links resolve the same) with a script at its end that
    counts them."""
    probe = page.with_name(page.stem + ".e2e-probe.html")
    text = page.read_text(encoding="utf-8")
    script = (
        "<pre id=e2e-result></pre><script>window.addEventListener('load', () => {"
        " const images = Array.from(document.images);"
        " const broken = images.filter(i => !(i.complete && i.naturalWidth > 0));"
        " document.getElementById('e2e-result').textContent = JSON.stringify({"
        "  total: images.length, loaded: images.length - broken.length,"
        "  broken: broken.map(i => i.getAttribute('src')), title: document.title});"
        "});</script>")
    end = text.rfind("</body>")
    probe.write_text(text[:end] + script + text[end:] if end >= 0 else text + script,
                     encoding="utf-8")
    try:
        dom = chromium("--dump-dom", probe.as_uri())
    finally:
        probe.unlink()
    start = dom.find('<pre id="e2e-result">')
    result = dom[start:].split(">", 1)[1].split("</pre>", 1)[0] if start >= 0 else ""
    if not result:
        raise Failure(f"the pictures of {page.name} could not be counted")
    tables = Tables()
    tables.feed(dom[:start])
    return dom[:start], tables, json.loads(html.unescape(result))


def box_rows(tables, facts):
    """The box score rows of a page, by team side and player description
    ("Totals" for the team's row): {header: cell}."""
    found = {}
    for table in tables.tables:
        if "box" not in table["class"].split() or not table["rows"]:
            continue
        header = table["rows"][0]
        side = next((s for s in ("team", "opponents")
                     if table["heading"].startswith(facts[s]["name"])), None)
        if side is None:
            continue
        for row in table["rows"][1:]:
            cells = dict(zip(header, row))
            found[(side, cells.get("Player", ""))] = cells
    return found


def expected_box(facts):
    """(side, row name) -> the numbers the box score must show."""
    wanted = {}
    for side in ("team", "opponents"):
        for p in facts[side]["players"]:
            wanted[(side, name_cell(p["description"]))] = p["box"]
        wanted[(side, "Totals")] = facts[side]["box"]
    return wanted


def check_page(run, page, facts):
    dom, tables, pictures = read_page(run, page)
    rows = box_rows(tables, facts)
    wrong = []
    for key, box in expected_box(facts).items():
        cells = rows.get(key)
        if cells is None:
            wrong.append(f"no row {key}")
            continue
        shown = {"Pts": cells.get("Pts"), "OR": cells.get("OR"), "DR": cells.get("DR"),
                 "PF": cells.get("PF"), "Min": cells.get("Min")}
        wanted = {"Pts": str(box["points"]), "OR": str(box["offRebounds"]),
                  "DR": str(box["defRebounds"]), "PF": str(box["fouls"]),
                  "Min": box["time"]["minSec"]}
        if shown != wanted:
            wrong.append(f"{key}: shown {shown}, the file {wanted}")
    expect(not wrong, f"{page.name}: " + "; ".join(wrong[:6]))
    expect_later(run, pictures["loaded"] == pictures["total"] > 0,
                 f"{page.name}: {pictures['loaded']} of {pictures['total']} pictures load; "
                 f"broken: {pictures['broken'][:3]}")
    return dom, tables, pictures


def workbook_rows(run, workbook):
    """Every sheet of a workbook as rows of cells, as LibreOffice converts it to CSV."""
    folder = run.work / f"csv-{workbook.stem}-{time.time_ns()}"
    folder.mkdir()
    profile = run.work / "office-profile"
    result = subprocess.run(
        ["soffice", f"-env:UserInstallation={profile.as_uri()}", "--headless", "--norestore",
         "--convert-to", 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1',
         "--outdir", str(folder), str(workbook)],
        capture_output=True, text=True, timeout=limit(120), preexec_fn=die_with_parent)
    sheets = sorted(folder.glob("*.csv"))
    if not sheets:
        raise Failure(f"LibreOffice did not convert {workbook.name}: {result.stderr[-500:]}")
    rows = []
    for sheet in sheets:
        with open(sheet, newline="", encoding="utf-8") as f:
            rows += [[name_cell(c) for c in row] for row in csv.reader(f)]
    return rows


def check_workbook(document, rows, facts):
    """The workbook's box scores, found by their header rows ("Surname",
    "Pts", ..., the own team's first): each player's row and the "Totals" row
    show the file's numbers."""
    columns = {"Pts": "points", "OFF": "offRebounds", "DEF": "defRebounds", "REB": "rebounds",
               "PF": "fouls"}
    headers = [i for i, row in enumerate(rows) if "Surname" in row and "Pts" in row]
    expect(len(headers) == 2, f"{document}: {len(headers)} box scores")
    wrong = []
    for side, start in zip(("team", "opponents"), headers):
        header = rows[start]
        records = {}
        for row in rows[start + 1:]:
            cells = dict(zip(header, row))
            if cells.get("Surname"):
                records[(cells["Surname"], cells.get("Name", ""))] = cells
            elif "Team" in row:
                # The team's own figures (bench technicals, team rebounds), before the totals.
                continue
            elif "Totals" in row:
                records["Totals"] = dict(zip(header, row))
                break
            else:
                break
        wanted = {(name_cell(p["name"]), name_cell(p["firstName"])): p["box"]
                  for p in facts[side]["players"]}
        wanted["Totals"] = facts[side]["box"]
        for key, box in wanted.items():
            cells = records.get(key)
            if cells is None:
                wrong.append(f"{side}: no row {key}")
                continue
            shown = {c: cells.get(c) for c in columns}
            expected = {c: str(box[f]) for c, f in columns.items()}
            if key != "Totals" or cells.get("Min"):
                shown["Min"], expected["Min"] = cells.get("Min"), box["time"]["minutes"]
            if shown != expected:
                wrong.append(f"{side} {key}: shown {shown}, the file {expected}")
    expect(not wrong, f"{document}: " + "; ".join(wrong[:5]))


def check_sheet(document, text, facts):
    """The PDF game sheet: each player's line (number, "surname name", points,
    rebounds, assists, steals, turnovers, fouls, time) and each team's totals
    line show the file's numbers."""
    lines = [" ".join(line.split()) for line in text.splitlines()]
    wrong = []

    def numbers(box):
        return [str(box["points"]), str(box["rebounds"])], [str(box["fouls"]),
                                                              box["time"]["minSec"]]
    for side in ("team", "opponents"):
        for p in facts[side]["players"]:
            name = name_cell(f"{p['name']} {p['firstName']}")
            line = next((l for l in lines if f"{p['number']} {name} " in l + " "), None)
            if line is None:
                wrong.append(f"no line of {name!r}")
                continue
            tokens = line.split(f"{p['number']} {name}", 1)[1].split()
            front, back = numbers(p["box"])
            if tokens[:2] != front or tokens[5:7] != back:
                wrong.append(f"{name!r}: {tokens[:7]} is not {front} .. {back}")
        front, back = numbers(facts[side]["box"])
        if not any(l.split()[-7:-5] == front and l.split()[-2:] == back for l in lines if l):
            wrong.append(f"no totals line {front} .. {back} of {side}")
    expect(not wrong, f"{document}: " + "; ".join(wrong[:5]))


def pdf_text(pdf):
    result = subprocess.run(["pdftotext", "-layout", str(pdf), "-"], capture_output=True,
                            text=True, timeout=limit(60))
    if result.returncode != 0:
        raise Failure(f"pdftotext cannot read {pdf.name}: {result.stderr.strip()}")
    return result.stdout


def score_some(run):
    """Events by real keys: a line-up, the clock run for a few seconds, free
    throws, rebounds and fouls over frames of both teams."""
    reset_game(run)
    line_up(run)
    start_clock(run, seconds=3)
    stop_clock(run)
    own = run.court_frames("paCampoLeft")
    opp = run.court_frames("paCampoRight")
    for frame, keys in ((own[0], ("1", "d", "o", "f")), (own[1], ("f", "d")),
                        (opp[0], ("1", "q", "d", "f"))):
        run.move(*centre(run.widget(frame["path"] + "/ImPlayer")))
        run.key(*keys)
    run.step("scored")


def provide_pictures(run, game):
    """The photos the fixture's players name, beside the game as a user keeps them."""
    text = game.read_text(encoding="utf-8")
    for name in set(re.findall(r"<Picture>([^<]+)</Picture>", text)):
        shutil.copyfile(Path(run.options.fixtures) / "pictures" / "jfif.jpg", run.games / name)


def scenario_exports(run):
    """A game scored by keys exported by F7, F8 and F6 through the menu pane
    and by key; the page, the workbook and the PDF show the file's box score,
    a second export replaces the first, a read-only output is kept."""
    game = run.copy_fixture("exports.cngame")
    provide_pictures(run, game)
    app = run.start_program("exports", game)
    run.wait_frames("paCampoLeft")
    score_some(run)
    save(run, game)
    facts = run.facts(game)
    expect(len(facts["events"]) >= 14, f"only {len(facts['events'])} events recorded")

    page = export(run, "html", "menu")
    # The template's name, "_", the game's: the double-team template here.
    expect(page.name == f"GameStatsDoubleTeam_{game.stem}.htm", f"the page is named {page.name}")
    expect(str(page) in run.opened(), f"the page was not opened: {run.opened()}")
    check_page(run, page, facts)

    workbook = export(run, "excel", "key")
    check_workbook(workbook.name, workbook_rows(run, workbook), facts)

    pdf = export(run, "pdf", "menu")
    check_sheet(pdf.name, pdf_text(pdf), facts)

    # Each again the other way; the second export replaces the first.
    for kind, how, old in (("html", "key", page), ("excel", "menu", workbook), ("pdf", "key", pdf)):
        stamp = old.stat().st_mtime_ns
        again = export(run, kind, how)
        expect(again == old and old.stat().st_mtime_ns != stamp, f"the {kind} export again "
               f"wrote {again.name}")
    check_page(run, page, facts)
    documents = sorted(p.name for p in run.games.glob("Game*_*"))
    expect(documents == sorted({page.name, workbook.name, pdf.name}),
           f"the second exports left other files: {documents}")

    # A read-only output is not replaced: the export says so and the old file stays.
    for kind, old in (("html", page), ("excel", workbook), ("pdf", pdf)):
        content = old.read_bytes()
        old.chmod(0o444)
        before = os.stat(old)
        try:
            said = export(run, kind, "menu", refused=True)
        finally:
            old.chmod(0o644)
        after = os.stat(old)
        # The same file (not a new one renamed over it), unwritten.
        same = (after.st_ino, after.st_mtime_ns) == (before.st_ino, before.st_mtime_ns)
        expect_later(run, old.read_bytes() == content and same,
                     f"the read-only {old.name} was replaced")
        expect_later(run, said is not None, f"the {kind} export beside a read-only "
                     f"{old.name} said nothing")
    return app


# ---------------------------------------------------------------------------
# Events history, analysis and team maps


def series(entries, chart, within=""):
    """What a shown chart draws: {series name: (visible, data)}."""
    found = {}
    for e in entries:
        if e["kind"] == "series" and f"/{chart}/" in e["path"] and within in e["path"]:
            data = json.loads(e["text"])
            # Chart texts are rich text, so a name reaches the chart escaped.
            found[html.unescape(data["name"])] = ("visible" in e["state"], data)
    return found


def radio(run, window, caption):
    """A radio item of a window by its caption."""
    return run.wait(f"the item {caption}", lambda es: next(
        (e for e in es if e["kind"] == "widget" and e["path"].startswith(window["path"])
         and re.sub("&(.)", r"\1", e["text"]) == caption and "RadioButton" in e["class"]), None))


def tool_tip(run, control, what, text, away):
    """The tool tip a control shows while the pointer rests on it. Tool tips
    show in the active window only: without a window manager the window under
    the pointer is made active first. A tip goes again after some seconds, so
    on a busy machine it may come and go between two reads of the layout: the
    pointer then leaves the control (for away) and rests on it again, as a
    user would, until a read sees the tip."""
    def shown(entries):
        return next((w for w in run.windows(entries) if text in w["text"]), None)
    deadline = time.time() + SHOWN_SECONDS
    while True:
        run.move(*centre(away))
        run.move(*centre(control, 0.4))
        run.focus_under_pointer()
        run.move(*centre(control))
        tip = run.wait_or_none(shown, SHOWN_SECONDS / 3)
        if tip:
            return tip
        if time.time() > deadline:
            raise Failure(f"not shown within {SHOWN_SECONDS:.0f} s: {what}")


def escape_closes(run, window):
    run.move(*centre(window, 0.5, 0.02))
    run.focus_under_pointer()
    run.key("Escape")
    run.gone(window["class"])


def autosave_runs(run, game):
    """After a window closed the game's auto-save goes on: an event recorded
    now reaches the auto-save copy."""
    copy = Path(str(game) + ".autosave")
    before = len(run.facts(game)["events"])
    if copy.exists():
        before = max(before, len(run.facts(copy)["events"]))
    frame = run.wait_frames("paCampoLeft")[0]
    run.move(*centre(run.widget(frame["path"] + "/ImPlayer")))
    run.key("r")
    deadline = time.time() + WRITTEN_SECONDS
    while time.time() < deadline:
        time.sleep(0.5)
        try:
            if copy.exists() and len(run.facts(copy)["events"]) == before + 1:
                return
        except Failure:
            pass  # caught while being replaced
    raise Failure("the auto-save copy did not take the next event within 20 s")


def quarter_counts(facts):
    counts = {}
    for event in facts["events"]:
        counts[event["quarter"]] = counts.get(event["quarter"], 0) + 1
    return counts


def scenario_history(run):
    """The events history, the analysis and the team maps from the menu pane
    and by key; quarters switched by click and by arrow keys, the kinds of
    events and the charts' items switched, a point hovered: the numbers shown
    are the file's; each closes with Esc and the auto-save goes on."""
    game = run.copy_fixture("history.cngame")
    # The fixture's game, still in progress: keys record events in it.
    game.write_text(game.read_text(encoding="utf-8").replace(
        "\n  <Status>3</Status>\n", "\n  <Status>1</Status>\n", 1), encoding="utf-8")
    app = run.start_program("history", game)
    run.wait_frames("paCampoLeft")
    facts = run.facts(game)
    counts = quarter_counts(facts)
    quarters = [q["id"] for q in facts["quarters"]]
    team, opponents = facts["team"]["name"], facts["opponents"]["name"]

    # The events history, from the menu pane.
    run.menu("Game", "Events history")
    window = run.window("TfmCronologiaPartita")
    run.click_entry(radio(run, window, "All events"))

    def lines(quarter):
        """The game-flow lines once they show a quarter's events."""
        def shown(entries):
            drawn = series(entries, "dcPoints")
            if any(len(d["points"]) != counts.get(quarter, 0) for _, d in drawn.values()):
                return None
            return drawn or None
        try:
            return run.wait(f"the game flow of quarter {quarter}", shown)
        except Failure:
            drawn = series(run.entries(), "dcPoints")
            raise Failure(f"quarter {quarter}: the lines show "
                          f"{ {n: len(d['points']) for n, (_, d) in drawn.items()} } points, "
                          f"the file has {counts.get(quarter, 0)} events")
    drawn = lines(quarters[0])
    run.step("history-first-quarter")
    expect(set(drawn) == {team, opponents} and all(v for v, _ in drawn.values()),
           f"the game flow draws {drawn.keys()}, not both teams' lines")
    # The quarters by click: the list's rows found by where its current item changes.

    def current():
        return run.widget("lbQuarters", within=window["path"])["text"]
    view = run.widget("lbQuarters/qt_scrollarea_viewport", within=window["path"])

    def item_at(dy):
        run.click(view["x"] + 20, view["y"] + dy)
        return current()
    first = item_at(2)
    # The first row's end: a coarse step past it, then halved down to the pixel.
    high = next((dy for dy in range(6, min(view["h"], 80), 6) if item_at(dy) != first), None)
    expect(high is not None, "a click on the quarter list's second row selects nothing new")
    low = high - 6
    while high - low > 1:
        middle = (low + high) // 2
        if item_at(middle) == first:
            low = middle
        else:
            high = middle
    row = high
    for i, quarter in enumerate(quarters):
        item_at(row * i + row // 2)
        drawn = lines(quarter)
    run.step("history-last-quarter-by-click")
    # The last quarter ends at the final score.
    for name, side in ((team, "team"), (opponents, "opponents")):
        last = drawn[name][1]["points"][-1][1] if drawn[name][1]["points"] else None
        expect_later(run, last == facts[side]["points"], f"the line of {name} ends at {last}, "
                     f"the file's score is {facts[side]['points']}")
    # Back to the first quarter by click, to the second by the arrow key.
    run.click(view["x"] + 20, view["y"] + row // 2)
    lines(quarters[0])
    run.key("Down")
    try:
        lines(quarters[1])
    except Failure as e:
        expect_later(run, False, f"the Down key on the quarter list: {e}")
    run.step("history-second-quarter-by-key")
    run.click(view["x"] + 20, view["y"] + row // 2)
    drawn = lines(quarters[0])
    # The kinds of events: the important ones are the positive and the negative ones.
    shown = {}
    for kind in ("Only positive events", "Only negative events", "Only important events"):
        run.click_entry(radio(run, window, kind))
        shown[kind] = len(series(run.entries(), "dcPoints")[team][1]["points"])
    run.step("history-important")
    expect(shown["Only important events"] == shown["Only positive events"] +
           shown["Only negative events"] <= counts.get(quarters[0], 0),
           f"events shown by kind in {quarters[0]}: {shown}")
    # A point hovered: the label says the values of both lines there.
    run.click_entry(radio(run, window, "All events"))
    drawn = lines(quarters[0])
    chart = run.widget("dcPoints", within=window["path"])
    run.move(*centre(chart, 0.6, 0.5))
    run.move(*centre(chart, 0.62, 0.5))
    label = run.wait("the values under the mouse", lambda es: next(
        (e for e in es if e["path"].endswith("/FPoints") and e["text"]), None))
    run.step("history-hover")
    for name in (team, opponents):
        values = {int(y) for _, y in drawn[name][1]["points"]}
        said = re.search(re.escape(name) + r":\s*(-?\d+)", label["text"])
        expect(said and int(said.group(1)) in values,
               f"the hover label {label['text']!r} gives no value of {name}'s line {values}")
    escape_closes(run, window)
    autosave_runs(run, game)

    # The analysis of the own team, by keys in the menu pane.
    run.menu("Game", "Game analysis")
    choice = run.window("TfmSelectOption")
    run.step("analysis-team-choice")
    run.click_entry(run.widget("bbOK", within=choice["path"]))
    window = run.window("TfmAnalisi")
    expect(team in window["text"], f"the analysis is titled {window['text']!r}")
    players = {name_cell(p["description"]): p for p in facts["team"]["players"]}

    def bars(item, wanted):
        run.click_entry(radio(run, window, item))
        def shown(entries):
            drawn = series(entries, "DBChart")
            return drawn if wanted in drawn else None
        drawn = run.wait(f"the bars of {item}", shown)[wanted][1]
        return dict(zip([name_cell(c) for c in drawn["categories"]], drawn["values"]))
    points = bars("Points", "Points")
    run.step("analysis-points")
    expect(set(points) == set(players), f"the bars name {sorted(points)}")
    wrong = [n for n, v in points.items() if v != players[n]["points"]]
    expect(not wrong, f"points shown differ from the file for {wrong}")
    minutes = bars("Minutes played", "Time")
    run.step("analysis-minutes")
    wrong = [n for n, v in minutes.items()
             if abs(v - players[n]["box"]["time"]["seconds"] / 60) > 0.02]
    expect(not wrong, f"minutes shown differ from the file for {wrong}: {minutes}")
    # The player page, by Ctrl+Tab; the grid's next player by the arrow key.
    run.move(*centre(window, 0.5, 0.5))
    run.key("ctrl+Tab")
    grid = run.widget("dgPlayers", within=window["path"])
    run.click(grid["x"] + 30, grid["y"] + 40)
    for move in ("", "Down"):
        if move:
            run.key(move)
        number = run.widget("dgPlayers", within=window["path"])["text"]
        p = next((p for p in facts["team"]["players"] if str(p["number"]) == number), None)
        expect(p is not None, f"the grid's current cell {number!r} is no player's number")
        drawn = run.wait("the shots of the player", lambda es: series(es, "DbChartPlayers") or None)
        made = drawn.get("Made shots", (False, {"values": []}))[1]["values"]
        missed = drawn.get("Missed shots", (False, {"values": []}))[1]["values"]
        c = p["counters"]
        expect(made == [c.get(k, 0) for k in ("OK_T1", "OK_T2", "OK_T3")]
               and missed == [c.get(k, 0) for k in ("KO_T1", "KO_T2", "KO_T3")],
               f"player {number}: made {made}, missed {missed}, the file {c}")
    run.step("analysis-player")
    escape_closes(run, window)
    autosave_runs(run, game)

    # The team's shot map by its key.
    run.move(*centre(run.widget("paTabellone")))
    run.key("F9")
    try:
        choice = run.window("TfmSelectOption", timeout=limit(3))
        run.click_entry(run.widget("bbOK", within=choice["path"]))
    except Failure:
        pass  # a single map: no question
    window = run.window("TfmMappaTiro")
    run.step("team-map")
    escape_closes(run, window)
    autosave_runs(run, game)

    # The team's shot map from the menu pane too (the history and the
    # analysis have no key: their entries are the way to them).
    run.menu("View", "Shoots-map")
    try:
        choice = run.window("TfmSelectOption", timeout=limit(3))
        run.click_entry(run.widget("bbOK", within=choice["path"]))
    except Failure:
        pass
    window = run.window("TfmMappaTiro")
    run.step("team-map-from-menu")
    escape_closes(run, window)
    return app


# ---------------------------------------------------------------------------
# Help


def help_page(run, context, before):
    """The page the desktop was asked to open since `before` entries: the
    help file of the context, which exists."""
    try:
        opened = run.wait(f"help page {context}", lambda es: run.opened()[before:] or None,
                          timeout=SHOWN_SECONDS)[-1]
    except Failure:
        expect_later(run, False, f"help context {context} expected, nothing was opened")
        return
    page = Path(opened)
    expect_later(run, page.name == f"{context}.html" and page.is_file()
                 and page.parent.name == "ENG",
                 f"help context {context} expected, the desktop was asked to open {opened}")


def ask_help(run, ask, context):
    """Help asked in a dialog: the page of the context opens."""
    before = len(run.opened())
    ask()
    help_page(run, context, before)


def scenario_help(run):
    """F1 on the main window (a frame focused or not), F1 in dialogs, the Help
    entry and Help buttons: the page asked of the desktop is the one of the
    context."""
    game = run.copy_fixture("help.cngame")
    app = run.start_program("help", game)
    run.wait_frames("paCampoLeft")

    # The main window: the contents, with the pointer on the scoreboard, from
    # the Help entry, and whatever control Tab gave the focus (the court box,
    # the scoreboard's buttons and lists, a bench), each of them with F1.
    run.move(*centre(run.widget("paTabellone")))
    for name, action in (("main-window", lambda: run.key("F1")),
                         ("help-entry", lambda: run.menu("Help", "Contents"))):
        before = len(run.opened())
        action()
        help_page(run, 100, before)
        run.step(f"help-{name}")
    run.click_entry(run.widget(run.wait_frames("paCampoLeft")[0]["path"] + "/Number"))
    run.focus_under_pointer()
    seen = set()
    for _ in range(10):
        focused = next((e["path"] for e in run.entries() if "focus" in e["state"]), "")
        area = next((a for a in ("paCampoLeft", "paTabellone", "sbBenchLeft", "sbBenchRight")
                     if a in focused), None)
        if area and area not in seen:
            seen.add(area)
            before = len(run.opened())
            run.key("F1")
            help_page(run, 100, before)
            run.step(f"help-focus-{area}")
        run.key("Tab")
    expect_later(run, len(seen) >= 2, f"Tab gave the focus only to {seen}")

    # Dialogs: the events history (F1 and its Help button), the template list of an export.
    run.menu("Game", "Events history")
    window = run.window("TfmCronologiaPartita")
    run.move(*centre(window, 0.5, 0.02))
    run.focus_under_pointer()
    # Without a window manager the window takes the keyboard only when X gives
    # it the focus: F1 waits until one of its controls has it.
    run.wait("the events history focused", lambda es: next(
        (e for e in es if e["path"].startswith(window["path"]) and "focus" in e["state"]), None))
    ask_help(run, lambda: run.key("F1"), 9400)
    ask_help(run, lambda: run.click_entry(run.button("TfmCronologiaPartita", "Help")), 9400)
    run.step("help-history")
    escape_closes(run, window)

    # The template list of an export: its Help button.
    run.move(*centre(run.widget("paTabellone")))
    run.key("F7")
    choice = run.window("TfmSelectOption")
    before = len(run.opened())
    run.click_entry(run.widget("btHelp", within=choice["path"]))
    help_page(run, 1250, before)
    run.step("help-template-list")
    run.gone("TfmSelectOption")

    # The game editor: F1 opens the page of the editor's page shown.
    run.move(*centre(run.widget("paTabellone")))
    run.key("ctrl+e")
    editor = run.window("TfmInput")
    for page, context in (("", 5100), ("Opponent", 9100)):
        if page:
            run.bar_menu("View", page, "mmInput")
        before = len(run.opened())
        run.move(*centre(editor, 0.5, 0.5))
        run.key("F1")
        help_page(run, context, before)
        run.step(f"help-editor-{context}")
    run.click_entry(run.widget("btOK", within=editor["path"]))
    run.gone("TfmInput")
    return app


# ---------------------------------------------------------------------------
# Settings, themes and the language


# The font page's slider (ui/main/CNMainCommands.h).
MinFontSize, MaxFontSize = 12, 16


def settings(run):
    """The user's settings file as the program wrote it."""
    values = {}
    try:
        for line in run.config.read_text(encoding="utf-8").splitlines():
            if "=" in line and not line.startswith("["):
                key, value = line.split("=", 1)
                values[key.strip()] = value.strip()
    except FileNotFoundError:
        pass
    return values


def settings_entry(run, caption):
    """An entry of the settings pane's list (the pane opened when closed)."""
    def entry(entries):
        # The pane closed is 0 wide, its entries beside it still "shown".
        if not any(e["path"].endswith("/svSettings") and e["w"] > 100 for e in entries):
            return None
        return next((e for e in entries if e["kind"] == "widget" and e["w"] > 100
                     and ("/catMenuSettings/" in e["path"] or "/catBack/" in e["path"])
                     and e["text"].replace("&", "") == caption), None)
    entries = run.entries()
    if not entry(entries):
        pane = run.pane(entries, "svSettings")
        # Closed, the pane shows again what it showed: the list only if it was closed by its button.
        expect(pane is None or "closed" in pane["state"],
               f"the settings pane shows no entry {caption}")
        run.click_entry(run.widget("/btSettings"))
    pane_click(run, f"the settings entry {caption}", entry)


def pane_click(run, what, found, **where):
    """A click in the settings pane, once a layout read after every input
    shows the pane open with what found() finds; the pointer stays in the
    pane, as a user working in it keeps it."""
    pane = run.pane(run.entries(), "svSettings")
    expect(pane is not None and "opened" in pane["state"],
           f"the settings pane closed while it was worked in ({what})")
    run.click_entry(run.in_pane("svSettings", what, found), **where)


def pane_widget(suffix):
    return lambda es: next(iter(Run.widgets(es, suffix)), None)


def answer_from_pane(run, window, key="Return"):
    """Answers a dialog the settings pane opened by its default button's key,
    the pointer back in the pane first: it rests there, not on the court the
    dialog leaves under it."""
    run.move(*centre(window, 0.5, 0.05))
    run.focus_under_pointer()
    run.move(*centre(run.widget("svSettings"), 0.5, 0.9))
    run.xdotool("key", key)
    run.wait(f"{window['class']} closed", lambda es: es != [] and not any(
        w["class"] == window["class"] for w in run.windows(es)))


def apply_button(run, name):
    pane_click(run, f"{name} enabled", lambda es: next(
        (e for e in es if e["path"].endswith("/" + name) and "enabled" in e["state"]), None))
    run.wait(f"{name} disabled again", lambda es: next(
        (e for e in es if e["path"].endswith("/" + name) and "disabled" in e["state"]), None))


def font_px(run, suffix):
    entry = run.widget(suffix)
    return next((int(s[3:]) for s in entry["state"] if s.startswith("px=")), None)


def court_fonts(run):
    """The font sizes of a player frame, a bench row and the scoreboard."""
    frame = run.wait_frames("paCampoLeft")[0]["path"]
    row = run.wait_frames("sbBenchLeft")[0]["path"]
    return {"frame": font_px(run, frame), "bench row": font_px(run, row),
            "scoreboard": font_px(run, "paTabellone/fmTabellone")}


def court_fonts_wrong(fonts, size):
    """How the court's font sizes differ from those of a two-team game at this
    window font: the bench rows 1.3 times the font, the scoreboard the font
    itself, a player frame 1.1 times it at most (smaller where its texts would
    not fit the frame fitted to the court). Empty when they do not."""
    wrong = []
    if fonts["bench row"] != int(size * 1.3 + 0.5):
        wrong.append(f"bench row not {int(size * 1.3 + 0.5)}")
    if fonts["scoreboard"] != size:
        wrong.append(f"scoreboard not {size}")
    if not fonts["frame"] or not 0 < fonts["frame"] <= int(size * 1.1 + 0.5):
        wrong.append(f"frame not up to {int(size * 1.1 + 0.5)}")
    return wrong


def quit_program(run, app):
    run.menu("Help", "Quit")
    deadline = time.time() + PROGRAM_SECONDS
    while app.alive() and time.time() < deadline:
        time.sleep(0.2)
    expect(not app.alive(), "Quit did not end the program")


def scenario_settings(run):
    """The font size applied to frames, bench rows and scoreboard, a colour
    changed and reset, the shot-map options, a dark theme chosen; all of it
    holds after a restart."""
    game = run.copy_fixture("settings.cngame")
    app = run.start_program("settings", game)
    run.wait_frames("paCampoLeft")

    # The font size: the slider to its end, applied. A click on the groove (the
    # bar in the upper third; the tick marks below it take no click) moves it a
    # step towards the click. Keys do not reach the pane: every key is
    # discarded while it is open, so that no scoring key acts.
    settings_entry(run, "Font")
    for _ in range(MaxFontSize - MinFontSize + 1):
        if run.text_of("tbFontSize") == str(MaxFontSize):
            break
        before = run.text_of("tbFontSize")
        # Each click a step (the clicks apart by more than a double click's time).
        pane_click(run, "the font size slider", pane_widget("tbFontSize"), dx=0.97, dy=0.3)
        run.wait(f"the slider past {before}", lambda es: run.text_of("tbFontSize") != before)
    run.wait_text("lblFontSize", f"Font Size: {MaxFontSize}")
    run.step("font-size-chosen")
    apply_button(run, "btApplyFont")
    try:
        run.wait("the font size stored", lambda es: settings(run).get("FontHeight")
                 == f"-{MaxFontSize}", timeout=WRITTEN_SECONDS)
    except Failure:
        raise Failure(f"stored: {settings(run)}")
    # The window's font as its monitor shows it: forms are scaled by the
    # screen's width over 1920 pixels, their fonts with them.
    ppi = int(96 * SCREEN[0] / 1920 + 0.5)
    shown = int(MaxFontSize * ppi / 96 + 0.5)
    deadline = time.time() + SHOWN_SECONDS
    while True:
        applied = court_fonts(run)
        if not court_fonts_wrong(applied, shown) or time.time() > deadline:
            break
        time.sleep(0.3)
    run.step("font-size-applied")
    expect_later(run, not court_fonts_wrong(applied, shown),
                 f"font sizes after the change: {applied}: {court_fonts_wrong(applied, shown)}")

    # A colour changed and applied, then the colours reset.
    settings_entry(run, "Back to settings...")
    settings_entry(run, "Colors")
    pane_click(run, "the total points' swatch", pane_widget("Total_Color"))
    dialog = run.window("QColorDialog")
    run.step("colour-dialog")
    # A basic colour: the dialog's grid of them (eight by six, unnamed, so not
    # in the geometry file) ends just above "Pick Screen Color"; its bottom row
    # starts at the button's left edge.
    pick = run.button("QColorDialog", "Pick Screen Color")
    run.click(pick["x"] + pick["w"] // 16, pick["y"] - 18)
    answer_from_pane(run, dialog)
    apply_button(run, "btApplyColor")
    changed = settings(run).get("ColorTotal")
    expect(changed not in (None, "1490665"), f"the colour stored: {changed}")
    run.step("colour-applied")
    pane_click(run, "the colours' Reset", pane_widget("btResetColors"))
    question = run.dialog("the reset question")
    answer_from_pane(run, question)
    run.wait("the colours reset", lambda es: settings(run).get("ColorTotal") == "1490665",
             timeout=WRITTEN_SECONDS)
    run.step("colours-reset")

    # The shot-map options: both switches turned, the large symbols.
    settings_entry(run, "Back to settings...")
    settings_entry(run, "Shooting map")
    before = settings(run)
    for name in ("tswColors", "tswScreen"):
        pane_click(run, f"the switch {name}", pane_widget(name), dx=0.1)
    window = run.window("TfmMain")
    large = radio(run, window, "large")
    # The group's buttons have no names of their own: the group's path, each
    # told apart by its caption.
    def is_large(e):
        return all(e[key] == large[key] for key in ("path", "class", "text"))
    pane_click(run, "the large symbols", lambda es: next((e for e in es if is_large(e)), None))
    run.wait("the large symbols ticked", lambda es: any(
        is_large(e) and "checked" in e["state"] for e in es))
    apply_button(run, "btApplyShootingMap")
    run.wait("the symbol size stored", lambda es: settings(run).get("ShootSimbolSize") == "2",
             timeout=WRITTEN_SECONDS)
    stored = settings(run)
    run.step("shot-map-options")
    for key in ("ShootPictureDifferentColors", "ShootMapFullScreen"):
        expect(stored.get(key) != before.get(key) and stored.get(key) in ("true", "false"),
               f"{key}: {before.get(key)} -> {stored.get(key)}")
    expect(stored.get("ShootSimbolSize") == "2", f"symbol size stored: {stored.get('ShootSimbolSize')}")
    run.click_entry(run.widget("/btSettings"))

    # A dark theme from the theme selector.
    run.click_entry(run.widget("/btAppereanceNew"))
    run.window("TVCLThemeSelectorForm")
    dark = run.wait("a dark theme", lambda es: next(
        (e for e in es if e["path"].endswith("/StyleButton") and "RightFlowPanel" in e["path"]
         and e["text"] != settings(run).get("Style")), None))
    run.click_entry(dark)
    run.step("dark-theme-chosen")
    run.click_entry(run.button("TVCLThemeSelectorForm", "Apply"))
    run.gone("TVCLThemeSelectorForm")
    expect(settings(run).get("Style") == dark["text"], f"the style stored: {settings(run)}")
    run.step("dark-theme-applied")

    # All of it holds after a restart.
    stored = settings(run)
    quit_program(run, app)
    app = run.start_program("settings-again", game)
    run.wait_frames("paCampoLeft")
    run.step("restarted")
    expect(settings(run) == stored, f"settings changed by the restart: {settings(run)}")
    # The stored size looks as it did right after it was applied.
    fonts = court_fonts(run)
    expect_later(run, fonts == applied, f"font sizes after the restart: {fonts}, applied: {applied}")
    settings_entry(run, "Font")
    expect_later(run, run.text_of("tbFontSize") == str(MaxFontSize), "the slider after the restart")
    run.click_entry(run.widget("/btSettings"))
    return app


def restarted_instance(run, old_pid):
    """The instance the program started itself: the staged program with this
    run's geometry file, another process than the one before."""
    for pid_dir in Path("/proc").iterdir():
        if not pid_dir.name.isdigit() or int(pid_dir.name) == old_pid:
            continue
        try:
            exe = os.readlink(pid_dir / "exe")
            environ = (pid_dir / "environ").read_bytes().split(b"\0")
        except OSError:
            continue
        if exe == str(run.program) and f"COURTNOTE_GEOMETRY_FILE={run.geometry.path}".encode() \
                in environ:
            return int(pid_dir.name)
    return None


class Restarted:
    """An instance the program started: ended by its process id."""

    def __init__(self, pid):
        self.pid = pid

    @staticmethod
    def exit_code():
        return "unknown: not a child of the runner"

    def alive(self):
        try:
            os.kill(self.pid, 0)
            return Path(f"/proc/{self.pid}").exists() and \
                "zombie" not in Path(f"/proc/{self.pid}/status").read_text()
        except OSError:
            return False

    def end(self):
        if self.alive():
            os.kill(self.pid, signal.SIGTERM)
            for _ in range(30):
                if not self.alive():
                    return
                time.sleep(0.1)
            os.kill(self.pid, signal.SIGKILL)


def scenario_language(run):
    """The language changed on the settings pane: the program asks, restarts
    in the new language with the same game open."""
    game = run.copy_fixture("language.cngame")
    app = run.start_program("language", game)
    run.wait_frames("paCampoLeft")
    settings_entry(run, "Language/Country")
    italian = run.wait("the Italian country", lambda es: next(
        (e for e in es if "/cbCountry/" in e["path"] and e["text"].startswith("Italiano")), None))
    run.click_entry(italian)
    apply_button_enabled = run.wait("Apply enabled", lambda es: next(
        (e for e in es if e["path"].endswith("/btApplyCountry") and "enabled" in e["state"]), None))
    run.click_entry(apply_button_enabled)
    question = run.dialog("the language question")
    text = run.message_text(question)
    expect("restart" in text.lower(), f"the question says: {text!r}")
    run.step("language-asked")
    old_pid = app.process.pid
    # OK is the question's default button.
    run.move(*centre(question, 0.5, 0.2))
    run.key("Return")
    deadline = time.time() + WRITTEN_SECONDS
    while app.alive() and time.time() < deadline:
        time.sleep(0.2)
    expect(not app.alive(), "the program did not close for the restart")
    run.program_instance = None
    pid = run.wait("the restarted program",
                   lambda es: restarted_instance(run, old_pid), timeout=PROGRAM_SECONDS)
    restarted = Restarted(pid)
    # The instance before wrote the same layout file until it ended, maybe
    # after the new one's first layout, and the new one writes again only on
    # a change: read what the new one answers to a request.
    run.program_instance = restarted
    run.acted = True
    try:
        expect(settings(run).get("Country") == "ITA", f"the country stored: {settings(run)}")
        run.window("TfmMain", timeout=PROGRAM_SECONDS)
        run.step("restarted-in-italian")
        shown = open_menu_pane(run)
        close_menu_pane(run)
        expect("Quit" not in shown and len(shown) >= 15,
               f"the menu pane after the restart: {sorted(shown)}")
        try:
            run.wait_frames("paCampoLeft")
        except Failure:
            expect_later(run, False, "the game is not open after the restart")
        title_names(run, game)
    finally:
        restarted.end()
        run.program_instance = None
    run.step("ended")


# ---------------------------------------------------------------------------
# Hostile names in the exports


# Surnames of the own team's first players, and the teams' names: markup,
# quotes, ampersands, a formula, accents, CJK, a very long name.
HOSTILE_SURNAMES = [
    '<b>Bold</b> & <script>document.title="PWNED"</script>',
    "\"Quoted\" O'Neil & Sons",
    '=HYPERLINK("http://example.invalid/","click")',
    "Zoë Ñúñez-Ångström",
    "王小明",
    "Longname" + "o" * 110 + "x",
    "<img src=x onerror=\"document.title='PWNED'\">",
]
HOSTILE_TEAM = 'Owls & "Foxes" <i>United</i>'
HOSTILE_OPPONENTS = "=1+1 Ospiti & Co."
HOSTILE_GAME_ID = "2025#26%C-12"


# A web-page template that never ends by itself: 2^40 calls, 40 deep.
SLOW_TEMPLATE = """<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html"/>
  <xsl:template match="/">
    <html><body><xsl:call-template name="spin"><xsl:with-param name="n" select="40"/>
    </xsl:call-template></body></html>
  </xsl:template>
  <xsl:template name="spin">
    <xsl:param name="n"/>
    <xsl:if test="$n &gt; 0">
      <xsl:call-template name="spin"><xsl:with-param name="n" select="$n - 1"/></xsl:call-template>
      <xsl:call-template name="spin"><xsl:with-param name="n" select="$n - 1"/></xsl:call-template>
    </xsl:if>
  </xsl:template>
</xsl:stylesheet>
"""
SLOW_TEMPLATE_ENTRY = """
[HTML_Slow]
Desc=Slow statistics
FileName={Template}\\HTML\\SlowStats.xsl
FileNameDoubleTeam={Template}\\HTML\\SlowStats.xsl
StyleFileName={Template}\\HTML\\GameStats.css
UseTeamMap=1
UsePlayerMap=1
CustomProducer=0
"""


def stage_with_slow_template(run):
    """A program tree of the run's own: the staged one, whose web-page
    templates also list the slow one. The program reads its templates beside
    its own file, so that file is linked (or copied) into the tree."""
    staged = run.program.parent.parent
    tree = run.work / "stage"
    if (tree / "bin" / run.program.name).exists():
        return tree / "bin" / run.program.name  # made for an earlier scenario
    (tree / "bin").mkdir(parents=True)
    for entry in staged.iterdir():
        if entry.name not in ("bin", "Templates"):
            (tree / entry.name).symlink_to(entry)
    for entry in (staged / "bin").iterdir():
        target = tree / "bin" / entry.name
        try:
            os.link(entry, target)
        except OSError:
            shutil.copy2(entry, target)
    (tree / "Templates").mkdir()
    for entry in (staged / "Templates").iterdir():
        if entry.name not in ("HTML", "TemplateList.ini"):
            (tree / "Templates" / entry.name).symlink_to(entry)
    shutil.copytree(staged / "Templates" / "HTML", tree / "Templates" / "HTML")
    (tree / "Templates" / "HTML" / "SlowStats.xsl").write_text(SLOW_TEMPLATE, encoding="utf-8")
    listing = (staged / "Templates" / "TemplateList.ini").read_text(encoding="utf-8")
    listing = listing.replace("[HTML]\n1=HTML_GameStats\n",
                              "[HTML]\n1=HTML_GameStats\n2=HTML_Slow\n", 1)
    expect("2=HTML_Slow" in listing, "the staged template list has no [HTML] list to extend")
    (tree / "Templates" / "TemplateList.ini").write_text(listing + SLOW_TEMPLATE_ENTRY,
                                                        encoding="utf-8")
    return tree / "bin" / run.program.name


def folder_files(folder):
    """Every file of a folder, hidden ones too, with its bytes and its file
    (an inode: a file replaced by another reads differently); the game's
    auto-save copy, which its ticks rewrite, left out."""
    return {p.name: (p.read_bytes(), p.stat().st_ino) for p in folder.iterdir()
            if p.is_file() and not p.name.endswith(".autosave")}


def start_with_slow_template(run, name, instance):
    """A copy of the fixture game, with its pictures, opened by a program
    whose web-page templates list the slow one: the game and the program."""
    game = run.copy_fixture(name)
    provide_pictures(run, game)
    staged = run.program
    run.program = stage_with_slow_template(run)
    try:
        app = run.start_program(instance, game)
    finally:
        run.program = staged
    run.wait_frames("paCampoLeft")
    return game, app


def start_slow_export(run, old, game):
    """F7 with the template that never ends, on a game folder whose files
    were old: the progress window once its transformation runs."""
    run.move(*centre(run.widget("paTabellone")))
    run.key("F7")
    choice = run.window("TfmSelectOption")
    run.click_entry(radio(run, choice, "Slow statistics"))
    run.step("slow-template-chosen")
    run.click_entry(run.widget("bbOK", within=choice["path"]))
    # While an export runs the program writes its layout but answers no
    # request until the export ends: the layout is read as written.
    run.acted = False

    def transforming(entries):
        """The progress window once the maps are written (the folder changed)
        and the transformation's worker runs: a copy of the program whose
        command line names the game. The layout read during an export is the
        last one written, so its caption alone may be older than the maps."""
        form = (run.windows(entries, "TfmProgressForm") or [None])[0]
        if not form or not any(e["text"] == "Slow statistics" and e["window"] == form["window"]
                               for e in entries):
            return None
        if folder_files(run.games) == old or len(processes_naming(str(game))) < 2:
            return None
        return form
    progress = run.wait("the slow template's transformation", transforming)
    run.step("slow-export-running")
    return progress


def processes_naming(marker):
    """The ids of the processes whose command line names marker."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            if os.fsencode(marker) in (entry / "cmdline").read_bytes():
                found.append(int(entry.name))
        except OSError:
            pass  # ended meanwhile
    return found


def scenario_killed_export(run):
    """The program killed during a web-page export that never ends: the
    transformation's worker ends with it, and the game opens again at once,
    not refused as open in another Courtnote."""
    game, app = start_with_slow_template(run, "killed.cngame", "killed-export")
    start_slow_export(run, folder_files(run.games), game)
    app.kill9()
    run.program_instance = None
    run.step("killed")
    deadline = time.time() + WRITTEN_SECONDS
    while processes_naming(str(game)) and time.time() < deadline:
        time.sleep(0.2)
    left = processes_naming(str(game))
    expect(not left, f"processes of the killed program run on: {left}")
    run.start_program("killed-export-restarted", game)
    shown = run.wait("the court or a message", lambda es: next(
        (w for w in run.windows(es) if w["class"] not in ("TfmMain", "TfmSplash")), None)
        or ({"court": True} if run.court_frames("paCampoLeft", es) else None),
        timeout=PROGRAM_SECONDS)
    expect("court" in shown, "the game did not open after the kill: "
           f"{run.message_text(shown) if 'court' not in shown else ''!r}")
    run.step("opened-again")
    return run.program_instance


def scenario_stopped_export(run):
    """A game exported by F7, then changed, then exported by F7 with a
    template that never ends, stopped with Esc: the old page and its
    shot-map pictures stay byte for byte, nothing is left beside them."""
    game, app = start_with_slow_template(run, "stopped.cngame", "stopped-export")
    before = folder_files(run.games)
    page = export(run, "html", "key")
    # New, or written anew over an earlier scenario's files of the same game Id.
    after = folder_files(run.games)
    written = sorted(name for name in after if before.get(name) != after[name])
    expect(len(written) > 1, f"the first export wrote no pictures beside the page: {written}")
    # The game changes: its shots go, so its maps would differ.
    reset_game(run)
    save(run, game)
    old = folder_files(run.games)

    progress = start_slow_export(run, old, game)
    run.move(*centre(progress))
    run.key("Escape")

    def ended(es):
        return es != [] and not run.windows(es, "TfmProgressForm")

    def message(es):
        return next((w for w in run.windows(es) if w["class"] not in
                     ("TfmMain", "TfmSplash", "TfmProgressForm", "QLabel", "QTipLabel")), None)

    # Read during the transformation, the stop ends it silently (during the
    # maps it would say so over the progress window): a message, should one
    # show, is answered, and the old files must stay.
    shown = run.wait("the stopped export's end or its message",
                     lambda es: message(es) or ({"ended": True} if ended(es) else None),
                     timeout=WRITTEN_SECONDS)
    if "ended" in shown:
        shown = message(run.entries())
    if shown:
        print(f"  the stop showed: {run.message_text(shown)!r}", flush=True)
        run.answer(shown, "OK")
    run.wait("the stopped export's end", ended, timeout=WRITTEN_SECONDS)
    run.step("slow-export-stopped")
    now = folder_files(run.games)
    changed = sorted(name for name in set(old) & set(now) if old[name] != now[name])
    expect_later(run, not changed, f"the stopped export replaced {len(changed)} files: "
                 f"{changed[:3]}")
    left = sorted(set(now) - set(old))
    expect_later(run, not left, f"the stopped export left {len(left)} files: {left[:3]}")
    gone = sorted(set(old) - set(now))
    expect_later(run, not gone, f"the stopped export removed {gone}")
    expect_later(run, page.name in now, f"the page {page.name} is gone")
    return app


def xml_text(text):
    return html.escape(text, quote=False)


def hostile_fixture(run, name):
    """The fixture game with hostile names and a game Id with '#' and '%'."""
    text = (Path(run.options.fixtures) / "model" / "fixture.cngame").read_text(encoding="utf-8")
    text = text.replace("<Id>2025-26-SERIE_C-12</Id>", f"<Id>{xml_text(HOSTILE_GAME_ID)}</Id>", 1)
    text = text.replace("<IdFileName>2025-26-SERIE_C-12</IdFileName>", "")
    text = text.replace("<Description>Velmar Basket</Description>",
                        f"<Description>{xml_text(HOSTILE_TEAM)}</Description>")
    text = text.replace("<Description>Ospiti &amp; Co.</Description>",
                        f"<Description>{xml_text(HOSTILE_OPPONENTS)}</Description>")
    # The surnames by the players' own records: every "Surname <n>" of the own
    # team is in a record with "NVEL<n>".
    records = text.split("<TCNPlayer>")
    for i, record in enumerate(records):
        m = re.search(r"<PlayerName>NVEL(\d+)</PlayerName>", record)
        if not m or int(m.group(1)) > len(HOSTILE_SURNAMES):
            continue
        surname = HOSTILE_SURNAMES[int(m.group(1)) - 1]
        record = re.sub(r"<PlayerSurname>[^<]*</PlayerSurname>",
                        f"<PlayerSurname>{xml_text(surname)}</PlayerSurname>", record)
        record = re.sub(r"<Description>NVEL[^<]*</Description>",
                        f"<Description>{xml_text('NVEL' + m.group(1) + ' ' + surname)}</Description>",
                        record)
        records[i] = record
    game = run.games / name
    game.write_text("<TCNPlayer>".join(records), encoding="utf-8")
    return game


def scenario_hostile_exports(run):
    """A game whose names hold markup, quotes, ampersands, a formula,
    accents, CJK and a very long name, with '#' and '%' in its Id, exported
    to all three: the page shows the names as text and runs nothing, every
    picture loads, the workbook's cells are text, the PDF holds the names."""
    game = hostile_fixture(run, "hostile.cngame")
    provide_pictures(run, game)
    facts = run.facts(game)
    surnames = {p["name"] for p in facts["team"]["players"]}
    expect(set(HOSTILE_SURNAMES) <= surnames, f"the fixture's names: {surnames}")
    expect(facts["team"]["name"] == HOSTILE_TEAM and facts["id"] == HOSTILE_GAME_ID,
           f"the fixture: {facts['team']['name']!r}, {facts['id']!r}")
    app = run.start_program("hostile", game)
    run.wait_frames("paCampoLeft")

    page = export(run, "html", "key")
    dom, tables, pictures = read_page(run, page)
    run.step("page")
    expect(pictures["title"] != "PWNED" and "PWNED" not in dom.split("<body", 1)[0],
           "a name ran as a script in the page")
    rows = box_rows(tables, facts)
    missing = [p["description"] for p in facts["team"]["players"]
               if ("team", name_cell(p["description"])) not in rows]
    expect(not missing, f"names not shown as text in the page: {missing}")
    expect_later(run, pictures["loaded"] == pictures["total"] > 0,
                 f"{page.name}: {pictures['loaded']} of {pictures['total']} pictures load; "
                 f"broken: {pictures['broken'][:3]}")

    workbook = export(run, "excel", "key")
    run.step("workbook")
    # The template's own formulas are sums of its columns; a name is never one.
    with zipfile.ZipFile(workbook) as z:
        formulas = [html.unescape(f) for n in z.namelist() if n.startswith("xl/worksheets/")
                    for f in re.findall(r"<f(?: [^>]*)?>([^<]*)</f>", z.read(n).decode("utf-8"))]
    foreign = [f for f in formulas if not re.fullmatch(r"SUM\([A-Z]+\d+:[A-Z]+\d+\)", f)]
    expect_later(run, not foreign, f"the workbook holds formulas from names: {foreign[:3]}")
    cells = {c for row in workbook_rows(run, workbook) for c in row}
    missing = [s for s in HOSTILE_SURNAMES + [HOSTILE_OPPONENTS] if name_cell(s) not in cells
               and not any(name_cell(s) in c for c in cells)]
    expect(not missing, f"names not in the workbook's cells as text: {missing}")

    pdf = export(run, "pdf", "key")
    run.step("pdf")
    text = " ".join(pdf_text(pdf).split())
    missing = [s for s in HOSTILE_SURNAMES if " ".join(s.split())[:24] not in text]
    expect_later(run, not missing, f"names missing in the PDF's text: {missing}")
    return app


SCENARIOS = [
    ("scoring", scenario_scoring),
    ("replace", scenario_replace),
    ("edit-frames", scenario_edit_frames),
    ("two-instances", scenario_two_instances),
    ("kill", scenario_kill),
    ("editor-load", scenario_editor_load),
    ("editor-cancel", scenario_editor_cancel),
    ("new-game", scenario_new_game),
    ("whole-game", scenario_whole_game),
    ("menus", scenario_menus),
    ("exports", scenario_exports),
    ("hostile-exports", scenario_hostile_exports),
    ("stopped-export", scenario_stopped_export),
    ("killed-export", scenario_killed_export),
    ("history", scenario_history),
    ("help", scenario_help),
    ("settings", scenario_settings),
    ("language", scenario_language),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--facts", required=True)
    parser.add_argument("--screenshot", required=True)
    parser.add_argument("--fixtures", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    parser.add_argument("--budget", type=float, default=RUN_BUDGET_SECONDS,
                        help="seconds the whole run may take")
    parser.add_argument("--only", default="",
                        help="comma-separated scenarios to run (all when empty)")
    options = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "xauth"):
        if not shutil.which(tool):
            print(f"missing {tool}: install the Debian packages xvfb, xdotool and xauth")
            return 1
    if not Path(options.program).is_file():
        # Skipped (CTest's SKIP_RETURN_CODE): the test command builds it before the tests.
        print(f"missing {options.program}: build the program first (tools/courtnote.sh test does)")
        return 77
    shutil.rmtree(options.out, ignore_errors=True)
    run = Run(options)
    # CTest ends a test that overruns with SIGTERM first: the finally below runs.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(3))
    failed = []
    try:
        run.display.start()
        app = None
        chosen = [s for s in options.only.split(",") if s]
        reported = set()
        for name, scenario in SCENARIOS:
            if chosen and name not in chosen:
                continue
            standalone = scenario.__code__.co_argcount == 1
            if app is None and failed and not standalone:
                # It goes on from where a failed one left off: not run.
                print(f"{name}: not run after the failure", flush=True)
                continue
            run.scenario = name
            run.step_number = 0
            run.failed_checks = []
            print(f"{name}: {scenario.__doc__.split(chr(10))[0]}", flush=True)
            began = time.time()
            try:
                if standalone and app is not None:
                    # A scenario that starts its own instance: the last one ends first.
                    app.end()
                    app = None
                if app is None and not standalone:
                    # Run alone, a scenario that goes on from an open game gets one.
                    app = run.start_program("main", run.copy_fixture("start.cngame"))
                    run.wait_frames("paCampoLeft")
                app = scenario(run, *([app] if app else [])) or app
                if run.program_instance and not run.program_instance.alive():
                    raise Failure("the program ended")
                # A sanitized program's report, also from an instance that
                # ended when the scenario meant it to.
                reports = sanitizer_reports(run) - reported
                reported |= reports
                if reports:
                    raise Failure("the sanitizers reported: " + " | ".join(sorted(reports)))
                if run.failed_checks:
                    # It ran to its end: the next scenario goes on from it.
                    failed.append(f"{name}: " + "; ".join(run.failed_checks))
                    print(f"{name}: FAILED checks after {time.time() - began:.1f} s", flush=True)
                    continue
                print(f"{name}: passed in {time.time() - began:.1f} s", flush=True)
            except Exception as e:  # a failure ends the scenario; the next standalone one runs
                failed.append(f"{run.scenario}: {type(e).__name__}: {e}")
                print(f"{name}: FAILED after {time.time() - began:.1f} s: {e}", flush=True)
                try:
                    run.step("failure")
                except Exception:
                    pass
                # Its program instances end; the display and the screenshots go on.
                for process in list(run.processes.started):
                    if process not in (run.display.server, run.shooter):
                        run.processes.end(process)
                        run.processes.started.remove(process)
                app = None
                if time.time() > run.deadline:
                    break
    except Exception as e:  # the display or the screenshots failed: nothing more runs
        failed.append(f"{run.scenario}: {type(e).__name__}: {e}")
    finally:
        run.processes.end_all()
        if failed:
            for log in sorted(run.work.glob("*.log")):
                text = log.read_text(errors="replace").strip()
                if text:
                    print(f"--- {log.name}\n{text[-3000:]}")
        if not options.keep:
            shutil.rmtree(run.work, ignore_errors=True)
    if failed:
        print("FAILED " + "\nFAILED ".join(failed) + f"\nscreenshots: {run.out}")
        return 1
    print(f"passed; screenshots: {run.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
