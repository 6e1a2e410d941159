// Where the display's window goes beside the host's window.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>

#include "model/placement.h"

namespace quorvel::virtual_display {

void PrintTo(const ScreenRect& rect, std::ostream* out) {
  *out << "{" << rect.left << ", " << rect.top << ", " << rect.width << " x " << rect.height << "}";
}

namespace {

constexpr ScreenRect kScreen{0, 0, 1280, 1024};
constexpr ScreenSize kLeast{480, 420};

struct PlacementCase {
  const char* name;
  std::optional<ScreenRect> host;
  ScreenSize wanted;
  ScreenRect room;    // expected
  ScreenRect placed;  // expected, for the wanted size cut to the room
};

class Placement : public ::testing::TestWithParam<PlacementCase> {};

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.left < b.Right() && b.left < a.Right() && a.top < b.Bottom() && b.top < a.Bottom();
}

TEST_P(Placement, BesideTheHostAndOnTheScreen) {
  const PlacementCase& c = GetParam();
  const ScreenRect room = RoomBesideHost(kScreen, c.host, c.wanted, kLeast);
  EXPECT_EQ(room, c.room);
  const ScreenSize size{std::min(c.wanted.width, room.width),
                        std::min(c.wanted.height, room.height)};
  const ScreenRect placed = PlaceBesideHost(room, c.host, size);
  EXPECT_EQ(placed, c.placed);
  // Wholly on the screen, and off the host wherever there was a room beside it.
  EXPECT_GE(placed.left, kScreen.left);
  EXPECT_GE(placed.top, kScreen.top);
  EXPECT_LE(placed.Right(), kScreen.Right());
  EXPECT_LE(placed.Bottom(), kScreen.Bottom());
  if (c.host && room != kScreen) {
    EXPECT_FALSE(Overlap(placed, *c.host));
  }
}

constexpr ScreenRect kHost{20, 20, 480, 420};
constexpr ScreenRect kRightOf{512, 0, 768, 1024};
constexpr ScreenRect kBelow{0, 452, 1280, 572};

INSTANTIATE_TEST_SUITE_P(
    Cases, Placement,
    ::testing::Values(
        PlacementCase{"NoHostTopLeft", std::nullopt, {400, 300}, kScreen, {0, 0, 400, 300}},
        PlacementCase{"RightOfTheHost", kHost, {400, 300}, kRightOf, {512, 20, 400, 300}},
        // Too wide for the right: below, in line with the host's left edge.
        PlacementCase{"BelowWhenTooWide", kHost, {900, 500}, kBelow, {20, 452, 900, 500}},
        PlacementCase{"LeftWhenAtTheRightEdge",
                      ScreenRect{800, 20, 480, 420},
                      {600, 400},
                      ScreenRect{0, 0, 788, 1024},
                      {188, 20, 600, 400}},
        // Fits nowhere whole: the strip that shows the most of it, the window cut to it.
        PlacementCase{"HugeTakesTheLargestStrip", kHost, {5000, 7000}, kRightOf, kRightOf},
        PlacementCase{"HugeBelowAWideHost",
                      ScreenRect{0, 0, 1000, 300},
                      {5000, 7000},
                      ScreenRect{0, 312, 1280, 712},
                      {0, 312, 1280, 712}},
        // Moved up just enough to stay on the screen.
        PlacementCase{"LowHostKeepsItOnTheScreen",
                      ScreenRect{20, 800, 480, 200},
                      {400, 300},
                      kRightOf,
                      {512, 724, 400, 300}},
        // No strip beside it holds the least of a window: over the host, as far below its top as
        // the screen allows.
        PlacementCase{"HostFillsTheScreen", kScreen, {400, 300}, kScreen, {0, 724, 400, 300}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace quorvel::virtual_display
