"""Pictures: the command line's pixels, the GIL released while drawing, Ctrl+C, and pictures saved
as the command line saves them."""

import os
import signal
import threading
import time

import numpy
import pytest

import moravane
from conftest import DEMO_MAP, cli, hill, read_bmp

# Settings as the view takes them and as moravane-cli render's options.
SETTINGS = [
    ({}, []),
    (dict(background="Fractal sky", clouds=200), ["--background", "Fractal sky", "--clouds", "200"]),
    (dict(scheme="Winter", snow=60, light=(20, 300), grid="Black"),
     ["--scheme", "Winter", "--snow", "60", "--light", "20,300", "--grid", "Black"]),
    (dict(shadows=True, sky_view=0.5, colour_ramp="land"), ["--shadows", "--sky-view", "0.5", "--colour-ramp", "land"]),
    (dict(camera=(-400, -500, -1), target=(0, 0, -1), scale=2, perspective=1.5, pan=(0.1, -0.1), magnification=30),
     ["--camera", "-400,-500,-1", "--target", "0,0,-1", "--scale", "2", "--perspective", "1.5", "--pan", "0.1,-0.1",
      "--magnification", "30"]),
]


@pytest.mark.parametrize("display", ["true-colour", "8bit"])
@pytest.mark.parametrize("settings, options", SETTINGS)
def test_a_picture_has_the_pixels_of_the_command_lines(tmp_path, settings, options, display):
    m = moravane.Map.open(DEMO_MAP)
    m.view.update(**settings)
    picture = m.render((320, 240), seed=7, display=display, threads=3)
    cli("render", DEMO_MAP, "-o", tmp_path / "cli.bmp", "--size", "320x240", "--seed", "7", "--display", display,
        "-q", *options)
    expected = read_bmp(tmp_path / "cli.bmp")
    if display == "8bit":
        indexes, palette = picture
        assert indexes.shape == (240, 320) and palette.shape == (256, 3)
        picture = palette[indexes]
    assert picture.shape == (240, 320, 3) and picture.dtype == numpy.uint8
    assert numpy.array_equal(picture, expected)


def test_a_render_leaves_the_view_as_it_was_and_draws_the_same_again():
    m = moravane.Map.open(DEMO_MAP)
    m.view.camera = (-300, -300, -1)  # no height: the render proposes one
    first = m.render((200, 150), seed=3)
    assert m.view.camera == (-300.0, -300.0, -1.0)
    m.render((50, 40), display="8bit")
    assert numpy.array_equal(m.render((200, 150), seed=3, threads=1), first)


@pytest.mark.parametrize(
    "options, message",
    [
        (dict(size=(0, 10)), "size: expected (width, height) with sides 1..16384, got (0, 10)"),
        (dict(size=(10,)), "size: expected 2 numbers, got (10,)"),
        (dict(size=(10.5, 10)), "size: expected (width, height)"),
        (dict(size=(16384, 16384)), "size: a picture of 16384 x 16384 pixels is too large"),
        (dict(threads=-1), "threads: -1 is outside 0..256"),
        (dict(display="16bit"), 'display: unknown value "16bit"; use one of "true-colour", "8bit"'),
    ],
)
def test_render_options_are_checked(options, message):
    with pytest.raises(ValueError) as refused:
        moravane.Map.from_array(hill(9), 10.0).render(**options)
    assert str(refused.value).startswith(message)


def test_a_view_with_nothing_to_see_raises_map_error_and_a_missing_overlay_warns():
    m = moravane.Map.open(DEMO_MAP)
    m.view.update(camera=(5, 5, 5), target=(5, 5, 5))
    with pytest.raises(moravane.MapError, match="is at the target: there is nothing to see") as refused:
        m.render((40, 30))
    assert refused.value.path is None and refused.value.offset is None
    m = moravane.Map.open(DEMO_MAP)
    m.view.update(scheme="BMP Overlay", overlay_bitmap="no-such-image.bmp")
    with pytest.warns(moravane.RenderWarning, match="no-such-image.bmp"):
        m.render((40, 30))


def test_the_gil_is_released_while_a_picture_is_drawn():
    m = moravane.Map.from_array(hill(513), 10.0)
    done = []
    drawing = threading.Thread(target=lambda: done.append(m.render((2400, 1800), threads=1)))
    drawing.start()
    counted = 0
    while drawing.is_alive():
        counted += 1
    drawing.join()
    assert done and counted > 1000


def test_ctrl_c_stops_a_picture_before_it_is_done():
    # How soon is measured by bench/python_bench.py; here, on a machine as loaded as it may be, the
    # picture stops well before a whole one is drawn: a fifth of the way into a picture that took
    # `whole` seconds just before (its working storage made by the one before that), Ctrl+C raises
    # KeyboardInterrupt before the other four fifths.
    m = moravane.Map.from_array(hill(1025), 5.0)
    m.render((6000, 4500), threads=1)
    started = time.monotonic()
    m.render((6000, 4500), threads=1)
    whole = time.monotonic() - started
    timer = threading.Timer(whole / 5, os.kill, (os.getpid(), signal.SIGINT))
    started = time.monotonic()
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        m.render((6000, 4500), threads=1)
    stopped = time.monotonic()
    timer.join()
    assert stopped - started < whole
    # The map draws as before, and Ctrl+C reaches Python again.
    assert m.render((40, 30)).shape == (30, 40, 3)
    assert signal.getsignal(signal.SIGINT) is signal.default_int_handler


@pytest.mark.parametrize("name", ["picture.png", "picture.bmp"])
@pytest.mark.parametrize("display", ["true-colour", "8bit"])
def test_a_saved_picture_is_the_file_the_command_line_writes(tmp_path, name, display):
    m = moravane.Map.open(DEMO_MAP)
    moravane.save_picture(m.render((120, 90), seed=1, display=display), tmp_path / name)
    cli("render", DEMO_MAP, "-o", tmp_path / ("cli-" + name), "--size", "120x90", "--seed", "1", "--display",
        display, "-q")
    assert (tmp_path / name).read_bytes() == (tmp_path / ("cli-" + name)).read_bytes()


def test_a_notebook_shows_a_map_as_its_picture():
    png = moravane.Map.from_array(hill(9), 10.0)._repr_png_()
    assert png.startswith(b"\x89PNG\r\n\x1a\n")


@pytest.mark.parametrize(
    "picture, palette, error, message",
    [
        (numpy.zeros((4, 4, 3)), None, TypeError, "picture: expected an array of bytes (uint8), got one of float64"),
        (numpy.zeros((4, 4, 4), numpy.uint8), None, ValueError, "picture: expected height x width x 3 bytes"),
        (numpy.zeros((4, 4), numpy.uint8), None, ValueError, "picture: colour indexes need a palette"),
        (numpy.zeros((4, 4), numpy.uint8), numpy.zeros((300, 3), numpy.uint8), ValueError,
         "palette: expected 1 to 256 colours"),
        (numpy.zeros((0, 4, 3), numpy.uint8), None, ValueError, "picture: 4 x 0 pixels"),
    ],
)
def test_pictures_that_cannot_be_saved_are_refused(tmp_path, picture, palette, error, message):
    with pytest.raises(error) as refused:
        moravane.save_picture(picture, tmp_path / "x.png", palette=palette)
    assert str(refused.value).startswith(message)
    assert not (tmp_path / "x.png").exists()
    with pytest.raises(OSError, match="no-such-folder"):
        moravane.save_picture(numpy.zeros((2, 2, 3), numpy.uint8), tmp_path / "no-such-folder" / "x.png")


def test_a_strided_picture_saves_as_its_pixels(tmp_path):
    rgb = numpy.random.default_rng(1).integers(0, 256, (20, 30, 3), numpy.uint8)
    moravane.save_picture(rgb[::2, ::3], tmp_path / "strided.bmp")
    assert numpy.array_equal(read_bmp(tmp_path / "strided.bmp"), rgb[::2, ::3])
