"""The view settings: every one by its command-line name, refused values with the command line's
messages, and the map left as it was by a refusal."""

import math

import numpy
import pytest

import moravane
from conftest import DEMO_MAP, cli


def test_every_setting_takes_what_the_command_line_takes():
    view = moravane.Map.open(DEMO_MAP).view
    cases = [
        ("scheme", "contour (GRADUAL)", "Contour (gradual)"),
        ("scheme", 12, "Virtual Summer"),
        ("scheme", numpy.int64(3), "Summer"),
        ("background", "Fractal sky", "Fractal sky"),
        ("background", 144, "Mars pink"),
        ("grid", "grey", "Grey"),
        ("camera", (100, -250.5, -1), (100.0, -250.5, -1.0)),
        ("target", numpy.array([1, 2, 3]), (1.0, 2.0, 3.0)),
        ("light", (44.6, 359), (45, 359)),
        ("scale", 2.5, 2.5),
        ("perspective", numpy.float32(0.5), 0.5),
        ("magnification", 10, 10),
        ("pan", [-1, 0.25], (-1.0, 0.25)),
        ("clouds", 255, 255),
        ("snow", 0, 0),
        ("overlay_bitmap", "aerial.bmp", "aerial.bmp"),
        ("overlays", False, False),
        ("text", numpy.bool_(True), True),
        ("area_sampling", 1, True),
        ("shadows", True, True),
        ("sky_view", 0.25, 0.25),
        ("colour_ramp", "land-sea", "land-sea"),
    ]
    for name, value, expected in cases:
        setattr(view, name, value)
        assert getattr(view, name) == expected, name
    view.update(light=(30, 90), scale=1)
    assert (view.light, view.scale) == ((30, 90), 1.0)
    assert set(view.as_dict()) == {name for name, _, _ in cases}
    assert repr(view).startswith("View(scheme='Summer', background='Mars pink', grid='Grey', camera=(100.0, -250.5")


@pytest.mark.parametrize(
    "name, value, message, options",
    [
        ("scheme", "Autumn", 'scheme: unknown value "Autumn"; use one of "Wireframe", "GIS Framework"',
         ["--scheme", "Autumn"]),
        ("background", 150, 'background: unknown value "150"', ["--background", "150"]),
        ("grid", "Blue", 'grid: unknown value "Blue"', ["--grid", "Blue"]),
        ("light", (120, 0), "light altitude: 120 is outside 0..90", ["--light", "120,0"]),
        ("light", (45, 360), "light azimuth: 360 is outside 0..359", ["--light", "45,360"]),
        ("pan", (0, 1.5), "pan y: 1.5 is outside -1..1", ["--pan", "0,1.5"]),
        ("scale", 9, "scale: 9 is outside 0.2..5", ["--scale", "9"]),
        ("perspective", math.inf, "perspective: inf is not a finite number", ["--perspective", "inf"]),
        ("magnification", 60, "magnification: 60 is outside 10..50", ["--magnification", "60"]),
        ("clouds", 256, "clouds: 256 is outside 0..255", ["--clouds", "256"]),
        ("snow", -1, "snow: -1 is outside 0..100", ["--snow", "-1"]),
        ("overlay_bitmap", "x" * 81, "overlay_bitmap: the name is longer than 80 characters",
         ["--overlay-bitmap", "x" * 81]),
        ("sky_view", 2, "sky_view: 2 is outside 0..1", ["--sky-view", "2"]),
    ],
)
def test_refused_values_say_what_the_command_line_says_and_change_nothing(tmp_path, name, value, message, options):
    m = moravane.Map.open(DEMO_MAP)
    before = m.view.as_dict()
    with pytest.raises(ValueError) as refused:
        setattr(m.view, name, value)
    assert str(refused.value).startswith(message)
    assert m.view.as_dict() == before
    run = cli("render", DEMO_MAP, "-o", tmp_path / "refused.png", "-q", *options, check=False)
    assert run.returncode == 2
    assert "--" + message.replace(name, name.replace("_", "-"), 1) in run.stderr


@pytest.mark.parametrize(
    "name, value, message",
    [
        ("camera", (1, 2), "camera: expected 3 numbers, got (1, 2)"),
        ("camera", (1, math.nan, 2), "camera: nan is not a finite number"),
        ("target", "0,0,0", "target: expected 3 numbers, got '0,0,0'"),
        ("light", (45, "north"), "light: expected a number, got 'north'"),
        ("scale", None, "scale: expected a number, got None"),
        ("magnification", 12.5, "magnification: expected a whole number, got 12.5"),
        ("clouds", True, "clouds: expected a whole number, got True"),
        ("scheme", 2.0, "scheme: expected a name or a code, got 2.0"),
        ("overlays", "yes", "overlays: expected True or False, got 'yes'"),
        ("text", 2, "text: expected True or False, got 2"),
        ("overlay_bitmap", 7, "overlay_bitmap: expected a file name, got 7"),
        ("colour_ramp", 5, "colour_ramp: expected a ramp's name or file, or None, got 5"),
        ("shadows", "on", "shadows: expected True or False, got 'on'"),
    ],
)
def test_values_of_the_wrong_kind_are_refused(name, value, message):
    view = moravane.Map.open(DEMO_MAP).view
    with pytest.raises(ValueError, match="^" + message.replace("(", r"\(").replace(")", r"\)")):
        setattr(view, name, value)


def test_a_colour_ramp_that_cannot_be_read_is_refused(tmp_path):
    view = moravane.Map.open(DEMO_MAP).view
    with pytest.raises(ValueError, match="^colour_ramp: .*no-such.cpt: cannot open the file"):
        view.colour_ramp = tmp_path / "no-such.cpt"
    assert view.colour_ramp == ""
    view.colour_ramp = "grey"
    view.colour_ramp = None
    assert view.colour_ramp == ""


def test_unknown_settings_are_refused():
    view = moravane.Map.open(DEMO_MAP).view
    with pytest.raises(AttributeError):
        view.colour = "Summer"
    with pytest.raises(ValueError, match='unknown view setting "lite"'):
        view.update(lite=(1, 2))
