"""Moravane: shaded perspective pictures and fly-through films of landscape maps."""

from os import PathLike
from typing import Any, Iterator, Optional, Sequence, Tuple, Union

import numpy
import numpy.typing

__version__: str
NO_HEIGHT: int
"""The height that marks a point without one in Map.heights (-1)."""

_Path = Union[str, PathLike]
_RGB = numpy.ndarray  # height x width x 3, uint8
_Indexed = Tuple[numpy.ndarray, numpy.ndarray]  # height x width uint8 indexes, 256 x 3 uint8 colours
_Picture = Union[_RGB, _Indexed]

class MapError(Exception):
    """A map could not be read, written, imported or drawn."""

    reason: str
    """Why, without the file."""
    path: Optional[str]
    """The file it concerns, or None."""
    offset: Optional[int]
    """The byte of the file where the problem lies, or None."""

class RenderWarning(UserWarning):
    """Something a render went without: an overlay bitmap it could not read, a font drawn in another face."""

class View:
    """A map's view settings, named as moravane-cli render's options and checked on assignment (ValueError)."""

    scheme: Union[str, int]
    """"Wireframe", "GIS Framework", "Summer (16 Colours)", "Summer", "Winter (16 Colours)", "Winter",
    "Desert", "Polar", "Contour (stepped)", "Contour (gradual)", "Mono", "BMP Overlay", "Virtual Summer"
    (or the code 0..12); read as the name."""
    background: Union[str, int]
    """"Black", "White", "Fractal sky", "Sky blue" or "Mars pink" (or 140..144)."""
    grid: Union[str, int]
    """Grid colour: "Black", "Grey", "None" or "White" (or 0..3)."""
    camera: Tuple[float, float, float]
    """(x, y, z) in map units; a height below 0 is not set (a render proposes one)."""
    target: Tuple[float, float, float]
    """(x, y, z) in map units; a height below 0 is not set (a render proposes one)."""
    light: Tuple[int, int]
    """(altitude 0..90, azimuth 0..359) in whole degrees."""
    scale: float
    """Vertical scaling 0.2..5."""
    perspective: float
    """0.5..5."""
    magnification: int
    """10..50."""
    pan: Tuple[float, float]
    """(x, y), each -1..1, fractions of the picture's width and height."""
    clouds: int
    """Cloud density 0..255 of the fractal sky."""
    snow: int
    """Snow cover 0..100 of the winter schemes."""
    overlay_bitmap: str
    """The bitmap "BMP Overlay" drapes, at most 80 characters."""
    overlays: bool
    """Whether the overlay objects are draped."""
    text: bool
    """Whether the map's texts are written."""
    area_sampling: bool
    """Whether the overlay bitmap is sampled by area."""
    shadows: bool
    """Cast shadows."""
    sky_view: float
    """Sky-view shading 0..1 (0: off)."""
    colour_ramp: Union[str, PathLike, None]
    """A bundled ramp ("land", "land-sea", "grey") or a ramp file (GMT *.cpt, GDAL colour-relief); "" or None
    for none. Read as the map's companion names it."""
    def as_dict(self) -> dict[str, Any]: ...
    def update(self, **settings: Any) -> None: ...

class Map:
    """A landscape map: heights, terrain codes, overlay objects, place names and view settings."""

    @staticmethod
    def open(path: _Path) -> "Map": ...
    @staticmethod
    def from_array(
        heights: numpy.typing.ArrayLike,
        spacing: Union[float, Tuple[float, float]],
        *,
        terrain: Optional[numpy.typing.ArrayLike] = None,
        nodata: Optional[float] = None,
        z_unit: str = "m",
        sea_level: Union[float, str, None] = "auto",
        max_size: int = 8192,
    ) -> "Map": ...
    def save(self, path: _Path) -> None: ...
    @property
    def heights(self) -> numpy.ndarray:
        """Read-only rows x cols int16 view of the point heights; NO_HEIGHT where none."""
    @property
    def terrain(self) -> numpy.ndarray:
        """Writable (rows - 1) x (cols - 1) int16 view of the cells' terrain codes."""
    @property
    def shape(self) -> Tuple[int, int]: ...
    @property
    def path(self) -> Optional[str]: ...
    @property
    def notes(self) -> list[str]: ...
    @property
    def view(self) -> View: ...
    def render(
        self,
        size: Tuple[int, int] = (800, 600),
        *,
        threads: int = 0,
        seed: Optional[int] = None,
        display: str = "true-colour",
    ) -> _Picture: ...
    def _repr_png_(self) -> bytes: ...

class Film(Iterator[_Picture]):
    """The pictures of a film, one at a time."""

    def __iter__(self) -> "Film": ...
    def __next__(self) -> _Picture: ...
    def __len__(self) -> int: ...

def import_dem(
    path: _Path,
    output: Optional[_Path] = None,
    *,
    max_size: int = 1025,
    z_unit: Optional[str] = None,
    sea_level: Union[float, str, None] = "auto",
    terrain: Optional[_Path] = None,
    terrain_table: Optional[str] = None,
    overlay: Optional[_Path] = None,
) -> Map: ...
def make_path(
    map: Map,
    waypoints: Sequence[Tuple[float, float]],
    output: Optional[_Path] = None,
    *,
    pixels: bool = False,
    box: int = 321,
    speed: str = "Moderate",
    height: int = 100,
    min_height: int = 0,
    plan: Optional[_Path] = None,
) -> numpy.ndarray: ...
def film(
    map: Map,
    script: Union[_Path, numpy.typing.ArrayLike],
    out: Optional[_Path] = None,
    *,
    size: Tuple[int, int] = (275, 200),
    first: int = 0,
    last: Optional[int] = None,
    seed: Optional[int] = None,
    threads: int = 0,
    jobs: int = 0,
    prefix: str = "",
    format: str = "bmp",
    display: str = "true-colour",
) -> Union[Film, list[str]]: ...
def save_picture(picture: _Picture, path: _Path, *, palette: Optional[numpy.ndarray] = None) -> None: ...
