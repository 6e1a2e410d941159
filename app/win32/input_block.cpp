/*
 * Each block adds itself to a per-thread list when built, installs a WH_GETMESSAGE hook for the
 * thread, and leaves the list and unhooks when destroyed. When any message loop of the thread
 * removes a message, the hook asks every block in the list. If one finds key or mouse input for
 * its window or a descendant while its condition returns true, the message becomes WM_NULL before
 * it is dispatched. DropQueuedInput is separate: it empties the key and mouse messages already
 * waiting for a window.
 */
#include "input_block.h"

#include <algorithm>
#include <vector>

namespace quorvel::win32 {

namespace {

// The blocks of this thread: the hook procedure has no context of its own.
thread_local std::vector<const TInputBlock*> t_blocks;

bool IsInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

}  // namespace

TInputBlock::TInputBlock(HWND window, std::function<bool()> blocking)
    : window_(window),
      blocking_(std::move(blocking)),
      hook_(::SetWindowsHookExW(WH_GETMESSAGE, Hook, nullptr, ::GetCurrentThreadId())) {
  // The list is thread-local, so a block must be destroyed on the thread that built it, or its
  // entry would stay behind in that thread's list.
  t_blocks.push_back(this);
}

TInputBlock::~TInputBlock() {
  std::erase(t_blocks, this);
  if (hook_) ::UnhookWindowsHookEx(hook_);
}

bool TInputBlock::IsInputFor(HWND window, const MSG& message) {
  // Thread messages carry no window and are never blocked; a null window would also make IsChild
  // meaningless.
  if (!IsInput(message.message) || !message.hwnd) return false;
  // IsChild covers descendants at any depth, so controls inside a group box count as the window's
  // input too.
  return message.hwnd == window || ::IsChild(window, message.hwnd);
}

bool TInputBlock::Blocks(const MSG& message) const {
  // The condition is called only for input aimed at this block's window, and it runs again for
  // each such message, so its answer can change from one message to the next.
  return IsInputFor(window_, message) && blocking_();
}

LRESULT CALLBACK TInputBlock::Hook(int code, WPARAM wparam, LPARAM lparam) {
  // Only messages being removed are changed; a peek that leaves a message in the queue sees it as
  // it is, and it is rewritten when it is finally taken.
  if (code == HC_ACTION && wparam == PM_REMOVE) {
    auto& message = *reinterpret_cast<MSG*>(lparam);
    if (std::any_of(t_blocks.begin(), t_blocks.end(),
                    [&](const TInputBlock* block) { return block->Blocks(message); })) {
      // The message keeps its window and parameters, but WM_NULL does nothing when dispatched.
      message.message = WM_NULL;
    }
  }
  return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

void TInputBlock::DropQueuedInput(HWND window) {
  MSG message;
  // Keys and mouse messages are two ranges of message numbers, so each is emptied by its own loop
  // until PeekMessage finds none left.
  while (::PeekMessageW(&message, window, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
  }
  while (::PeekMessageW(&message, window, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
  }
}

}  // namespace quorvel::win32
