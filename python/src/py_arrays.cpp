/*
 * Converts between numpy arrays and the core's grids and bitmaps. Incoming arrays first pass
 * through checks of kind and shape; heights are then either shown in place or copied to floats on
 * a worker pool, while terrain codes and pictures are copied value by value. Outgoing pictures go
 * into arrays the caller has already made, through raw pointers, so that the filling can run
 * without the GIL. Errors are raised while the GIL is held, before the copying of heights starts.
 */
#include "py_arrays.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "gfx/colour.h"
#include "py_errors.h"

namespace moravane::python {
namespace py = pybind11;
namespace {

// The most samples an array may give a map (it is averaged down to at most 8192 points a side).
constexpr std::int64_t kMaxSamples = std::int64_t{1} << 31;
constexpr std::int64_t kRowsPerChunk = 16;

std::string Text(const py::handle& object) { return py::str(object).cast<std::string>(); }

[[noreturn]] void RaiseTypeError(const std::string& message) { throw py::type_error(message); }

// The object as a numpy array of numbers of kinds (a masked array's masked values as NaN).
py::array NumberArray(const py::handle& object, const char* name, const char* kinds) {
  py::module_ np = py::module_::import("numpy");
  py::object value = py::reinterpret_borrow<py::object>(object);
  // asarray would drop the mask and bring back the values under it, so they are replaced first.
  // The array becomes float64 because integers cannot hold NaN; a masked integer array given as
  // terrain codes is therefore refused below as not being integers.
  if (py::isinstance(value, np.attr("ma").attr("MaskedArray")))
    value = value.attr("astype")("float64").attr("filled")(std::numeric_limits<double>::quiet_NaN());
  py::array a = np.attr("asarray")(value);
  const char kind = a.dtype().kind();
  // kinds is a set of numpy kind letters, so booleans, complex numbers, strings and objects are
  // refused. Its first letter also picks the wording of the message, so "f" has to come first
  // where floats are allowed.
  if (std::string(kinds).find(kind) == std::string::npos)
    RaiseTypeError(std::string(name) + ": expected an array of " + (kinds[0] == 'f' ? "numbers" : "integers") +
                   ", got one of " + Text(a.dtype()));
  if (a.ndim() != 2)
    RaiseValueError(std::string(name) + ": expected a 2-D array, got one of shape " + Text(a.attr("shape")));
  return a;
}

// The sample's value as a height, NaN for none.
template <typename T>
struct TNodata {
  bool Set = false;
  T Value{};

  explicit TNodata(std::optional<double> nodata) {
    // A NaN nodata needs no comparison: NaN samples already come out of Height as NaN.
    if (!nodata || std::isnan(*nodata)) return;
    // An array holds no sample equal to a value its type cannot represent.
    const double v = *nodata;
    if constexpr (std::is_floating_point_v<T>) {
      // A finite value beyond the type's range must not reach the cast below: 1e300 for float
      // samples leaves Set false. One in range is rounded to the sample type, so a nodata of 0.1
      // matches a float sample stored from 0.1.
      Set = std::isinf(v) || std::fabs(v) <= static_cast<double>(std::numeric_limits<T>::max());
    } else {
      // The upper bound is max + 1, exclusive, because the largest 64-bit integer is not exact as
      // a double: it rounds up to 2^63, and a plain <= would let 2^63 through to an overflowing
      // cast. For int8 the test is v < 128, so 127 is taken, while 128 and 0.5 match no sample.
      Set = v == std::trunc(v) && v >= static_cast<double>(std::numeric_limits<T>::lowest()) &&
            v < static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
    }
    if (Set) Value = static_cast<T>(v);
  }
  float Height(T v) const {
    // Compared in the sample's own type, before the narrowing to float: with a nodata of 16777217
    // an int32 sample of 16777216 keeps its height, though both are the same float.
    if (Set && v == Value) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(v);
  }
};

// Copies the array into grid.Copy as floats. T must be the array's actual sample type in native
// byte order, and grid.Copy must already have Width x Height elements, since the threads write
// straight into it. Each row has its own stretch of the output, so the chunks need no locking.
template <typename T>
void ReadHeights(const py::array& a, std::optional<double> nodata, TWorkerPool& pool, THeightSamples& grid) {
  const char* base = static_cast<const char*>(a.data());
  const py::ssize_t rowStride = a.strides(0), colStride = a.strides(1);
  const TNodata<T> none(nodata);
  float* out = grid.Copy.data();
  const int width = grid.Width;
  // The array's address and strides were read above; the lambdas work on plain memory alone. The
  // caller's reference to the array keeps that memory alive meanwhile.
  py::gil_scoped_release release;
  pool.ForChunks(
      grid.Height, kRowsPerChunk,
      [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t r = from; r < to; ++r) {
          // Strides count bytes, not samples, and may be negative, as in a flipped array; hence
          // the char pointer and the signed arithmetic.
          const char* row = base + r * rowStride;
          float* line = out + r * width;
          for (int c = 0; c < width; ++c) {
            T v;
            std::memcpy(&v, row + c * colStride, sizeof v);  // strides need not keep samples aligned
            line[c] = none.Height(v);
          }
        }
      },
      [](std::int64_t) { return true; });
}

}  // namespace

THeightSamples HeightSamples(const py::handle& object, std::optional<double> nodata, TWorkerPool& pool,
                             const char* name) {
  py::array a = NumberArray(object, name, "fiu");
  const std::int64_t height = a.shape(0), width = a.shape(1);
  if (height < 2 || width < 2)
    RaiseValueError(std::string(name) + ": a map needs at least 2 x 2 points, got an array of " +
                    std::to_string(height) + " x " + std::to_string(width));
  // The limit itself is allowed: 65536 x 32768 is exactly 2^31 samples and passes.
  if (height * width > kMaxSamples)
    RaiseValueError(std::string(name) + ": " + std::to_string(height) + " x " + std::to_string(width) +
                    " samples are more than a map is made from");
  // Kinds and byte orders read directly; anything else (float16, long double, swapped bytes) as
  // float64.
  const py::dtype dtype = a.dtype();
  const bool native = dtype.attr("isnative").cast<bool>();
  const bool direct = native && (dtype.kind() != 'f' || dtype.itemsize() == 4 || dtype.itemsize() == 8);
  // The array is replaced but dtype still describes the original, so the kind and size are read
  // again from the array before the reader is chosen.
  if (!direct) a = a.attr("astype")("float64");
  THeightSamples grid;
  grid.Width = static_cast<int>(width);
  grid.Height = static_cast<int>(height);
  const std::size_t count = static_cast<std::size_t>(width * height);
  // The samples can be shown in place if they are aligned native float32 with no gaps: for a width
  // of 100 the strides must be 4 and 400. A nodata value rules this out, because its samples must
  // become NaN and the caller's array must not be changed.
  const bool shown = dtype.kind() == 'f' && dtype.itemsize() == 4 && direct && (!nodata || std::isnan(*nodata)) &&
                     a.strides(1) == 4 && a.strides(0) == 4 * width &&
                     reinterpret_cast<std::uintptr_t>(a.data()) % alignof(float) == 0;
  if (shown) {
    // This reference keeps the array's memory alive for as long as Values looks into it.
    grid.Array = a;
    grid.Values = {static_cast<const float*>(a.data()), count};
    return grid;
  }
  grid.Copy.resize(count);
  // The view is taken after the resize, which may move the storage. Moving the result keeps the
  // view valid, since a moved vector hands over its buffer; a copied THeightSamples would still
  // look into the original's Copy.
  grid.Values = grid.Copy;
  const char kind = a.dtype().kind();
  const py::ssize_t size = a.dtype().itemsize();
  // Floats are 4 or 8 bytes by now, the other sizes having become float64 above, so whatever is
  // not 4 is read as double.
  if (kind == 'f') size == 4 ? ReadHeights<float>(a, nodata, pool, grid) : ReadHeights<double>(a, nodata, pool, grid);
  else if (kind == 'i' && size == 1) ReadHeights<std::int8_t>(a, nodata, pool, grid);
  else if (kind == 'i' && size == 2) ReadHeights<std::int16_t>(a, nodata, pool, grid);
  else if (kind == 'i' && size == 4) ReadHeights<std::int32_t>(a, nodata, pool, grid);
  else if (kind == 'i') ReadHeights<std::int64_t>(a, nodata, pool, grid);
  else if (size == 1) ReadHeights<std::uint8_t>(a, nodata, pool, grid);
  else if (size == 2) ReadHeights<std::uint16_t>(a, nodata, pool, grid);
  else if (size == 4) ReadHeights<std::uint32_t>(a, nodata, pool, grid);
  else ReadHeights<std::uint64_t>(a, nodata, pool, grid);
  return grid;
}

TGrid<int> TerrainCodes(const py::handle& object, int rows, int cols, const char* name) {
  py::array a = NumberArray(object, name, "iu");
  if (a.shape(0) != rows || a.shape(1) != cols)
    RaiseValueError(std::string(name) + ": expected " + std::to_string(rows) + " x " + std::to_string(cols) +
                    " codes, one per cell (a row and a column fewer than the heights), got " +
                    std::to_string(a.shape(0)) + " x " + std::to_string(a.shape(1)));
  // One integer type for all inputs lets a single accessor read them; it follows the strides, so
  // slices and transposed arrays work too.
  a = a.attr("astype")("int64");
  const auto codes = a.unchecked<std::int64_t, 2>();
  TGrid<int> grid;
  grid.Width = cols;
  grid.Height = rows;
  grid.Values.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const std::int64_t code = codes(r, c);
      if (code < -1 || code > 23)
        RaiseValueError(std::string(name) + ": code " + std::to_string(code) + " in row " + std::to_string(r) +
                        ", column " + std::to_string(c) + "; the codes are 0..23, or -1 for none");
      grid.Values.push_back(static_cast<int>(code));
    }
  return grid;
}

py::array_t<std::uint8_t> RgbArray(int width, int height) { return py::array_t<std::uint8_t>({height, width, 3}); }

// The array must be packed and of the picture's size, as RgbArray makes it: rows are placed by y *
// width * 3 without looking at strides. The filling makes no Python calls, so it may run with the
// GIL released, and threads write separate rows.
void FillRgb(const TBitmap& picture, py::array_t<std::uint8_t>& rgb, TWorkerPool* pool) {
  std::uint8_t* const out = rgb.mutable_data();
  const int width = picture.Width();
  auto fill = [&](std::int64_t from, std::int64_t to) {
    for (std::int64_t y = from; y < to; ++y) {
      const std::uint32_t* row = picture.Row32(static_cast<int>(y));
      std::uint8_t* line = out + y * width * 3;
      for (int x = 0; x < width; ++x, line += 3) {
        const TColour c = ColourOfBgrx(row[x]);
        line[0] = RedOf(c), line[1] = GreenOf(c), line[2] = BlueOf(c);
      }
    }
  };
  if (pool) pool->ForChunks(picture.Height(), kRowsPerChunk, fill, [](std::int64_t) { return true; });
  else fill(0, picture.Height());
}

// The caller makes both arrays: indexes of height x width and a palette of 256 x 3, both packed.
// All 256 colours are written, whether the picture uses them or not.
void FillIndexed(const TBitmap& picture, py::array_t<std::uint8_t>& indexes, py::array_t<std::uint8_t>& palette) {
  std::uint8_t* out = indexes.mutable_data();
  for (int y = 0; y < picture.Height(); ++y, out += picture.Width())
    std::memcpy(out, picture.Row8(y), static_cast<std::size_t>(picture.Width()));
  std::uint8_t* colours = palette.mutable_data();
  for (int i = 0; i < 256; ++i, colours += 3) {
    const TColour c = picture.ColourTable().Entry(i);
    colours[0] = RedOf(c), colours[1] = GreenOf(c), colours[2] = BlueOf(c);
  }
}

// Copies the pixels into a new bitmap, so the result does not depend on the arrays afterwards. The
// number of dimensions decides the format: two mean colour indexes and need a palette, three mean
// red, green and blue and refuse one.
TBitmap PictureOf(const py::handle& object, const py::handle& paletteObject) {
  py::module_ np = py::module_::import("numpy");
  py::array a = np.attr("asarray")(object);
  if (a.dtype().kind() != 'u' || a.dtype().itemsize() != 1)
    RaiseTypeError("picture: expected an array of bytes (uint8), got one of " + Text(a.dtype()));
  const bool indexed = a.ndim() == 2;
  if (!indexed && (a.ndim() != 3 || a.shape(2) != 3))
    RaiseValueError("picture: expected height x width x 3 bytes of red, green and blue, or height x width colour "
                    "indexes with a palette; got an array of shape " + Text(a.attr("shape")));
  if (indexed && paletteObject.is_none()) RaiseValueError("picture: colour indexes need a palette");
  if (!indexed && !paletteObject.is_none()) RaiseValueError("palette: a picture of red, green and blue takes none");
  const std::int64_t height = a.shape(0), width = a.shape(1);
  // The sides are tested before their product, and all of it before the bitmap is made, so the
  // casts to int below cannot lose anything.
  if (width < 1 || height < 1 || width > TBitmap::kMaxSide || height > TBitmap::kMaxSide ||
      width * height > TBitmap::kMaxPixels)
    RaiseValueError("picture: " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels; a picture has 1 to " + std::to_string(TBitmap::kMaxPixels) + " pixels");
  TBitmap bitmap(static_cast<int>(width), static_cast<int>(height),
                 indexed ? TPixelFormat::Indexed8 : TPixelFormat::TrueColour);
  if (indexed) {
    py::array p = np.attr("asarray")(paletteObject);
    if (p.dtype().kind() != 'u' || p.dtype().itemsize() != 1 || p.ndim() != 2 || p.shape(1) != 3 ||
        p.shape(0) < 1 || p.shape(0) > 256)
      RaiseValueError("palette: expected 1 to 256 colours of red, green and blue bytes (n x 3 uint8), got " +
                      Text(p.dtype()) + " of shape " + Text(p.attr("shape")));
    const auto colours = p.unchecked<std::uint8_t, 2>();
    TLogPalette entries;
    // A palette of n colours sets entries 0 to n - 1; the rest keep what TLogPalette starts with.
    for (py::ssize_t i = 0; i < colours.shape(0); ++i)
      entries.Entries[i] = {colours(i, 0), colours(i, 1), colours(i, 2), 0};
    bitmap.SetColourTable(entries);
    const auto pixels = a.unchecked<std::uint8_t, 2>();
    for (int y = 0; y < height; ++y) {
      std::uint8_t* row = bitmap.Row8(y);
      for (int x = 0; x < width; ++x) row[x] = pixels(y, x);
    }
  } else {
    const auto pixels = a.unchecked<std::uint8_t, 3>();
    for (int y = 0; y < height; ++y) {
      std::uint32_t* row = bitmap.Row32(y);
      for (int x = 0; x < width; ++x) row[x] = BgrxOf(Rgb(pixels(y, x, 0), pixels(y, x, 1), pixels(y, x, 2)));
    }
  }
  return bitmap;
}

}  // namespace moravane::python
