#pragma once
// numpy arrays in and out: grids of heights and terrain codes taken from any 2-D array of numbers
// (any strides, read-only or not, in any byte order), and pictures given back as arrays of bytes.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/bitmap.h"
#include "model/worker_pool.h"

namespace moravane::python {

// A grid of samples as the map takes it: rows of Width values, top row first.
template <typename T>
struct TGrid {
  int Width = 0, Height = 0;
  std::vector<T> Values;
};

// Heights as floats, NaN for none: the array's own samples when they are floats already, else a
// copy.
struct THeightSamples {
  int Width = 0, Height = 0;
  std::span<const float> Values;  // rows of Width values, top row first
  std::vector<float> Copy;        // what Values shows when it is not the array's own
  pybind11::object Array;         // the array whose samples Values may show
};

// The heights of a 2-D array of integers or floats: NaN, and values equal to nodata, have no
// height. Raises TypeError for an array of anything but numbers and ValueError for one that is
// not 2-D or smaller than 2 x 2; name is the argument's name in the messages. A copy is made on
// the pool's threads with the GIL released; a C-ordered float32 array without nodata is shown as
// it is.
THeightSamples HeightSamples(const pybind11::handle& array, std::optional<double> nodata, TWorkerPool& pool,
                             const char* name);
// Terrain codes from a 2-D array of integers of rows x cols, each 0..23 or -1 (none given).
TGrid<int> TerrainCodes(const pybind11::handle& array, int rows, int cols, const char* name);

// A true-colour picture as a height x width x 3 array of red, green and blue bytes.
pybind11::array_t<std::uint8_t> RgbArray(int width, int height);
// Fills it on the pool's threads (none: on the caller's alone).
void FillRgb(const TBitmap& picture, pybind11::array_t<std::uint8_t>& rgb, TWorkerPool* pool = nullptr);
// An indexed picture as a height x width array of colour indexes, and its 256 colours as a
// 256 x 3 array.
void FillIndexed(const TBitmap& picture, pybind11::array_t<std::uint8_t>& indexes,
                 pybind11::array_t<std::uint8_t>& palette);

// The bitmap of a picture given as a height x width x 3 array of bytes (red, green, blue), or as a
// height x width array of colour indexes with a palette of at most 256 x 3 bytes.
TBitmap PictureOf(const pybind11::handle& picture, const pybind11::handle& palette);

}  // namespace moravane::python
