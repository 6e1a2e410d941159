/*
 * Turns a driver call's arguments into a byte payload and back, with each slot's parameter list
 * from the entry-point table choosing how each argument travels. A text goes as a 32-bit length
 * and its bytes, a rows pointer as a presence byte and 8 copied bytes, an integer as one 32-bit
 * word, and a flag pointer as nothing at all. A frame is a TFrameHeader followed by its payload.
 * DecodeArguments rebuilds the call into a TDecodedCall, whose text and rows arguments then point
 * into that same object's storage.
 */
#include "host_protocol.h"

namespace quorvel::host {

namespace {

// Written in place of a length for a null text, so that GetText answers nullopt and reads no bytes
// after it.
constexpr std::uint32_t kNullText = 0xFFFFFFFFu;

// Each parameter by its type in the contract's row: a word, a text, rows, or nothing (a flag).
template <typename Param>
void EncodeOne(std::uintptr_t word, TWriter& out) {
  // The flag pointer is not sent; the decoder puts 0 in its place.
  if constexpr (std::is_same_v<Param, std::uint8_t*>) {
    return;
  } else if constexpr (std::is_same_v<Param, const char*>) {
    out.PutText(reinterpret_cast<const char*>(word));
  } else if constexpr (std::is_same_v<Param, const std::uint8_t*>) {
    // Always 9 bytes: a presence byte, then 8 bytes that stay zero when the pointer is null, so
    // the decoder reads the same size in either case.
    const auto* rows = reinterpret_cast<const std::uint8_t*>(word);
    out.Put<std::uint8_t>(rows ? 1 : 0);
    std::array<std::uint8_t, 8> copy{};
    if (rows) std::memcpy(copy.data(), rows, copy.size());
    out.Put(copy);
  } else {
    // Integers wider than 32 bits are refused at compile time, since each integer is sent as a
    // single 32-bit word.
    static_assert(std::is_integral_v<Param> && sizeof(Param) <= 4);
    out.Put(static_cast<std::uint32_t>(word));
  }
}

template <typename Result, typename... Params>
void EncodeAll(Result(DISPLAYDLL_CALL*)(Params...), const TDriverCall& call, TWriter& out) {
  // The comma fold runs left to right, so n numbers the arguments in order.
  [[maybe_unused]] std::size_t n = 0;
  (EncodeOne<Params>(call.Args[n++], out), ...);
}

template <typename Param>
bool DecodeOne(std::size_t n, TReader& in, TDecodedCall& out) {
  if constexpr (std::is_same_v<Param, std::uint8_t*>) {
    out.Call.Args[n] = 0;  // the host's own flag is passed (TQuorvel::Replay)
  } else if constexpr (std::is_same_v<Param, const char*>) {
    std::optional<std::string> text = in.GetText();
    out.IsText[n] = true;
    out.IsNull[n] = !text;
    if (text) out.Texts[n] = std::move(*text);
  } else if constexpr (std::is_same_v<Param, const std::uint8_t*>) {
    out.IsRows[n] = true;
    out.IsNull[n] = in.Get<std::uint8_t>() == 0;
    out.Rows = in.Get<std::array<std::uint8_t, 8>>();
  } else {
    out.Call.Args[n] = in.Get<std::uint32_t>();
  }
  return in.Ok();
}

template <typename Result, typename... Params>
bool DecodeAll(Result(DISPLAYDLL_CALL*)(Params...), TReader& in, TDecodedCall& out) {
  [[maybe_unused]] std::size_t n = 0;
  // The && fold runs in order and stops at the first parameter whose read fails.
  return (DecodeOne<Params>(n++, in, out) && ...);
}

}  // namespace

void TWriter::PutText(const char* text) {
  if (!text) {
    Put(kNullText);
    return;
  }
  const std::size_t length = std::strlen(text);
  Put(static_cast<std::uint32_t>(length));
  Bytes.append(text, length);
}

std::optional<std::string> TReader::GetText() {
  const auto length = Get<std::uint32_t>();
  if (!ok_ || length == kNullText) return std::nullopt;
  // Compared as remaining against length, so a huge claimed length cannot overflow at_.
  if (size_ - at_ < length) {
    ok_ = false;
    return std::nullopt;
  }
  std::string text(data_ + at_, length);
  at_ += length;
  return text;
}

void AppendFrame(std::string& out, Kind kind, std::uint16_t slot, std::uint32_t number,
                 const std::string& payload) {
  const TFrameHeader header{static_cast<std::uint32_t>(payload.size()), kind, slot, number};
  out.append(reinterpret_cast<const char*>(&header), sizeof header);
  out += payload;
}

std::string Frame(Kind kind, std::uint16_t slot, std::uint32_t number, const std::string& payload) {
  std::string out;
  out.reserve(sizeof(TFrameHeader) + payload.size());
  AppendFrame(out, kind, slot, number, payload);
  return out;
}

void EncodeArguments(const TDriverCall& call, TWriter& out) {
  switch (call.Slot) {
#define QUORVEL_ENCODE(name, result, params, presence, signature, resent) \
  case DISPLAYDLL_SLOT_##name:                                            \
    return EncodeAll(DISPLAYDLL_##name##_Fn{}, call, out);
    DISPLAYDLL_ENTRY_POINTS(QUORVEL_ENCODE)
#undef QUORVEL_ENCODE
    case DISPLAYDLL_SLOT_COUNT:
      break;
  }
}

void TDecodedCall::Repoint() {
  for (std::size_t n = 0; n < Call.Args.size(); ++n) {
    if (IsText[n]) {
      Call.Args[n] = IsNull[n] ? 0 : reinterpret_cast<std::uintptr_t>(Texts[n].c_str());
    } else if (IsRows[n]) {
      Call.Args[n] = IsNull[n] ? 0 : reinterpret_cast<std::uintptr_t>(Rows.data());
    }
  }
}

bool DecodeArguments(DISPLAYDLL_Slot slot, TReader& in, TDecodedCall& out) {
  // Cleared first, so IsText, IsRows and IsNull left over from an earlier decode cannot linger.
  out = TDecodedCall{};
  out.Call.Slot = slot;
  bool ok = false;
  switch (slot) {
#define QUORVEL_DECODE(name, result, params, presence, signature, resent) \
  case DISPLAYDLL_SLOT_##name:                                            \
    ok = DecodeAll(DISPLAYDLL_##name##_Fn{}, in, out);                    \
    break;
    DISPLAYDLL_ENTRY_POINTS(QUORVEL_DECODE)
#undef QUORVEL_DECODE
    case DISPLAYDLL_SLOT_COUNT:
      break;
  }
  // Done even after a failed decode; for example, a text decoded as "abc" makes Args[n] point at
  // Texts[n], and a null text makes it 0.
  out.Repoint();
  return ok;
}

}  // namespace quorvel::host
