# %% [markdown]
# # Terrain from an array, in a notebook
#
# A map made from a numpy array of heights, its picture, the same view lit from another side,
# and a short flight over it. Run it as a script (`python3 examples/notebook.py [FOLDER]`, which
# writes into FOLDER, build/notebook by default) or cell by cell in a notebook, where a map on
# its own in a cell shows as its picture.

# %%
import pathlib
import sys

import numpy

import moravane

out = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 and not sys.argv[1].startswith("-") else "build/notebook")
out.mkdir(parents=True, exist_ok=True)

# %% [markdown]
# ## Heights
# Two ridges and a valley with a lake, 513 x 513 points 20 m apart: any 2-D array of numbers
# will do (a GeoTIFF read with rasterio, an xarray DataArray's values).

# %%
y, x = numpy.mgrid[0:1:513j, 0:1:513j]
heights = (
    900 * numpy.exp(-((x - 0.3) ** 2 + (y - 0.4) ** 2) * 18)
    + 700 * numpy.exp(-((x - 0.72) ** 2 + (y - 0.6) ** 2) * 12)
    + 60 * numpy.sin(x * 31) * numpy.cos(y * 23)
    - 80
)
landscape = moravane.Map.from_array(heights, spacing=20.0)
print(landscape, *landscape.notes, sep="\n")

# %% [markdown]
# ## A picture
# The map starts with a view of all of it from the south-east, lit from the north-west.
# render() gives a height x width x 3 array of bytes.

# %%
picture = landscape.render((800, 600))
moravane.save_picture(picture, out / "landscape.png")
landscape  # a notebook shows the picture

# %% [markdown]
# ## The light from the west, low, heights twice as high, and snow on the tops
# View settings are the command line's options by name, checked as they are set.

# %%
landscape.view.update(light=(15, 270), scale=2.0, background="Sky blue")
landscape.terrain[landscape.heights[1:, 1:] > 700] = 7  # snow
evening = landscape.render((800, 600))
moravane.save_picture(evening, out / "landscape-evening.png")

# %% [markdown]
# ## A short flight
# A path through six vertices in map coordinates, flown 600 height steps above the ground;
# film() yields its pictures, or writes them into a folder as `moravane-cli run-script` does.

# %%
vertices = [(-1500, -2500), (0, -3000), (1500, -2500), (2500, 0), (1500, 2500), (-1500, 2500)]
frames = moravane.make_path(landscape, vertices, height=600, speed="Very Fast")
written = moravane.film(landscape, frames, out / "flight", prefix="fly", format="png", seed=1)
print(f"{len(written)} pictures of the flight in {out / 'flight'}")
first = next(iter(moravane.film(landscape, frames, last=0, seed=1)))
print("the first picture as an array:", first.shape, first.dtype)
