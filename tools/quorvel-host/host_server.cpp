/*
 * Serves a parent process over a byte channel: it splits incoming bytes into frames, loads a
 * driver through a private copy of its file, replays calls into it, and answers each request with
 * a frame carrying the same number. While Load binds the copy, this server observes the driver's
 * calls and reports each one as a Calling and a Done frame under the load's number. Answer writes
 * every reply and ends the process when the parent is gone.
 */
#include "host_server.h"

#include "idle_service.h"

#include <cstdlib>

namespace quorvel::host {

namespace {

// Entry points whose result is a text, by slot.
constexpr bool kTextResult[] = {
#define QUORVEL_TEXT_RESULT(name, result, params, presence, signature, resent) \
  std::is_same_v<result, const char*>,
    DISPLAYDLL_ENTRY_POINTS(QUORVEL_TEXT_RESULT)
#undef QUORVEL_TEXT_RESULT
};

// The copy's path in the loader's words is the original's to the parent.
std::string Renamed(std::string text, const std::string& from, const std::string& to) {
  // Each search resumes after the inserted text, so a `to` that contains `from` is never replaced
  // again. An empty `from` changes nothing.
  for (std::size_t at = text.find(from); !from.empty() && at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

void THostServer::Serve() {
  std::string in;
  std::size_t at = 0;
  for (;;) {
    // A frame is handled only when its header and its whole payload are buffered. Otherwise the
    // loop keeps the partial frame and reads more bytes.
    while (in.size() - at >= sizeof(TFrameHeader)) {
      TFrameHeader header;
      std::memcpy(&header, in.data() + at, sizeof header);
      if (in.size() - at - sizeof header < header.Size) break;
      TReader request(in.data() + at + sizeof header, header.Size);
      const auto slot = static_cast<DISPLAYDLL_Slot>(header.Slot);
      if (header.FrameKind == Kind::Load) {
        Load(header.Number, request);
      } else if (header.FrameKind == Kind::Call && slot < DISPLAYDLL_SLOT_COUNT) {
        Call(header.Number, slot, request);
      } else {
        return;  // not this protocol: nothing more is believed
      }
      at += sizeof header + header.Size;
    }
    // Dropping the handled frames lets `at` restart at 0, with any partial frame now at the
    // buffer's start.
    in.erase(0, at);
    at = 0;
    const std::size_t have = in.size();
    in.resize(have + 65536);
    // Reads up to 65536 bytes into the grown tail and serves idle callbacks while waiting. A
    // result of zero ends serving.
    const std::size_t got = channel_.ReadServingIdle(
        in.data() + have, 65536, idle_service::ServeIdleCallbacks, idle_service::kServeIntervalMs);
    if (got == 0) return;
    // Shrinks the buffer to the bytes actually read, so the size check above sees only real data.
    in.resize(have + got);
  }
}

void THostServer::Answer(Kind kind, DISPLAYDLL_Slot slot, std::uint32_t number,
                         const std::string& payload) {
  out_.clear();
  AppendFrame(out_, kind, static_cast<std::uint16_t>(slot), number, payload);
  // Nobody to answer: the parent has gone, and this process goes with it.
  if (!channel_.Write(out_.data(), out_.size())) std::_Exit(0);
}

TDoneFacts THostServer::Facts(const TDriverCall& call, bool had_fp_change,
                              bool had_flag_fault) const {
  TDoneFacts facts{};
  facts.Result = call.Result;
  facts.DurationNs = call.Duration.count();
  facts.StackLeft = call.StackLeft;
  facts.Made = 1;
  const auto& fp = lcd_.FpChanges()[static_cast<std::size_t>(call.Slot)];
  // A floating-point change is reported only if it was not already recorded for this slot before
  // the call, so each slot's first change is sent once.
  if (fp && !had_fp_change) {
    facts.FpChanged = 1;
    facts.FpBefore = fp->Before;
    facts.FpAfter = fp->After;
  }
  if (lcd_.FlagFault() && !had_flag_fault) {
    facts.FlagFaulted = 1;
    facts.FlagThrough = lcd_.FlagFault()->Through;
    facts.FlagBefore = lcd_.FlagFault()->Before;
  }
  facts.HasText = kTextResult[call.Slot] ? 1 : 0;
  return facts;
}

void THostServer::DriverCalling(const TDriverCall& call) {
  // `loading_` is nonzero only while Load binds a copy, so only calls made during binding are
  // reported, tagged with the load's number.
  if (loading_ != 0) Answer(Kind::Calling, call.Slot, loading_, {});
}

void THostServer::DriverCalled(const TDriverCall& call) {
  if (loading_ == 0) return;
  payload_.Bytes.clear();
  // Noted during this binding, which cleared what came before.
  payload_.Put(Facts(call, false, true));
  if (kTextResult[call.Slot]) payload_.PutText(reinterpret_cast<const char*>(call.Result));
  Answer(Kind::Done, call.Slot, loading_, payload_.Bytes);
}

void THostServer::Load(std::uint32_t number, TReader& request) {
  const std::string original = request.GetText().value_or(std::string());
  TLoadFacts facts{};
  std::string error;
  std::string copy;
  // Changed and Failed answer without binding; only a Copied file is bound.
  switch (copies_.CopyOf(original, copy, error)) {
    case TPrivateCopies::Outcome::Changed:
      facts.Status = LoadStatus::Changed;
      break;
    case TPrivateCopies::Outcome::Failed:
      facts.Status = LoadStatus::NotLoaded;
      break;
    case TPrivateCopies::Outcome::Copied:
      loading_ = number;
      lcd_.SetCallObserver(this);
      try {
        lcd_.SetDLLName(copy);
        facts.Status = LoadStatus::Bound;
      } catch (const EQuorvelException& refused) {
        const std::string words = refused.what();
        // The message prefix picks the status: "Could not find" gives NotFound, "Wrong" gives
        // Wrong, and anything else gives NotLoaded.
        facts.Status = words.rfind("Could not find", 0) == 0 ? LoadStatus::NotFound
                       : words.rfind("Wrong", 0) == 0        ? LoadStatus::Wrong
                                                             : LoadStatus::NotLoaded;
        error = Renamed(lcd_.LoadError(), copy, original);
      }
      lcd_.SetCallObserver(nullptr);
      loading_ = 0;
      break;
  }
  if (facts.Status == LoadStatus::Bound) {
    for (int slot = 0; slot < DISPLAYDLL_SLOT_COUNT; ++slot) {
      // Bit n of Present is set when slot n has an entry point, e.g. slots 0 and 2 give 0b101.
      if (lcd_.EntryPoints().Has(static_cast<DISPLAYDLL_Slot>(slot))) facts.Present |= 1u << slot;
    }
  }
  if (const auto change = lcd_.LoadFpChange()) {
    facts.LoadFpChanged = 1;
    facts.LoadFpBefore = change->Before;
    facts.LoadFpAfter = change->After;
  }
  // The payload is the facts followed by four texts in a fixed order: error, driver name, usage
  // and default parameters.
  TWriter answer;
  answer.Put(facts);
  answer.PutText(error);
  answer.PutText(lcd_.DriverNameText());
  answer.PutText(lcd_.UsageText());
  answer.PutText(lcd_.DefaultParamsText());
  Answer(Kind::Loaded, DISPLAYDLL_SLOT_Init, number, answer.Bytes);
}

void THostServer::Call(std::uint32_t number, DISPLAYDLL_Slot slot, TReader& request) {
  TDecodedCall decoded;
  const bool read = DecodeArguments(slot, request, decoded);
  // These are taken before the replay so Facts can tell a change or fault this call caused from
  // one already recorded.
  const bool had_fp_change = lcd_.FpChanges()[static_cast<std::size_t>(slot)].has_value();
  const bool had_flag_fault = lcd_.FlagFault().has_value();
  TDoneFacts facts{};
  // When decoding fails or the replay is not made, zeroed facts with no text are still answered
  // under this number.
  const bool made = read && lcd_.Replay(decoded.Call);
  if (made) facts = Facts(decoded.Call, had_fp_change, had_flag_fault);
  payload_.Bytes.clear();
  payload_.Put(facts);
  if (made && facts.HasText) payload_.PutText(reinterpret_cast<const char*>(decoded.Call.Result));
  Answer(Kind::Done, slot, number, payload_.Bytes);
}

}  // namespace quorvel::host
