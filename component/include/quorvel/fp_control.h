// The floating-point control state a driver can change under its host: the x87 control word and
// the control bits of the SSE control register (MXCSR: rounding, exception masks, flush-to-zero,
// denormals-are-zero; not its sticky status flags, which any arithmetic sets). A host that finds
// an exception unmasked or the rounding changed fails later in its own code, far from the driver;
// the component reads the state around every driver call and puts it back when it changed.
// Only x86 and x86-64 have this state; elsewhere it reads as zero and nothing is put back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace quorvel {

struct TFpControl {
  std::uint16_t X87 = 0;    // the x87 control word
  std::uint32_t Mxcsr = 0;  // MXCSR's control bits, its status flags cleared
};
// Written out rather than defaulted: the header serves C++17 applications too.
inline bool operator==(const TFpControl& a, const TFpControl& b) {
  return a.X87 == b.X87 && a.Mxcsr == b.Mxcsr;
}
inline bool operator!=(const TFpControl& a, const TFpControl& b) {
  return !(a == b);
}

// A change as reports tell it: "x87 control word 0x037F before, 0x0B7F after; MXCSR 0x1F80
// before, 0x5F80 after".
inline std::string FpControlChangeText(const TFpControl& before, const TFpControl& after) {
  const auto hex = [](unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return std::string(text);
  };
  return "x87 control word " + hex(before.X87) + " before, " + hex(after.X87) + " after; MXCSR " +
         hex(before.Mxcsr) + " before, " + hex(after.Mxcsr) + " after";
}

namespace detail {

#if defined(__i386__) || defined(__x86_64__)

inline constexpr std::uint32_t kMxcsrControlBits = 0xFFC0u;

// The "memory" clobbers keep the reads where they are written: on either side of the call.
inline TFpControl ReadFpControl() {
  TFpControl state;
  std::uint32_t mxcsr;
  asm volatile("fnstcw %0\n\tstmxcsr %1" : "=m"(state.X87), "=m"(mxcsr) : : "memory");
  state.Mxcsr = mxcsr & kMxcsrControlBits;
  return state;
}

// Puts `state` back, leaving MXCSR's status flags as they are.
inline void RestoreFpControl(const TFpControl& state) {
  std::uint32_t mxcsr;
  asm volatile("stmxcsr %0" : "=m"(mxcsr) : : "memory");
  mxcsr = (mxcsr & ~kMxcsrControlBits) | state.Mxcsr;
  asm volatile("fldcw %0\n\tldmxcsr %1" : : "m"(state.X87), "m"(mxcsr) : "memory");
}

#else

inline TFpControl ReadFpControl() {
  return {};
}
inline void RestoreFpControl(const TFpControl&) {}

#endif

}  // namespace detail
}  // namespace quorvel
