"""The sweep's cases: a board of targets drawn at random over the space the
main job offers, the settings it is imaged with, and what a right picture of
it shows — which targets each mode can read, predicted from the board and
the settings alone.
"""
import math

from sweep_field import (B_REACH, COLOUR_PRP, DOPPLER_REACH, PW_TRANSMIT, STRIP_WALL, THIN_DOPPLER_REACH, Field,
                         db, doppler_shift, highest_strip_shift)
from sweep_targets import SPECKLE, Board, Cyst, Point, Vessel, Wall

MODES = ("b", "m", "colour", "pw", "compound")
BRIGHTER_NEIGHBOUR_DB = 20  # a point this much brighter within 12 mm hides a fainter one's top
# Past this angle between line and flow, a degree's error in either moves
# the speed read by more than 6 %: no Doppler reading is sure.
STEEPEST_DOPPLER = 75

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


class Case:
    def __init__(self, index, probe, depth, board):
        self.index, self.probe, self.depth, self.board = index, probe, depth, board
        self.presets_sound = board.sound
        self.displays = {}  # (display, variable) -> value
        self.right_displays = {}  # the display settings of a wrong case's right picture
        self.probe_edits = {}  # probes.xml element of probe 1 -> value
        self.check_board = None  # the board the checks are told of, when not the imaged one
        self.wrong = None  # what makes its pictures wrong
        self.kind = None  # and the name of that way of making them wrong
        self.twin = False  # the right picture of a wrong case's board
        self.modes = []  # the modes imaged
        self.readable = {}  # mode -> the targets a right picture lets it read
        self.wronged = {}  # mode -> the targets, as the checks are told of them, a wrong picture is wrong at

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


def place_clear(rng, field, board, room, margin, top=8.0, tries=60):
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
    spot = place_clear(rng, field, board, room=diameter / 2 + 4, margin=diameter / 2 + 3, top=diameter / 2 + 6)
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
    spot = place_clear(rng, field, board, room=5, margin=4)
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
        if field.holds(nx, nz, 4) and nz > 6 and board.clear_of(nx, nz, 5, besides=(main,)):
            board.points.append(Point(nx, nz, main.amplitude * 10 ** (rng.uniform(0, 30) / 20)))
    if rng.random() < 0.4:
        other = place_clear(rng, field, board, room=6, margin=4)
        if other:
            board.points.append(Point(*other, _uniform_log(rng, 3000, 12000)))


def _add_cyst(rng, field, board):
    radius = rng.uniform(0.5, 2.0)
    spot = place_clear(rng, field, board, room=radius + 5, margin=radius + 4)
    if not spot:
        return
    board.cysts.append(Cyst(*spot, radius))
    if rng.random() < 0.5:
        board.points.append(Point(*spot, _uniform_log(rng, 600, 6000)))


def _add_wall(rng, field, board):
    for _ in range(40):
        width = rng.uniform(6, 10)
        z = rng.uniform(10, min(field.depth, 90) - 6)
        x1 = rng.uniform(field.place(-field.half, z)[0], 0)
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
    # Each kind of target as likely first, so that none always takes the
    # room the others need.
    adders = [(_add_vessel, 0.9), (_add_points, 0.8), (_add_cyst, 0.6), (_add_wall, 0.6)]
    rng.shuffle(adders)
    for adder, chance in adders:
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
        if inside and cyst.radius < case.field.tapered_beam(along, case.board.sound) + 0.25:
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
    return cyst.readable(case.field, case.board.sound, B_REACH[case.probe] - 10)


def _vessel_along(case, vessel):
    return _along(case, vessel.x, vessel.z)


def _doppler_reach(case, vessel):
    return (DOPPLER_REACH if vessel.diameter >= 1 else THIN_DOPPLER_REACH)[case.probe]


def colour_readable(case, vessel):
    along = _vessel_along(case, vessel)
    if along > _doppler_reach(case, vessel) or vessel.angle > STEEPEST_DOPPLER:
        return False
    wall = case.displays.get(("b", "Color WF Freq"), 300)
    shift = doppler_shift(vessel.speed, vessel.angle, case.presets_sound)
    beam = case.field.beam(along, case.board.sound)
    # A picture shows a pulsing vessel at a moment of its cycle that no
    # board tells: read at any moment only where its slowest, 1 - p of its
    # peak, still shows.
    slowest = 1 - vessel.pulsatility if vessel.period else 1.0
    # The mean over the vessel's section is two thirds of the peak; a first
    # order filter passes most of a shift at half its cut-off; past one wrap
    # the colour no longer says the flow's way.
    return (2 / 3 * slowest * shift >= wall / 2 and shift <= 1 / COLOUR_PRP
            and vessel.diameter >= 0.7 * beam)


def strip_readable(case, vessel):
    along = _vessel_along(case, vessel)
    if along > _doppler_reach(case, vessel) or vessel.angle > STEEPEST_DOPPLER:
        return False
    shift = doppler_shift(vessel.speed, vessel.angle, case.presets_sound, PW_TRANSMIT[case.probe])
    return 2.4 * STRIP_WALL <= shift <= highest_strip_shift(along, case.presets_sound)
