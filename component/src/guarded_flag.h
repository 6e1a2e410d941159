// Init's success flag amid guard bytes, for the component's Init and for a replayed Init alike.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "quorvel/quorvel.h"

namespace quorvel::detail {

// Init's success flag amid guard bytes: 8 before it and 15 after, so that even an 8-byte write
// through it or just before it lands here. The flag is 8-aligned, as a wider variable would be.
class TGuardedFlag {
 public:
  TGuardedFlag() {
    for (std::size_t i = 0; i < Bytes_.size(); ++i) Bytes_[i] = Pattern(i);
    Bytes_[At] = 0;
  }
  std::uint8_t* Flag() { return &Bytes_[At]; }
  // What the driver wrote beside the flag, if it wrote there.
  std::optional<TFlagFault> Fault() const {
    std::size_t first = At, last = At;
    for (std::size_t i = 0; i < Bytes_.size(); ++i) {
      if (i == At || Bytes_[i] == Pattern(i)) continue;
      first = i < first ? i : first;
      last = i > last ? i : last;
    }
    if (first == At && last == At) return std::nullopt;
    return TFlagFault{static_cast<std::int32_t>(last - At + 1),
                      static_cast<std::int32_t>(At - first)};
  }

 private:
  static constexpr std::size_t At = 8;
  // Neither 0, 1 nor 0xFF, the bytes a wider TRUE or FALSE is made of.
  static std::uint8_t Pattern(std::size_t i) { return static_cast<std::uint8_t>(0xA0 + i); }
  alignas(8) std::array<std::uint8_t, 24> Bytes_;
};

}  // namespace quorvel::detail
