#include "placement.h"

#include <algorithm>
#include <array>

namespace quorvel::virtual_display {

namespace {

bool Holds(const ScreenRect& room, ScreenSize size) {
  return room.width >= size.width && room.height >= size.height;
}

// How many pixels of a window of `wanted` size `room` shows.
long long Shown(const ScreenRect& room, ScreenSize wanted) {
  return static_cast<long long>(std::clamp(wanted.width, 0, room.width)) *
         std::clamp(wanted.height, 0, room.height);
}

}  // namespace

ScreenRect RoomBesideHost(const ScreenRect& available, const std::optional<ScreenRect>& host,
                          ScreenSize wanted, ScreenSize least) {
  if (!host) return available;
  const int right_from = std::max(available.left, host->Right() + kGapToHost);
  const int left_to = std::min(available.Right(), host->left - kGapToHost);
  const int below_from = std::max(available.top, host->Bottom() + kGapToHost);
  const std::array<ScreenRect, 3> strips = {
      ScreenRect{right_from, available.top, std::max(0, available.Right() - right_from),
                 available.height},
      ScreenRect{available.left, available.top, std::max(0, left_to - available.left),
                 available.height},
      ScreenRect{available.left, below_from, available.width,
                 std::max(0, available.Bottom() - below_from)},
  };
  for (const ScreenRect& strip : strips) {
    if (Holds(strip, wanted)) return strip;
  }
  const ScreenRect* best = nullptr;
  for (const ScreenRect& strip : strips) {
    if (Holds(strip, least) && (!best || Shown(strip, wanted) > Shown(*best, wanted))) {
      best = &strip;
    }
  }
  return best ? *best : available;
}

ScreenRect PlaceBesideHost(const ScreenRect& room, const std::optional<ScreenRect>& host,
                           ScreenSize size) {
  int left = room.left;
  int top = room.top;
  if (host) {
    if (host->Right() + kGapToHost + size.width <= room.Right()) {
      left = host->Right() + kGapToHost;
      top = host->top;
    } else if (host->left - kGapToHost - size.width >= room.left) {
      left = host->left - kGapToHost - size.width;
      top = host->top;
    } else {
      left = host->left;
      top = host->Bottom() + kGapToHost;
    }
  }
  left = std::clamp(left, room.left, std::max(room.left, room.Right() - size.width));
  top = std::clamp(top, room.top, std::max(room.top, room.Bottom() - size.height));
  return {left, top, size.width, size.height};
}

}  // namespace quorvel::virtual_display
