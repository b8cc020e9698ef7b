"""The sweep's own judgement of which cysts a right picture reads, on a few
cysts either side of each of its lines. Run: python3 -m unittest
test_sweep_targets (from scripts/lib)."""
import unittest

from sweep_field import Field
from sweep_targets import Cyst, end_widened

SOUND = 1540
REACH = 100


class CystReadableTest(unittest.TestCase):
    def test_each_line_parts_readable_from_unreadable(self):
        # (probe, x, z, radius, readable, why)
        cases = [
            (1, 0.0, 30.0, 1.9, True, "a linear probe's cyst wider than its beam"),
            (1, 0.0, 30.0, 1.2, False, "a cyst under the beam's width"),
            (1, 0.0, 105.0, 1.9, False, "past the depth the probe reads to"),
            (1, 17.0, 30.0, 1.9, False, "by the array's end, whose cut aperture widens the beam past it"),
            (3, 0.0, 30.0, 1.9, True, "the small linear probe as the large"),
            (2, 0.0, 20.0, 1.9, True, "the convex probe's cyst above its skirt's depth, with room for it"),
            (2, 0.0, 20.0, 1.7, False, "the convex probe's cyst as wide as its beam, without that room"),
            (2, 0.0, 40.0, 2.0, False, "the convex probe past the depth its skirt lights a middle from"),
            (2, 0.0, 16.0, 1.9, True, "the convex probe's cyst whose middle the receive row opens 8 elements at"),
            (2, -7.6, 7.7, 1.68, False, "the convex probe's cyst whose middle reaches up to a row of 4 elements"),
        ]
        for probe, x, z, radius, readable, why in cases:
            with self.subTest(why):
                field = Field(probe, 110)
                self.assertEqual(Cyst(x, z, radius).readable(field, SOUND, REACH), readable)

    def test_the_arrays_end_widens_only_lines_within_half_an_aperture_of_it(self):
        field = Field(1, 60)
        width = field.tapered_beam(30, SOUND)
        self.assertEqual(end_widened(field, 0.0, 30.0, width), width)
        # 30 mm down, the receive aperture is 7.5 mm: its half reaches 3.75
        # mm in from the array's end at 19.05 mm.
        self.assertEqual(end_widened(field, 15.0, 30.0, width), width)
        self.assertGreater(end_widened(field, 17.0, 30.0, width), 1.2 * width)
        # On the convex face the end lies nearer a deep line than the
        # picture's side does.
        convex = Field(2, 60)
        edge = convex.half - 9.3 / (convex.radius + 55.0)
        x, z = convex.place(edge, 55.0)
        self.assertGreater(end_widened(convex, x, z, width), width)


if __name__ == "__main__":
    unittest.main()
