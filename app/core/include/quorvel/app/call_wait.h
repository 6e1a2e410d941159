// The window's side of a driver call that is slow to come back from the host process: it keeps
// the window painted, shows what it waits for, and past the call timeout asks whether to end the
// driver or wait on. Toolkit-free; a front end supplies an IWaitView.
#pragma once

#include <chrono>
#include <string>

#include "quorvel/app/command_line.h"
#include "quorvel/quorvel.h"

namespace quorvel::app {

// What a front end does while a driver call is out in the host. Texts are UTF-8.
class IWaitView {
 public:
  virtual ~IWaitView() = default;
  // Shows, in the window's caption or status, that the window waits: `text`.
  virtual void ShowWaiting(const std::string& text) = 0;
  // Paints what needs painting and serves the system's other messages, and takes no input:
  // input that comes meanwhile is dropped, never run once the call is back.
  virtual void RepaintNow() = 0;
  // A box with `text` and the buttons "End driver" and "Wait": true for "End driver".
  virtual bool AskEndDriver(const std::string& text) = 0;
  // The call is back: the window no longer shows that it waits, and input that came during the
  // wait is dropped.
  virtual void WaitOver() = 0;
};

// The waiting shows only once a call has taken this long: most calls are back long before.
inline constexpr std::chrono::milliseconds kShowWaitingAfter{250};

// "Waiting for DISPLAYDLL_Init(16, 2, "")…"
std::string WaitingText(const TDriverCall& call);
// "DISPLAYDLL_Init(16, 2, "") has not returned in 5 s.", then what each button does.
std::string NotReturnedText(const TDriverCall& call, std::chrono::milliseconds waited,
                            std::chrono::milliseconds limit);
// A time as the box says it: "250 ms" below a second, else seconds to a tenth ("5 s", "1.5 s").
std::string WaitedText(std::chrono::milliseconds waited);

class TCallWait final : public THostWait {
 public:
  // Not owned; null: the wait shows nothing and never asks.
  void SetView(IWaitView* view) { view_ = view; }
  void SetLimit(std::chrono::milliseconds limit) { limit_ = limit; }
  std::chrono::milliseconds Limit() const { return limit_; }

  // Told by the component, again and again while a call is out. Each call gets the full limit;
  // waiting on gives it the limit again from the answer on.
  TWaitAnswer HostWaiting(const TDriverCall& call, std::chrono::milliseconds waited) override;
  // The handler's driver work is over: the window stops showing that it waits.
  void Finished();

 private:
  IWaitView* view_ = nullptr;
  std::chrono::milliseconds limit_ = kDefaultCallTimeout;
  // The call waited on: its text, how long it had waited when last told, when to ask.
  bool waiting_ = false;
  std::string call_;
  std::chrono::milliseconds last_waited_{};
  std::chrono::milliseconds ask_at_{};
  bool shown_ = false;
};

}  // namespace quorvel::app
