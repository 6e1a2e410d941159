// Which of Qt's platforms an application the driver makes itself can start on here. Qt ends the
// process when its platform cannot start (no X server behind DISPLAY, no Wayland compositor), and
// that process is the host's: the driver asks the display server first.
#pragma once

#include <string>

namespace quorvel::virtual_display {

// The first platform of QT_QPA_PLATFORM (";"-separated, as Qt reads it), or else of "xcb" and
// "wayland", whose display server answers; a platform without a server (offscreen, minimal,
// framebuffers) counts as answering. Empty when none does.
std::string WindowPlatform();

}  // namespace quorvel::virtual_display
