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
import ctypes
import json
import os
import secrets
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SCREEN = (1600, 900)
# The whole run ends itself before CTest's time limit would kill it.
RUN_BUDGET_SECONDS = 360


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
            deadline = time.time() + 10
            while time.time() < deadline and server.poll() is None:
                if Path(f"/tmp/.X11-unix/X{number}").exists():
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

    def entries(self):
        try:
            text = self.path.read_text(encoding="utf-8")
        except FileNotFoundError:
            return []
        entries = []
        for line in text.splitlines():
            fields = line.split("\t")
            if len(fields) != 8:
                continue
            kind, path, cls, x, y, w, h, caption = fields
            entries.append({"kind": kind, "path": path, "class": cls, "x": int(x), "y": int(y),
                            "w": int(w), "h": int(h), "text": caption})
        return entries


def centre(entry, dx=0.5, dy=0.5):
    return entry["x"] + int(entry["w"] * dx), entry["y"] + int(entry["h"] * dy)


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
        self.deadline = time.time() + RUN_BUDGET_SECONDS
        self.processes = Processes()
        self.work = Path(tempfile.mkdtemp(prefix="courtnote-e2e-"))
        self.home = self.work / "home"
        self.games = self.home / "Documents" / "Games"
        self.games.mkdir(parents=True)
        self.geometry = Geometry(self.work / "geometry.txt")
        self.display = Display(self.processes, self.work)
        self.scenario = "start"
        self.step_number = 0
        self.program_instance = None
        self.shooter = None
        config = self.home / ".config" / "Velmar"
        config.mkdir(parents=True)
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
        })
        return env

    # -- steps, screenshots ---------------------------------------------

    def check_time(self):
        if time.time() > self.deadline:
            raise Failure("the run took longer than its budget")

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
        elapsed = time.time() - (self.deadline - RUN_BUDGET_SECONDS)
        print(f"  {elapsed:6.1f}s [{self.scenario}] {self.step_number:02d} {name}", flush=True)

    # -- input --------------------------------------------------------------

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env={**os.environ, **self.display.env()},
                       check=True, timeout=20)

    def pointer(self):
        where = subprocess.run(["xdotool", "getmouselocation", "--shell"], capture_output=True,
                               text=True, env={**os.environ, **self.display.env()}, timeout=20)
        return dict(line.split("=", 1) for line in where.stdout.split() if "=" in line)

    def move(self, x, y):
        # --sync waits for the pointer to move: it never does when it is there already.
        here = self.pointer()
        if (here.get("X"), here.get("Y")) != (str(x), str(y)):
            self.xdotool("mousemove", "--sync", x, y)
        time.sleep(0.1)

    def click(self, x, y, button=1):
        self.move(x, y)
        self.xdotool("click", button)
        time.sleep(0.25)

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
            subprocess.run(["xdotool", "windowfocus", "--sync", window],
                           env={**os.environ, **self.display.env()}, timeout=20,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def key(self, *keys):
        self.focus_under_pointer()
        for k in keys:
            self.xdotool("key", "--delay", 60, k)
            time.sleep(0.15)

    def type(self, text):
        self.focus_under_pointer()
        self.xdotool("type", "--delay", 40, text)
        time.sleep(0.2)

    # -- the layout -----------------------------------------------------------

    def wait(self, what, found, timeout=15.0):
        deadline = time.time() + timeout
        while True:
            self.check_time()
            if self.program_instance and not self.program_instance.alive():
                raise Failure(f"the program ended (exit {self.program_instance.process.returncode})"
                              f" while waiting for {what}")
            result = found(self.geometry.entries())
            if result:
                return result
            if time.time() > deadline:
                raise Failure(f"not shown within {timeout} s: {what}")
            time.sleep(0.1)

    @staticmethod
    def windows(entries, cls=None):
        return [e for e in entries if e["kind"] == "window" and (cls is None or e["class"] == cls)]

    @staticmethod
    def widgets(entries, suffix, within=""):
        return [e for e in entries if e["kind"] == "widget" and e["path"].endswith(suffix)
                and within in e["path"]]

    def quiet(self, still=0.4, longest=4.0):
        """Waits for the layout to stand still: a window is placed (centred on
        its owner) and its panels arranged after it is first shown."""
        def stamp():
            try:
                return self.geometry.path.stat().st_mtime_ns
            except FileNotFoundError:
                return None
        deadline = time.time() + longest
        last, since = stamp(), time.time()
        while time.time() < deadline:
            time.sleep(0.1)
            now = stamp()
            if now != last:
                last, since = now, time.time()
            elif time.time() - since >= still:
                return

    def window(self, cls, timeout=15.0):
        """A shown window of a class, once its layout stands still."""
        self.wait(f"window {cls}", lambda es: (self.windows(es, cls) or [None])[0], timeout)
        self.quiet()
        return self.wait(f"window {cls}", lambda es: (self.windows(es, cls) or [None])[0], timeout)

    def gone(self, cls, timeout=15.0):
        self.wait(f"{cls} closed", lambda es: not self.windows(es, cls) and es != [], timeout)

    def widget(self, suffix, within="", timeout=15.0):
        return self.wait(f"widget {within}…{suffix}",
                         lambda es: (self.widgets(es, suffix, within) or [None])[0], timeout)

    def button(self, window_cls, caption, timeout=15.0):
        """A button of a window by its caption (message boxes name none)."""
        def find(entries):
            wins = self.windows(entries, window_cls)
            if not wins:
                return None
            w = wins[0]
            for e in entries:
                if (e["kind"] == "widget" and e["text"].replace("&", "") == caption
                        and w["x"] <= e["x"] < w["x"] + w["w"] and w["y"] <= e["y"] < w["y"] + w["h"]):
                    return e
            return None
        return self.wait(f"button {caption} of {window_cls}", find, timeout)

    def menu(self, top, item):
        """Chooses an entry of the menu pane: the menu button opens the pane,
        whose entries are buttons under the headings of their categories."""
        def entry_of(entries):
            return next((e for e in entries if e["kind"] == "widget"
                         and "/catMenuItems/" in e["path"] and e["w"] > 0
                         and e["text"].replace("&", "") == item), None)
        self.click_entry(self.widget("/btMenu"))
        self.wait(f"menu entry {top} / {item}", entry_of)
        # The pane slides open: its entries stand still once it is open.
        time.sleep(0.6)
        self.click_entry(self.wait(f"menu entry {top} / {item}", entry_of))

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
                                  lambda es: in_popup(es, item) or in_popup(es, top), timeout=3)
                break
            except Failure:
                # A click that only closed a pop-up: once more.
                if attempt == 2:
                    raise
        if entry["path"].endswith("/" + top):
            self.click_entry(entry)
            entry = self.wait(f"menu item {item}", lambda es: in_popup(es, item))
        self.click_entry(entry)

    def dialog(self, what, besides=("TfmMain", "TfmSplash"), timeout=15.0):
        """The first shown window of another class than those given: a
        message, a question, a modal form (the splash, up for its second at
        the start while a question may already show, is none of them)."""
        return self.wait(what, lambda es: next(
            (w for w in self.windows(es) if w["class"] not in besides), None), timeout)

    def message_text(self, window, entries=None):
        """The longest text shown inside a window (a message box's message)."""
        entries = entries if entries is not None else self.geometry.entries()
        inside = [e for e in entries if e["kind"] == "widget"
                  and window["x"] <= e["x"] < window["x"] + window["w"]
                  and window["y"] <= e["y"] < window["y"] + window["h"]]
        return max((e["text"] for e in inside), key=len, default="")

    def answer(self, window, caption):
        """Clicks a button of a shown dialog and waits for the dialog to go
        (another of its kind may follow it at once: it says something else)."""
        said = self.message_text(window)
        self.click_entry(self.button(window["class"], caption))
        self.wait(f"{window['class']} closed", lambda es: es != [] and not any(
            w["class"] == window["class"] and w["path"] == window["path"]
            and self.message_text(w, es) == said for w in self.windows(es)))

    def text_of(self, suffix, within=""):
        return self.widget(suffix, within)["text"]

    def wait_text(self, suffix, wanted, within="", timeout=15.0):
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
            entries = self.geometry.entries()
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
                    e["path"] == path and e["y"] != entry["y"] for e in es), timeout=3)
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
        entries = entries if entries is not None else self.geometry.entries()
        frames = [e for e in entries if e["kind"] == "widget"
                  and f"/{box}/" in e["path"] and e["class"] in ("TfmPlayer", "TfmRiserva")]
        return sorted(frames, key=lambda e: e["y"])

    def wait_frames(self, box, timeout=20.0):
        return self.wait(f"frames in {box}", lambda es: self.court_frames(box, es), timeout)

    # -- programs and files ------------------------------------------------------

    def use(self, program):
        """The instance the next steps drive and read."""
        self.program_instance = program
        self.geometry = program.geometry

    def start_program(self, name, *args):
        self.use(Program(self, name, args))
        self.window("TfmMain", timeout=30)
        time.sleep(0.5)
        return self.program_instance

    def facts(self, game_file, *options):
        """What the model reads in a game file; options of the facts tool
        first (--clock-running rewrites the file as saved with its clock running)."""
        result = subprocess.run([str(Path(self.options.facts).resolve()), *options, str(game_file)],
                                capture_output=True, text=True, timeout=60)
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
    run.gone("TfmMappaTiro", timeout=5)
    time.sleep(1.5)
    expect(not run.windows(run.geometry.entries(), "TfmMappaTiro"),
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
    time.sleep(0.5)


def save(run, game):
    """Ctrl+S over the scoreboard, and the wait for the game's file to be written."""
    def stamp():
        try:
            return game.stat().st_mtime_ns
        except FileNotFoundError:
            return None
    before = stamp()
    run.move(*centre(run.widget("paTabellone")))
    run.key("ctrl+s")
    run.wait(f"{game.name} written", lambda es: stamp() not in (None, before), timeout=10)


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
    run.move(*centre(run.widget("paTabellone")))
    run.key("space")
    time.sleep(2.3)
    run.key("space")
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

    run.move(*centre(run.widget("paTabellone")))
    run.key("ctrl+s")
    time.sleep(1.0)
    run.step("saved")
    expect(app.alive(), "the program ended")
    after = run.facts(game)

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
    expect(1 <= ran <= 4 and not after["clockRunning"], f"the clock ran {ran} s")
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
    time.sleep(0.5)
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
    time.sleep(0.5)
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
    time.sleep(0.8)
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
        timeout=30)
    expect(str(game) in message["text"], f"the refusal names the file: {message['text']}")
    run.step("second-refused")
    run.move(*centre(message))
    run.key("Return")
    time.sleep(1.0)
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
    time.sleep(0.5)

    def placed():
        return [(e["path"].rsplit("/", 1)[-1], e["x"], e["y"]) for box in
                ("paCampoLeft", "paCampoRight", "sbBenchLeft", "sbBenchRight")
                for e in run.court_frames(box)]
    fresh = placed()
    expect(fresh, "no frames")
    run.key("ctrl+e")
    editor = run.window("TfmInput")
    run.step("editor")
    run.click_entry(run.widget("btOK", within=editor["path"]))
    run.gone("TfmInput")
    time.sleep(1.0)
    run.step("after-edit")
    expect(placed() == fresh, f"frames moved after the edit:\n{fresh}\n{placed()}")
    # The editor's OK leaves the game changed: saved, so the next open asks nothing.
    run.move(*centre(run.widget("paTabellone")))
    run.key("ctrl+s")
    time.sleep(0.5)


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
    deadline = time.time() + 20
    saved = 0
    while saved != wanted and time.time() < deadline:
        time.sleep(0.3)
        if copy.exists():
            try:
                saved = len(run.facts(copy)["events"])
            except Failure:
                saved = 0  # caught while being replaced
    expect(saved == wanted, "no auto-save copy with the three events within 20 s")
    app.kill9()
    run.step("killed")
    run.start_program("restarted", game)
    question = run.dialog("the recovery question")
    run.step("recovery-asked")
    run.click_entry(run.button(question["class"], "Yes"))
    run.wait_frames("paCampoLeft")
    run.step("recovered")
    run.move(*centre(run.widget("paTabellone")))
    run.key("ctrl+s")
    time.sleep(1.0)
    after = run.facts(game)
    p0, p1 = player(before, "team", na), player(after, "team", na)
    expect(counter(p1, "OK_ST") == counter(p0, "OK_ST") + 2, "steals recovered")
    expect(counter(p1, "OK_OFF") == counter(p0, "OK_OFF") + 1, "rebound recovered")
    expect(len(after["events"]) == len(before["events"]) + 3, "three events recovered")
    return run.program_instance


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
        if not run.windows(run.geometry.entries(), "TfmInput"):
            break
        try:
            question = run.dialog("a question of the editor", ("TfmMain", "TfmInput"), timeout=5)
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
            run.wait_text("stTimer", "00:00", timeout=5)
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
    # Tool tips show in the active window only: without a window manager the
    # window under the pointer is made active, then the pointer rests on Start.
    start = run.widget("tbStart")
    run.move(*centre(start, 0.4))
    run.focus_under_pointer()
    run.move(*centre(start))
    run.wait("the Start button's tool tip", lambda es: next(
        (w for w in run.windows(es) if "not all of players" in w["text"]), None), timeout=10)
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
    run.move(*centre(run.widget("paTabellone")))
    run.key("space")
    run.wait_text("stTimer", lambda text: text != "01:00")
    run.key("space")
    stopped = run.text_of("stTimer")
    time.sleep(1.2)
    expect(run.text_of("stTimer") == stopped, "Space did not stop the clock")
    save(run, game)
    running = run.facts(game, "--clock-running")
    expect(running["clockRunning"], "the file rewritten with the clock running says it runs")
    run.step("saved-running")
    run.key("ctrl+o")
    run.save_file_dialog(game)
    try:
        # Only if the program counts its game as changed since the save.
        question = run.dialog("the question to save the changes", timeout=3)
        run.step("save-changes-asked")
        run.answer(question, "No")
    except Failure:
        pass
    run.wait_frames("paCampoLeft")
    shown = run.text_of("stTimer")
    time.sleep(1.5)
    expect(run.text_of("stTimer") == shown, "the clock runs in the game just opened")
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


SCENARIOS = [
    ("scoring", scenario_scoring),
    ("replace", scenario_replace),
    ("edit-frames", scenario_edit_frames),
    ("two-instances", scenario_two_instances),
    ("kill", scenario_kill),
    ("new-game", scenario_new_game),
    ("whole-game", scenario_whole_game),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--facts", required=True)
    parser.add_argument("--screenshot", required=True)
    parser.add_argument("--fixtures", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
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
    failed = None
    try:
        run.display.start()
        app = None
        chosen = [s for s in options.only.split(",") if s]
        for name, scenario in SCENARIOS:
            if chosen and name not in chosen:
                continue
            run.scenario = name
            run.step_number = 0
            print(f"{name}: {scenario.__doc__.split(chr(10))[0]}", flush=True)
            if app is None and scenario.__code__.co_argcount == 2:
                # Run alone, a scenario that goes on from an open game gets one.
                app = run.start_program("main", run.copy_fixture("start.cngame"))
                run.wait_frames("paCampoLeft")
            app = scenario(run, *([app] if app else [])) or app
            if run.program_instance and not run.program_instance.alive():
                raise Failure("the program ended")
    except Exception as e:  # every failure ends the run the same way, processes ended
        failed = f"{run.scenario}: {type(e).__name__}: {e}"
        try:
            run.step("failure")
        except Exception:
            pass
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
        print(f"FAILED {failed}\nscreenshots: {run.out}")
        return 1
    print(f"passed; screenshots: {run.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
