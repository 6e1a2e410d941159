// TQuorvel with its driver in a host process (SetHostProgram): binding there, calls there, and a
// host that ends told as HostEnd rather than ending this process. Nothing here throws out of a
// call: a call the host did not answer gives a neutral value.
#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>

#include "host_link.h"
#include "host_protocol.h"
#include "quorvel/platform.h"
#include "quorvel/quorvel.h"

namespace quorvel {

namespace detail {

namespace {

using Clock = std::chrono::steady_clock;

// Calls sent ahead without waiting, at most: past it the sender waits for the host to catch up,
// so that a host busy in a call is found out within a bounded number of calls.
constexpr std::size_t kAhead = 64;
// How often a wait looks at the host and tells THostWait.
constexpr int kWaitSliceMs = 15;

// Entry points that stand for the host's: never called (every call goes to the host), but
// present where the driver exports its own, so that EntryPoints().Has() and the operations'
// checks hold as in this process.
template <typename Result, typename... Params>
Result DISPLAYDLL_CALL Absent(Params...) {
  if constexpr (!std::is_void_v<Result>) return Result{};
}
template <typename Result, typename... Params>
constexpr auto StandIn(Result(DISPLAYDLL_CALL*)(Params...)) {
  return &Absent<Result, Params...>;
}

TEntryPoints StandIns(std::uint32_t present) {
  TEntryPoints table;
#define QUORVEL_STAND_IN(name, result, params, presence, signature, resent) \
  if (present & (1u << DISPLAYDLL_SLOT_##name)) table.name = StandIn(DISPLAYDLL_##name##_Fn{});
  DISPLAYDLL_ENTRY_POINTS(QUORVEL_STAND_IN)
#undef QUORVEL_STAND_IN
  return table;
}

std::string Quoted(const std::string& prefix, const std::string& name) {
  return prefix + '"' + name + '"';
}

// The file as it is now: a change of size or time since binding means a new build.
struct TFileState {
  std::uintmax_t Size = 0;
  std::filesystem::file_time_type Time{};
};
TFileState FileState(const std::string& path) {
  std::error_code ignored;
  return {std::filesystem::file_size(path, ignored),
          std::filesystem::last_write_time(path, ignored)};
}

}  // namespace

// TQuorvel's host path: a friend, so that TQuorvel's header carries no more of it than a branch.
class THostMode {
 public:
  static std::uintptr_t Call(TQuorvel& q, TDriverCall& record, bool answer);
  static void Bind(TQuorvel& q, const std::string& name);

 private:
  // A frame that answers a call (Done): its faults noted as this process notes them.
  static void TakeFaults(TQuorvel& q, DISPLAYDLL_Slot slot, const host::TDoneFacts& facts);
  // Waits for the answers up to `until` (0: until no more than `within` calls are unanswered);
  // false when the host has ended (HostEnd told). `done` gets the answer to `until`.
  static bool Await(TQuorvel& q, std::uint32_t until, host::TDoneFacts* done, std::string* text,
                    bool* text_null, std::size_t within = kAhead / 2);
  // The host has ended, or is ended here after a hang: told as HostEnd, the display closed.
  static void Ended(TQuorvel& q, bool hang, Clock::duration waited, const std::string& loading);
  // Sends the load of `path` and takes what comes back, up to Loaded.
  static host::LoadStatus Load(TQuorvel& q, const std::string& path, host::TLoadFacts& facts,
                               std::string texts[4]);
};

void THostMode::TakeFaults(TQuorvel& q, DISPLAYDLL_Slot slot, const host::TDoneFacts& facts) {
  if (facts.StackLeft != 0) q.NoteStackFault(slot, facts.StackLeft);
  auto& fp = q.FpChanges_[static_cast<std::size_t>(slot)];
  if (facts.FpChanged && !fp) fp = TFpChange{facts.FpBefore, facts.FpAfter};
  if (facts.FlagFaulted && !q.FlagFault_)
    q.FlagFault_ = TFlagFault{facts.FlagThrough, facts.FlagBefore};
}

bool THostMode::Await(TQuorvel& q, std::uint32_t until, host::TDoneFacts* done, std::string* text,
                      bool* text_null, std::size_t within) {
  THostLink& link = *q.Host_;
  const Clock::time_point start = Clock::now();
  for (;;) {
    if (until == 0 && link.Unanswered() <= within) return true;
    host::TFrameHeader header{};
    const char* payload = nullptr;
    const THostLink::Got got = link.Next(header, payload, kWaitSliceMs);
    if (got == THostLink::Got::Gone) {
      Ended(q, false, {}, {});
      return false;
    }
    if (got == THostLink::Got::Timeout) {
      if (!q.HostWait_) continue;
      host::TDecodedCall waiting;
      if (!link.OldestUnanswered(waiting)) continue;
      const auto waited = Clock::now() - start;
      if (q.HostWait_->HostWaiting(waiting.Call,
                                   std::chrono::duration_cast<std::chrono::milliseconds>(waited)) ==
          TWaitAnswer::EndHost) {
        Ended(q, true, waited, {});
        return false;
      }
      continue;
    }
    if (header.FrameKind == host::Kind::ThreadCrash) {
      q.HostEnd_ = THostEnd{};  // the fault's own words come when the host is found gone
      q.HostEnd_->Thread = true;
      continue;
    }
    if (header.FrameKind != host::Kind::Done) continue;
    host::TReader reader(payload, header.Size);
    const auto facts = reader.Get<host::TDoneFacts>();
    const auto slot = static_cast<DISPLAYDLL_Slot>(header.Slot);
    if (!reader.Ok() || slot >= DISPLAYDLL_SLOT_COUNT || !link.Answered(header.Number)) {
      // Nonsense from the host: it is ended rather than believed.
      link.End(true);
      Ended(q, false, {}, {});
      return false;
    }
    TakeFaults(q, slot, facts);
    if (header.Number == until) {
      if (done) *done = facts;
      if (text) {
        std::optional<std::string> got_text =
            facts.HasText ? reader.GetText() : std::optional<std::string>();
        *text_null = !got_text;
        *text = got_text ? std::move(*got_text) : std::string();
      }
      return true;
    }
  }
}

void THostMode::Ended(TQuorvel& q, bool hang, Clock::duration waited, const std::string& loading) {
  THostLink& link = *q.Host_;
  const bool thread = q.HostEnd_ && q.HostEnd_->Thread;
  THostEnd end;
  end.Thread = thread;
  end.Hang = hang;
  host::TDecodedCall oldest;
  if (!thread && link.OldestUnanswered(oldest)) {
    end.CallText = CallText(oldest.Call);
  } else if (!thread && !loading.empty()) {
    end.CallText = loading;
  }
  const std::string how = link.End(hang);
  if (hang) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(waited).count();
    end.How = "did not return within " + std::to_string(ms) + " ms and was ended";
  } else {
    end.How = how.empty() ? "ended" : how;
  }
  q.HostEnd_ = std::move(end);
  q.Opened_ = false;
  q.Reroute();
}

std::uintptr_t THostMode::Call(TQuorvel& q, TDriverCall& record, bool answer) {
  THostLink& link = *q.Host_;
  if (!link.Alive()) return 0;  // gone already: told when it went
  const bool observed = q.Observer_ != nullptr;
  if (observed) q.Observer_->DriverCalling(record);
  host::TWriter& payload = link.Scratch();
  host::EncodeArguments(record, payload);
  // A host that leaves the channel full is busy in a call sent ahead: told as a wait on it. (One
  // pointer captured: the function keeps it without an allocation.)
  struct {
    TQuorvel* q;
    std::optional<Clock::duration> ended;
  } waiting{&q, std::nullopt};
  const std::uint32_t number =
      link.Send(host::Kind::Call, record.Slot, payload.Bytes, [w = &waiting](auto waited) {
        host::TDecodedCall busy;
        if (!w->q->HostWait_ || !w->q->Host_->OldestUnanswered(busy) ||
            w->q->HostWait_->HostWaiting(busy.Call, waited) == TWaitAnswer::WaitOn) {
          return true;
        }
        w->ended = waited;
        return false;
      });
  if (waiting.ended) {
    Ended(q, true, *waiting.ended, {});
    record.Result = 0;
    if (observed) q.Observer_->DriverCalled(record);
    return 0;
  }
  if (!answer && !observed) {
    // Sent ahead: answers are taken when enough are due, or by the next call that waits.
    if (number == 0) {
      Await(q, ~std::uint32_t{0}, nullptr, nullptr, nullptr);
    } else if (link.Unanswered() > kAhead) {
      Await(q, 0, nullptr, nullptr, nullptr);
    }
    return 0;
  }
  host::TDoneFacts facts{};
  std::string text;
  bool text_null = true;
  // Not sent: the host has gone, and what it said before it went tells where it was.
  const bool returned =
      Await(q, number != 0 ? number : ~std::uint32_t{0}, &facts, &text, &text_null);
  record.Result = 0;
  if (returned) {
    record.Duration = std::chrono::nanoseconds(facts.DurationNs);
    record.StackLeft = facts.StackLeft;
    if (facts.HasText) {
      q.HostText_ = std::move(text);
      record.Result = text_null ? 0 : reinterpret_cast<std::uintptr_t>(q.HostText_.c_str());
    } else {
      record.Result = static_cast<std::uintptr_t>(facts.Result);
    }
  }
  // Told also of a call the host ended in: the journal completes its line with HostEnd.
  if (observed) q.Observer_->DriverCalled(record);
  return record.Result;
}

host::LoadStatus THostMode::Load(TQuorvel& q, const std::string& path, host::TLoadFacts& facts,
                                 std::string texts[4]) {
  THostLink& link = *q.Host_;
  host::TWriter request;
  request.PutText(path);
  // Nothing is under way in the host before it loads: it takes the request at once.
  const std::uint32_t number =
      link.Send(host::Kind::Load, DISPLAYDLL_SLOT_Init, request.Bytes, [](auto) { return true; });
  // The driver's texts are read in the host while it binds: each such call is told as it is made
  // here, so that the observer sees it and a fault in it is told against it.
  std::optional<TDriverCall> under_way;
  const Clock::time_point start = Clock::now();
  for (;;) {
    host::TFrameHeader header{};
    const char* payload = nullptr;
    const THostLink::Got got =
        number == 0 ? THostLink::Got::Gone : link.Next(header, payload, kWaitSliceMs);
    if (got == THostLink::Got::Gone) {
      Ended(q, false, {}, under_way ? CallText(*under_way) : std::string());
      if (!under_way) q.HostEnd_->Loading = !q.HostEnd_->Thread;
      if (under_way && q.Observer_) q.Observer_->DriverCalled(*under_way);
      return host::LoadStatus::NotLoaded;
    }
    if (got == THostLink::Got::Timeout) {
      if (!under_way || !q.HostWait_) continue;
      const auto waited = Clock::now() - start;
      if (q.HostWait_->HostWaiting(*under_way,
                                   std::chrono::duration_cast<std::chrono::milliseconds>(waited)) ==
          TWaitAnswer::EndHost) {
        Ended(q, true, waited, CallText(*under_way));
        if (q.Observer_) q.Observer_->DriverCalled(*under_way);
        return host::LoadStatus::NotLoaded;
      }
      continue;
    }
    host::TReader reader(payload, header.Size);
    const auto slot = static_cast<DISPLAYDLL_Slot>(header.Slot);
    if (header.Number != number || slot >= DISPLAYDLL_SLOT_COUNT) continue;
    if (header.FrameKind == host::Kind::ThreadCrash) {
      q.HostEnd_ = THostEnd{};
      q.HostEnd_->Thread = true;
    } else if (header.FrameKind == host::Kind::Calling) {
      under_way = DriverCall(slot);
      if (q.Observer_) q.Observer_->DriverCalling(*under_way);
    } else if (header.FrameKind == host::Kind::Done && under_way) {
      const auto done = reader.Get<host::TDoneFacts>();
      std::optional<std::string> text = done.HasText ? reader.GetText() : std::nullopt;
      TakeFaults(q, slot, done);
      q.HostText_ = text ? *text : std::string();
      under_way->Result = text ? reinterpret_cast<std::uintptr_t>(q.HostText_.c_str()) : 0;
      under_way->Duration = std::chrono::nanoseconds(done.DurationNs);
      under_way->StackLeft = done.StackLeft;
      if (q.Observer_) q.Observer_->DriverCalled(*under_way);
      under_way.reset();
    } else if (header.FrameKind == host::Kind::Loaded) {
      facts = reader.Get<host::TLoadFacts>();
      for (int i = 0; i < 4; ++i) texts[i] = reader.GetText().value_or(std::string());
      return reader.Ok() ? facts.Status : host::LoadStatus::NotLoaded;
    }
  }
}

void THostMode::Bind(TQuorvel& q, const std::string& name) {
  const TFileState now = FileState(name);
  THostLink* link = q.Host_.get();
  // The calls sent ahead are settled first: a host that ended in one is told by this operation,
  // which then binds in a new host.
  const bool was_alive = link && link->Alive();
  if (was_alive && link->Unanswered() > 0) Await(q, 0, nullptr, nullptr, nullptr, 0);
  const bool ended_here = was_alive && !link->Alive();
  const bool same = link && name == q.DLLName_ && !q.DLLName_.empty();
  const bool changed = same && link->Bound().size() == 1 &&
                       (link->Bound()[0].Size != now.Size || link->Bound()[0].Time != now.Time);
  // The binding in force, unchanged, in a host that still runs: nothing to do.
  if (same && link->Alive() && !changed) {
    q.BoundAgain_ = false;
    return;
  }

  q.Opened_ = false;
  q.Reroute();
  q.LoadError_.clear();
  q.StackFaults_ = {};
  q.FirstStackFault_.reset();
  q.FlagFault_.reset();
  q.FpChanges_ = {};
  q.LoadFpChange_.reset();
  q.BoundAgain_ = false;
  if (!ended_here) q.HostEnd_.reset();
  q.LibraryHandle_ = nullptr;
  if (!platform::FileExists(name))
    throw EQuorvelException(Quoted("Could not find dll file ", name));
  std::string path = platform::FullPath(name);
  if (path.empty()) path = name;

  host::TLoadFacts facts{};
  std::string texts[4];
  host::LoadStatus status = host::LoadStatus::Changed;
  bool again = changed;
  // A host that has gone, or holds an older build of this file, gives way to a new one; so does
  // one that finds the file changed since it copied it.
  for (int attempt = 0; attempt < 2 && status == host::LoadStatus::Changed; ++attempt) {
    if (!q.Host_ || !q.Host_->Alive() || changed || attempt > 0) {
      q.Host_ = std::make_unique<THostLink>();
      std::string error;
      if (!q.Host_->Start(q.HostProgram_, error)) {
        q.LoadError_ = error;
        throw EQuorvelException(Quoted("Could not load dll ", name));
      }
    }
    status = Load(q, path, facts, texts);
    again = again || status == host::LoadStatus::Changed;
  }
  if (facts.LoadFpChanged) q.LoadFpChange_ = TFpChange{facts.LoadFpBefore, facts.LoadFpAfter};
  switch (status) {
    case host::LoadStatus::Bound:
      break;
    case host::LoadStatus::NotFound:
      throw EQuorvelException(Quoted("Could not find dll file ", name));
    case host::LoadStatus::Wrong:
      throw EQuorvelException(Quoted("Wrong dll file ", name));
    case host::LoadStatus::NotLoaded:
    case host::LoadStatus::Changed:
      q.LoadError_ = q.HostEnd_
                         ? "the host process ended" +
                               (q.HostEnd_->CallText.empty() ? std::string(" while loading it")
                                                             : " during " + q.HostEnd_->CallText) +
                               ": " + q.HostEnd_->How
                         : texts[0];
      throw EQuorvelException(Quoted("Could not load dll ", name));
  }
  q.EntryPoints_ = StandIns(facts.Present);
  q.DriverNameText_ = texts[1];
  q.UsageText_ = texts[2];
  q.DefaultParamsText_ = texts[3];
  q.DLLName_ = name;
  q.Host_->Bound().assign(1, THostLink::TBound{path, now.Size, now.Time});
  q.BoundAgain_ = again;
  q.Reroute();
}

}  // namespace detail

std::uintptr_t TQuorvel::HostCall(TDriverCall& record, bool answer) {
  return detail::THostMode::Call(*this, record, answer);
}

void TQuorvel::BindInHost(const std::string& name) {
  detail::THostMode::Bind(*this, name);
}

}  // namespace quorvel
