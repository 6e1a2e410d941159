// How the window tells that the host process which made its driver's calls ended: the box, the
// journal's note when no call was under way, and telling each end once.
#pragma once

#include <optional>
#include <string>

#include "quorvel/quorvel.h"

namespace quorvel::app {

// The box: "The driver ended during DISPLAYDLL_Write("Hello"): access violation (exception
// 0xC0000005)", or "The driver ended between calls: ..." when no call was under way (a crash in
// a thread of the driver), then, after a blank line, that the display must be opened again.
std::string HostEndBoxText(const THostEnd& end);

// The journal's note for an end with no call under way ("the driver ended between calls: ...");
// empty when a call was, whose own line the journal completes instead.
std::string HostEndNote(const THostEnd& end);

// Tells each end of the host once: the component keeps the last one until its next operation,
// and handlers that follow may not reach the driver at all. A new binding or Init may start a
// host that ends again, with the same words: Rearm before each.
class THostEndNotice {
 public:
  void Rearm() { told_ = false; }
  // `end` when it is news, or nothing.
  std::optional<THostEnd> Take(const std::optional<THostEnd>& end);

 private:
  bool told_ = false;
};

}  // namespace quorvel::app
