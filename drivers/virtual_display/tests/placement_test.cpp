// Where the display's window goes beside the host's window, on the first Init and on each Init
// after it.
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
constexpr ScreenSize kLeast{240, 300};

ScreenSize CutTo(ScreenSize wanted, const ScreenRect& room) {
  return {std::min(wanted.width, room.width), std::min(wanted.height, room.height)};
}

struct PlacementCase {
  const char* name;
  std::optional<ScreenRect> host;
  ScreenSize wanted;
  ScreenRect room;    // expected
  ScreenRect placed;  // expected, for the wanted size cut to the room
};

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, BesideTheHostAndOnTheScreen) {
  const PlacementCase& c = GetParam();
  const ScreenRect room = RoomBesideHost(kScreen, c.host, c.wanted, kLeast);
  EXPECT_EQ(room, c.room);
  const ScreenRect placed = PlaceBesideHost(room, c.host, CutTo(c.wanted, room));
  EXPECT_EQ(placed, c.placed);
  EXPECT_TRUE(Contains(kScreen, placed));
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
        // The host near each edge of the screen: the side that has the room.
        PlacementCase{"LeftOfAHostAtTheRightEdge",
                      ScreenRect{800, 20, 480, 420},
                      {600, 400},
                      ScreenRect{0, 0, 788, 1024},
                      {188, 20, 600, 400}},
        PlacementCase{"RightOfAHostAtTheLeftEdge",
                      ScreenRect{0, 300, 400, 500},
                      {600, 400},
                      ScreenRect{412, 0, 868, 1024},
                      {412, 300, 600, 400}},
        PlacementCase{"BelowAWideHostAtTheTopEdge",
                      ScreenRect{0, 0, 1280, 300},
                      {600, 400},
                      ScreenRect{0, 312, 1280, 712},
                      {0, 312, 600, 400}},
        PlacementCase{"AboveAWideHostAtTheBottomEdge",
                      ScreenRect{0, 600, 1280, 424},
                      {600, 400},
                      ScreenRect{0, 0, 1280, 588},
                      {0, 188, 600, 400}},
        // Fits nowhere whole: the strip that shows the most of it, the window cut to it.
        PlacementCase{"HugeTakesTheLargestStrip", kHost, {5000, 7000}, kRightOf, kRightOf},
        PlacementCase{"HugeBelowAWideHost",
                      ScreenRect{0, 0, 1000, 300},
                      {5000, 7000},
                      ScreenRect{0, 312, 1280, 712},
                      {0, 312, 1280, 712}},
        // A host in the middle leaves no strip that holds the window whole: still not over it,
        // in the strip that shows the most (left: 288 x 700 of it), scrolled there.
        PlacementCase{"NoRoomWholeAnywhereScrollsBesideTheHost",
                      ScreenRect{300, 200, 700, 600},
                      {900, 700},
                      ScreenRect{0, 0, 288, 1024},
                      {0, 200, 288, 700}},
        // Moved up just enough to stay on the screen.
        PlacementCase{"LowHostKeepsItOnTheScreen",
                      ScreenRect{20, 800, 480, 200},
                      {400, 300},
                      kRightOf,
                      {512, 724, 400, 300}},
        // No strip beside it holds the least of a window (a maximised host): only then over the
        // host, as far below its top as the screen allows.
        PlacementCase{"MaximisedHost", kScreen, {400, 300}, kScreen, {0, 724, 400, 300}},
        PlacementCase{"HostLeavingOnlySlivers",
                      ScreenRect{100, 100, 1080, 824},
                      {400, 300},
                      kScreen,
                      {100, 724, 400, 300}}),
    [](const auto& test) { return std::string(test.param.name); });

// Init again while the window is shown, often with a larger display: where it is it stays if it
// still lies on the screen and off the host, else it goes beside the host afresh.
struct ReInitCase {
  const char* name;
  ScreenRect host;
  ScreenRect current;  // where the window is before this Init
  ScreenSize wanted;
  ScreenRect placed;  // expected
};

class ReInit : public ::testing::TestWithParam<ReInitCase> {};

TEST_P(ReInit, StaysWhereItIsOnlyOffTheHostAndOnTheScreen) {
  const ReInitCase& c = GetParam();
  const ScreenRect room = RoomBesideHost(kScreen, c.host, c.wanted, kLeast);
  const ScreenRect placed = KeepOrPlace(kScreen, room, c.host, c.current, CutTo(c.wanted, room));
  EXPECT_EQ(placed, c.placed);
  EXPECT_TRUE(Contains(kScreen, placed));
  EXPECT_FALSE(Overlap(placed, c.host));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReInit,
    ::testing::Values(
        ReInitCase{"GrowsInPlace", kHost, {512, 20, 400, 300}, {700, 600}, {512, 20, 700, 600}},
        // 16 x 2 at scale 3 right of the host, then 40 x 4 at scale 8: too wide for the right,
        // so below the host, scrolled across; never stretched back over the host.
        ReInitCase{"GrowsPastTheEdgeGoesBelow",
                   kHost,
                   {512, 20, 400, 300},
                   {1962, 565},
                   {0, 452, 1280, 565}},
        ReInitCase{"GrowsOverTheHostGoesBeside",
                   ScreenRect{600, 20, 480, 420},
                   {200, 20, 388, 300},
                   {500, 300},
                   {88, 20, 500, 300}},
        ReInitCase{"MovedOverTheHostByAPerson",
                   kHost,
                   {100, 100, 400, 300},
                   {400, 300},
                   {512, 20, 400, 300}},
        ReInitCase{"MovedElsewhereByAPersonStays",
                   kHost,
                   {40, 600, 400, 300},
                   {450, 320},
                   {40, 600, 450, 320}},
        ReInitCase{"ShrinksInPlace", kHost, {512, 20, 700, 600}, {400, 300}, {512, 20, 400, 300}}),
    [](const auto& test) { return std::string(test.param.name); });

// Every host position across the screen, each size: the window is on the screen, and off the
// host unless no strip beside it holds the least of a window.
TEST(PlacementSweep, NeverOverTheHostWhileAStripHoldsTheLeast) {
  const ScreenSize sizes[] = {{300, 200}, {700, 600}, {1962, 565}, {5000, 7000}};
  const ScreenSize hosts[] = {{480, 420}, {900, 700}, {1280, 300}};
  for (const ScreenSize host_size : hosts) {
    for (int left = -100; left <= kScreen.width; left += 60) {
      for (int top = 0; top <= kScreen.height - 30; top += 60) {
        const ScreenRect host{left, top, host_size.width, host_size.height};
        for (const ScreenSize wanted : sizes) {
          const ScreenRect room = RoomBesideHost(kScreen, host, wanted, kLeast);
          const ScreenRect placed = PlaceBesideHost(room, host, CutTo(wanted, room));
          SCOPED_TRACE(::testing::PrintToString(host) + " " + std::to_string(wanted.width) + "x" +
                       std::to_string(wanted.height));
          ASSERT_TRUE(Contains(kScreen, placed)) << ::testing::PrintToString(placed);
          if (room != kScreen) {
            ASSERT_FALSE(Overlap(placed, host)) << ::testing::PrintToString(placed);
            // A strip too small for the least of a window is taken only by one that fits whole.
            const ScreenSize least{std::min(wanted.width, kLeast.width),
                                   std::min(wanted.height, kLeast.height)};
            ASSERT_TRUE(room.width >= least.width && room.height >= least.height);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace quorvel::virtual_display
