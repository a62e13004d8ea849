"""Flight paths and films: the command line's scripts and frames, yielded or written."""

import pathlib

import numpy
import pytest

import moravane
from conftest import DEMO_MAP, cli, read_bmp

WAYPOINTS = [(-380, -300), (0, -420), (380, -300), (440, 0), (330, 330), (-330, 330)]


def test_a_path_is_the_one_make_path_writes(tmp_path):
    m = moravane.Map.open(DEMO_MAP)
    frames = moravane.make_path(m, WAYPOINTS, tmp_path / "py.srp", speed="Fast", height=300, plan=tmp_path / "py.png")
    text = ";".join(f"{x},{y}" for x, y in WAYPOINTS)
    cli("make-path", DEMO_MAP, "-o", tmp_path / "cli.srp", "--waypoints", text, "--speed", "Fast", "--height", "300",
        "--plan", tmp_path / "cli.png", "-q")
    assert (tmp_path / "py.srp").read_bytes() == (tmp_path / "cli.srp").read_bytes()
    assert (tmp_path / "py.png").read_bytes() == (tmp_path / "cli.png").read_bytes()
    assert frames.shape == (3 * 20, 5)  # three stretches of 20 steps
    first = [float(v) for v in (tmp_path / "cli.srp").read_text().splitlines()[0].split()]
    assert frames[0].tolist() == first


def test_a_script_and_its_plan_are_written_both_or_neither(tmp_path):
    with pytest.raises(OSError, match="no-such-folder"):
        moravane.make_path(moravane.Map.open(DEMO_MAP), WAYPOINTS, tmp_path / "fly.srp",
                           plan=tmp_path / "no-such-folder" / "plan.png")
    assert not (tmp_path / "fly.srp").exists()


@pytest.mark.parametrize(
    "waypoints, options, message",
    [
        (WAYPOINTS[:3], {}, "waypoints: a path needs 4 to 32 vertices, got 3"),
        (WAYPOINTS[:3] + [(600, 0)], {}, "waypoints: vertex 4 (600, 0) lies outside the map: x -499 .. 499"),
        ([(0, 0), (10, 10), (20, 20), (30, 322)], dict(pixels=True), "waypoints: vertex 4 (30, 322) lies outside the plan box of 321 x 321 pixels"),
        ([(0, 0), (1, 1), (2,), (3, 3)], {}, "waypoints: expected 2 numbers, got (2,)"),
        (WAYPOINTS, dict(speed="Warp"), 'speed: unknown value "Warp"; use one of "Very Slow"'),
        (WAYPOINTS, dict(height=10000), "height: 10000 is outside 0..9999"),
    ],
)
def test_paths_that_cannot_be_made_are_refused(waypoints, options, message):
    with pytest.raises(ValueError) as refused:
        moravane.make_path(moravane.Map.open(DEMO_MAP), waypoints, **options)
    assert str(refused.value).startswith(message)


def test_a_film_is_the_pictures_run_script_writes_yielded_or_written(tmp_path):
    m = moravane.Map.open(DEMO_MAP)
    m.view.background = "Fractal sky"
    frames = moravane.make_path(m, WAYPOINTS, tmp_path / "fly.srp", speed="Very Fast")
    m.save(tmp_path / "sky.lem")
    cli("run-script", tmp_path / "sky.lem", tmp_path / "fly.srp", "--out", tmp_path / "cli", "--prefix", "f",
        "--seed", "5", "--frames", "3:6", "-q")
    written = moravane.film(m, tmp_path / "fly.srp", tmp_path / "py", prefix="f", seed=5, first=3, last=6, jobs=2)
    assert [p.rsplit("/", 1)[1] for p in written] == ["f003.bmp", "f004.bmp", "f005.bmp", "f006.bmp"]
    for name in written:
        cli_name = tmp_path / "cli" / name.rsplit("/", 1)[1]
        assert pathlib.Path(name).read_bytes() == cli_name.read_bytes(), name
    yielded = moravane.film(m, frames, seed=5, first=3, last=6)
    assert len(yielded) == 4
    for picture, name in zip(yielded, written):
        assert numpy.array_equal(picture, read_bmp(name)), name
    indexes, palette = next(iter(moravane.film(m, frames, size=(100, 80), display="8bit", last=0)))
    assert indexes.shape == (80, 100) and palette.shape == (256, 3)


@pytest.mark.parametrize(
    "script, options, message",
    [
        (numpy.zeros((1, 5)), {}, "script: No valid script loaded (one frame makes no picture)"),
        (numpy.zeros((0, 5)), {}, "script: the script holds no frames; nothing rendered"),
        (numpy.zeros((4, 3)), {}, "script: expected a script file or frames of camera x, y, z and target x, y"),
        (numpy.zeros((800, 5)), {}, "script: 800 frames; a script holds at most 721"),
        (numpy.zeros((4, 5)), dict(first=3), "first: the script has 3 pictures, 0 to 2; got 3"),
        (numpy.zeros((4, 5)), dict(first=2, last=1), "last: 1 comes before first"),
        (numpy.zeros((4, 5)), dict(out="film", prefix="toolong"), "prefix: the prefix \"toolong\" is longer than 5"),
        (numpy.zeros((4, 5)), dict(out="film", format="gif"), 'format: unknown value "gif"'),
    ],
)
def test_films_that_cannot_be_made_are_refused(tmp_path, script, options, message):
    if "out" in options:
        options["out"] = tmp_path / options["out"]
    with pytest.raises(ValueError) as refused:
        moravane.film(moravane.Map.open(DEMO_MAP), script, **options)
    assert str(refused.value).startswith(message)


def test_a_missing_script_file_raises_os_error(tmp_path):
    with pytest.raises(OSError, match="missing.srp"):
        moravane.film(moravane.Map.open(DEMO_MAP), tmp_path / "missing.srp")
