"""The sweep's cases: a board of targets drawn at random over the space the
main job offers, the settings it is imaged with, and what a right picture of
it shows — which targets each mode can read, predicted from the board and
the settings alone. A wrong case takes a right one and makes its pictures
wrong on purpose, through the board the checks are told of or through the
settings.
"""
import copy
import math
import random

from sweep_field import (B_REACH, COLOUR_PRP, DOPPLER_REACH, STRIP_WALL, THIN_DOPPLER_REACH, Field, db,
                         doppler_shift, highest_strip_shift)

MODES = ("b", "m", "colour", "pw", "compound")
SPECKLE = 300  # the speckle's amplitude, as the shipped board's
BRIGHTER_NEIGHBOUR_DB = 20  # a point this much brighter within 12 mm hides a fainter one's top

# Display settings a researcher changes, (display, variable, values); the
# colour display's variables sit in the B display's block.
DISPLAY_CHANGES = [
    ("b", "DynRange 1", (60, 80)),
    ("bx", "DynRange 1", (60, 80)),
    ("b", "Doppler Gain", (50, 60)),
    ("b", "Color WF Freq", (200, 400)),
    ("pw", "Doppler Gain", (60, 70)),
    ("pw", "LPFCutoff", (5, 20)),
    ("pw", "Spectrum Dynamic Range", (400, 600)),
]


class Point:
    def __init__(self, x, z, amplitude):
        self.x, self.z, self.amplitude = round(x, 1), round(z, 1), round(amplitude)

    def statement(self):
        return f"point {self.x * 1000:.0f} {self.z * 1000:.0f} {self.amplitude}"

    def said(self):
        return f"point at {self.x:.1f}, {self.z:.1f}"


class Cyst:
    def __init__(self, x, z, radius):
        self.x, self.z, self.radius = round(x, 1), round(z, 1), round(radius, 2)

    def statement(self):
        return f"cyst {self.x * 1000:.0f} {self.z * 1000:.0f} {self.radius * 1000:.0f}"

    def said(self):
        return f"cyst of {2 * self.radius:.1f} mm at {self.x:.1f}, {self.z:.1f}"


class Vessel:
    """Blood from end 1 towards end 2, `diameter` mm, its axis `angle` degrees
    to the line through its middle."""

    def __init__(self, x, z, ux, uz, length, diameter, speed, angle, period=0.0, pulsatility=0.0):
        self.x, self.z, self.ux, self.uz = x, z, ux, uz
        self.length, self.diameter, self.speed, self.angle = length, diameter, speed, angle
        self.period, self.pulsatility = period, pulsatility

    def ends(self):
        h = self.length / 2
        return (self.x - h * self.ux, self.z - h * self.uz), (self.x + h * self.ux, self.z + h * self.uz)

    def statement(self):
        (x1, z1), (x2, z2) = self.ends()
        text = (f"vessel {x1 * 1000:.0f} {z1 * 1000:.0f} {x2 * 1000:.0f} {z2 * 1000:.0f} "
                f"{self.diameter * 500:.0f} {self.speed * 1e6:.0f}")
        if self.period:
            text += f" {self.period:.0f} {self.pulsatility:.2f}"
        return text

    def said(self):
        pulse = f", pulsing every {self.period:.0f} ms at {self.pulsatility:.2f}" if self.period else ""
        return (f"vessel {self.diameter:.1f} mm at {self.angle:.0f}°, {self.speed:.3f} m/s{pulse}, "
                f"at {self.x:.1f}, {self.z:.1f}")

    def distance(self, x, z):
        """From (x, z) to the axis."""
        (x1, z1), _ = self.ends()
        t = max(0.0, min(self.length, (x - x1) * self.ux + (z - z1) * self.uz))
        return math.hypot(x - (x1 + t * self.ux), z - (z1 + t * self.uz))


class Wall:
    def __init__(self, x1, x2, z, displacement, period):
        self.x1, self.x2, self.z = round(x1, 1), round(x2, 1), round(z, 1)
        self.displacement, self.period = displacement, period

    def statement(self):
        return (f"wall {self.x1 * 1000:.0f} {self.x2 * 1000:.0f} {self.z * 1000:.0f} 4000 "
                f"{self.displacement * 1000:.0f} {self.period:.0f}")

    def said(self):
        return f"wall at {self.z:.1f} mm swinging {self.displacement:.1f} mm every {self.period:.0f} ms"

    def distance(self, x, z):
        dx = max(self.x1 - x, 0.0, x - self.x2)
        return math.hypot(dx, z - self.z)


class Board:
    def __init__(self, sound, seed):
        self.sound, self.seed = sound, seed
        self.points, self.cysts, self.vessels, self.walls = [], [], [], []

    def text(self):
        # The shipped board plugs probes 1 and 2; the third connector takes
        # the L64.
        lines = ["connector 2 3", f"sound {self.sound}", f"speckle {self.seed} 2 {SPECKLE}"]
        for target in self.points + self.cysts + self.vessels + self.walls:
            lines.append(target.statement())
        return "\n".join(lines) + "\n"

    def clear_of(self, x, z, room):
        """Whether (x, z) lies `room` mm clear of every target."""
        return (all(math.hypot(x - p.x, z - p.z) >= room for p in self.points)
                and all(math.hypot(x - c.x, z - c.z) >= room + c.radius for c in self.cysts)
                and all(v.distance(x, z) >= room + v.diameter / 2 for v in self.vessels)
                and all(w.distance(x, z) >= room for w in self.walls))


class Case:
    def __init__(self, index, probe, depth, board):
        self.index, self.probe, self.depth, self.board = index, probe, depth, board
        self.presets_sound = board.sound
        self.displays = {}  # (display, variable) -> value
        self.probe_edits = {}  # probes.xml element of probe 1 -> value
        self.check_board = None  # the board the checks are told of, when not the imaged one
        self.wrong = None  # what makes its pictures wrong
        self.modes = []  # the modes imaged
        self.readable = {}  # mode -> the targets a right picture lets it read

    @property
    def field(self):
        return Field(self.probe, self.depth)

    def said(self):
        sound = f"{self.board.sound} m/s"
        if self.presets_sound != self.board.sound:
            sound += f" (presets {self.presets_sound})"
        parts = [f"probe {self.probe}, {self.depth} mm, {sound}"]
        parts += [f"{d} {v} {val}" for (d, v), val in self.displays.items()]
        return "; ".join(parts)

    def targets_said(self):
        b = self.board
        return "; ".join(t.said() for t in b.points + b.cysts + b.vessels + b.walls)


def _uniform_log(rng, low, high):
    return math.exp(rng.uniform(math.log(low), math.log(high)))


def _place(rng, field, board, room, margin, top=8.0, tries=60):
    """A spot in the field `margin` mm inside its edges and `room` mm clear of
    the board's targets, or None."""
    for _ in range(tries):
        across = rng.uniform(-field.half, field.half)
        x, z = field.place(across, rng.uniform(top, field.depth - margin))
        if field.holds(x, z, margin) and board.clear_of(x, z, room):
            return x, z
    return None


def _add_vessel(rng, field, board):
    diameter = _uniform_log(rng, 0.5, 8.0)
    angle = rng.uniform(30, 80)
    speed = _uniform_log(rng, 0.03, 2.0)
    pulsing = rng.random() < 0.3
    spot = _place(rng, field, board, room=diameter / 2 + 4, margin=diameter / 2 + 3, top=diameter / 2 + 6)
    if not spot:
        return
    x, z = spot
    dx, dz = field.direction(x, z)
    # The axis turned `angle` from the line, either way across it; flow
    # towards the array or away from it.
    turn = math.radians(angle) * rng.choice((-1, 1))
    ux, uz = dx * math.cos(turn) - dz * math.sin(turn), dx * math.sin(turn) + dz * math.cos(turn)
    if rng.random() < 0.5:
        ux, uz = -ux, -uz
    vessel = Vessel(round(x, 1), round(z, 1), ux, uz, rng.uniform(14, 30), round(diameter, 2), round(speed, 3),
                    angle, rng.uniform(600, 1200) if pulsing else 0.0, rng.uniform(0.3, 1.0) if pulsing else 0.0)
    board.vessels.append(vessel)


def _add_points(rng, field, board):
    spot = _place(rng, field, board, room=5, margin=4)
    if not spot:
        return
    x, z = spot
    main = Point(x, z, _uniform_log(rng, 3000, 12000))
    board.points.append(main)
    if rng.random() < 0.7:
        # A brighter neighbour 2-12 mm off, beside it, below it or aslant.
        gap = rng.uniform(2, 12)
        heading = rng.choice((0.0, 0.0, math.pi / 2, rng.uniform(0, 2 * math.pi)))
        nx, nz = x + gap * math.cos(heading), z + gap * math.sin(heading)
        if field.holds(nx, nz, 4) and nz > 6 and all(
                v.distance(nx, nz) >= v.diameter / 2 + 5 for v in board.vessels) and all(
                w.distance(nx, nz) >= 5 for w in board.walls) and all(
                math.hypot(nx - c.x, nz - c.z) >= c.radius + 5 for c in board.cysts):
            board.points.append(Point(nx, nz, main.amplitude * 10 ** (rng.uniform(0, 30) / 20)))
    if rng.random() < 0.4:
        other = _place(rng, field, board, room=6, margin=4)
        if other:
            board.points.append(Point(*other, _uniform_log(rng, 3000, 12000)))


def _add_cyst(rng, field, board):
    radius = rng.uniform(0.5, 2.0)
    spot = _place(rng, field, board, room=radius + 5, margin=radius + 4)
    if not spot:
        return
    board.cysts.append(Cyst(*spot, radius))
    if rng.random() < 0.5:
        board.points.append(Point(*spot, _uniform_log(rng, 600, 6000)))


def _add_wall(rng, field, board):
    for _ in range(40):
        width = rng.uniform(6, 10)
        z = rng.uniform(10, min(field.depth, 90) - 6)
        x1 = rng.uniform(-field.half if not field.radius else -20, 0)
        x2 = x1 + width
        wall = Wall(x1, x2, z, rng.uniform(0.5, 1.5), rng.uniform(600, 1500))
        if field.holds(x1, z, 2) and field.holds(x2, z, 2) and all(
                board.clear_of(x, z, 5) for x in (x1, (x1 + x2) / 2, x2)):
            board.walls.append(wall)
            return


def right_case(index, rng, probe=None):
    """A right case: a board, a probe and depth, settings, and its modes."""
    probe = probe or rng.choice((1, 2, 3))
    depth = rng.randint(20, 120)
    board = Board(rng.randrange(1440, 1641, 10), rng.randrange(1, 100000))
    case = Case(index, probe, depth, board)
    field = case.field
    adders = [_add_vessel, _add_points, _add_cyst, _add_wall]
    rng.shuffle(adders)
    for adder, chance in zip(adders, (0.9, 0.8, 0.6, 0.6)):
        if rng.random() < chance:
            adder(rng, field, board)
    if not (board.points or board.cysts or board.vessels or board.walls):
        _add_points(rng, field, board)
    if rng.random() < 0.5:
        for display, variable, values in rng.sample(DISPLAY_CHANGES, rng.choice((1, 2))):
            case.displays[(display, variable)] = rng.choice(values)
    predict(case)
    return case


def predict(case):
    """Which targets each mode reads in a right picture of the board."""
    board, field = case.board, case.field
    modes = {}
    if board.points or board.cysts:
        modes["b"] = [t for t in board.points if point_readable(case, t)] + [
            c for c in board.cysts if cyst_readable(case, c)]
        modes["compound"] = [t for t in board.points if point_readable(case, t)
                             and field.compound_holds(t.x, t.z, 4)]
    if board.walls:
        modes["m"] = list(board.walls)
    if board.vessels:
        vessel = board.vessels[0]
        modes["colour"] = [vessel] if colour_readable(case, vessel) else []
        modes["pw"] = [vessel] if strip_readable(case, vessel) else []
    case.modes = [m for m in MODES if m in modes]
    case.readable = modes


def _along(case, x, z):
    return case.field.line_of(x, z)[1]


def point_readable(case, point):
    along = _along(case, point.x, point.z)
    if along > B_REACH[case.probe] or not case.field.holds(point.x, point.z, 4):
        return False
    beam = case.field.beam(along, case.board.sound)
    for cyst in case.board.cysts:
        inside = math.hypot(point.x - cyst.x, point.z - cyst.z) < cyst.radius
        # In a cyst too small to hold a beam's width inside its wall, the
        # point is not told from the wall.
        if inside and cyst.radius < beam + 0.25:
            return False
    for other in case.board.points:
        if other is point:
            continue
        gap = math.hypot(point.x - other.x, point.z - other.z)
        brighter = db(other.amplitude / point.amplitude)
        if gap <= 12 and brighter >= BRIGHTER_NEIGHBOUR_DB:
            return False
        if gap < 1.5 * beam and brighter >= 6:
            return False
    # Where the speckle is, a point must stand well over it.
    in_cyst = any(math.hypot(point.x - c.x, point.z - c.z) < c.radius for c in case.board.cysts)
    return in_cyst or point.amplitude >= 10 * SPECKLE


def cyst_readable(case, cyst):
    along = _along(case, cyst.x, cyst.z)
    return along <= B_REACH[case.probe] - 10 and 2 * cyst.radius >= 2 * case.field.beam(along, case.board.sound)


def _vessel_along(case, vessel):
    return _along(case, vessel.x, vessel.z)


def _doppler_reach(case, vessel):
    return (DOPPLER_REACH if vessel.diameter >= 1 else THIN_DOPPLER_REACH)[case.probe]


def colour_readable(case, vessel):
    along = _vessel_along(case, vessel)
    if along > _doppler_reach(case, vessel):
        return False
    wall = case.displays.get(("b", "Color WF Freq"), 300)
    shift = doppler_shift(vessel.speed, vessel.angle, case.presets_sound)
    beam = case.field.beam(along, case.board.sound)
    # The mean over the vessel's section is two thirds of the peak; a first
    # order filter passes most of a shift at half its cut-off; past one wrap
    # the colour no longer says the flow's way.
    return 2 / 3 * shift >= wall / 2 and shift <= 1 / COLOUR_PRP and vessel.diameter >= 0.7 * beam


def strip_readable(case, vessel):
    along = _vessel_along(case, vessel)
    if along > _doppler_reach(case, vessel):
        return False
    shift = doppler_shift(vessel.speed, vessel.angle, case.presets_sound)
    return 2.4 * STRIP_WALL <= shift <= highest_strip_shift(along, case.presets_sound)


# The ways a right case's pictures are made wrong, and how often each is drawn.
WRONGS = [("faster", 10), ("slower", 10), ("vessel moved", 10), ("point moved", 15), ("cyst", 10),
          ("sound", 15), ("pitch", 10), ("transmit offset", 8), ("black", 12)]


def wrong_case(index, rng):
    """A right case made wrong, with the modes it is wrong in (those whose
    targets the right picture reads), or None when this draw has none."""
    kinds, weights = zip(*WRONGS)
    kind = rng.choices(kinds, weights)[0]
    case = right_case(index, rng, probe=1 if kind in ("pitch", "transmit offset") else None)
    read = case.readable
    modes = []
    checked = copy.deepcopy(case.board)
    if kind in ("faster", "slower") and case.board.vessels:
        checked.vessels[0].speed = round(case.board.vessels[0].speed / (1.3 if kind == "faster" else 0.7), 3)
        case.wrong = f"the checks told the vessel is {'30 % faster' if kind == 'faster' else '30 % slower'}"
        modes = [m for m in ("colour", "pw") if read.get(m)]
    elif kind == "vessel moved" and case.board.vessels and case.board.vessels[0].diameter <= 3:
        vessel = checked.vessels[0]
        side = rng.choice((-1, 1))
        vessel.x, vessel.z = round(vessel.x - 2 * side * vessel.uz, 1), round(vessel.z + 2 * side * vessel.ux, 1)
        case.wrong = "the checks told the vessel lies 2 mm aside"
        modes = [m for m in ("colour", "pw") if read.get(m)]
    elif kind == "point moved" and read.get("b") and any(isinstance(t, Point) for t in read["b"]):
        index_in = case.board.points.index(next(t for t in read["b"] if isinstance(t, Point)))
        point = checked.points[index_in]
        heading = rng.uniform(0, 2 * math.pi)
        point.x, point.z = round(point.x + 2 * math.cos(heading), 1), round(point.z + 2 * math.sin(heading), 1)
        case.wrong = f"the checks told the {case.board.points[index_in].said()} lies 2 mm off"
        modes = [m for m in ("b", "compound") if case.board.points[index_in] in read.get(m, [])]
    elif kind == "cyst":
        taken = [c for c in read.get("b", []) if isinstance(c, Cyst)]
        if taken:
            checked.cysts.remove(next(c for c in checked.cysts if c.x == taken[0].x and c.z == taken[0].z))
            case.wrong = f"the checks told of no {taken[0].said()}"
            modes = ["b"]
        else:
            spot = _place(rng, case.field, case.board, room=7, margin=6)
            if spot:
                checked.cysts.append(Cyst(*spot, 2.0))
                case.wrong = f"the checks told of a {checked.cysts[-1].said()} the board lacks"
                modes = ["b"]
    elif kind == "sound":
        _mismatch_sound(rng, case)
        base = case.board.sound
        off = abs(case.presets_sound - base) / base
        modes = [m for m in case.modes if read.get(m)]
        # The wall drawn off by less than a millimetre is within M's allowance.
        modes = [m for m in modes if m != "m" or case.board.walls[0].z * off >= 1.0]
    elif kind == "pitch":
        case.probe_edits["pitch"] = 360
        case.wrong = "probe 1 beamformed with a 360 µm pitch (the array's 300)"
        modes = _pitch_modes(case)
    elif kind == "transmit offset":
        case.probe_edits["transmitoffset"] = 2000
        case.wrong = "probe 1's transmit offset 2000"
        modes = [m for m in case.modes if read.get(m)]
    elif kind == "black":
        display, variable, value, mode = rng.choice((("b", "TGC Digital Gain Min Amp in dB", -60, "b"),
                                                     ("bx", "TGC Digital Gain Min Amp in dB", -60, "compound"),
                                                     ("b", "Doppler Gain", 0, "colour"),
                                                     ("pw", "Doppler Gain", 0, "pw")))
        if read.get(mode):
            case.displays[(display, variable)] = value
            case.wrong = f"{mode}'s \"{variable}\" {value} in displays.xml, drawing it black"
            modes = [mode]
    if not modes:
        return None
    if checked.text() != case.board.text():
        case.check_board = checked
    case.modes = modes
    return case


def _mismatch_sound(rng, case):
    style = rng.random()
    if style < 0.15:
        case.board.sound, case.presets_sound = 1200, 1540
    elif style < 0.3:
        case.board.sound, case.presets_sound = 1540, 2000
    else:
        step = rng.randrange(100, 470, 10) * rng.choice((-1, 1))
        case.presets_sound = max(1000, min(2500, case.board.sound + step))
    # The board's targets stay where they were: what a right picture reads
    # of them is what it read before.
    case.wrong = f"presets' speed of sound {case.presets_sound} m/s on a board of {case.board.sound}"


def _pitch_modes(case):
    read = case.readable
    modes = []
    # A pitch error moves what lies off the middle by a fifth of its offset.
    if any(isinstance(t, Point) and abs(t.x) >= 4 for t in read.get("b", [])):
        modes.append("b")
    if any(isinstance(t, Point) and abs(t.x) >= 4 for t in read.get("compound", [])):
        modes.append("compound")
    vessel = case.board.vessels[0] if case.board.vessels else None
    if vessel and abs(vessel.x) >= 6 and vessel.diameter <= 4:
        modes += [m for m in ("colour", "pw") if read.get(m)]
    return modes


def make_case(seed, index):
    """The case `index` of the sweep of `seed`: the same whatever the cases
    around it. Every third is made wrong."""
    rng = random.Random(seed * 1000003 + index)
    if index % 3 == 2:
        for _ in range(30):
            case = wrong_case(index, rng)
            if case:
                return case
    return right_case(index, rng)
