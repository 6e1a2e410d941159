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
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p >= 32 && *p < 127 && *p != '\\' && *p != '"') {
      out += static_cast<char>(*p);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", *p);
      out += escaped;
    }
  }
  return out + "\"";
}

// The call as a line without its result, e.g. Init(16, 2, "port=1") or CustomChar(1, [31, 0,
// ...]): sizes, levels and the backlight unsigned, positions and numbers signed.
inline std::string CallText(const TDriverCall& call) {
  auto u = [&](std::size_t n) { return std::to_string(static_cast<std::uint32_t>(call.Args[n])); };
  auto s = [&](std::size_t n) { return std::to_string(static_cast<std::int32_t>(call.Args[n])); };
  auto text = [&](std::size_t n) {
    return LoggedText(reinterpret_cast<const char*>(call.Args[n]));
  };
  switch (call.Slot) {
    case DISPLAYDLL_SLOT_Init:
      return "Init(" + u(0) + ", " + u(1) + ", " + text(2) + ")";
    case DISPLAYDLL_SLOT_SetBacklight:
      return "SetBacklight(" + u(0) + ")";
    case DISPLAYDLL_SLOT_SetContrast:
      return "SetContrast(" + u(0) + ")";
    case DISPLAYDLL_SLOT_SetBrightness:
      return "SetBrightness(" + u(0) + ")";
    case DISPLAYDLL_SLOT_Write:
      return "Write(" + text(0) + ")";
    case DISPLAYDLL_SLOT_SetPosition:
      return "SetPosition(" + s(0) + ", " + s(1) + ")";
    case DISPLAYDLL_SLOT_CustomChar: {
      std::string line = "CustomChar(" + s(0) + ", ";
      const auto* rows = reinterpret_cast<const std::uint8_t*>(call.Args[1]);
      if (!rows) return line + "null)";
      for (int i = 0; i < 8; ++i) {
        line += i ? ", " : "[";  // appended apart: GCC 12 at -O3 warns falsely on `"," + ...`
        line += std::to_string(rows[i]);
      }
      return line + "])";
    }
    case DISPLAYDLL_SLOT_CustomCharIndex:
      return "CustomCharIndex(" + s(0) + ")";
    case DISPLAYDLL_SLOT_DriverName:
      return "DriverName()";
    case DISPLAYDLL_SLOT_Usage:
      return "Usage()";
    case DISPLAYDLL_SLOT_DefaultParameters:
      return "DefaultParameters()";
    case DISPLAYDLL_SLOT_Done:
      return "Done()";
    case DISPLAYDLL_SLOT_ReadKey:
      return "ReadKey()";
    case DISPLAYDLL_SLOT_SetGPO:
      return "SetGPO()";
    case DISPLAYDLL_SLOT_SetFan:
      return "SetFan()";
    case DISPLAYDLL_SLOT_COUNT:
      break;
  }
  return "?(" + std::to_string(static_cast<int>(call.Slot)) + ")";
}

}  // namespace quorvel
