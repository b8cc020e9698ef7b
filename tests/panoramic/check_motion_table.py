#!/usr/bin/env python3
"""Reads motion table files with NumPy alone and recomputes sampled entries.

Usage: check_motion_table.py WRITER FOLDER. WRITER builds and saves a table;
this reader knows only the file layout: 44 bytes of 11 little-endian int32,
then every table (dy slowest, dx next, rotation fastest) of ROI height rows
of ROI width uint16.
"""
import math
import os
import subprocess
import sys

import numpy as np

OUTSIDE = 0xFFFF


def expected_table(w, h, dx, dy, dtheta):
    phi = dtheta * 0.1 * 0.017453292519444
    c, s = math.cos(phi), math.sin(phi)
    cx, cy = w >> 1, h >> 1
    out = np.full((h, w), OUTSIDE, dtype=np.uint16)
    for i in range(h):
        for j in range(w):
            x, y = j - cx, i - cy
            r = cx + (c * x + -s * y + dx)
            t = cy + (s * x + c * y + dy)
            if 0 < r < w and 0 < t < h:
                out[i, j] = int(t) * w + int(r)
    return out


def check(writer, folder, params):
    path = os.path.join(folder, "table_%s.dat" % "_".join(map(str, params)))
    subprocess.run([writer, path] + [str(p) for p in params], check=True)
    raw = open(path, "rb").read()
    header = np.frombuffer(raw[:44], dtype="<i4")
    assert list(header) == params, (list(header), params)
    w, h = params[3], params[4]
    axes = [(params[7], params[8]), (params[5], params[6]), (params[9], params[10])]
    counts = [2 * m // st + 1 for m, st in axes]
    count = counts[0] * counts[1] * counts[2]
    assert len(raw) == 44 + count * w * h * 2, (len(raw), count)
    tables = np.frombuffer(raw[44:], dtype="<u2").reshape(count, h, w)
    assert np.all((tables < w * h) | (tables == OUTSIDE))
    rng = np.random.default_rng(7)
    samples = {0, count - 1, count // 2}
    samples.update(int(k) for k in rng.integers(0, count, 12))
    for k in sorted(samples):
        iy, rest = divmod(k, counts[1] * counts[2])
        ix, it = divmod(rest, counts[2])
        dy = -axes[0][0] + iy * axes[0][1]
        dx = -axes[1][0] + ix * axes[1][1]
        dt = -axes[2][0] + it * axes[2][1]
        want = expected_table(w, h, dx, dy, dt)
        differ = np.argwhere(tables[k] != want)
        assert len(differ) == 0, (k, dx, dy, dt, differ[:5])
    print("table %s: %d tables, %d sampled" % (params, count, len(samples)))


def main():
    writer, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    check(writer, folder, [8, 2, 14, 64, 40, 16, 2, 4, 1, 28, 2])
    check(writer, folder, [1, 1, 1, 33, 21, 3, 1, 2, 2, 150, 50])
    print("2 passed, 0 failed")


if __name__ == "__main__":
    main()
