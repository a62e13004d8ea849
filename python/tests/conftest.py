"""Shared helpers of the module's tests: the command-line tool beside them, maps made by our own
code, and a reader of the BMP pictures the tool writes."""

import os
import pathlib
import subprocess

import numpy
import pytest

SOURCE = pathlib.Path(os.environ.get("MORAVANE_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
DEMO_MAP = SOURCE / "examples" / "demo.lem"


def cli(*args, check=True):
    """Runs moravane-cli; its exit status, standard output and standard error."""
    tool = os.environ.get("MORAVANE_CLI")
    if not tool:
        pytest.skip("MORAVANE_CLI does not name the command-line tool")
    run = subprocess.run([tool, *map(str, args)], capture_output=True, text=True)
    if check and run.returncode != 0:
        raise AssertionError(f"moravane-cli {' '.join(map(str, args))}: {run.returncode}\n{run.stderr}")
    return run


def read_bmp(path):
    """The pixels of an uncompressed 8-bit or 24-bit BMP as a height x width x 3 array of red,
    green and blue."""
    data = pathlib.Path(path).read_bytes()
    offset = int.from_bytes(data[10:14], "little")
    header = int.from_bytes(data[14:18], "little")
    width = int.from_bytes(data[18:22], "little", signed=True)
    height = int.from_bytes(data[22:26], "little", signed=True)
    bits = int.from_bytes(data[28:30], "little")
    stride = (width * bits // 8 + 3) // 4 * 4
    rows = numpy.frombuffer(data, numpy.uint8, stride * abs(height), offset).reshape(abs(height), stride)
    if height > 0:
        rows = rows[::-1]
    if bits == 24:
        return rows[:, : width * 3].reshape(-1, width, 3)[:, :, ::-1]
    assert bits == 8, bits
    table = numpy.frombuffer(data, numpy.uint8, 256 * 4, 14 + header).reshape(256, 4)[:, 2::-1]
    return table[rows[:, :width]]


def hill(side=65, top=400.0):
    """Heights of a round hill on a plain that dips below 0 at one corner."""
    y, x = numpy.mgrid[-1 : 1 : side * 1j, -1 : 1 : side * 1j]
    return (top * numpy.exp(-3 * (x * x + y * y)) - 40 * (x + y)).astype(numpy.float32)


def write_ascii_grid(path, heights, cellsize, nodata=-9999):
    """An ESRI ASCII grid of the heights (NaN as nodata), which the import reads through GDAL."""
    rows, cols = heights.shape
    lines = [f"ncols {cols}", f"nrows {rows}", "xllcorner 0", "yllcorner 0", f"cellsize {cellsize}",
             f"NODATA_value {nodata}"]
    for row in heights:
        lines.append(" ".join(str(nodata) if numpy.isnan(v) else repr(float(v)) for v in row))
    pathlib.Path(path).write_text("\n".join(lines) + "\n")
    return path
