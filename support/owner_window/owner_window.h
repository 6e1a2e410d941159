// The program's window, told to the processes it starts: a driver bound in a host process of its
// own has no window of the program in its process to open beside, so the program names its main
// window in the environment it hands down. Toolkit-free: the program writes it, the virtual
// display's views read it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::owner_window {

// The X11 window id of the program's main window (its client window, not the window manager's
// frame), or its HWND on Windows. The program writes it in decimal; a reader takes decimal or
// 0x-hex, as a person would copy it from xwininfo or a debugger.
inline constexpr char kVariable[] = "QUORVEL_OWNER_WINDOW";

// The variable's value for `window`.
std::string Format(std::uint64_t window);

// The window a value names: none for an empty value, zero, a sign, spaces, anything after the
// number, or a number wider than 64 bits. The caller checks it fits its platform's handle.
std::optional<std::uint64_t> Parse(std::string_view value);

}  // namespace quorvel::owner_window
