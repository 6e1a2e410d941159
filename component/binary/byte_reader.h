// Bounds-checked reads over a file's bytes: fixed-width unsigned fields in either byte order,
// and zero-terminated names. A driver file is outside input: no offset, count or size its
// headers claim is trusted before it is checked against the bytes at hand, with overflow in
// mind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quorvel::binary {

// True when `length` bytes from `offset` lie within `size` bytes (no sum that can wrap).
constexpr bool Fits(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

class ByteReader {
 public:
  ByteReader(std::span<const std::uint8_t> data, bool big_endian) : data_(data), big_(big_endian) {}

  // The unsigned field of `width` bytes (1 to 8) at `offset`; nothing when it runs off the bytes.
  std::optional<std::uint64_t> Read(std::uint64_t offset, unsigned width) const {
    if (!Fits(offset, width, data_.size())) return std::nullopt;
    std::uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i) {
      const unsigned byte = big_ ? i : width - 1 - i;
      value = value << 8 | data_[static_cast<std::size_t>(offset) + byte];
    }
    return value;
  }

  // A zero-terminated name starting at `offset`, of at most `longest` bytes; nothing when it
  // runs off the bytes or is longer.
  std::optional<std::string> Name(std::uint64_t offset, std::size_t longest = 4096) const {
    if (offset >= data_.size()) return std::nullopt;
    std::string name;
    for (auto i = static_cast<std::size_t>(offset); i < data_.size(); ++i) {
      if (data_[i] == 0) return name;
      if (name.size() == longest) return std::nullopt;
      name += static_cast<char>(data_[i]);
    }
    return std::nullopt;
  }

  std::uint64_t Size() const { return data_.size(); }

 private:
  std::span<const std::uint8_t> data_;
  bool big_;
};

}  // namespace quorvel::binary
