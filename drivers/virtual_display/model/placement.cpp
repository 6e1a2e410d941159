/*
 * Provides rectangle tests and placement rules for putting the display's window beside the host's.
 * RoomBesideHost picks the strip of the screen the window may use; PlaceBesideHost positions a
 * window of a known size inside that strip. KeepOrPlace leaves an already shown window where it is
 * when that spot is still acceptable. The display window calls RoomBesideHost first to size
 * itself, then one of the other two with that room and its final frame size.
 */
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
  // Negative sizes are clamped to 0, and the product is formed in long long so large areas cannot
  // overflow int.
  return static_cast<long long>(std::clamp(wanted.width, 0, room.width)) *
         std::clamp(wanted.height, 0, room.height);
}

}  // namespace

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
  // Edges are exclusive, so rectangles that only touch do not overlap: a = {0, 0, 10, 10} and b =
  // {10, 0, 5, 5} fail 10 < 10.
  return a.left < b.Right() && b.left < a.Right() && a.top < b.Bottom() && b.top < a.Bottom();
}

bool Contains(const ScreenRect& outer, const ScreenRect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.Right() <= outer.Right() &&
         inner.Bottom() <= outer.Bottom();
}

ScreenRect RoomBesideHost(const ScreenRect& available, const std::optional<ScreenRect>& host,
                          ScreenSize wanted, ScreenSize least) {
  if (!host) return available;
  // Each bound keeps kGapToHost clear of the host and is clipped to available. For example, with
  // available 0..1920 and the host's right edge at 1000, the right strip starts at 1012 and is 908
  // wide; a host touching a side gives a zero-size strip through max(0, ...).
  const int right_from = std::max(available.left, host->Right() + kGapToHost);
  const int left_to = std::min(available.Right(), host->left - kGapToHost);
  const int below_from = std::max(available.top, host->Bottom() + kGapToHost);
  const int above_to = std::min(available.Bottom(), host->top - kGapToHost);
  const std::array<ScreenRect, 4> strips = {
      ScreenRect{right_from, available.top, std::max(0, available.Right() - right_from),
                 available.height},
      ScreenRect{available.left, available.top, std::max(0, left_to - available.left),
                 available.height},
      ScreenRect{available.left, below_from, available.width,
                 std::max(0, available.Bottom() - below_from)},
      ScreenRect{available.left, available.top, available.width,
                 std::max(0, above_to - available.top)},
  };
  for (const ScreenRect& strip : strips) {
    if (Holds(strip, wanted)) return strip;
  }
  // A strict > keeps the earlier strip on ties, so the order right, left, below, above also
  // settles equal coverage.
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
    // For example, a host right edge of 1000, a window width of 500 and a room right edge of 1920
    // give 1012 + 500 = 1512 ≤ 1920, so the window goes at x 1012, top-aligned with the host.
    if (host->Right() + kGapToHost + size.width <= room.Right()) {
      left = host->Right() + kGapToHost;
      top = host->top;
    } else if (host->left - kGapToHost - size.width >= room.left) {
      left = host->left - kGapToHost - size.width;
      top = host->top;
    } else if (host->Bottom() + kGapToHost + size.height <= room.Bottom()) {
      left = host->left;
      top = host->Bottom() + kGapToHost;
    } else if (host->top - kGapToHost - size.height >= room.top) {
      left = host->left;
      top = host->top - kGapToHost - size.height;
    } else {
      // Over the host (no room beside it): low, clear of its title bar as far as may be.
      left = host->left;
      top = host->Bottom() + kGapToHost;
    }
  }
  // The max keeps clamp's upper bound at or above its lower one when the window is wider or taller
  // than the room, which std::clamp requires; the window then sits at the room's left or top.
  left = std::clamp(left, room.left, std::max(room.left, room.Right() - size.width));
  top = std::clamp(top, room.top, std::max(room.top, room.Bottom() - size.height));
  return {left, top, size.width, size.height};
}

ScreenRect KeepOrPlace(const ScreenRect& available, const ScreenRect& room,
                       const std::optional<ScreenRect>& host, const ScreenRect& current,
                       ScreenSize size) {
  const ScreenRect kept{current.left, current.top, size.width, size.height};
  // The kept rectangle pairs the old position with the new size, so a window that grows into the
  // host or off the screen is placed afresh.
  if (Contains(available, kept) && !(host && Overlap(kept, *host))) return kept;
  return PlaceBesideHost(room, host, size);
}

}  // namespace quorvel::virtual_display
