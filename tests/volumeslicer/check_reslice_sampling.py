"""Checks the reslice's nearest and trilinear slices against SciPy.

Maps every output pixel of a tilted, shifted plane into the sweep's frame,
line and sample coordinates from the probe's geometry, samples the volume
with scipy.ndimage.map_coordinates (orders 0 and 1) and compares.
Usage: check_reslice_sampling.py <writer program> <scratch folder>
"""
import os
import subprocess
import sys

import numpy as np
from scipy.ndimage import map_coordinates


def load_params(path):
    with open(path) as f:
        return {k: float(v) for k, v in (line.split() for line in f if line.strip())}


def probe_coordinates(p):
    W, H = int(p["outputWidth"]), int(p["outputHeight"])
    lines, samples, frames = int(p["lines"]), int(p["samples"]), int(p["frames"])
    alpha = (p["elementCount"] - 1) * p["pitch"] / p["radius"] / (lines - 1)
    beta = p["frameAngle"] * np.pi / 180
    spacing = 1.54e9 / (p["samplingFrequency"] * 2) / 1000  # mm
    apex = (p["radius"] - p["motorRadius"]) / 1000
    m = 2 * np.sin(lines * alpha / 2) * (samples * spacing + p["radius"] / 1000) / W
    a, Y, Z = p["resliceAngle"], p["resliceY"], p["resliceZ"]
    n, e = np.meshgrid(np.arange(W), np.arange(H))
    # A plane through (0, Y, Z) tilted by a about the x axis, centred on the output.
    x = m * (n - W / 2)
    d = m * (e - H // 2)
    y = Y + d * np.cos(a)
    z = Z + d * np.sin(a)
    with np.errstate(divide="ignore", invalid="ignore"):
        ft = np.arctan(z / y) / beta + frames / 2
        rho = np.hypot(y, z) + apex
        fl = np.arctan(x / rho) / alpha + lines / 2
        fs = (np.hypot(x, rho) - p["radius"] / 1000) / spacing
    return ft, fl, fs, y > 0


def main():
    writer, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    subprocess.run([writer, folder], check=True)
    p = load_params(os.path.join(folder, "params.txt"))
    frames, lines, samples = int(p["frames"]), int(p["lines"]), int(p["samples"])
    H, W = int(p["outputHeight"]), int(p["outputWidth"])
    volume = np.fromfile(os.path.join(folder, "volume.bin"), dtype=np.uint8).reshape(frames, lines, samples)
    ft, fl, fs, ahead = probe_coordinates(p)
    coords = np.array([np.nan_to_num(ft, nan=-9), np.nan_to_num(fl, nan=-9), np.nan_to_num(fs, nan=-9)])

    failures = 0
    rounded = [np.floor(c + 0.5) for c in (ft, fl, fs)]
    inside0 = ahead.copy()
    for r, size in zip(rounded, (frames, lines, samples)):
        inside0 &= (r >= 0) & (r < size)
    # Order 0 with coordinates already rounded half up, as the slice rounds them.
    nearest = map_coordinates(volume.astype(float), np.array([np.where(inside0, r, 0) for r in rounded]), order=0)
    expected0 = np.where(inside0, nearest, 0).astype(np.uint8)
    failures += report("nearest", expected0, os.path.join(folder, "nearest.bin"), H, W, inside0)

    whole = [np.trunc(c) for c in (ft, fl, fs)]
    inside1 = ahead.copy()
    for w, size in zip(whole, (frames, lines, samples)):
        inside1 &= (w >= 1) & (w < size - 1)
    linear = map_coordinates(volume.astype(float), coords, order=1)
    expected1 = np.where(inside1, np.trunc(linear), 0).astype(np.uint8)
    failures += report("trilinear", expected1, os.path.join(folder, "trilinear.bin"), H, W, inside1)
    return 1 if failures else 0


def report(name, expected, path, H, W, inside):
    actual = np.fromfile(path, dtype=np.uint8).reshape(H, W)
    diff = np.abs(actual.astype(int) - expected.astype(int))
    # Single precision in the slice moves a few coordinates across a voxel
    # border or a truncation; anything more is a fault.
    off = np.count_nonzero(diff)
    far = np.count_nonzero(diff > 1) if name == "trilinear" else off
    print(f"{name}: {inside.sum()} pixels inside, {off} differ, {far} by more than rounding")
    limit = max(1, int(0.002 * inside.sum()))
    if inside.sum() < 1000 or far > limit:
        print(f"{name}: FAILED")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
