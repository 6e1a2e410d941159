// Drops a person's input to one window and its controls while a condition holds, in every message
// loop of the thread, also one a driver runs inside its call (its own message box): a hook sees
// each message as a loop takes it and turns such input into WM_NULL. The driver's own windows,
// and boxes, keep their input; painting and other messages go on.
#pragma once

#include <windows.h>

#include <functional>

namespace quorvel::win32 {

class TInputBlock {
 public:
  TInputBlock(HWND window, std::function<bool()> blocking);
  ~TInputBlock();
  TInputBlock(const TInputBlock&) = delete;
  TInputBlock& operator=(const TInputBlock&) = delete;

  // Removes the input for the window that waits in the thread's queue, now.
  static void DropQueuedInput(HWND window);
  // `message` is a person's input (a key or a mouse message) for `window` or one of its controls.
  static bool IsInputFor(HWND window, const MSG& message);

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wparam, LPARAM lparam);
  bool Blocks(const MSG& message) const;

  HWND window_;
  std::function<bool()> blocking_;
  HHOOK hook_;
};

}  // namespace quorvel::win32
