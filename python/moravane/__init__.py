"""Moravane: shaded perspective pictures and fly-through films of landscape maps.

A map comes from a file (Map.open), from a numpy array of heights (Map.from_array) or from
an elevation model that GDAL reads (import_dem). Its view settings are map.view; map.render()
gives its picture as a numpy array, film() the pictures of a flight over it, and a notebook
shows a map as its picture.

    >>> import numpy, moravane
    >>> y, x = numpy.mgrid[-1:1:257j, -1:1:257j]
    >>> hill = moravane.Map.from_array(800 * numpy.exp(-3 * (x * x + y * y)), spacing=10.0)
    >>> hill.view.light = (30, 270)
    >>> picture = hill.render((640, 480))          # 480 x 640 x 3 uint8
    >>> moravane.save_picture(picture, "hill.png")
"""

from os import PathLike as _PathLike
from typing import Optional as _Optional, Union as _Union

from ._moravane import (
    NO_HEIGHT,
    Film,
    Map,
    MapError,
    RenderWarning,
    View,
    __version__,
    film,
    make_path,
    save_picture,
)

__all__ = [
    "Film",
    "Map",
    "MapError",
    "NO_HEIGHT",
    "RenderWarning",
    "View",
    "film",
    "import_dem",
    "make_path",
    "save_picture",
]


def import_dem(
    path: _Union[str, _PathLike],
    output: _Union[str, _PathLike, None] = None,
    *,
    max_size: int = 1025,
    z_unit: _Optional[str] = None,
    sea_level: _Union[float, str, None] = "auto",
    terrain: _Union[str, _PathLike, None] = None,
    terrain_table: _Optional[str] = None,
    overlay: _Union[str, _PathLike, None] = None,
) -> Map:
    """A map of an elevation model that GDAL reads (GeoTIFF, SRTM .hgt, ESRI ASCII grid, ...),
    made as `moravane-cli import` makes it, with the same options.

    output: also write the map file (and its overlay bitmap beside it) as the import does.
    max_size: points on the longer side at most (2..8192); a larger raster is averaged down.
    z_unit: "m" or "ft"; None takes the unit the raster names, else metres.
    sea_level: cells at or below it are water: a height, None for none, or "auto" (0 when
        the model has heights below 0).
    terrain, terrain_table: a land-cover raster of the same area and its classes as terrain
        codes (a file, or the table itself: "11=water, 41=forest, 23=town").
    overlay: an aerial image draped with the "BMP Overlay" scheme (needs output, since it
        is written beside the map).

    What the import did (resampling, the reference system) is in the map's notes. Raises
    MapError when the model cannot be read or made into a map.
    """
    from . import _dem  # GDAL is loaded only by an import

    data, notes, companion = _dem.import_dem(path, output, max_size, z_unit, sea_level, terrain, terrain_table, overlay)
    if data is None:
        return Map._from_import(output, notes)
    return Map._from_import(data, notes, companion)
