"""The fixture probes' fields and the figures the sweep predicts from: where a
target lies in a picture, how wide the beam is there, how deep each probe's
echoes stand over the noise, and the Doppler shift a flow gives.

Lengths are millimetres, speeds m/s, angles degrees unless a name says
otherwise; the board file's own units (µm, µm/s, ms) appear only where a
board is written.
"""
import math

# The fixture probes as the board's connectors hold them and probes.xml
# describes them: elements, pitch (mm), radius of a convex face (mm).
PROBES = {
    1: {"elements": 128, "pitch": 0.300, "radius": 0.0, "name": "L128"},
    2: {"elements": 128, "pitch": 0.475, "radius": 60.0, "name": "C128"},
    3: {"elements": 64, "pitch": 0.250, "radius": 0.0, "name": "L64"},
}

# Transmit frequency of B, colour and PW in the shipped presets (Hz).
TRANSMIT = 5.0e6
# PW's own in each probe's master preset (Hz): the strip's shifts go with it.
PW_TRANSMIT = {1: 5714286.0, 2: 3333333.0, 3: 8000000.0}
# The shipped colour pulse repetition period (s): its scale wraps at half
# the rate.
COLOUR_PRP = 200e-6
# The strip's wall filter (Hz) at the shipped "Wall Filter".
STRIP_WALL = 125.0
# Receive aperture at most this many elements, and an f-number of 4.
APERTURE_ELEMENTS = 32
F_NUMBER = 4.0
# The steering of compound's outermost frames.
COMPOUND_STEER = 9.0
# How deep each probe reads with the shipped gains: B points of the usual
# strength, Doppler in vessels of a millimetre and more, and in thinner ones.
B_REACH = {1: 110.0, 2: 120.0, 3: 80.0}
DOPPLER_REACH = {1: 100.0, 2: 110.0, 3: 70.0}
THIN_DOPPLER_REACH = {1: 90.0, 2: 100.0, 3: 50.0}
# How much wider the checks' beam is than Field.beam's at the most.
BEAM_TAPER = 1.25


class Field:
    """A probe's picture down to `depth` mm."""

    def __init__(self, probe, depth):
        self.probe = probe
        self.depth = depth
        array = PROBES[probe]
        self.radius = array["radius"]
        self.pitch = array["pitch"]
        span = (array["elements"] - 1) * array["pitch"]
        # A convex face spans an angle, a flat one a width.
        self.half = span / 2 / self.radius if self.radius else span / 2

    def line_of(self, x, z):
        """(across, along): where (x, z) lies across the lines (mm at the
        face, or radians on a convex one) and how deep along its line."""
        if not self.radius:
            return x, z
        centre = z + self.radius
        return math.atan2(x, centre), math.hypot(x, centre) - self.radius

    def place(self, across, along):
        """The point `along` mm down the line `across` of the face."""
        if not self.radius:
            return across, along
        r = self.radius + along
        return r * math.sin(across), r * math.cos(across) - self.radius

    def direction(self, x, z):
        """The unit vector down the line through (x, z)."""
        if not self.radius:
            return 0.0, 1.0
        angle, _ = self.line_of(x, z)
        return math.sin(angle), math.cos(angle)

    def clearance(self, x, z):
        """How far (mm) (x, z) lies inside the picture's sides and bottom
        (negative outside)."""
        across, along = self.line_of(x, z)
        side = self.half - abs(across)
        if self.radius:
            side *= self.radius + along
        return min(side, self.depth - along, along)

    def holds(self, x, z, margin):
        return self.clearance(x, z) >= margin

    def compound_holds(self, x, z, margin):
        """Inside every steered frame of compound, `margin` mm in."""
        _, along = self.line_of(x, z)
        return self.holds(x, z, margin + along * math.tan(math.radians(COMPOUND_STEER)))

    def beam(self, along, sound):
        """The beam's width (mm) `along` mm down its line: the receive
        aperture's diffraction with room for the transmit focus."""
        wavelength = sound / TRANSMIT * 1000
        aperture = min(APERTURE_ELEMENTS * self.pitch, max(along, 1.0) / F_NUMBER)
        return max(1.0, 1.5 * 0.7 * wavelength * along / aperture)

    def tapered_beam(self, along, sound):
        """The beam's width as the checks take it: the receive aperture's
        taper widens it past `beam`'s by up to a fifth (1.44 mm against 1.30
        at 9 and 31 mm on probe 3, 1.66 against 1.39 at 39 mm on probe 1),
        and a target whose reading turns on the beam's width is held to the
        wider."""
        return BEAM_TAPER * self.beam(along, sound)


def doppler_shift(speed, angle, sound, frequency=TRANSMIT):
    """The shift (Hz) of a flow of `speed` m/s at `angle` to the line, its
    echoes sent at `frequency` Hz."""
    return 2 * speed * math.cos(math.radians(angle)) * frequency / sound


def highest_strip_shift(along, sound):
    """The largest shift (Hz) a strip can show one way at a gate `along` mm
    down: the echo of one pulse back before the next, the baseline moved to
    the scale's end."""
    prf = sound / (2 * (along + 10) / 1000)
    return 0.8 * prf


def db(ratio):
    return 20 * math.log10(ratio)
