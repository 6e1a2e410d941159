// The window the virtual display shows itself in: one implementation per platform
// (qt/display_window.cpp, win32/display_window.cpp).
#pragma once

#include <memory>

#include "model/virtual_display.h"

namespace quorvel::virtual_display {

// A view of `display`, which outlives it. Creating it shows nothing yet.
std::unique_ptr<DisplayView> CreateDisplayView(VirtualDisplay& display);

}  // namespace quorvel::virtual_display
