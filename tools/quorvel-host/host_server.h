// quorvel-host's work: takes the parent's requests from the channel (component/src/
// host_protocol.h), binds each library with the component in this process (a private copy of
// the file) and makes each call as recorded (TQuorvel::Replay: the success flag among guard
// bytes, the stack and the floating-point control state checked), and answers every request
// by its number.
#pragma once

#include <string>

#include "child/child_process.h"
#include "host_protocol.h"
#include "private_copy.h"
#include "quorvel/quorvel.h"

namespace quorvel::host {

class THostServer final : public TCallObserver {
 public:
  THostServer(child::ChannelEnd& channel, TPrivateCopies& copies)
      : channel_(channel), copies_(copies) {}
  // Serves until the parent closes the channel or goes.
  void Serve();

  // While binding: the driver's texts, read then, are told as calls of the load request.
  void DriverCalling(const TDriverCall& call) override;
  void DriverCalled(const TDriverCall& call) override;

 private:
  void Load(std::uint32_t number, TReader& request);
  void Call(std::uint32_t number, DISPLAYDLL_Slot slot, TReader& request);
  // Facts of a call the component has made: its result, time, stack, and the faults it was the
  // first to show, judged against what was noted before it.
  TDoneFacts Facts(const TDriverCall& call, bool had_fp_change, bool had_flag_fault) const;
  void Answer(Kind kind, DISPLAYDLL_Slot slot, std::uint32_t number, const std::string& payload);

  child::ChannelEnd& channel_;
  TPrivateCopies& copies_;
  TQuorvel lcd_;
  std::uint32_t loading_ = 0;  // the load request under way, 0 when none
  std::string out_;
  TWriter payload_;
};

}  // namespace quorvel::host
