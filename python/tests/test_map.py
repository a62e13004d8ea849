"""Maps from arrays and files: the import's geometry, every kind of array, the views of heights and
terrain, and the errors that say why and where."""

import gc

import numpy
import pytest

import moravane
from conftest import DEMO_MAP, cli, hill, write_ascii_grid


@pytest.mark.parametrize(
    "case",
    [
        dict(heights=hill(), spacing=25.0, options=[]),
        dict(heights=hill(48) * 3, spacing=7.5, options=["--z-unit", "ft"], z_unit="ft"),
        # Points without a height, and a sea level that makes the low corner water.
        dict(heights=numpy.where(hill(40) > 350, numpy.nan, hill(40)), spacing=30.0, options=["--sea-level", "20"],
             sea_level=20.0),
        # Land cover (a forest over all of it, the sea too), whose colours no ramp hides.
        dict(heights=hill(), spacing=25.0, options=[], forest=True),
    ],
)
def test_a_map_from_an_array_is_the_map_the_import_makes_of_the_same_grid(tmp_path, case):
    grid = write_ascii_grid(tmp_path / "grid.asc", case["heights"], case["spacing"])
    options, terrain = list(case["options"]), None
    if case.get("forest"):
        cover = write_ascii_grid(tmp_path / "cover.asc", numpy.full(case["heights"].shape, 41.0), case["spacing"])
        options += ["--terrain", cover, "--terrain-table", "41=forest"]
        terrain = numpy.full(numpy.subtract(case["heights"].shape, 1), 2)
    cli("import", grid, "-o", tmp_path / "imported.lem", "--max-size", "8192", *options, "-q")
    made = moravane.Map.from_array(case["heights"], case["spacing"], terrain=terrain, z_unit=case.get("z_unit", "m"),
                                   sea_level=case.get("sea_level", "auto"))
    assert (made.view.colour_ramp == "") == bool(case.get("forest"))
    made.save(tmp_path / "made.lem")
    assert (tmp_path / "made.lem").read_bytes() == (tmp_path / "imported.lem").read_bytes()
    # The relief of a real terrain as well, which the companion beside each map holds.
    assert moravane.Map.open(tmp_path / "imported.lem").view.as_dict() == made.view.as_dict()


def test_cells_that_are_not_square_are_averaged_onto_square_ones_over_the_same_extent(tmp_path):
    heights = numpy.tile(numpy.arange(60, dtype=numpy.float32) * 10, (40, 1))  # rising eastwards
    m = moravane.Map.from_array(heights, (15.0, 30.0))
    assert m.shape == (40, 30)
    assert any(note.startswith("Resampled (average) from 60 x 40 cells to 30 x 40 points") for note in m.notes)
    assert numpy.array_equal(m.heights[0], numpy.round(numpy.arange(30) * 20 + 5))
    big = moravane.Map.from_array(numpy.zeros((300, 200)) + 5, 10.0, max_size=100)
    assert big.shape == (100, 67)


def test_any_array_of_numbers_gives_the_same_map():
    reference = hill(33) * 10
    expected = moravane.Map.from_array(reference, 10.0).heights.copy()
    wide = numpy.zeros((66, 66), numpy.float64)
    wide[::2, ::2] = reference
    read_only = reference.copy()
    read_only.flags.writeable = False
    arrays = {
        "float64": reference.astype(numpy.float64),
        "big-endian float32": reference.astype(">f4"),
        "float16 of whole numbers": numpy.round(reference).astype(numpy.float16),
        "int32": numpy.round(reference).astype(numpy.int32),
        "Fortran order": numpy.asfortranarray(reference),
        "every second sample of a larger array": wide[::2, ::2],
        "upside down twice": reference[::-1][::-1],
        "read-only": read_only,
        "a list of lists": reference.tolist(),
        "unaligned": numpy.frombuffer(b"\0" + reference.tobytes(), numpy.float32, offset=1).reshape(reference.shape),
    }
    for name, array in arrays.items():
        heights = moravane.Map.from_array(array, 10.0).heights
        if "whole" in name or "int" in name:
            assert numpy.abs(heights.astype(int) - expected).max() <= 1, name
        else:
            assert numpy.array_equal(heights, expected), name


def test_nodata_and_nan_give_points_without_a_height():
    heights = numpy.full((4, 5), 120, numpy.int16)
    heights[1, 2] = -32768
    m = moravane.Map.from_array(heights, 10.0, nodata=-32768)
    assert m.heights[1, 2] == moravane.NO_HEIGHT
    assert m.notes == ["1 points have no height (nodata)."]
    # The cells beside a point without a height are water.
    assert (m.terrain[0:2, 1:3] == 1).all() and m.terrain[2, 0] == 0
    floats = heights.astype(numpy.float32)
    floats[0, 0] = numpy.nan
    assert moravane.Map.from_array(floats, 10.0).heights[0, 0] == moravane.NO_HEIGHT
    masked = numpy.ma.masked_equal(heights, -32768)
    assert moravane.Map.from_array(masked, 10.0).heights[1, 2] == moravane.NO_HEIGHT
    # A nodata that the array's type cannot hold matches no sample.
    for dtype in (numpy.int16, numpy.uint64, numpy.float32):
        assert moravane.Map.from_array(numpy.full((3, 3), 7, dtype), 10.0, nodata=1e300).notes == []


@pytest.mark.parametrize(
    "heights, options, error, message",
    [
        (numpy.ones((1, 1)), {}, ValueError, "heights: a map needs at least 2 x 2 points, got an array of 1 x 1"),
        (numpy.ones((0, 7)), {}, ValueError, "at least 2 x 2 points, got an array of 0 x 7"),
        (numpy.ones(9), {}, ValueError, "heights: expected a 2-D array, got one of shape (9,)"),
        (numpy.ones((3, 3, 3)), {}, ValueError, "expected a 2-D array"),
        (numpy.ones((3, 3), bool), {}, TypeError, "heights: expected an array of numbers, got one of bool"),
        (numpy.ones((3, 3), complex), {}, TypeError, "complex128"),
        (numpy.array([["a", "b"], ["c", "d"]]), {}, TypeError, "expected an array of numbers"),
        (numpy.full((3, 3), numpy.nan), {}, ValueError, "heights: holds no heights: every sample is nodata"),
        (numpy.full((3, 3), 40000.0), {}, ValueError, "holds a height of 40000 m, beyond the 16-bit heights"),
        (numpy.ones((3, 3)), dict(spacing=0), ValueError, "spacing: the distance between points must be a positive"),
        (numpy.ones((3, 3)), dict(spacing=(1.0, float("nan"))), ValueError, "spacing:"),
        (numpy.ones((3, 3)), dict(spacing="far"), ValueError, "spacing: expected a number, got 'far'"),
        (numpy.ones((3, 3)), dict(z_unit="yd"), ValueError, "z_unit: unknown value \"yd\"; use one of \"m\", \"ft\""),
        (numpy.ones((3, 3)), dict(max_size=1), ValueError, "max_size: 1 is outside 2..8192"),
        (numpy.ones((3, 3)), dict(sea_level="high"), ValueError, "sea_level: expected a height, None or \"auto\""),
        (numpy.ones((3, 3)), dict(terrain=numpy.zeros((3, 3), int)), ValueError,
         "terrain: expected 2 x 2 codes, one per cell"),
        (numpy.ones((3, 3)), dict(terrain=numpy.full((2, 2), 24)), ValueError,
         "terrain: code 24 in row 0, column 0; the codes are 0..23, or -1 for none"),
        (numpy.ones((3, 3)), dict(terrain=numpy.zeros((2, 2))), TypeError, "terrain: expected an array of integers"),
    ],
)
def test_arrays_that_make_no_map_are_refused_with_the_reason(heights, options, error, message):
    options = dict(options)
    spacing = options.pop("spacing", 10.0)
    with pytest.raises(error) as refused:
        moravane.Map.from_array(heights, spacing, **options)
    assert message in str(refused.value)


def test_terrain_codes_given_per_cell_and_the_sea_level():
    heights = numpy.array([[-5, 10, 10], [-5, 10, 10], [-5, 10, 10]], numpy.float32)
    codes = numpy.array([[-1, 2], [-1, 7]])
    m = moravane.Map.from_array(heights, 10.0, terrain=codes, sea_level=10)
    assert m.terrain.tolist() == [[1, 2], [1, 7]]
    assert moravane.Map.from_array(heights, 10.0, sea_level=None).terrain.tolist() == [[0, 0], [0, 0]]
    # Land cover keeps its colours, as the import's does; codes of water or none leave them to the ramp.
    assert m.view.colour_ramp == ""
    assert any(note.startswith("The cells have the terrain codes given: no colour ramp") for note in m.notes)
    water = moravane.Map.from_array(heights, 10.0, terrain=numpy.array([[-1, 1], [-1, 1]]), sea_level=10)
    assert water.view.colour_ramp == "land-sea"


def test_heights_are_a_read_only_view_and_terrain_a_writable_one_that_keep_the_map():
    m = moravane.Map.from_array(hill(), 25.0)
    heights, terrain = m.heights, m.terrain
    assert heights.dtype == numpy.int16 and heights.shape == m.shape
    assert terrain.shape == (m.shape[0] - 1, m.shape[1] - 1)
    with pytest.raises(ValueError):
        heights[0, 0] = 5
    before = m.render((160, 120), seed=1)
    terrain[:] = 7  # snow everywhere
    assert (m.terrain == 7).all()
    assert not numpy.array_equal(m.render((160, 120), seed=1), before)
    top = int(heights.max())
    del m
    gc.collect()
    assert int(heights.max()) == top and int(terrain.min()) == 7


def test_a_map_saved_and_opened_again_keeps_everything(tmp_path):
    m = moravane.Map.open(DEMO_MAP)
    assert m.path == str(DEMO_MAP) and m.shape == (129, 129)
    m.view.update(light=(20, 300), shadows=True, sky_view=0.5, colour_ramp="grey")
    m.terrain[0, 0] = 5
    m.save(tmp_path / "copy.lem")
    again = moravane.Map.open(tmp_path / "copy.lem")
    assert again.view.as_dict() == m.view.as_dict()
    assert numpy.array_equal(again.heights, m.heights) and numpy.array_equal(again.terrain, m.terrain)
    again.save(tmp_path / "again.lem")
    for name in ["again.lem", "again.lem.json"]:
        assert (tmp_path / name).read_bytes() == (tmp_path / name.replace("again", "copy")).read_bytes(), name
    # A map that asks for no relief writes no companion, and one of another map's there is made to agree.
    plain = moravane.Map.open(DEMO_MAP)
    plain.save(tmp_path / "plain.lem")
    assert not (tmp_path / "plain.lem.json").exists()
    plain.save(tmp_path / "copy.lem")
    assert moravane.Map.open(tmp_path / "copy.lem").view.as_dict() == plain.view.as_dict()


def test_a_damaged_companion_is_told_ignored_and_never_written_over(tmp_path):
    (tmp_path / "d.lem").write_bytes(DEMO_MAP.read_bytes())
    (tmp_path / "d.lem.json").write_text("{ not json")
    with pytest.warns(moravane.RenderWarning, match="d.lem.json"):
        m = moravane.Map.open(tmp_path / "d.lem")
    assert m.view.shadows is False
    with pytest.raises(moravane.MapError, match="is left as it is, since it could not be read"):
        m.save(tmp_path / "d.lem")
    assert (tmp_path / "d.lem.json").read_text() == "{ not json"
    m.save(tmp_path / "elsewhere.lem")
    # A map saved over itself twice writes its companion back both times.
    again = moravane.Map.open(tmp_path / "elsewhere.lem")
    again.view.shadows = True
    again.save(tmp_path / "elsewhere.lem")
    again.view.sky_view = 0.3
    again.save(tmp_path / "elsewhere.lem")
    assert moravane.Map.open(tmp_path / "elsewhere.lem").view.sky_view == 0.3


def test_maps_that_cannot_be_read_raise_map_error_with_the_reason_and_where(tmp_path):
    whole = DEMO_MAP.read_bytes()
    (tmp_path / "short.lem").write_bytes(whole[:5000])
    (tmp_path / "header.lem").write_bytes(whole[:100])
    cases = [
        (tmp_path / "missing.lem", "cannot open the file", None),
        (tmp_path, "folder", None),
        (tmp_path / "header.lem", "shorter than the 1973-byte map header", 100),
        (tmp_path / "short.lem", "the file ends before", 1977),
    ]
    for path, reason, offset in cases:
        with pytest.raises(moravane.MapError) as refused:
            moravane.Map.open(path)
        error = refused.value
        assert error.path == str(path) and reason in error.reason, (path, error.reason)
        assert error.offset == offset, (path, error.offset)
        assert str(path) in str(error)
    with pytest.raises(moravane.MapError) as refused:
        moravane.Map.open(DEMO_MAP).save(tmp_path / "no-such-folder" / "x.lem")
    assert refused.value.path == str(tmp_path / "no-such-folder" / "x.lem")
