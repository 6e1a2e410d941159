// A toggle cell of the character grid: an owner-drawn push button that stays down when clicked
// and comes up when clicked again, and never takes the keyboard focus. It answers BM_GETCHECK and
// BM_SETCHECK with its state, as a check box does, so that anything reading the grid can.
#pragma once

#include <windows.h>

namespace quorvel::win32 {

// Turns an owner-drawn BUTTON into a toggle cell, initially up.
void MakeToggleCell(HWND button);

bool IsCellDown(HWND cell);
void SetCellDown(HWND cell, bool down);

// Paints a cell for its WM_DRAWITEM: the classic button face, pressed in and with a blue
// square when down.
void DrawCell(const DRAWITEMSTRUCT& item, int dpi);

}  // namespace quorvel::win32
