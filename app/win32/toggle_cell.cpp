#include "toggle_cell.h"

#include "win_font.h"
#include "win_handles.h"
#include "win_procedure.h"

namespace quorvel::win32 {

namespace {

constexpr wchar_t kCellDownProperty[] = L"Quorvel.Down";
constexpr COLORREF kDotColour = RGB(0, 38, 255);

LRESULT CALLBACK CellProc(HWND cell, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Toggled at once, and without the button's own handling, which would take the focus.
      SetCellDown(cell, !IsCellDown(cell));
      return 0;
    case WM_LBUTTONUP:
      return 0;
    case BM_GETCHECK:
      return IsCellDown(cell) ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
      SetCellDown(cell, wparam == BST_CHECKED);
      return 0;
    case WM_SETFOCUS:
      // Nothing gives a cell the focus on purpose; hand it back to where it came from.
      if (wparam) ::SetFocus(reinterpret_cast<HWND>(wparam));
      return 0;
    default:
      break;
  }
  if (message == WM_NCDESTROY) ::RemovePropW(cell, kCellDownProperty);
  return CallBaseProc(cell, message, wparam, lparam);
}

// The 50 % pattern of button highlight over button face that a pressed-down toggle shows.
UniqueBrush DitherBrush() {
  static const WORD kPattern[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  UniqueBitmap bitmap(::CreateBitmap(8, 8, 1, 1, kPattern));
  return UniqueBrush(::CreatePatternBrush(bitmap.get()));
}

}  // namespace

void MakeToggleCell(HWND button) {
  Subclass(button, CellProc);
}

bool IsCellDown(HWND cell) {
  return ::GetPropW(cell, kCellDownProperty) != nullptr;
}

void SetCellDown(HWND cell, bool down) {
  if (down == IsCellDown(cell)) return;
  if (down) {
    ::SetPropW(cell, kCellDownProperty, reinterpret_cast<HANDLE>(1));
  } else {
    ::RemovePropW(cell, kCellDownProperty);
  }
  ::InvalidateRect(cell, nullptr, FALSE);
}

void DrawCell(const DRAWITEMSTRUCT& item, int dpi) {
  const bool down = IsCellDown(item.hwndItem);
  HDC dc = item.hDC;
  RECT face = item.rcItem;
  ::DrawFrameControl(dc, &face, DFC_BUTTON,
                     DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (down ? DFCS_PUSHED : 0u));
  if (!down) return;

  UniqueBrush dither = DitherBrush();
  const COLORREF text = ::SetTextColor(dc, ::GetSysColor(COLOR_BTNFACE));
  const COLORREF back = ::SetBkColor(dc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  ::FillRect(dc, &face, dither.get());
  ::SetTextColor(dc, text);
  ::SetBkColor(dc, back);

  // The 16 x 16 picture sits centred, moved one pixel right and down when pressed; its blue
  // square leaves out the picture's leftmost column and bottom row.
  const int picture = Scale(16, dpi);
  const int width = item.rcItem.right - item.rcItem.left;
  const int height = item.rcItem.bottom - item.rcItem.top;
  const int one = Scale(1, dpi);
  const int left = item.rcItem.left + (width - picture + 1) / 2 + one;
  const int top = item.rcItem.top + (height - picture + 1) / 2 + one;
  RECT square{left + one, top, left + picture, top + picture - one};
  UniqueBrush blue(::CreateSolidBrush(kDotColour));
  ::FillRect(dc, &square, blue.get());
}

}  // namespace quorvel::win32
