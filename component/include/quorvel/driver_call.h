// How the component calls a driver's entry point.
//
// On 32-bit Windows the contract's entry points are stdcall: each removes its own arguments. A
// driver whose entry points are cdecl (a common mistake) binds, runs and leaves its arguments on
// the stack after every call. Optimised code keeps values relative to the stack pointer across a
// call, so such a driver corrupts its host. There every call is therefore made from a few lines of
// assembly that the compiler cannot see into: they save the stack pointer, call the entry point,
// measure how far the stack pointer is from where a stdcall callee leaves it, and put it back.
// Inline, so that a checked call costs a few instructions more than a direct one, not a call more.
// Elsewhere there is one convention and calls are direct.
#pragma once

#include <cstdint>
#include <type_traits>

#include "quorvel/displaydll.h"
#include "quorvel/fp_control.h"

#if defined(_WIN32) && defined(__i386__)
#define QUORVEL_STACK_CHECK 1
#else
#define QUORVEL_STACK_CHECK 0
#endif

#if QUORVEL_STACK_CHECK
// What a callee may change besides eax, ecx and edx: the flags, memory (the driver reads and
// writes through the pointers it is given) and every x87, MMX and SSE register.
#ifdef __MMX__
#define QUORVEL_MMX_CLOBBERS , "mm0", "mm1", "mm2", "mm3", "mm4", "mm5", "mm6", "mm7"
#else
#define QUORVEL_MMX_CLOBBERS
#endif
#ifdef __SSE__
#define QUORVEL_SSE_CLOBBERS , "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7"
#else
#define QUORVEL_SSE_CLOBBERS
#endif
#define QUORVEL_CALL_CLOBBERS                                                 \
  "cc", "memory", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", \
      "st(7)" QUORVEL_MMX_CLOBBERS QUORVEL_SSE_CLOBBERS

// esi keeps the caller's stack pointer; edi is where a stdcall callee leaves it, placed so that
// the stack is 16-byte aligned at the call as a compiler aligns it. `bytes` is the size of the
// arguments pushed between the two. Both registers are callee-saved, so any callee keeps them.
#define QUORVEL_CALL_BEGIN(bytes) \
  "movl %%esp, %%esi\n\t"         \
  "leal -" bytes                  \
  "(%%esp), %%edi\n\t"            \
  "andl $-16, %%edi\n\t"          \
  "leal " bytes                   \
  "(%%edi), %%edi\n\t"            \
  "movl %%edi, %%esp\n\t"
// The entry point is in eax. Leaves in edi the bytes the callee left on the stack.
#define QUORVEL_CALL_END  \
  "call *%%eax\n\t"       \
  "subl %%esp, %%edi\n\t" \
  "movl %%esi, %%esp"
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

// std::type_identity_t, which C++17 lacks: the header is installed for C++17 applications too.
// A parameter of this type takes its type from the entry point, not from the argument given.
template <typename T>
struct TIdentity {
  using Type = T;
};
template <typename T>
using TIdentityT = typename TIdentity<T>::Type;

#if QUORVEL_STACK_CHECK

// Every argument of the contract is one 32-bit stack slot.
template <typename T>
std::uint32_t Word(T value) {
  static_assert(sizeof(T) <= 4 && (std::is_integral_v<T> || std::is_pointer_v<T>));
  // Function pointers too: the entry point itself goes in a register.
  if constexpr (std::is_pointer_v<T>) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(value));
  } else {
    return static_cast<std::uint32_t>(value);
  }
}

template <typename Result, typename... Params>
TCallResult<Result> CallEntry(Result(DISPLAYDLL_CALL* entry)(Params...),
                              TIdentityT<Params>... args) {
  std::uint32_t eax = Word(entry);
  std::uint32_t saved_esp, left;
  if constexpr (sizeof...(Params) == 0) {
    asm volatile(QUORVEL_CALL_BEGIN("0") QUORVEL_CALL_END
                 : "+a"(eax), "=&S"(saved_esp), "=&D"(left)
                 :
                 : "ecx", "edx", QUORVEL_CALL_CLOBBERS);
  } else if constexpr (sizeof...(Params) == 1) {
    std::uint32_t a = Word(args...);
    asm volatile(QUORVEL_CALL_BEGIN("4") "pushl %%ecx\n\t" QUORVEL_CALL_END
                 : "+a"(eax), "+c"(a), "=&S"(saved_esp), "=&D"(left)
                 :
                 : "edx", QUORVEL_CALL_CLOBBERS);
  } else if constexpr (sizeof...(Params) == 2) {
    const std::uint32_t words[] = {Word(args)...};
    std::uint32_t a = words[0], b = words[1];
    asm volatile(QUORVEL_CALL_BEGIN("8") "pushl %%edx\n\tpushl %%ecx\n\t" QUORVEL_CALL_END
                 : "+a"(eax), "+c"(a), "+d"(b), "=&S"(saved_esp), "=&D"(left)
                 :
                 : QUORVEL_CALL_CLOBBERS);
  } else {
    static_assert(sizeof...(Params) == 4, "no entry point of the contract takes 3 arguments");
    const std::uint32_t words[] = {Word(args)...};
    const std::uint32_t* from = words;  // above the stack pointer the call moves down from
    asm volatile(QUORVEL_CALL_BEGIN("16") "pushl 12(%%ecx)\n\tpushl 8(%%ecx)\n\t"
                                          "pushl 4(%%ecx)\n\tpushl (%%ecx)\n\t" QUORVEL_CALL_END
                 : "+a"(eax), "+c"(from), "=&S"(saved_esp), "=&D"(left)
                 : "m"(words)
                 : "edx", QUORVEL_CALL_CLOBBERS);
  }
  if constexpr (std::is_void_v<Result>) {
    return {static_cast<std::int32_t>(left)};
  } else if constexpr (std::is_pointer_v<Result>) {
    return {reinterpret_cast<Result>(static_cast<std::uintptr_t>(eax)),
            static_cast<std::int32_t>(left)};
  } else {
    // A byte result is al; the rest of eax is noise.
    return {static_cast<Result>(eax), static_cast<std::int32_t>(left)};
  }
}

#else

template <typename Result, typename... Params>
TCallResult<Result> CallEntry(Result(DISPLAYDLL_CALL* entry)(Params...),
                              TIdentityT<Params>... args) {
  if constexpr (std::is_void_v<Result>) {
    entry(args...);
    return {0};
  } else {
    return {entry(args...), 0};
  }
}

#endif

// A call with the floating-point control state read before and after it (fp_control.h): the
// component's every call. Putting a changed state back is the caller's, off the usual path.
template <typename Result>
struct TGuardedCall {
  TCallResult<Result> Call;
  TFpControl FpBefore;
  bool FpChanged;
};

template <typename Result, typename... Params>
TGuardedCall<Result> CallEntryGuarded(Result(DISPLAYDLL_CALL* entry)(Params...),
                                      TIdentityT<Params>... args) {
  const TFpControl before = ReadFpControl();
  const TCallResult<Result> call = CallEntry(entry, args...);
  return {call, before, ReadFpControl() != before};
}

}  // namespace quorvel::detail
