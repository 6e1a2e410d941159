// Where the display's window goes: beside the host's window, wholly on the screen's available
// area, and off the host's window wherever the screen leaves room for that, so that the controls
// that drive the display stay in reach. Screen coordinates; a rectangle's right and bottom edges
// are exclusive.
#pragma once

#include <optional>

namespace quorvel::virtual_display {

struct ScreenRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  bool operator==(const ScreenRect&) const = default;
};

struct ScreenSize {
  int width = 0;
  int height = 0;
};

// Space between the host's window and the display's.
inline constexpr int kGapToHost = 12;

// The part of `available` the window may take: right of the host, else left of it, else below
// it, the first of those strips that holds `wanted` whole; else the one of them that shows most
// of it, among those that hold `least`; else all of `available` (the window may then cover the
// host). All of `available` without a host.
ScreenRect RoomBesideHost(const ScreenRect& available, const std::optional<ScreenRect>& host,
                          ScreenSize wanted, ScreenSize least);

// Where a window of `size` (no larger than `room`) goes within `room`: right of the host, else
// left of it, else below it, its top or left edge in line with the host's; moved as little as
// needed to lie wholly in `room`. The top left of `room` without a host.
ScreenRect PlaceBesideHost(const ScreenRect& room, const std::optional<ScreenRect>& host,
                           ScreenSize size);

}  // namespace quorvel::virtual_display
