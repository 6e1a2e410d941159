// One driver call as a record and as a line of text: the form every log of driver calls in this
// project uses, whether kept by the host that makes the calls or by a driver that receives them.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

#include "quorvel/displaydll.h"

namespace quorvel {

// One call into a driver, with its arguments as the driver received them.
struct TDriverCall {
  DISPLAYDLL_Slot Slot = DISPLAYDLL_SLOT_Init;
  // The arguments in order, each the 32-bit word the driver received (an address where it is a
  // pointer). What they point to is valid only while the record is being looked at, during the
  // call or the notification of it.
  std::array<std::uintptr_t, 4> Args{};
  // What the call gave back: Init's success byte after the call, CustomCharIndex's code, the
  // address of the text of DriverName, Usage and DefaultParameters; 0 for the others.
  std::uintptr_t Result = 0;
  std::chrono::nanoseconds Duration{};
  // Stack bytes the call left behind (32-bit Windows; see driver_call.h); 0 for a sound call.
  std::int32_t StackLeft = 0;
};

namespace detail {
template <typename T>
std::uintptr_t ArgumentWord(T value) {
  if constexpr (std::is_null_pointer_v<T>) {
    return 0;
  } else if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<std::uintptr_t>(value);
  } else {
    // Through the 32-bit word the contract passes: a negative position stays recognisable.
    return static_cast<std::uint32_t>(value);
  }
}
}  // namespace detail

// The record of a call to `slot` with `args`, without result or timing.
template <typename... Args>
TDriverCall DriverCall(DISPLAYDLL_Slot slot, Args... args) {
  static_assert(sizeof...(Args) <= 4);
  TDriverCall call;
  call.Slot = slot;
  std::size_t n = 0;
  ((call.Args[n++] = detail::ArgumentWord(args)), ...);
  return call;
}

// A text as received: quoted, with bytes outside printable ASCII (and the quote and backslash)
// as \xNN, so that every byte shows; "null" for a null pointer.
inline std::string LoggedText(const char* text) {
  if (!text) return "null";
  std::string out = "\"";
  // Plain bytes go in by runs: a driver's text may be megabytes long.
  const auto plain = [](unsigned char c) { return c >= 32 && c < 127 && c != '\\' && c != '"'; };
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    const unsigned char* run = p;
    while (plain(*p)) ++p;
    out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
    if (!*p) break;
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", *p++);
    out += escaped;
  }
  return out + "\"";
}

namespace detail {
// Appends one argument as its parameter type says (see the rows in displaydll.h): sizes, levels
// and the backlight unsigned, positions and numbers signed, texts quoted, a custom character's 8
// rows listed; a flag the driver sets is left out.
template <typename Param>
void AppendArgument(std::string& line, bool& first, std::uintptr_t word) {
  if constexpr (std::is_same_v<Param, std::uint8_t*>) {
    return;
  } else {
    if (!first) line += ", ";
    first = false;
    if constexpr (std::is_same_v<Param, const char*>) {
      line += LoggedText(reinterpret_cast<const char*>(word));
    } else if constexpr (std::is_same_v<Param, const std::uint8_t*>) {
      const auto* rows = reinterpret_cast<const std::uint8_t*>(word);
      if (!rows) {
        line += "null";
        return;
      }
      for (int i = 0; i < 8; ++i) {
        line += i ? ", " : "[";  // appended apart: GCC 12 at -O3 warns falsely on `"," + ...`
        line += std::to_string(rows[i]);
      }
      line += "]";
    } else if constexpr (std::is_integral_v<Param> && std::is_signed_v<Param>) {
      line += std::to_string(static_cast<std::int32_t>(word));
    } else {
      static_assert(std::is_integral_v<Param> && std::is_unsigned_v<Param>,
                    "a parameter type the call text cannot show: give it a form here");
      line += std::to_string(static_cast<std::uint32_t>(word));
    }
  }
}

template <typename Result, typename... Params>
std::string CallTextOf(const char* name, Result(DISPLAYDLL_CALL*)(Params...),
                       [[maybe_unused]] const TDriverCall& call) {
  std::string line = std::string(name) + "(";
  [[maybe_unused]] bool first = true;
  std::size_t n = 0;
  (AppendArgument<Params>(line, first, call.Args[n++]), ...);
  return line + ")";
}

// What an entry point of this type gives back: a text, a number, the flag it sets, or nothing.
template <typename Result, typename... Params>
std::string ResultTextOf(Result(DISPLAYDLL_CALL*)(Params...),
                         [[maybe_unused]] const TDriverCall& call) {
  if constexpr (std::is_same_v<Result, const char*>) {
    return " = " + LoggedText(reinterpret_cast<const char*>(call.Result));
  } else if constexpr (!std::is_void_v<Result> || (std::is_same_v<Params, std::uint8_t*> || ...)) {
    return " = " + std::to_string(call.Result);
  } else {
    return {};
  }
}
}  // namespace detail

// The call as a line without its result, e.g. Init(16, 2, "port=1") or CustomChar(1, [31, 0,
// ...]): each argument as its parameter type in the contract's rows says.
inline std::string CallText(const TDriverCall& call) {
  switch (call.Slot) {
#define QUORVEL_CALL_TEXT(name, result, params, presence, signature, resent) \
  case DISPLAYDLL_SLOT_##name:                                               \
    return detail::CallTextOf(#name, DISPLAYDLL_##name##_Fn{}, call);
    DISPLAYDLL_ENTRY_POINTS(QUORVEL_CALL_TEXT)
#undef QUORVEL_CALL_TEXT
    case DISPLAYDLL_SLOT_COUNT:
      break;
  }
  return "?(" + std::to_string(static_cast<int>(call.Slot)) + ")";
}

// What the call gave back as a log shows it after the call text: " = 1" for Init's success flag
// and CustomCharIndex's code, " = " and the quoted text for the driver's texts; empty for the
// entry points that give nothing back.
inline std::string ResultText(const TDriverCall& call) {
  switch (call.Slot) {
#define QUORVEL_RESULT_TEXT(name, result, params, presence, signature, resent) \
  case DISPLAYDLL_SLOT_##name:                                                 \
    return detail::ResultTextOf(DISPLAYDLL_##name##_Fn{}, call);
    DISPLAYDLL_ENTRY_POINTS(QUORVEL_RESULT_TEXT)
#undef QUORVEL_RESULT_TEXT
    case DISPLAYDLL_SLOT_COUNT:
      break;
  }
  return {};
}

}  // namespace quorvel
