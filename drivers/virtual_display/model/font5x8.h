#pragma once

#include <array>
#include <cstdint>

namespace quorvel::virtual_display {

// Eight pixel rows, top first; bit 4 is the leftmost of the five pixels.
using Glyph = std::array<std::uint8_t, 8>;

// The font's glyph for a character code (printable ASCII and the Latin-1 letters), or null.
const Glyph* FontGlyph(unsigned char code);

}  // namespace quorvel::virtual_display
