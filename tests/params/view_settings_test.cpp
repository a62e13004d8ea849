/*
 * Checks the setters that put view parameters into a TMapHeader, from both sides. One test stores
 * good values in a single header and reads the fields back. The other runs a table of refused
 * values, each on a fresh header, and compares the start of the message and then the header's
 * bytes. The name given to a setter has no effect on what is stored; it is there to open the
 * message.
 */
#include "params/view_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "model/codes.h"

namespace moravane {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ViewSettings, StoreWhatIsInRange) {
  TMapHeader h{};
  ASSERT_TRUE(SetScheme(h, "scheme", "contour (GRADUAL)").Ok());
  EXPECT_EQ(h.ColourScheme, kSchemeContourGradual);
  // A scheme may be given as a number in text as well as by name.
  ASSERT_TRUE(SetScheme(h, "scheme", "12").Ok());
  EXPECT_EQ(h.ColourScheme, kSchemeVirtualSummer);
  ASSERT_TRUE(SetBackground(h, "background", "Sky blue").Ok());
  EXPECT_EQ(h.Background, kBackgroundSkyBlue);
  ASSERT_TRUE(SetGridColour(h, "grid", "None").Ok());
  EXPECT_EQ(h.GridColour, kGridNone);
  ASSERT_TRUE(SetCamera(h, "camera", {1.5, -2, -1}).Ok());
  EXPECT_EQ(h.CameraX, 1.5);
  EXPECT_EQ(h.CameraZ, -1);
  // 44.6 is rounded, not cut off: truncation would store 44. 359 is the highest azimuth taken, as
  // 360 is refused below.
  ASSERT_TRUE(SetLight(h, "light", 44.6, 359).Ok());
  EXPECT_EQ(h.LightAltitude, 45);
  EXPECT_EQ(h.LightAzimuth, 359);
  ASSERT_TRUE(SetPan(h, "pan", -1, 0.25).Ok());
  EXPECT_DOUBLE_EQ(h.PanY.ToDouble(), 0.25);
  ASSERT_TRUE(SetScale(h, "scale", 0.2).Ok());
  ASSERT_TRUE(SetMagnification(h, "magnification", 10).Ok());
  EXPECT_EQ(h.Magnification, 10);
  // 80 characters is the longest name that fits; the table below has 81 refused.
  ASSERT_TRUE(SetOverlayBitmap(h, "overlay", std::string(80, 'a')).Ok());
  EXPECT_EQ(h.OverlayBitmap.Length, 80);
}

TEST(ViewSettings, RefuseWithTheCallersNameAndLeaveTheHeader) {
  struct TCase {
    std::function<TResult<void>(TMapHeader&)> Set;
    const char* Message;
  } cases[] = {
      {[](TMapHeader& h) { return SetScheme(h, "scheme", "Autumn"); },
       "scheme: unknown value \"Autumn\"; use one of \"Wireframe\", \"GIS Framework\""},
      {[](TMapHeader& h) { return SetBackground(h, "--background", "145"); }, "--background: unknown value \"145\""},
      {[](TMapHeader& h) { return SetGridColour(h, "grid", "4"); }, "grid: unknown value \"4\""},
      {[](TMapHeader& h) { return SetCamera(h, "camera", {0, kNaN, 0}); }, "camera: nan is not a finite number"},
      {[](TMapHeader& h) { return SetTarget(h, "target", {0, 0, INFINITY}); }, "target: inf is not a finite number"},
      {[](TMapHeader& h) { return SetLight(h, "light", 91, 0); }, "light altitude: 91 is outside 0..90"},
      {[](TMapHeader& h) { return SetLight(h, "light", 45, 360); }, "light azimuth: 360 is outside 0..359"},
      {[](TMapHeader& h) { return SetPan(h, "pan", 0, -1.5); }, "pan y: -1.5 is outside -1..1"},
      {[](TMapHeader& h) { return SetScale(h, "--scale", 9); }, "--scale: 9 is outside 0.2..5"},
      {[](TMapHeader& h) { return SetPerspective(h, "perspective", kNaN); }, "perspective: nan is not a finite number"},
      {[](TMapHeader& h) { return SetMagnification(h, "magnification", 60); }, "magnification: 60 is outside 10..50"},
      {[](TMapHeader& h) { return SetClouds(h, "clouds", -1); }, "clouds: -1 is outside 0..255"},
      {[](TMapHeader& h) { return SetSnow(h, "snow", 101); }, "snow: 101 is outside 0..100"},
      {[](TMapHeader& h) { return SetOverlayBitmap(h, "overlay_bitmap", std::string(81, 'a')); },
       "overlay_bitmap: the name is longer than 80 characters"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    TMapHeader h{}, before{};
    TResult<void> set = c.Set(h);
    ASSERT_FALSE(set.Ok());
    // Finding the text at position 0 makes this a prefix test, so a message may go on, as the list
    // of schemes does.
    EXPECT_EQ(set.Error().Reason.rfind(c.Message, 0), 0u) << set.Error().Reason;
    // A setter of several values must check them all before it stores one: with a light of 45 and
    // 360, the good altitude must not be left behind.
    EXPECT_EQ(std::memcmp(&h, &before, sizeof h), 0);
  }
}

}  // namespace
}  // namespace moravane
