// Where the display's window goes: beside the host's window, wholly on the screen's available
// area, and never over the host's window, so that the controls that drive the display stay in
// reach and in sight. Every rectangle here is a window's frame as the window manager draws it
// (title bar and borders included); screen coordinates; right and bottom edges are exclusive.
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
  bool operator==(const ScreenSize&) const = default;
};

// Space between the host's window and the display's.
inline constexpr int kGapToHost = 12;

bool Overlap(const ScreenRect& a, const ScreenRect& b);
bool Contains(const ScreenRect& outer, const ScreenRect& inner);

// The part of `available` the window may take: the strips right of the host, left of it, below
// it and above it, the first of those that holds `wanted` whole; else the one that shows most of
// it among those that hold `least` (the window is cut to it and scrolls). All of `available`
// without a host, or when no strip holds `least` (a maximised host): only then may the window
// cover the host.
ScreenRect RoomBesideHost(const ScreenRect& available, const std::optional<ScreenRect>& host,
                          ScreenSize wanted, ScreenSize least);

// Where a window of `size` (no larger than `room`) goes within `room`: right of the host, else
// left of it, else below it, else above it, its top or left edge in line with the host's; moved
// as little as needed to lie wholly in `room` (over the host, low on it, when nothing beside it
// holds the window). The top left of `room` without a host.
ScreenRect PlaceBesideHost(const ScreenRect& room, const std::optional<ScreenRect>& host,
                           ScreenSize size);

// Where a window already shown at `current` goes at its new `size`: where it is (a person may
// have moved it) if it lies there wholly in `available` and off the host; else placed afresh in
// `room`, as PlaceBesideHost does.
ScreenRect KeepOrPlace(const ScreenRect& available, const ScreenRect& room,
                       const std::optional<ScreenRect>& host, const ScreenRect& current,
                       ScreenSize size);

}  // namespace quorvel::virtual_display
