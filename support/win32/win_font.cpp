#include "win_font.h"

namespace quorvel::win32 {

int SystemDpi() {
  WindowDC screen(nullptr);
  const int dpi = screen.get() ? ::GetDeviceCaps(screen.get(), LOGPIXELSY) : 0;
  return dpi > 0 ? dpi : 96;
}

UniqueFont CreatePointFont(int points, int dpi, const std::wstring& face, BYTE pitch_and_family) {
  // A negative height asks for the characters' height, as a point size means, not the cell's.
  return UniqueFont(::CreateFontW(-::MulDiv(points, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                                  FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                  DEFAULT_QUALITY, pitch_and_family, face.c_str()));
}

}  // namespace quorvel::win32
