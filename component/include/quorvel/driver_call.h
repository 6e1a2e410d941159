// How the component calls a driver's entry point.
//
// On 32-bit Windows the contract's entry points are stdcall: each removes its own arguments. A
// driver whose entry points are cdecl (a common mistake) binds, runs and leaves its arguments on
// the stack after every call. Optimised code keeps values relative to the stack pointer across a
// call, so such a driver corrupts its host. There every call therefore goes through a thunk,
// written in assembly so that no compiler sees through it, that calls the entry point, puts the
// stack pointer back where a stdcall callee leaves it, and reports how far off it was.
// Elsewhere there is one convention and calls are direct.
#pragma once

#include <cstdint>
#include <type_traits>

#include "quorvel/displaydll.h"

#if defined(_WIN32) && defined(__i386__)
#define QUORVEL_STACK_CHECK 1
#else
#define QUORVEL_STACK_CHECK 0
#endif

#if QUORVEL_STACK_CHECK
// The thunks (driver_call_i386.cpp), cdecl: the entry point, then its arguments as 32-bit
// words in the order the entry point takes them. The result holds the entry point's eax in its
// low half and, in its high half, the bytes the callee left on the stack as a signed number:
// 0 for a stdcall callee, the argument bytes for a cdecl one, negative for one that removed
// more than it was given.
extern "C" {
std::uint64_t quorvel_checked_call0(void (*entry)());
std::uint64_t quorvel_checked_call1(void (*entry)(), std::uint32_t a);
std::uint64_t quorvel_checked_call2(void (*entry)(), std::uint32_t a, std::uint32_t b);
std::uint64_t quorvel_checked_call4(void (*entry)(), std::uint32_t a, std::uint32_t b,
                                    std::uint32_t c, std::uint32_t d);
}
#endif

namespace quorvel::detail {

// What one call gave back: the entry point's result and the stack bytes it left (always 0 where
// calls are direct).
template <typename Result>
struct TCallResult {
  Result Value;
  std::int32_t Left;
};
template <>
struct TCallResult<void> {
  std::int32_t Left;
};

#if QUORVEL_STACK_CHECK

// Every argument of the contract is one 32-bit stack slot.
template <typename T>
std::uint32_t Word(T value) {
  static_assert(sizeof(T) <= 4 && (std::is_integral_v<T> || std::is_pointer_v<T>));
  if constexpr (std::is_pointer_v<T>) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(value));
  } else {
    return static_cast<std::uint32_t>(value);
  }
}

template <typename Result, typename... Params>
TCallResult<Result> CallEntry(Result(DISPLAYDLL_CALL* entry)(Params...),
                              std::type_identity_t<Params>... args) {
  const auto target = reinterpret_cast<void (*)()>(entry);
  std::uint64_t packed;
  if constexpr (sizeof...(Params) == 0) {
    packed = quorvel_checked_call0(target);
  } else if constexpr (sizeof...(Params) == 1) {
    packed = quorvel_checked_call1(target, Word(args)...);
  } else if constexpr (sizeof...(Params) == 2) {
    packed = quorvel_checked_call2(target, Word(args)...);
  } else {
    static_assert(sizeof...(Params) == 4, "no entry point of the contract takes 3 arguments");
    packed = quorvel_checked_call4(target, Word(args)...);
  }
  const auto left = static_cast<std::int32_t>(static_cast<std::uint32_t>(packed >> 32));
  const auto eax = static_cast<std::uint32_t>(packed);
  if constexpr (std::is_void_v<Result>) {
    return {left};
  } else if constexpr (std::is_pointer_v<Result>) {
    return {reinterpret_cast<Result>(static_cast<std::uintptr_t>(eax)), left};
  } else {
    return {static_cast<Result>(eax), left};  // a byte result is al; the rest of eax is noise
  }
}

#else

template <typename Result, typename... Params>
TCallResult<Result> CallEntry(Result(DISPLAYDLL_CALL* entry)(Params...),
                              std::type_identity_t<Params>... args) {
  if constexpr (std::is_void_v<Result>) {
    entry(args...);
    return {0};
  } else {
    return {entry(args...), 0};
  }
}

#endif

}  // namespace quorvel::detail
