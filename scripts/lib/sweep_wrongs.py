"""Wrong cases: a right case whose pictures are made wrong on purpose,
through the board the checks are told of (its vessel faster, slower or
aside, a point moved, a cyst added or taken away) or through the settings
(the presets' speed of sound not the board's, a pitch error, a transmit
offset, a gain that draws black); and the sweep's cases in turn.
"""
import copy
import math
import random

from sweep_cases import cyst_readable, place_clear, right_case
from sweep_field import TRANSMIT
from sweep_targets import SPECKLE, SPECKLE_DENSITY, Cyst, Point

# The ways a right case's pictures are made wrong, and how often each is drawn.
WRONGS = [("faster", 10), ("slower", 10), ("vessel moved", 10), ("point moved", 15), ("cyst", 10),
          ("sound", 15), ("pitch", 10), ("transmit offset", 8), ("black", 12)]


def wrong_case(index, rng, kind):
    """A right case made wrong in the way `kind`, with the modes it is wrong
    in (those whose targets the right picture reads), or None when this draw
    has none."""
    case = right_case(index, rng, probe=1 if kind in ("pitch", "transmit offset") else None)
    case.kind = kind
    case.right_displays = dict(case.displays)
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
        case.wronged["b"] = [point]
    elif kind == "cyst":
        taken = [c for c in read.get("b", []) if isinstance(c, Cyst)]
        if taken:
            checked.cysts.remove(next(c for c in checked.cysts if c.x == taken[0].x and c.z == taken[0].z))
            case.wrong = f"the checks told of no {taken[0].said()}"
            modes = ["b"]
        else:
            # Added where a right picture of it would read it: a cyst the
            # prediction leaves unread shows nothing whether it is there or
            # not.
            spot = place_clear(rng, case.field, case.board, room=7, margin=6)
            if spot and cyst_readable(case, Cyst(*spot, 2.0)):
                checked.cysts.append(Cyst(*spot, 2.0))
                case.wrong = f"the checks told of a {checked.cysts[-1].said()} the board lacks"
                modes = ["b"]
    elif kind == "sound":
        _mismatch_sound(rng, case)
        # The checks are told of the board imaged: the presets' speed alone
        # is wrong.
        checked.sound = case.board.sound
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
        # B and colour are drawn collapsed, and the gate where they draw it,
        # which in a wide vessel may still meet the flow; M's one line is
        # drawn whole.
        case.probe_edits["transmitoffset"] = 2000
        case.wrong = "probe 1's transmit offset 2000"
        vessel = case.board.vessels[0] if case.board.vessels else None
        narrow = vessel and vessel.diameter < 4 and _gate_misses_core(case, vessel, abs(vessel.x))
        modes = [m for m in case.modes if read.get(m) and m != "m" and (m != "pw" or narrow)]
    elif kind == "black":
        mode, display, settings = rng.choice(BLACK)
        if read.get(mode):
            for variable, value in settings:
                case.displays[(display, variable)] = value
            said = ", ".join(f'"{variable}" {value}' for variable, value in settings)
            case.wrong = f"{mode}'s {said} in displays.xml, drawing it black"
            modes = [mode]
    if not modes:
        return None
    if checked.text() != case.board.text():
        case.check_board = checked
    case.modes = modes
    return case


# Display settings that draw a mode's picture black: B's digital gain 60 dB
# down at every depth, a Doppler display's gain at its least.
BLACK = (("b", "b", (("TGC Digital Gain Min Amp in dB", -60), ("TGC Digital Gain Range in dB", 0))),
         ("compound", "bx", (("TGC Digital Gain Min Amp in dB", -60), ("TGC Digital Gain Range in dB", 0))),
         ("colour", "b", (("Doppler Gain", 0),)),
         ("pw", "pw", (("Doppler Gain", 0),)))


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
    # Compound holds its points against B's, which the pitch error draws
    # wrong too: a point it places only where B's top shows (one whose
    # forecast stands it less surely over the speckle) proves nothing there.
    if any(isinstance(t, Point) and abs(t.x) >= 4 and _held_over_speckle(case, t)
           for t in read.get("compound", [])):
        modes.append("compound")
    vessel = case.board.vessels[0] if case.board.vessels else None
    if vessel and abs(vessel.x) >= 6 and vessel.diameter <= 4:
        if _colour_moved(vessel):
            modes += [m for m in ("colour",) if read.get(m)]
        if read.get("pw") and _gate_misses_core(case, vessel, abs(vessel.x) * PITCH_SHIFT):
            modes.append("pw")
    return modes


# How far over the brightest hundredth of the speckle's grains (dB) a point's
# top must be forecast for the point checks to hold it whatever either
# picture shows there: theirs holds from 11 dB over the grains as the display
# draws them, some 2 dB under these, and the board's sparse scatterers light
# the grains about a point up to some 3 dB brighter than speckle of its
# density on the average; the rest is room, so that a wrong picture is made
# only of a point every forecast holds.
HELD_OVER_SPECKLE = 15.0


def _held_over_speckle(case, point):
    """Whether a point's top stands far enough over the speckle about it for
    the checks to hold it by its forecast: its echo against the brightest
    hundredth of fully developed speckle of the board's density and
    amplitude, through the beam there (the check's Gaussian across and the
    pulse along)."""
    _, along = case.field.line_of(point.x, point.z)
    width = case.field.tapered_beam(along, case.board.sound)
    across = width / (2 * math.sqrt(2 * math.log(2))) / math.sqrt(2)
    pulse = case.board.sound / TRANSMIT * 1000 / 2
    mean = SPECKLE_DENSITY * 2 * math.pi * across * pulse * SPECKLE ** 2
    brightest = mean * math.log(100)
    return 10 * math.log10(point.amplitude ** 2 / brightest) >= HELD_OVER_SPECKLE


PITCH_SHIFT = 1 - 300 / 360  # the share of its offset by which the gate's line lands nearer the middle
GATE_HALF = 1.0  # half the presets' gate (mm)
PULSE_HALF = 0.25  # half the two-cycle pulse's length, by which the gate takes in blood past its ends (mm)
BEAM_ROOM = 1.5  # Field.beam's room for the transmit focus


DRAWN_SHIFT = 360 / 300 - 1  # the share of its offset by which the wrong pitch draws a target further out
COLOUR_LINES = 0.6  # mm, probe 1's colour lines apart
# How far off its axis a right picture's colour may centre: 0.4 mm and a
# quarter of the vessel's width and the colour lines' spacing, as the
# colour check places it.
COLOUR_PLACED = (0.4, 0.25)


def _colour_moved(vessel):
    """Whether the wrong pitch draws the vessel further aside across its axis
    than a right picture's colour may lie: drawn further out, it moves along
    its own axis too, which no picture of its colour shows."""
    across = abs(vessel.x) * DRAWN_SHIFT * math.cos(math.radians(vessel.angle))
    return across > COLOUR_PLACED[0] + COLOUR_PLACED[1] * (vessel.diameter + COLOUR_LINES)


def _gate_misses_core(case, vessel, moved):
    """Whether the gate, on a line fired `moved` mm nearer the middle than
    the one aimed at (the wrong pitch: a sixth of the vessel's offset; the
    transmit offset, which fires the array as a phased one, every line from
    its middle: all of it), holds no blood within a fifth of the
    vessel's peak: that line still crosses the axis at a depth of its own,
    and a vessel lying flat across the lines brings that crossing inside the
    gate, whose strip then shows the right speed. The gate takes in blood
    across its beam too, half the beam's width (its receive aperture's
    diffraction, without the room Field.beam keeps for the transmit focus)
    either side of the line: a gate that still reaches the axis so shows the
    fastest blood a right one does, and no check could tell its strip
    wrong."""
    angle = math.radians(vessel.angle)
    offset = moved * math.cos(angle)
    half_beam = case.field.beam(vessel.z, case.board.sound) / BEAM_ROOM / 2
    reach = (GATE_HALF + PULSE_HALF) * math.sin(angle) + half_beam * math.cos(angle)
    nearest = max(offset - reach, 0.0)
    return (nearest / (vessel.diameter / 2)) ** 2 > 0.2


def make_case(seed, index):
    """The case `index` of the sweep of `seed`: the same whatever the cases
    around it. Every third is made wrong."""
    rng = random.Random(seed * 1000003 + index)
    if index % 3 == 2:
        kinds, weights = zip(*WRONGS)
        kind = rng.choices(kinds, weights)[0]
        for _ in range(30):
            case = wrong_case(index, rng, kind)
            if case:
                return case
    return right_case(index, rng)
