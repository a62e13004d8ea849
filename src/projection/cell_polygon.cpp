#include "projection/cell_polygon.h"

#include "util/numeric.h"

namespace moravane {

namespace {

// Emits the kept points, going round a corner of the clip rectangle where the outline passes
// from one border to the next.
int CloseAroundCorners(const TPoint16* kept, int m, const TClipRect& clip, TPoint16* out) {
  std::uint8_t codes[8];
  for (int i = 0; i < m; ++i) codes[i] = OutCode2D(kept[i].X, kept[i].Y, clip);
  int count = 0;
  for (int i = 0; i < m; ++i) {
    const std::uint8_t ci = codes[i], cj = codes[i + 1 < m ? i + 1 : 0];
    out[count++] = kept[i];
    if (ci != 0 && cj != 0 && ci != cj) {
      switch (ci | cj) {
        case 9: out[count++] = {clip.Left, clip.Top}; break;
        case 10: out[count++] = {clip.Right, clip.Top}; break;
        case 5: out[count++] = {clip.Left, clip.Bottom}; break;
        case 6: out[count++] = {clip.Right, clip.Bottom}; break;
        default: break;  // opposite borders, or a point in a corner region: nothing to add
      }
    }
  }
  return count;
}

// Keeps a point only when it differs from the last one kept, starting from last, so that the
// closed outline never repeats its start at its end.
int DropRepeats(const TPoint16* listed, int n, TPoint16 last, TPoint16* kept) {
  int m = 0;
  for (int i = 0; i < n; ++i) {
    if (listed[i] != last) {
      kept[m++] = listed[i];
      last = listed[i];
    }
  }
  return m;
}

}  // namespace

int BuildCellPolygon(const TProjectionFrame& frame, const TViewPoint* corners, const std::uint8_t codes[4],
                     const TCornerPixel pixels[4], TPoint16* out) {
  const TClipRect& clip = frame.Clip();
  TPoint16 kept[8];
  int m = 0;
  if ((codes[0] | codes[1] | codes[2] | codes[3]) == 0 && pixels[0].Placed && pixels[1].Placed &&
      pixels[2].Placed && pixels[3].Placed) {
    // Wholly inside: the clipped outline is 1, 2, 2, 3, 3, 4, 4, 1, which without its repeats
    // (the first point equals the last) is 2, 3, 4, 1.
    const TPoint16 ring[4] = {pixels[1].Pixel, pixels[2].Pixel, pixels[3].Pixel, pixels[0].Pixel};
    m = DropRepeats(ring, 4, pixels[0].Pixel, out);
    // Nearly always clear of the clip rectangle's border: then no corner is to be added.
    bool clear = true;
    for (int i = 0; i < m; ++i)
      clear = clear && out[i].X > clip.Left && out[i].X < clip.Right && out[i].Y > clip.Top && out[i].Y < clip.Bottom;
    if (clear) return m;
    for (int i = 0; i < m; ++i) kept[i] = out[i];
  } else if ((codes[0] & codes[1] & codes[2] & codes[3]) != 0) {
    return 0;  // all four corners beyond one side plane: every edge is rejected at once
  } else {
    // The clipped outline as pixels: for each edge that survives, its two (possibly moved)
    // endpoints, at most 8 points. A corner inside the pyramid is never moved, so its pixel is
    // the one given; a point at the camera has none and is left out.
    TPoint16 listed[8];
    int n = 0;
    auto listEnd = [&](int k, const TViewPoint& clipped) {
      if (codes[k] == 0) {
        if (pixels[k].Placed) listed[n++] = pixels[k].Pixel;
      } else if (frame.ScreenFromNormalised(clipped, listed[n])) {
        ++n;
      }
    };
    const bool inside = (codes[0] | codes[1] | codes[2] | codes[3]) == 0;
    for (int k = 0; k < 4; ++k) {
      const int j = (k + 1) & 3;
      if (!inside) {
        TViewPoint a = corners[k], b = corners[j];
        if (!ClipEdge3D(a, b)) continue;
        listEnd(k, a);
        listEnd(j, b);
      } else {
        listEnd(k, {});
        listEnd(j, {});
      }
    }
    if (n == 0) return 0;
    m = DropRepeats(listed, n, listed[n - 1], kept);
  }
  return CloseAroundCorners(kept, m, clip, out);
}

void ShiftByPan(TPoint16* vertices, int count, const TProjectionFrame& frame) {
  const std::int32_t ox = frame.PanX(), oy = frame.PanY();
  for (int i = 0; i < count; ++i) {
    vertices[i].X = static_cast<std::int16_t>(Clamp<std::int32_t>(vertices[i].X + ox, -32768, 32767));
    vertices[i].Y = static_cast<std::int16_t>(Clamp<std::int32_t>(vertices[i].Y + oy, -32768, 32767));
  }
}

}  // namespace moravane
