// The bounds of a polygon's vertices and whether they meet a rectangle of pixels.
#include "gfx/geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace moravane {
namespace {

TEST(VertexBounds, OfAnyNumberOfVertices) {
  struct TCase {
    std::vector<TPoint16> Vertices;
    TVertexBounds Bounds;
  };
  const TCase cases[] = {
      {{{5, -3}}, {5, -3, 5, -3}},
      {{{5, -3}, {-2, 7}}, {-2, -3, 5, 7}},
      {{{0, 0}, {4, 1}, {2, -6}}, {0, -6, 4, 1}},
      {{{1, 1}, {9, 2}, {8, 8}, {-1, 7}}, {-1, 1, 9, 8}},
      {{{1, 1}, {9, 2}, {8, 8}, {-1, 7}, {3, 12}, {-32768, 32767}}, {-32768, 1, 9, 32767}},
  };
  for (const TCase& c : cases) {
    const TVertexBounds b = BoundsOf(c.Vertices.data(), static_cast<int>(c.Vertices.size()));
    EXPECT_EQ(b.MinX, c.Bounds.MinX) << c.Vertices.size() << " vertices";
    EXPECT_EQ(b.MinY, c.Bounds.MinY) << c.Vertices.size() << " vertices";
    EXPECT_EQ(b.MaxX, c.Bounds.MaxX) << c.Vertices.size() << " vertices";
    EXPECT_EQ(b.MaxY, c.Bounds.MaxY) << c.Vertices.size() << " vertices";
  }
}

TEST(VertexBounds, MeetTheRectangleOnItsEdgePixels) {
  // A 10 x 8 picture: columns 0..9, rows 0..7. Bounds that end on its first or last row or
  // column meet it (their outline is drawn there); one step further out they do not, unless the
  // margin reaches back in.
  const TRect picture{0, 0, 10, 8};
  struct TCase {
    TVertexBounds Bounds;
    int Margin;
    bool Meets;
  };
  const TCase cases[] = {
      {{2, 2, 5, 5}, 0, true},
      {{2, -5, 5, 0}, 0, true},   // the lowest vertex on row 0
      {{2, -5, 5, -1}, 0, false},
      {{2, 7, 5, 12}, 0, true},   // the highest vertex on the last row
      {{2, 8, 5, 12}, 0, false},
      {{-4, 2, 0, 5}, 0, true},   // the rightmost vertex on column 0
      {{-4, 2, -1, 5}, 0, false},
      {{9, 2, 14, 5}, 0, true},   // the leftmost vertex on the last column
      {{10, 2, 14, 5}, 0, false},
      {{2, -5, 5, -2}, 2, true},  // a wide outline reaches in
      {{2, -5, 5, -3}, 2, false},
      {{12, 2, 14, 5}, 2, false},
      {{11, 2, 14, 5}, 2, true},
      {{-9, -9, 20, 20}, 0, true},  // all round the picture
  };
  for (const TCase& c : cases)
    EXPECT_EQ(c.Bounds.Meets(picture, c.Margin), c.Meets)
        << c.Bounds.MinX << ".." << c.Bounds.MaxX << " x " << c.Bounds.MinY << ".." << c.Bounds.MaxY << ", margin "
        << c.Margin;
}

}  // namespace
}  // namespace moravane
