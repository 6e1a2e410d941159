// TQuorvel::Replay: a recorded call made again, through the same path as the component's own.
#include <tuple>
#include <utility>

#include "guarded_flag.h"
#include "quorvel/quorvel.h"

namespace quorvel {

namespace {

// A recorded argument word as the parameter it was: the flag a driver sets is a fresh one.
template <typename Param>
Param ArgumentAs(std::uintptr_t word, std::uint8_t* flag) {
  if constexpr (std::is_same_v<Param, std::uint8_t*>) {
    return flag;
  } else if constexpr (std::is_pointer_v<Param>) {
    return reinterpret_cast<Param>(word);
  } else {
    // Through the 32-bit word the contract passes, as DriverCall recorded it.
    return static_cast<Param>(static_cast<std::uint32_t>(word));
  }
}

// Passes every notification on, keeping the last finished call's record: its result, duration
// and stack bytes as the component measured them.
class Capture final : public TCallObserver {
 public:
  explicit Capture(TCallObserver* next) : next_(next) {}
  void DriverCalling(const TDriverCall& call) override {
    if (next_) next_->DriverCalling(call);
  }
  void DriverCalled(const TDriverCall& call) override {
    last_ = call;
    if (next_) next_->DriverCalled(call);
  }
  const TDriverCall& Last() const { return last_; }

 private:
  TCallObserver* next_;
  TDriverCall last_;
};

}  // namespace

template <typename Result, typename... Params>
void TQuorvel::ReplayInto(DISPLAYDLL_Slot slot, Result(DISPLAYDLL_CALL* entry)(Params...),
                          TDriverCall& call) {
  // The flag a driver sets lies amid guard bytes, as Init's own does.
  detail::TGuardedFlag flag;
  const auto arguments = [&]<std::size_t... I>(std::index_sequence<I...>) {
    return std::tuple<Params...>(ArgumentAs<Params>(call.Args[I], flag.Flag())...);
  }
  (std::index_sequence_for<Params...>{});
  Capture capture(Observer_);
  TCallObserver* const observer = Observer_;
  Observer_ = &capture;  // the per-cell direct routes are not taken here, so no Reroute
  std::apply([&](auto... args) { Call(slot, entry, args...); }, arguments);
  Observer_ = observer;
  if constexpr ((std::is_same_v<Params, std::uint8_t*> || ...)) {
    if (!FlagFault_) FlagFault_ = flag.Fault();
  }
  call.Result = capture.Last().Result;
  call.Duration = capture.Last().Duration;
  call.StackLeft = capture.Last().StackLeft;
}

bool TQuorvel::Replay(TDriverCall& call) {
  if (DLLName_.empty() || !EntryPoints_.Has(call.Slot)) return false;
  switch (call.Slot) {
#define QUORVEL_REPLAY_fixed(name) ReplayInto(DISPLAYDLL_SLOT_##name, EntryPoints_.name, call)
#define QUORVEL_REPLAY_own(name) return false
#define QUORVEL_REPLAY(name, result, params, presence, signature, resent) \
  case DISPLAYDLL_SLOT_##name:                                            \
    QUORVEL_REPLAY_##signature(name);                                     \
    break;
    DISPLAYDLL_ENTRY_POINTS(QUORVEL_REPLAY)
#undef QUORVEL_REPLAY
#undef QUORVEL_REPLAY_own
#undef QUORVEL_REPLAY_fixed
    case DISPLAYDLL_SLOT_COUNT:
      return false;
  }
  FollowReplayed(call);
  return true;
}

// The state the component's own operation would have left after the same call.
void TQuorvel::FollowReplayed(const TDriverCall& call) {
  const auto word = [&call](std::size_t n) { return static_cast<std::uint32_t>(call.Args[n]); };
  switch (call.Slot) {
    case DISPLAYDLL_SLOT_Init:
      SizeX_ = static_cast<std::int32_t>(word(0));
      SizeY_ = static_cast<std::int32_t>(word(1));
      StartParam_ = call.Args[2] ? reinterpret_cast<const char*>(call.Args[2]) : "";
      Opened_ = call.Result != 0;
      PosX_ = -1;
      PosY_ = -1;
      CursorMoved_ = false;
      if (!EntryPoints_.CustomCharIndex) CharCodes_ = DefaultCharCodes;
      break;
    case DISPLAYDLL_SLOT_SetContrast:
      Contrast_ = static_cast<std::uint8_t>(word(0));
      break;
    case DISPLAYDLL_SLOT_SetBrightness:
      Brightness_ = static_cast<std::uint8_t>(word(0));
      break;
    case DISPLAYDLL_SLOT_SetBacklight:
      BackLight_ = (word(0) & 0xFFu) != 0;
      break;
    case DISPLAYDLL_SLOT_SetPosition:
      PosX_ = static_cast<std::int32_t>(word(0) - 1u);  // wraps as a 32-bit position does
      PosY_ = static_cast<std::int32_t>(word(1) - 1u);
      CursorMoved_ = false;
      break;
    case DISPLAYDLL_SLOT_Write:
      CursorMoved_ = true;
      break;
    case DISPLAYDLL_SLOT_CustomCharIndex:
      if (word(0) >= 1 && word(0) <= 8) {
        CharCodes_[word(0) - 1] = static_cast<std::uint8_t>(call.Result);
      }
      break;
    default:
      break;
  }
  Reroute();
}

}  // namespace quorvel
