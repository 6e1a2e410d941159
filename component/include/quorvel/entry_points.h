// What the host knows of each entry point, all of it derived from the contract's rows
// (DISPLAYDLL_ENTRY_POINTS in displaydll.h): a new row needs nothing written here.
#pragma once

#include <array>
#include <cstddef>
#include <type_traits>

#include "quorvel/displaydll.h"

namespace quorvel {

namespace detail {
// The bytes an entry point's arguments take on the stack, as a stdcall decoration counts them:
// every argument of the contract is one 32-bit slot.
template <typename Result, typename... Params>
constexpr int ArgumentBytes(Result(DISPLAYDLL_CALL*)(Params...)) {
  static_assert(
      ((std::is_pointer_v<Params> || (std::is_integral_v<Params> && sizeof(Params) <= 4)) && ...),
      "every argument of the contract is an integer or a pointer of 32 bits at most");
  return static_cast<int>(4 * sizeof...(Params));
}
}  // namespace detail

struct TEntryPointRow {
  const char* Name;  // as exported, e.g. "DISPLAYDLL_Write"
  bool Required;     // a library without it is refused
  bool Fixed;        // the contract fixes its signature; otherwise the driver's own, never called
  int Resent;        // 0, or its place among the settings sent again right after each Init
  // Argument bytes as a stdcall decoration shows them (Init's 16); -1 where the signature is the
  // driver's own.
  int ArgumentBytes;
};

// The rows by slot, e.g. EntryPointRows[DISPLAYDLL_SLOT_Init].Required.
inline constexpr std::array<TEntryPointRow, DISPLAYDLL_SLOT_COUNT> EntryPointRows = {{
#define QUORVEL_ROW(name, result, params, presence, signature, resent)                          \
  {"DISPLAYDLL_" #name, DISPLAYDLL_REQUIRED_##presence != 0, DISPLAYDLL_FIXED_##signature != 0, \
   resent,                                                                                      \
   DISPLAYDLL_FIXED_##signature != 0 ? detail::ArgumentBytes(DISPLAYDLL_##name##_Fn{}) : -1},
    DISPLAYDLL_ENTRY_POINTS(QUORVEL_ROW)
#undef QUORVEL_ROW
}};

// Full exported names by slot, e.g. EntryPointNames[DISPLAYDLL_SLOT_Write] is "DISPLAYDLL_Write".
inline constexpr std::array<const char*, DISPLAYDLL_SLOT_COUNT> EntryPointNames = [] {
  std::array<const char*, DISPLAYDLL_SLOT_COUNT> names{};
  for (std::size_t slot = 0; slot < names.size(); ++slot) names[slot] = EntryPointRows[slot].Name;
  return names;
}();

// The settings sent again right after each successful Init, in the order they are sent.
inline constexpr auto ResentAfterInit = [] {
  constexpr std::size_t count = [] {
    std::size_t n = 0;
    for (const TEntryPointRow& row : EntryPointRows) n += row.Resent != 0 ? 1 : 0;
    return n;
  }();
  std::array<DISPLAYDLL_Slot, count> order{};
  std::array<bool, count> taken{};
  for (std::size_t slot = 0; slot < EntryPointRows.size(); ++slot) {
    const int place = EntryPointRows[slot].Resent;
    if (place == 0) continue;
    // Places run 1, 2, ... without a gap or a repeat; any other fails to compile here.
    const auto at = static_cast<std::size_t>(place - 1);
    if (taken.at(at)) throw "two settings in one place";
    taken[at] = true;
    order[at] = static_cast<DISPLAYDLL_Slot>(slot);
  }
  return order;
}();

}  // namespace quorvel
