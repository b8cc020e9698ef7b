#!/usr/bin/python3
"""Makes the reference values of the image-processing SDK's RF-to-B tests.

Run once by hand (needs python3-numpy and python3-scipy); the tests read the
file it writes and CI does not run it. The line processing follows the
SDK's 16-bit arithmetic: every product and filter value truncated toward
zero and kept as its low 16 bits.
"""
import math
import os

import numpy as np
from scipy.signal import firwin

# The chirp case: frequencies in MHz, a line of 1000 samples.
F_START, F_END, F_CUT, F_S, LENGTH = 5, 3, 4, 40, 1000
RANGE, LOWER, DECIMATION = 60, 0, 1


def low16(value):
    v = int(math.trunc(value)) & 0xFFFF
    return v - 0x10000 if v >= 0x8000 else v


def chirp():
    i = np.arange(LENGTH)
    freq = 2.0 + 6.0 * i / LENGTH
    phase = 2.0 * np.pi * np.cumsum(freq) / F_S
    envelope = 20000.0 * np.exp(-i / 400.0) * (1.0 + 0.5 * np.sin(i / 37.0))
    return [int(round(v)) for v in envelope * np.sin(phase)]


def process(rf, taps):
    span = float(F_END - F_START)
    p = 0.0
    sines, cosines = [], []
    for i in range(LENGTH):
        p = p + (i * span / LENGTH + F_START) * (2.0 * math.pi) / F_S
        sines.append(math.sin(p))
        cosines.append(math.cos(p))
    in_phase = [low16(r * s) for r, s in zip(rf, sines)]
    quadrature = [low16(r * c) for r, c in zip(rf, cosines)]

    def low_pass(line):
        z = [0] * 16
        out = []
        for x in line:
            out.append(low16(taps[0] * x + z[0]))
            for k in range(1, 16):
                z[k - 1] = low16(taps[k] * x + z[k])
            z[15] = low16(taps[16] * x)
        return out

    fi, fq = low_pass(in_phase), low_pass(quadrature)
    table = []
    for i in range(32767):
        v = (20.0 * math.log10(i + 1.0) - LOWER) * 255.0 / RANGE
        table.append(0 if not v > 0 else 255 if v >= 255 else int(v))
    out = []
    for a, b in zip(fi, fq):
        e = low16(math.sqrt(a * a + b * b))
        out.append(table[min(max(e, 0), 32766)])
    return out[:: 1 << DECIMATION][: LENGTH >> DECIMATION]


def main():
    taps = firwin(17, F_CUT / (F_S // 2), window="hamming")
    rf = chirp()
    out = process(rf, list(taps))
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "rf_to_b_golden.txt"), "w") as f:
        f.write("# made by make_golden.py: setup, taps, rf line, output line\n")
        f.write("setup %d %d %d %d %d %d %d %d\n" % (F_START, F_END, F_CUT, F_S, LENGTH, RANGE, LOWER, DECIMATION))
        f.write("taps " + " ".join("%.17g" % t for t in taps) + "\n")
        f.write("rf " + " ".join(str(v) for v in rf) + "\n")
        f.write("out " + " ".join(str(v) for v in out) + "\n")


if __name__ == "__main__":
    main()
