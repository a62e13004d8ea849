#include "projection/clipping.h"

#include <gtest/gtest.h>

namespace moravane {
namespace {

TEST(OutCode3D, SidesOfThePyramid) {
  struct TCase {
    TViewPoint P;
    std::uint8_t Code;
  } cases[] = {
      {{0, 0, -1}, 0},
      {{1, -1, -1}, 0},  // on two side planes: inside
      {{1.01, 0, -1}, kOutRight},
      {{-1.01, 0, -1}, kOutLeft},
      {{0, 1.01, -1}, kOutTop},
      {{0, -1.01, -1}, kOutBottom},
      {{2, 2, -1}, kOutRight | kOutTop},
      {{0, 0, 0}, 0},  // the apex itself
      {{0, 0, 0.5}, kOutRight | kOutTop | kOutBehind},  // x > -z and y > -z behind the camera
      {{-1, -1, 0.5}, kOutLeft | kOutBottom | kOutBehind},
  };
  for (const auto& c : cases) EXPECT_EQ(OutCode3D(c.P), c.Code) << c.P.X << ", " << c.P.Y << ", " << c.P.Z;
}

TEST(ClipEdge3D, AcceptsRejectsAndMovesOnlyOutsideEnds) {
  // Wholly inside: accepted untouched.
  TViewPoint a{0.1, 0.2, -1}, b{-0.3, 0.1, -2};
  EXPECT_TRUE(ClipEdge3D(a, b));
  EXPECT_EQ(a, (TViewPoint{0.1, 0.2, -1}));
  EXPECT_EQ(b, (TViewPoint{-0.3, 0.1, -2}));

  // Both beyond the right plane: rejected.
  a = {3, 0, -1};
  b = {5, 0, -2};
  EXPECT_FALSE(ClipEdge3D(a, b));

  // Crossing the right plane: the outside end moves onto it, the inside end stays.
  a = {0, 0, -1};
  b = {3, 0, -1};
  EXPECT_TRUE(ClipEdge3D(a, b));
  EXPECT_EQ(a, (TViewPoint{0, 0, -1}));
  EXPECT_DOUBLE_EQ(b.X, 1);
  EXPECT_DOUBLE_EQ(b.Z, -1);

  // From in front of the camera to behind it: cut at the camera plane, then at the side planes
  // that the cut point lies beyond.
  a = {0, 0, -2};
  b = {0, 0, 2};
  EXPECT_TRUE(ClipEdge3D(a, b));
  EXPECT_EQ(a, (TViewPoint{0, 0, -2}));
  EXPECT_EQ(OutCode3D(b), 0);
  EXPECT_LE(b.Z, 0);

  // Wholly behind: rejected.
  a = {0, 0, 1};
  b = {0.5, 0.5, 2};
  EXPECT_FALSE(ClipEdge3D(a, b));
}

TEST(ClipEdge3D, AnEdgeUndecidedAfterSevenPassesIsRejected) {
  // An edge past the apex, along the pyramid's corner lines: every cut lands just outside another
  // plane, and after 7 passes the ends are still outside without sharing a side.
  TViewPoint a{-0x1.07c494d72a7c8p+2, 0x1.07c4f9a8f8807p+2, -0x1.07c4cf4e5c1e4p+2};
  TViewPoint b{-0x1.dfdfbce6a8d2cp+1, -0x1.dfe0581d5c1fep+1, 0x1.dfdff8707f82bp+1};
  EXPECT_FALSE(ClipEdge3D(a, b));
  const std::uint8_t ca = OutCode3D(a), cb = OutCode3D(b);
  EXPECT_EQ(ca & cb, 0) << "not a plain rejection";
  EXPECT_NE(ca | cb, 0) << "not an acceptance either";
}

TEST(OutCode2D, BorderPointsCountAsOutside) {
  const TClipRect clip{0, 0, 799, 599};
  struct TCase {
    int X, Y;
    std::uint8_t Code;
  } cases[] = {
      {400, 300, 0}, {0, 300, 1},   {-5, 300, 1},  {799, 300, 2}, {900, 300, 2},
      {400, 0, 8},   {400, 599, 4}, {0, 0, 9},     {799, 0, 10},  {0, 599, 5},
      {799, 599, 6}, {1, 1, 0},     {798, 598, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(OutCode2D(c.X, c.Y, clip), c.Code) << c.X << ", " << c.Y;
}

}  // namespace
}  // namespace moravane
