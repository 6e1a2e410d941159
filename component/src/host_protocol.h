// What the component and its driver host (tools/quorvel-host) say to each other over the host's
// channel: binary frames both ways, each a fixed header and a payload. The parent numbers its
// requests; every answer names the number of the request it answers, so that a call sent ahead
// without waiting is still the one a fault is told against: the first request the host has not
// answered when it ends is the one it ended in. Both ends are built from this one tree for one
// platform, so fixed-width fields go as the machine lays them out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>

#include "quorvel/call_text.h"
#include "quorvel/fp_control.h"

namespace quorvel::host {

enum class Kind : std::uint16_t {
  // To the host.
  Load = 1,  // payload: the library's full path (a text)
  Call = 2,  // Slot; payload: the call's arguments (EncodeArguments)
  // From the host.
  Loaded = 16,       // payload: TLoadFacts, then the load error and the three texts
  Calling = 17,      // a call the host makes while loading (the driver's texts): Slot
  Done = 18,         // a call has returned: TDoneFacts, then its text result
  ThreadCrash = 19,  // a thread of the driver crashed: the host ends now
};

struct TFrameHeader {
  std::uint32_t Size;  // payload bytes after the header
  Kind FrameKind;
  std::uint16_t Slot;
  std::uint32_t Number;  // the request's; an answer names the request it answers
};
static_assert(sizeof(TFrameHeader) == 12);

enum class LoadStatus : std::uint32_t {
  Bound = 0,
  NotFound = 1,   // "Could not find dll file"
  NotLoaded = 2,  // "Could not load dll", with the loader's reason
  Wrong = 3,      // "Wrong dll file": a required entry point missing
  // This host holds an older build of the file: the parent binds it in a new host.
  Changed = 4,
};

struct TLoadFacts {
  LoadStatus Status;
  std::uint32_t Present;  // bit n: the driver exports the entry point in slot n
  std::uint8_t LoadFpChanged;
  TFpControl LoadFpBefore;
  TFpControl LoadFpAfter;
};

// What one call did, as the host's in-process component measured it (TQuorvel::Replay).
struct TDoneFacts {
  std::uint64_t Result;  // a number, the flag's byte; for a text result see HasText
  std::int64_t DurationNs;
  std::int32_t StackLeft;
  std::uint8_t Made;     // 0: not made (no such entry point in the host's binding)
  std::uint8_t HasText;  // a text result follows (a null text has none)
  std::uint8_t FpChanged;
  std::uint8_t FlagFaulted;
  TFpControl FpBefore;
  TFpControl FpAfter;
  std::int32_t FlagThrough;
  std::int32_t FlagBefore;
};

// Builds a payload.
class TWriter {
 public:
  template <typename T>
  void Put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    Bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  // A text with a length, or a null one.
  void PutText(const char* text);
  void PutText(const std::string& text) { PutText(text.c_str()); }
  std::string Bytes;
};

// Reads a payload; every read is bounds-checked and a short payload leaves Ok() false.
class TReader {
 public:
  TReader(const char* data, std::size_t size) : data_(data), size_(size) {}
  template <typename T>
  T Get() {
    static_assert(std::is_trivially_copyable_v<T>);
    T value{};
    if (size_ - at_ < sizeof value) {
      ok_ = false;
      return value;
    }
    std::memcpy(&value, data_ + at_, sizeof value);
    at_ += sizeof value;
    return value;
  }
  // A text as PutText wrote it; nullopt for a null one.
  std::optional<std::string> GetText();
  bool Ok() const { return ok_; }

 private:
  const char* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// A frame's bytes: header and payload.
std::string Frame(Kind kind, std::uint16_t slot, std::uint32_t number, const std::string& payload);
// Appends a frame to `out` without a copy of the payload on the way.
void AppendFrame(std::string& out, Kind kind, std::uint16_t slot, std::uint32_t number,
                 const std::string& payload);

// A call's arguments as its slot's parameter types in the contract's rows say: numbers as their
// 32-bit words, texts and a custom character's rows as what they point to; a flag the driver
// sets is not sent.
void EncodeArguments(const TDriverCall& call, TWriter& out);

// A received call, with what its arguments point to kept here: Call's pointers are into it.
struct TDecodedCall {
  TDriverCall Call;
  std::array<std::string, 4> Texts;
  std::array<std::uint8_t, 8> Rows{};
  // Points the call's pointer arguments into the texts and rows (after a move or copy).
  void Repoint();
  std::array<bool, 4> IsText{};
  std::array<bool, 4> IsRows{};
  std::array<bool, 4> IsNull{};
};
bool DecodeArguments(DISPLAYDLL_Slot slot, TReader& in, TDecodedCall& out);

}  // namespace quorvel::host
