"""Runs lumbo-image over the sweep's cases (sweep_cases) and holds each
mode's verdict to what the case says of its picture: a right picture must
not fail, and each target its prediction calls readable must be read; a
wrong picture must fail where a right picture is read. Prints a line per
case found wrong, then the tally.
"""
import argparse
import collections
import concurrent.futures
import copy
import datetime
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from sweep_targets import Cyst, Point
from sweep_wrongs import make_case

RUN_TIMEOUT = 600  # s: a run that takes longer has hung


def write_settings(case, shipped, folder):
    """The shipped configuration with the case's settings written in."""
    shutil.copytree(shipped, folder)
    presets = os.path.join(folder, "presets", "imaging.set.xml")
    edit(presets, r'(<variable id="soundvelocity" value=")\d+', rf"\g<1>{case.presets_sound}")
    displays = os.path.join(folder, "config", "displays.xml")
    for (display, variable), value in case.displays.items():
        edit(displays, rf'(<display id="{display}".*?<variable id="{re.escape(variable)}"[^>]*value=")[^"]*',
             rf"\g<1>{value}")
    probes = os.path.join(folder, "config", "probes.xml")
    for element, value in case.probe_edits.items():
        edit(probes, rf'(<probe id="1".*?<{element}>)[^<]*', rf"\g<1>{value}")


def edit(path, pattern, replacement):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    changed, count = re.subn(pattern, replacement, text, count=1, flags=re.S)
    if count != 1:
        raise RuntimeError(f"{path}: nothing matches {pattern}")
    with open(path, "w", encoding="utf-8") as f:
        f.write(changed)


def run_case(case, program, shipped, work, keep):
    """Images the case; returns a (case, {mode: (line, checks.txt text)},
    exit status, error stream) for each run made of it. A picture made
    wrong is wrong only where a right picture of its board reads what it
    holds (a faster or slower flow's speed; a target moved, added or taken
    away; a picture the settings draw aside, collapsed or black): the right
    picture of its board, imaged with the right settings and told of its
    own board, is imaged first, judged as any right one, and the wrong one
    is made in the modes that read it; where the checks are told of a cyst
    the board lacks, that right picture is of the board told, the cyst in
    it. The presets' speed of sound is wrong
    on a board the sweep's right cases do not image (1200 and 2000 m/s):
    that one is made wrong without its right twin."""
    runs = []
    if case.wrong and case.kind != "sound":
        twin = copy.copy(case)
        twin.check_board, twin.wrong, twin.kind, twin.twin = None, None, None, True
        twin.probe_edits, twin.displays = {}, case.right_displays
        added = added_cyst(case)
        if added:
            # The checks are told of a cyst the board lacks: the right
            # picture of the board told is the board with it, and shows
            # whether a right picture reads it there.
            twin.board = case.check_board
            twin.readable = dict(case.readable, b=case.readable.get("b", []) + [added])
        lines, status, err = run_once(twin, program, shipped, work, keep, "-right")
        runs.append((twin, lines, status, err))
        case = copy.copy(case)
        case.modes = [m for m in case.modes if m in lines and not unread_targets(
            m, twin.readable.get(m, []), lines[m][0], lines[m][1]) and surely_shown(m, lines[m][1])]
        if not case.modes:
            return runs
    return runs + [(case, *run_once(case, program, shipped, work, keep))]


def added_cyst(case):
    """The cyst the checks are told of that the case's board lacks, if any."""
    if case.kind != "cyst" or not case.check_board:
        return None
    held = {(c.x, c.z) for c in case.board.cysts}
    return next((c for c in case.check_board.cysts if (c.x, c.z) not in held), None)


def run_once(case, program, shipped, work, keep, suffix=""):
    """Images the case once; returns {mode: (line, checks.txt text)} and the
    run's exit status and error stream."""
    folder = os.path.join(work, f"case-{case.index:04d}{suffix}")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    board = os.path.join(folder, "imaged.board")
    with open(board, "w", encoding="utf-8") as f:
        f.write(case.board.text())
    settings = os.path.join(folder, "settings")
    write_settings(case, shipped, settings)
    command = [program, "--probe", str(case.probe), "--depth", str(case.depth), "--settings", settings,
               "--output", os.path.join(folder, "pictures")]
    if case.check_board:
        checked = os.path.join(folder, "checked.board")
        with open(checked, "w", encoding="utf-8") as f:
            f.write(case.check_board.text())
        command += ["--check-board", checked]
    for mode in case.modes:
        command += ["--mode", mode]
    environment = dict(os.environ, KVZ_SIMULATED_BOARD=board, QT_QPA_PLATFORM="offscreen")
    try:
        done = subprocess.run(command, env=environment, capture_output=True, text=True, timeout=RUN_TIMEOUT)
        status, out, err = done.returncode, done.stdout, done.stderr
    except subprocess.TimeoutExpired:
        status, out, err = None, "", f"no end within {RUN_TIMEOUT} s"
    lines = {}
    for line in out.splitlines():
        name = line.split(" ", 1)[0]
        if name in case.modes:
            checks = os.path.join(folder, "pictures", name, "checks.txt")
            text = open(checks, encoding="utf-8").read() if os.path.exists(checks) else ""
            lines[name] = (line, text)
    if not keep:
        shutil.rmtree(folder, ignore_errors=True)
    return lines, status, err


def verdict_text(line):
    """The check's part of a mode's line: what follows the pictures' count."""
    return line.split("; ", 1)[1] if "; " in line else line


def placed_points(checks):
    """{(x, z): line} of the points B's workings list."""
    found = {}
    for line in checks.splitlines():
        m = re.match(r"\s+at (-?\d+\.\d), (-?\d+\.\d):", line)
        if m:
            found[(float(m.group(1)), float(m.group(2)))] = line
    return found


# The words of B's workings for a point it neither placed nor failed.
UNPLACED = ("no top", "not told", "brighter neighbour", "too faint to place", "not checked")
PLACE_SHOWS_DB = 10  # a top under this over the speckle is too faint to place


def point_read(shown):
    """Whether B's line of workings for a point gives a verdict on it."""
    if " mm off" not in shown or any(words in shown for words in UNPLACED):
        return False
    # A point its forecast holds is held however the picture's speckle
    # about it reads.
    if "held by its forecast" in shown:
        return True
    over = re.search(r"(-?\d+\.\d) dB over the speckle", shown)
    return not over or float(over.group(1)) >= PLACE_SHOWS_DB


# The least a right strip's band is forecast over its black (dB) where the
# spectrum's check holds a strip with no band, or too faint a one, to it.
READABLE_BAND_DB = 6.0


def surely_shown(mode, checks):
    """Whether the prediction of a right picture's checks says it surely shows
    its target: a strip read where its band is forecast too faint to be sure
    of tells no wrong strip from a right one whose band came out faint."""
    if mode != "pw":
        return True
    least = re.search(r"its mean at least (-?\d+(?:\.\d+)?) dB over the strip's black", checks)
    return not least or float(least.group(1)) >= READABLE_BAND_DB


def unread_targets(mode, targets, line, checks):
    """The targets of those a right picture reads that the check left unread."""
    if not targets:
        return []
    if mode in ("colour", "pw", "m"):
        return list(targets) if "not checked" in line else []
    if mode == "compound":
        held = re.search(r"points against B: (\d+) within", line)
        count = int(held.group(1)) if held else 0
        return list(targets[count:]) if count < len(targets) else []
    points = placed_points(checks)
    unread = []
    for target in targets:
        if isinstance(target, Point):
            shown = next((text for (x, z), text in points.items()
                          if abs(x - target.x) < 0.06 and abs(z - target.z) < 0.06), "")
            if not point_read(shown):
                unread.append(target)
        elif isinstance(target, Cyst):
            where = f"{target.x:.1f}, {target.z:.1f}"
            said = [text for text in checks.splitlines() if "cyst" in text and where in text]
            if not said or all("not checked" in text for text in said):
                unread.append(target)
    return unread


class Tally:
    """The sweep's counts, whole and by mode and by way of making wrong."""

    def __init__(self):
        self.right = self.failed = self.wrong = self.passed = self.unchecked = 0
        self.readable = self.unread = 0
        self.findings = []  # (case index, line)
        self.by = collections.defaultdict(collections.Counter)  # mode or way -> counts

    def count(self, case, mode, what, amount=1):
        setattr(self, what, getattr(self, what) + amount)
        self.by[mode][what] += amount
        if case.kind:
            self.by[f"wrong: {case.kind}"][what] += amount

    def table(self):
        """A line per mode and per way of making a picture wrong."""
        rows = []
        for key in sorted(self.by, key=lambda k: (k.startswith("wrong"), k)):
            c = self.by[key]
            rows.append(f"  {key:<22} right {c['right']:3}, failed {c['failed']:2}; wrong {c['wrong']:3}, "
                        f"passed {c['passed']:2}, not checked {c['unchecked']:2}; readable {c['readable']:3}, "
                        f"not checked {c['unread']:2}")
        return rows

    def line(self):
        return (f"sweep: {self.right} right pictures, {self.failed} failed; {self.wrong} wrong pictures, "
                f"{self.passed} passed, {self.unchecked} not checked; {self.readable} readable targets, "
                f"{self.unread} not checked")

    def judge(self, case, lines, status, err):
        twin = ", right as its wrong one" if case.twin else ""
        where = f"case {case.index}{twin} ({case.said()}; {case.targets_said()})"
        if case.wrong:
            where = f"case {case.index}, wrong: {case.wrong} ({case.said()}; {case.targets_said()})"
        for mode in case.modes:
            line, checks = lines.get(mode, ("", ""))
            if not line:
                said = err.strip().splitlines()[-1] if err.strip() else f"exit {status}"
                self.note(case, f"{mode} {where}: no line for the mode ({said})")
                self.count(case, mode, "wrong" if case.wrong else "right")
                if not case.wrong:
                    self.count(case, mode, "failed")
                continue
            text = verdict_text(line)
            targets = case.readable.get(mode, [])
            if case.wrong:
                self.count(case, mode, "wrong")
                if "FAILED" in line:
                    continue
                # A picture wrong at one target, unread there, is not checked.
                wronged = case.wronged.get(mode, targets)
                if "not checked" in line or len(unread_targets(mode, wronged, line, checks)) == len(wronged):
                    self.count(case, mode, "unchecked")
                    self.note(case, f"{mode} {where}: wrong picture not checked: {text}")
                else:
                    self.count(case, mode, "passed")
                    self.note(case, f"{mode} {where}: wrong picture passed: {text}")
                continue
            self.count(case, mode, "right")
            if "FAILED" in line:
                self.count(case, mode, "failed")
                self.note(case, f"{mode} {where}: right picture FAILED: {text}")
            unread = unread_targets(mode, targets, line, checks)
            self.count(case, mode, "readable", len(targets))
            self.count(case, mode, "unread", len(unread))
            if unread:
                said = ", ".join(t.said() for t in unread)
                self.note(case, f"{mode} {where}: readable {said} not checked: {text}")

    def note(self, case, text):
        self.findings.append((case.index, text))


def main():
    parser = argparse.ArgumentParser(prog="check-sweep", description=__doc__)
    parser.add_argument("--program", required=True, help="the lumbo-image to run")
    parser.add_argument("--shipped", required=True, help="the shipped configuration folder")
    parser.add_argument("--seed", type=int, default=1, help="the cases drawn (1)")
    parser.add_argument("--cases", type=int, default=240, help="how many cases (240); every third is wrong")
    parser.add_argument("--quick", action="store_true", help="a short run: 15 cases")
    parser.add_argument("--case", type=int, action="append", help="this case alone (may repeat); keeps its files")
    parser.add_argument("--jobs", type=int, default=4, help="runs at once (4)")
    parser.add_argument("--work", help="where the cases' files go (a new temporary folder)")
    parser.add_argument("--keep", action="store_true", help="keep every case's board, settings and pictures")
    parser.add_argument("--record", help="a folder to write the findings into: latest.txt and a copy per run")
    parser.add_argument("--commit", default="", help="the commit built, for the record")
    options = parser.parse_args()
    if options.jobs < 1 or options.cases < 1:
        parser.error("--jobs and --cases take a whole number above 0")
    indices = options.case or range(15 if options.quick else options.cases)
    keep = options.keep or bool(options.case)
    work = options.work or tempfile.mkdtemp(prefix="check-sweep-")
    cases = [make_case(options.seed, i) for i in indices]
    begun = time.monotonic()
    tally = Tally()
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        runs = {pool.submit(run_case, c, options.program, options.shipped, work, keep): c for c in cases}
        for done, future in enumerate(concurrent.futures.as_completed(runs), 1):
            for run in future.result():
                tally.judge(*run)
            print(f"check-sweep: {done} of {len(cases)} cases run", file=sys.stderr, flush=True)
    elapsed = time.monotonic() - begun
    lines = [text for _, text in sorted(tally.findings, key=lambda f: f[0])]
    for text in lines:
        print(text)
    print(tally.line())
    if keep:
        print(f"check-sweep: the cases' files are in {work}", file=sys.stderr)
    else:
        shutil.rmtree(work, ignore_errors=True)
    if options.record:
        record(options, lines, tally, elapsed, len(cases))
    return 0


def record(options, lines, tally, elapsed, count):
    os.makedirs(options.record, exist_ok=True)
    now = datetime.datetime.now(datetime.timezone.utc)
    head = [f"check-sweep run of {now:%Y-%m-%d %H:%M} UTC on commit {options.commit or 'unknown'}",
            f"seed {options.seed}, {count} cases, {options.jobs} jobs, {elapsed / 60:.1f} min, load "
            f"{os.getloadavg()[0]:.1f}", ""]
    text = "\n".join(head + lines + ["", "by mode and by way of making the pictures wrong:"] + tally.table() +
                     [tally.line()]) + "\n"
    for name in ("latest.txt", f"run-{now:%Y%m%d-%H%M%S}.txt"):
        with open(os.path.join(options.record, name), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    sys.exit(main())
