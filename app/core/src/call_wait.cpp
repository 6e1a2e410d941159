/*
 * Builds the texts shown while a driver call is slow to return, and `TCallWait` decides on each
 * `HostWaiting` report whether to keep waiting or end the host. `HostWaiting` restarts its timing
 * for a new call, shows the waiting text once `kShowWaitingAfter` has passed, and asks the view
 * whenever the waited time reaches `ask_at_`. `Finished` clears that state and tells the view the
 * wait is over. Without a view it answers `WaitOn` every time.
 */
#include "quorvel/app/call_wait.h"

#include "quorvel/call_text.h"

namespace quorvel::app {

namespace {

std::string ContractCall(const TDriverCall& call) {
  return "DISPLAYDLL_" + CallText(call);
}

}  // namespace

std::string WaitingText(const TDriverCall& call) {
  return "Waiting for " + ContractCall(call) + "\xE2\x80\xA6";  // "…"
}

std::string WaitedText(std::chrono::milliseconds waited) {
  const long long ms = waited.count() < 0 ? 0 : waited.count();
  if (ms < 1000) return std::to_string(ms) + " ms";
  // Rounds to the nearest tenth: 1234 ms gives 12 tenths, "1.2 s"; 1960 ms gives 20, "2 s" with no
  // ".0"; 999 ms stays "999 ms".
  const long long tenths = (ms + 50) / 100;
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
  return text + " s";
}

std::string NotReturnedText(const TDriverCall& call, std::chrono::milliseconds waited,
                            std::chrono::milliseconds limit) {
  return ContractCall(call) + " has not returned in " + WaitedText(waited) +
         ".\n\nEnd driver ends the process the driver runs in; the display then counts as "
         "closed. Wait asks again in " +
         WaitedText(limit) + ".";
}

TWaitAnswer TCallWait::HostWaiting(const TDriverCall& call, std::chrono::milliseconds waited) {
  std::string text = CallText(call);
  // Another call: its time starts again, as told.
  if (!waiting_ || waited < last_waited_ || text != call_) {
    if (shown_ && view_) view_->ShowWaiting(WaitingText(call));
    waiting_ = true;
    call_ = std::move(text);
    ask_at_ = limit_;
  }
  last_waited_ = waited;
  if (!view_) return TWaitAnswer::WaitOn;
  if (!shown_ && waited >= kShowWaitingAfter) {
    shown_ = true;
    view_->ShowWaiting(WaitingText(call));
  }
  view_->RepaintNow();
  if (waited < ask_at_) return TWaitAnswer::WaitOn;
  const auto asked = std::chrono::steady_clock::now();
  if (view_->AskEndDriver(NotReturnedText(call, waited, limit_))) return TWaitAnswer::EndHost;
  // The limit again, from the answer on: time spent reading the box is not the driver's grace.
  const auto answering = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - asked);
  // With a limit of 5000 ms, asked at 5000 and answered 3000 ms later, the next question comes at
  // 13000 ms waited.
  ask_at_ = waited + answering + limit_;
  return TWaitAnswer::WaitOn;
}

void TCallWait::Finished() {
  // Without a `HostWaiting` since the last end, there is nothing to undo and the view hears
  // nothing.
  if (!waiting_) return;
  waiting_ = false;
  shown_ = false;
  call_.clear();
  last_waited_ = {};
  if (view_) view_->WaitOver();
}

}  // namespace quorvel::app
