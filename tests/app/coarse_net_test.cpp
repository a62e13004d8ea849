#include "app/coarse_net.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/hill_map.h"

namespace moravane {
namespace {

// Every second point of the 9 x 9 hill, and of a grid of 10 x 7 that a step of 3 does not
// divide: the coarse points lie where their fine points lie, as high, and each cell has the
// terrain of the fine cell at its top-left corner; the texts are the map's.
TEST(CoarseNet, KeepsEveryStepthPointWhereItIs) {
  struct TCase {
    int Cols, Rows, Step;
  } cases[] = {{9, 9, 2}, {10, 7, 3}, {5, 5, 8}};
  for (const TCase& c : cases) {
    testing::TMapRecipe recipe = testing::Hill();
    recipe.Cols = static_cast<std::int16_t>(c.Cols);
    recipe.Rows = static_cast<std::int16_t>(c.Rows);
    recipe.Terrain = [](int row, int col) { return static_cast<std::int16_t>((row * 7 + col) % 5); };
    const auto fine = testing::MakeNet(recipe);
    fine->Texts.push_back(std::make_unique<TEnhString>());
    fine->Texts.back()->Text = "Beinn";
    TNet coarse;
    ASSERT_TRUE(BuildCoarseNet(*fine, c.Step, coarse));
    const int cols = CoarseCount(c.Cols, c.Step), rows = CoarseCount(c.Rows, c.Step);
    ASSERT_EQ(coarse.Header.GridCols, cols);
    ASSERT_EQ(coarse.Header.GridRows, rows);
    ASSERT_EQ(coarse.PointCount(), cols * rows);
    ASSERT_EQ(coarse.CellCount(), (cols - 1) * (rows - 1));
    EXPECT_EQ(coarse.Header.CellSpacing, fine->Header.CellSpacing * c.Step);
    EXPECT_EQ(coarse.Header.VerticalScale.Value(), fine->Header.VerticalScale.Value());
    ASSERT_EQ(coarse.Texts.size(), fine->Texts.size());
    for (std::size_t i = 0; i < fine->Texts.size(); ++i) EXPECT_EQ(coarse.Texts[i]->Text, fine->Texts[i]->Text);
    for (int r = 0; r < rows; ++r)
      for (int k = 0; k < cols; ++k) {
        const TGridPoint p = coarse.PointAt(r * cols + k), f = fine->PointAt(r * c.Step * c.Cols + k * c.Step);
        EXPECT_LE(std::abs(p.X - f.X), 1) << r << ", " << k;
        EXPECT_LE(std::abs(p.Y - f.Y), 1) << r << ", " << k;
        EXPECT_EQ(p.Z, f.Z);
        if (r + 1 < rows && k + 1 < cols) {
          EXPECT_EQ(coarse.CellRecords()[static_cast<std::size_t>(r * (cols - 1) + k)].Terrain,
                    fine->CellRecords()[static_cast<std::size_t>(r * c.Step * (c.Cols - 1) + k * c.Step)].Terrain);
        }
      }
  }
}

}  // namespace
}  // namespace moravane
