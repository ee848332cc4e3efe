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

    def window(self, cls, timeout=15.0):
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

    def facts(self, game_file):
        result = subprocess.run([str(Path(self.options.facts).resolve()), str(game_file)], capture_output=True,
                                text=True, timeout=60)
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


def scenario_scoring(run):
    """A dozen events by key and click, a take-back, the clock, a substitution,
    a time-out and two map shots with the designed confirmation delay; saved."""
    game = run.copy_fixture("scoring.cngame")
    app = run.start_program("scoring", game)
    run.wait_frames("paCampoLeft")
    run.step("opened")
    # The fixture's game has ended: Game > Reset makes it ready for a tip-off.
    run.menu("Game", "Reset")
    question = run.wait("the reset question", lambda es: next(
        (w for w in run.windows(es) if w["class"] != "TfmMain"), None))
    run.step("reset-asked")
    run.click_entry(run.button(question["class"], "Yes"))
    run.gone(question["class"])
    time.sleep(0.5)
    run.key("ctrl+s")
    time.sleep(0.5)
    run.step("reset")
    before = run.facts(game)
    expect(len(before["events"]) == 0, "events left after the reset")
    # Five of each team onto the court, from their bench rows.
    for bench, court in (("sbBenchLeft", "paCampoLeft"), ("sbBenchRight", "paCampoRight")):
        for n in range(5):
            row = run.wait_frames(bench)[0]
            run.click_entry(run.widget(row["path"] + "/btcmd"))
            run.wait(f"{n + 1} on court", lambda es: len(run.court_frames(court, es)) == n + 1)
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
    question = run.wait("the recovery question", lambda es: next(
        (w for w in run.windows(es) if w["class"] != "TfmMain"), None))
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


SCENARIOS = [
    ("scoring", scenario_scoring),
    ("replace", scenario_replace),
    ("edit-frames", scenario_edit_frames),
    ("two-instances", scenario_two_instances),
    ("kill", scenario_kill),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--facts", required=True)
    parser.add_argument("--screenshot", required=True)
    parser.add_argument("--fixtures", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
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
        for name, scenario in SCENARIOS:
            run.scenario = name
            run.step_number = 0
            print(f"{name}: {scenario.__doc__.split(chr(10))[0]}", flush=True)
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
