"""import_dem: the import program's maps, notes and refusals."""

import numpy
import pytest

import moravane
from conftest import SOURCE, cli, hill, write_ascii_grid

VOLCANO = SOURCE / "examples" / "volcano.tif"

pytest.importorskip("moravane._dem", reason="built without the DEM import")


@pytest.mark.parametrize("options, cli_options", [({}, []), (dict(max_size=40, z_unit="ft", sea_level=None),
                                                              ["--max-size", "40", "--z-unit", "ft", "--sea-level", "off"])])
def test_an_imported_map_is_the_one_the_import_command_writes(tmp_path, options, cli_options):
    said = cli("import", VOLCANO, "-o", tmp_path / "cli.lem", *cli_options).stdout.splitlines()
    m = moravane.import_dem(VOLCANO, **options)
    assert m.path is None and m.notes == [line for line in said if not line.startswith("Wrote ")]
    assert moravane.Map.open(tmp_path / "cli.lem").view.as_dict() == m.view.as_dict()  # the companion's relief too
    m.save(tmp_path / "py.lem")
    assert (tmp_path / "py.lem").read_bytes() == (tmp_path / "cli.lem").read_bytes()
    written = moravane.import_dem(VOLCANO, tmp_path / "written.lem", **options)
    assert written.path == str(tmp_path / "written.lem") and written.notes == m.notes
    for name in ["written.lem", "written.lem.json"]:
        assert (tmp_path / name).read_bytes() == (tmp_path / name.replace("written", "cli")).read_bytes(), name


def test_an_aerial_image_is_written_beside_the_map(tmp_path):
    grid = write_ascii_grid(tmp_path / "grid.asc", hill(30), 10)
    aerial = numpy.random.default_rng(2).integers(0, 256, (50, 60, 3), numpy.uint8)
    moravane.save_picture(aerial, tmp_path / "aerial.bmp")
    m = moravane.import_dem(grid, tmp_path / "draped.lem", overlay=tmp_path / "aerial.bmp")
    assert any("it is taken to cover the same area" in note for note in m.notes)
    assert m.view.scheme == "BMP Overlay" and m.view.overlay_bitmap == "draped.bmp"
    assert (tmp_path / "draped.bmp").exists()
    assert m.render((80, 60)).shape == (60, 80, 3)


def test_models_that_cannot_be_imported_are_refused(tmp_path):
    with pytest.raises(moravane.MapError) as refused:
        moravane.import_dem(tmp_path / "missing.tif")
    assert refused.value.path == str(tmp_path / "missing.tif") and "No such file" in refused.value.reason
    for options, message in [
        (dict(overlay=VOLCANO), "overlay: the overlay bitmap is written beside the map: give output as well"),
        (dict(terrain=VOLCANO), "terrain: a land-cover raster and its terrain_table go together"),
        (dict(max_size=1), "max_size: 1 is outside 2..8192"),
        (dict(z_unit="km"), 'z_unit: unknown value "km"'),
    ]:
        with pytest.raises(ValueError, match="^" + message):
            moravane.import_dem(VOLCANO, **options)
