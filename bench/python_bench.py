"""The Python module against the core it wraps, measured in one run:
- map.render() of a generated 1025 x 1025 map at 800 x 600 ("Summer" on white) on all cores,
  against the same picture drawn in C++ as the command line draws it in its process
  (render_bench's BM_RenderSummerWhite/0, the same map, seed and settings): target within 10 %;
- Map.from_array of a 4097 x 4097 float32 array on all cores: target at most 0.3 s;
- Ctrl+C during map.render of that map at 6000 x 4500 on one thread: from the signal to
  KeyboardInterrupt, target at most 0.1 s.
The two sides take turns, a few rounds each, and each reports its median.
  usage: python3 bench/python_bench.py BUILD_DIR [ROUNDS]
"""

import json
import os
import pathlib
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build/release")
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
sys.path.insert(0, str(build / "python"))
import numpy  # noqa: E402

import moravane  # noqa: E402

RUNS = 15  # pictures per round on each side


def core_render_ms():
    """The median real time of the C++ render, in milliseconds."""
    run = subprocess.run(
        [build / "render_bench", "--benchmark_filter=^BM_RenderSummerWhite/0/real_time$",
         f"--benchmark_repetitions={RUNS}", "--benchmark_min_time=0.05", "--benchmark_format=json"],
        capture_output=True, text=True, check=True)
    times = [b["real_time"] for b in json.loads(run.stdout)["benchmarks"] if b.get("run_type") == "iteration"]
    return statistics.median(times)


def python_render_ms(m):
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        m.render((800, 600), threads=0)
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


with tempfile.TemporaryDirectory() as work:
    path = pathlib.Path(work) / "g1025.lem"
    subprocess.run([build / "moravane-cli", "generate", "-o", path, "--size", "1025", "--seed", "7"], check=True,
                   capture_output=True)
    m = moravane.Map.open(path)
    m.view.update(scheme="Summer", background="White", overlays=False, text=False, grid="None")
    m.render((800, 600))  # the first picture makes the working storage
    core, python = [], []
    for _ in range(rounds):
        core.append(core_render_ms())
        python.append(python_render_ms(m))

y, x = numpy.mgrid[-1:1:4097j, -1:1:4097j]
heights = (1500 * numpy.exp(-2 * (x * x + y * y)) + 40 * numpy.sin(30 * x) * numpy.cos(20 * y)).astype(numpy.float32)
made = []
for _ in range(5 * rounds):
    start = time.perf_counter()
    moravane.Map.from_array(heights, 30.0)
    made.append(time.perf_counter() - start)

def stop_s(m, after):
    """The seconds from a Ctrl+C `after` seconds into a picture to the KeyboardInterrupt it raises."""
    pressed = []

    def press():
        pressed.append(time.perf_counter())
        os.kill(os.getpid(), signal.SIGINT)

    timer = threading.Timer(after, press)
    timer.start()
    try:
        m.render((6000, 4500), threads=1)
    except KeyboardInterrupt:
        pass
    stopped = time.perf_counter()
    timer.join()
    return stopped - pressed[0]


big = moravane.Map.from_array(heights, 30.0)  # its whole picture takes seconds
stops = [stop_s(big, 0.1 + 0.05 * k) for k in range(2 * rounds)]

core_ms, python_ms = statistics.median(core), statistics.median(python)
print(f"Python module on {os.cpu_count()} cores (medians of {rounds} rounds of {RUNS} pictures):")
print(f"  render 1025 x 1025 map at 800 x 600, C++       {core_ms:8.1f} ms")
print(f"  render 1025 x 1025 map at 800 x 600, map.render {python_ms:7.1f} ms   ({python_ms / core_ms:.3f} of C++, "
      "target at most 1.10)")
print(f"  Map.from_array of 4097 x 4097 float32           {statistics.median(made):8.3f} s    (target 0.3)")
print(f"  Ctrl+C during a 6000 x 4500 picture of it, to KeyboardInterrupt {max(stops):.3f} s at most "
      f"(median {statistics.median(stops):.3f} s; target 0.1)")
