// The parent's end of a driver host (TQuorvel::SetHostProgram): the host process, owned and never
// outliving this one, its private folder for the libraries' copies, and the frames sent and
// received (host_protocol.h), with the calls sent and not yet answered kept in order, so that a
// host that ends is told against the call it was in.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host_protocol.h"

namespace quorvel::child {
class ChildProcess;
}

namespace quorvel::detail {

class THostLink {
 public:
  THostLink();
  ~THostLink();  // ends the host and removes its folder
  THostLink(const THostLink&) = delete;
  THostLink& operator=(const THostLink&) = delete;

  // Starts `program` with a private folder of its own; false, with the reason, when it cannot.
  bool Start(const std::string& program, std::string& error);
  // The host was started and has not been found gone.
  bool Alive() const { return alive_; }

  // Sends a request and returns its number; 0 when the host has gone (Alive is false then), or
  // when `waiting`, asked every slice the host leaves the channel full (busy in a call), with
  // how long it has waited, answers false. A call is kept until its Done comes.
  std::uint32_t Send(host::Kind kind, DISPLAYDLL_Slot slot, const std::string& payload,
                     const std::function<bool(std::chrono::milliseconds)>& waiting);
  // The payload a call needs, reused between calls.
  host::TWriter& Scratch() {
    scratch_.Bytes.clear();
    return scratch_;
  }

  enum class Got { Frame, Gone, Timeout };
  // The next frame from the host, waiting at most `timeout_ms`; its payload stays valid until
  // the next call. Gone: the host has closed its channel or ended (Alive is false then).
  Got Next(host::TFrameHeader& header, const char*& payload, int timeout_ms);
  // Whether a frame is there to take without waiting.
  bool HasFrame() const;

  // Sent calls not answered yet, the oldest first.
  std::size_t Unanswered() const { return pending_count_; }
  // The oldest unanswered call as sent (its arguments decoded again); false when none.
  bool OldestUnanswered(host::TDecodedCall& call) const;
  // Drops the oldest unanswered call, whose Done has come; false when it was not `number`.
  bool Answered(std::uint32_t number);

  // Ends the host (when `kill`, at once), waits for it, removes its folder, and says how it
  // ended in the words a box tells it with.
  std::string End(bool kill);

  // What the host has loaded: each library's path with the file's size and time when it was
  // bound there, so that a file changed since is bound in a new host.
  struct TBound {
    std::string Path;
    std::uintmax_t Size;
    std::filesystem::file_time_type Time;
  };
  std::vector<TBound>& Bound() { return bound_; }

 private:
  struct TPending {
    std::uint32_t Number = 0;
    DISPLAYDLL_Slot Slot = DISPLAYDLL_SLOT_Init;
    std::string Payload;
  };
  std::unique_ptr<child::ChildProcess> process_;
  std::filesystem::path folder_;
  bool alive_ = false;
  bool drained_ = false;  // gone, and all it wrote taken
  std::uint32_t next_number_ = 1;
  std::string out_;
  host::TWriter scratch_;
  std::string in_;
  std::size_t in_at_ = 0;
  // A ring of the calls sent and not answered, reused so that a call allocates nothing.
  std::vector<TPending> pending_;
  std::size_t pending_first_ = 0;
  std::size_t pending_count_ = 0;
  std::vector<TBound> bound_;
};

}  // namespace quorvel::detail
