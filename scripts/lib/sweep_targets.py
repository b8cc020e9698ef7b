"""The targets of a sweep's board and the board file they make: lengths in
mm, speeds in m/s, periods in ms, written in the board file's µm and µm/s.
"""
import math

from sweep_field import APERTURE_ELEMENTS, F_NUMBER

SPECKLE = 300  # the speckle's amplitude, as the shipped board's
SPECKLE_DENSITY = 2  # its scatterers per mm²


class Point:
    def __init__(self, x, z, amplitude):
        self.x, self.z, self.amplitude = round(x, 1), round(z, 1), round(amplitude)

    def statement(self):
        return f"point {self.x * 1000:.0f} {self.z * 1000:.0f} {self.amplitude}"

    def said(self):
        return f"point at {self.x:.1f}, {self.z:.1f}"


# Past this depth (mm) the convex probe's beam, focused at 20 mm, spreads its
# transmit wide enough that its side lobes light a cyst's middle from the
# speckle a few millimetres aside: right pictures of cysts of 3.2-4 mm there
# drew their middles 0-9 dB under the speckle about them, no darker than
# the speckle's own dark spots, and the checks' forecast from the board's
# scatterers left half of them unread.
CONVEX_SKIRT_FROM = 28.0
# Shallower, the convex probe's wider skirt leaves a cyst as wide as its
# beam a middle whose darkness its few scatterers by the wall decide: right
# pictures read it surely from this many beam widths.
CONVEX_CYST_WIDTHS = 1.15
# A cyst whose middle reaches up to where the receive aperture opens fewer
# elements than this is lit past its forecast by the short row's skirt: the
# checks leave it unread.
CYST_LEAST_ELEMENTS = 8


def end_widened(field, x, z, width):
    """The beam's width `width` (mm) at (x, z) as the array's end widens it:
    a line nearer the end than half its receive aperture loses the cut
    share of the aperture, and its beam is as much wider."""
    across, along = field.line_of(x, z)
    from_end = (field.half - abs(across)) * (field.radius or 1.0) + field.pitch / 2
    aperture = min(APERTURE_ELEMENTS * field.pitch, max(along, 1.0) / F_NUMBER)
    cut = (aperture / 2 - min(max(from_end, 0.0), aperture / 2)) / aperture
    return width / (1 - cut)


def receive_elements(field, along):
    """How many elements the receive aperture opens `along` mm down a line:
    those within a quarter of the depth either side of it, in pairs about
    the line (at least two, the record's at most)."""
    per_side = math.floor(max(along, 0.0) / (2 * F_NUMBER * field.pitch) + 0.5)
    return min(max(2 * per_side, 2), APERTURE_ELEMENTS)


class Cyst:
    def __init__(self, x, z, radius):
        self.x, self.z, self.radius = round(x, 1), round(z, 1), round(radius, 2)

    def readable(self, field, sound, reach):
        """Whether a right picture down to `reach` mm along its lines draws
        this cyst's middle dark enough to be read: its radius a beam's width
        or more (the beam as the checks take it, widened by the array's
        end), its middle below where the receive aperture opens too few
        elements, and on the convex probe above the depth its skirt lights
        a middle from, with room for the skirt."""
        _, along = field.line_of(self.x, self.z)
        if along > reach:
            return False
        width = end_widened(field, self.x, self.z, field.tapered_beam(along, sound))
        if receive_elements(field, along - (self.radius - width / 2)) < CYST_LEAST_ELEMENTS:
            return False
        if field.radius:
            return along <= CONVEX_SKIRT_FROM and self.radius >= CONVEX_CYST_WIDTHS * width
        return self.radius >= width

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
        lines = ["connector 2 3", f"sound {self.sound}", f"speckle {self.seed} {SPECKLE_DENSITY} {SPECKLE}"]
        for target in self.points + self.cysts + self.vessels + self.walls:
            lines.append(target.statement())
        return "\n".join(lines) + "\n"

    def clear_of(self, x, z, room, besides=()):
        """Whether (x, z) lies `room` mm clear of every target but those
        `besides`."""
        return (all(math.hypot(x - p.x, z - p.z) >= room for p in self.points if p not in besides)
                and all(math.hypot(x - c.x, z - c.z) >= room + c.radius for c in self.cysts)
                and all(v.distance(x, z) >= room + v.diameter / 2 for v in self.vessels)
                and all(w.distance(x, z) >= room for w in self.walls))
