// Lengths and fonts at the screen's resolution: both Win32 windows are designed at 96 pixels per
// inch and scaled from there.
#pragma once

#include <windows.h>

#include <string>

#include "win_handles.h"

namespace quorvel::win32 {

// The size of a window font, in points.
inline constexpr int kWindowFontPoints = 8;

// A length at 96 pixels per inch, at `dpi`.
inline int Scale(int value, int dpi) {
  return ::MulDiv(value, dpi, 96);
}

// The resolution windows are laid out for: the system's, as a DPI-aware program sees it; 96 when
// the screen does not say.
int SystemDpi();

// A regular font of `face`, `points` high at `dpi`.
UniqueFont CreatePointFont(int points, int dpi, const std::wstring& face,
                           BYTE pitch_and_family = DEFAULT_PITCH | FF_DONTCARE);

}  // namespace quorvel::win32
