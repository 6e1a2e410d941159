/*
 * Writes and reads the call journal: a versioned header line, then one line per driver call
 * holding the call, its result, its duration and any bytes left on the stack, with '#' lines as
 * notes. Writing formats durations and escapes control bytes. Reading derives each entry point's
 * argument and result forms from its function-pointer type, then a Cursor walks the line from left
 * to right and reports the column of the first thing it cannot read. DriverCallOf turns an entry
 * back into a TDriverCall whose text and row arguments point into that entry, so the entry must
 * outlive the call's use.
 */
#include "quorvel/app/journal_format.h"

#include <cstdio>
#include <limits>
#include <string_view>
#include <type_traits>

#include "quorvel/entry_points.h"
#include "quorvel/platform.h"
#include "quorvel/utf8.h"

namespace quorvel::app {

namespace {

constexpr std::string_view kHeaderStart = "# quorvel journal ";
constexpr std::string_view kEnded = " ended: ";
constexpr std::string_view kMicro = "\xC2\xB5s";  // "µs" in UTF-8

// Writes the byte as "\x" and two capital hex digits, so 9 becomes "\x09"; the 8-byte buffer holds
// these 4 characters and the terminating zero.
std::string Escaped(unsigned char byte) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
  return escaped;
}

// Splits tenths into whole and tenth, so 41 gives "4.1"; callers pass only values that are not
// negative.
std::string OneDecimal(long long tenths) {
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// How an entry point's parameter or result is written (see AppendArgument in call_text.h).
enum class Form { None, Unsigned, Signed, Byte, Text, Rows, Flag };

// The order of the tests matters: a writable byte pointer is the flag, a const byte pointer is the
// rows, and a plain byte is tested before the general signed test; everything else, pointers
// included, counts as unsigned.
template <typename T>
constexpr Form FormOf() {
  if constexpr (std::is_same_v<T, std::uint8_t*>) {
    return Form::Flag;
  } else if constexpr (std::is_same_v<T, const char*>) {
    return Form::Text;
  } else if constexpr (std::is_same_v<T, const std::uint8_t*>) {
    return Form::Rows;
  } else if constexpr (std::is_same_v<T, std::uint8_t>) {
    return Form::Byte;
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    return Form::Signed;
  } else {
    return Form::Unsigned;
  }
}

struct Shape {
  std::vector<Form> Arguments;  // the flag left out
  Form Result = Form::None;
};

template <typename Result, typename... Params>
Shape ShapeOf(Result(DISPLAYDLL_CALL*)(Params...)) {
  Shape shape;
  // A leading Form::None keeps the list from being empty for an entry point without parameters and
  // is skipped below.
  for (const Form form : {Form::None, FormOf<Params>()...}) {
    if (form == Form::Flag) shape.Result = Form::Byte;  // the flag's value after the call
    if (form != Form::None && form != Form::Flag) shape.Arguments.push_back(form);
  }
  // A declared result replaces the byte that a flag parameter set.
  if constexpr (!std::is_void_v<Result>) shape.Result = FormOf<Result>();
  return shape;
}

// The macro expands one case per entry point, using a null function pointer of the entry's type
// only to deduce its shape; the count and any unknown slot give an empty Shape.
Shape ShapeOf(DISPLAYDLL_Slot slot) {
  switch (slot) {
#define QUORVEL_SHAPE(name, result, params, presence, signature, resent) \
  case DISPLAYDLL_SLOT_##name:                                           \
    return ShapeOf(DISPLAYDLL_##name##_Fn{});
    DISPLAYDLL_ENTRY_POINTS(QUORVEL_SHAPE)
#undef QUORVEL_SHAPE
    case DISPLAYDLL_SLOT_COUNT:
      break;
  }
  return {};
}

// Byte and Unsigned share "a number"; ReadValue adds each form's range after it.
const char* FormName(Form form) {
  switch (form) {
    case Form::Text:
      return "a text";
    case Form::Rows:
      return "8 rows";
    case Form::Signed:
      return "a signed number";
    default:
      return "a number";
  }
}

// Reads a line from left to right; the first thing it cannot read ends it with a reason.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  bool AtEnd() const { return at_ == text_.size(); }
  std::string_view Rest() const { return text_.substr(at_); }
  bool Take(std::string_view expected) {
    if (!Rest().starts_with(expected)) return false;
    at_ += expected.size();
    return true;
  }
  std::size_t Position() const { return at_ + 1; }  // the column, from 1

  // A run of decimal digits, with a minus sign where `low` is negative, as a value within
  // [low, high]; nothing (and nothing taken) when there is none or it is out of range.
  std::optional<std::int64_t> Number(std::int64_t low, std::int64_t high) {
    const std::size_t start = at_;
    const bool negative = low < 0 && Take("-");
    std::uint64_t value = 0;
    std::size_t digits = 0;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      // Stops at the twentieth digit and leaves digits at 20, which the check below refuses.
      if (++digits > 19) break;
      value = value * 10 + static_cast<std::uint64_t>(text_[at_++] - '0');
    }
    const auto signed_value =
        negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    if (digits == 0 || digits > 19 || signed_value < low || signed_value > high) {
      at_ = start;
      return std::nullopt;
    }
    return signed_value;
  }

  // A quoted text with its escapes undone.
  std::optional<std::string> Text(std::string& why) {
    if (!Take("\"")) {
      why = "a text must start with '\"'";
      return std::nullopt;
    }
    std::string bytes;
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '"') {
        ++at_;
        return bytes;
      }
      if (c == '\\') {
        const auto hex = [](char h) {
          if (h >= '0' && h <= '9') return h - '0';
          if (h >= 'A' && h <= 'F') return h - 'A' + 10;
          return -1;
        };
        // Needs the backslash, the 'x' and both digits inside the line before it reads them.
        if (at_ + 3 >= text_.size() || text_[at_ + 1] != 'x' || hex(text_[at_ + 2]) < 0 ||
            hex(text_[at_ + 3]) < 0) {
          why = "a backslash in a text must start \\xNN (two capital hexadecimal digits)";
          return std::nullopt;
        }
        const int byte = hex(text_[at_ + 2]) * 16 + hex(text_[at_ + 3]);
        if (byte == 0) {
          why = "a text cannot hold \\x00: the driver receives texts up to their first zero byte";
          return std::nullopt;
        }
        bytes += static_cast<char>(byte);
        at_ += 4;
        continue;
      }
      const auto byte = static_cast<unsigned char>(c);
      // Bytes other than printable ASCII are accepted only in their escaped form.
      if (byte < 32 || byte >= 127) {
        why = "a byte outside printable ASCII in a text must be written \\xNN";
        return std::nullopt;
      }
      bytes += c;
      ++at_;
    }
    why = "a text has no closing '\"'";
    return std::nullopt;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// One value written in `form`.
std::optional<TJournalValue> ReadValue(Cursor& cursor, Form form, std::string& why) {
  TJournalValue value;
  // "null" stands for a null text or rows pointer and leaves the value's Text or Rows empty.
  if ((form == Form::Text || form == Form::Rows) && cursor.Take("null")) {
    value.Type = form == Form::Text ? TJournalValue::Kind::Text : TJournalValue::Kind::Rows;
    return value;
  }
  switch (form) {
    case Form::Text: {
      value.Type = TJournalValue::Kind::Text;
      value.Text = cursor.Text(why);
      if (!value.Text) return std::nullopt;
      return value;
    }
    case Form::Rows: {
      value.Type = TJournalValue::Kind::Rows;
      std::array<std::uint8_t, 8> rows{};
      for (std::size_t i = 0; i < rows.size(); ++i) {
        // The first row must follow "[" and each later row ", "; a missing separator and a row
        // outside 0..255 give the same message.
        const auto row = cursor.Take(i == 0 ? "[" : ", ") ? cursor.Number(0, 255) : std::nullopt;
        if (!row) {
          why = "a custom character is 8 rows, each 0..255, as [r1, r2, ..., r8]";
          return std::nullopt;
        }
        rows[i] = static_cast<std::uint8_t>(*row);
      }
      if (!cursor.Take("]")) {
        why = "a custom character is 8 rows, each 0..255, as [r1, r2, ..., r8]";
        return std::nullopt;
      }
      value.Rows = rows;
      return value;
    }
    default: {
      // Signed reads as a 32-bit signed number, Byte as 0..255, and Unsigned as 0..4294967295.
      const auto number =
          form == Form::Signed ? cursor.Number(std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max())
          : form == Form::Byte ? cursor.Number(0, 255)
                               : cursor.Number(0, std::numeric_limits<std::uint32_t>::max());
      if (!number) {
        why = std::string(FormName(form)) + " was expected" +
              (form == Form::Byte       ? " (0..255)"
               : form == Form::Unsigned ? " (0..4294967295)"
                                        : " (a 32-bit signed number)");
        return std::nullopt;
      }
      value.Number = *number;
      return value;
    }
  }
}

// Reads exactly "W.T unit", with one decimal and the unit µs, ms or s; "2.8 ms" is 28 tenths times
// 100,000, which gives 2,800,000 ns.
std::optional<std::chrono::nanoseconds> ReadDuration(Cursor& cursor) {
  const auto whole = cursor.Number(0, 999'999'999);
  if (!whole || !cursor.Take(".")) return std::nullopt;
  const auto tenth = cursor.Number(0, 9);
  if (!tenth || !cursor.Take(" ")) return std::nullopt;
  const long long tenths = *whole * 10 + *tenth;
  if (cursor.Take(kMicro)) return std::chrono::nanoseconds(tenths * 100);
  if (cursor.Take("ms")) return std::chrono::nanoseconds(tenths * 100'000);
  if (cursor.Take("s")) return std::chrono::nanoseconds(tenths * 100'000'000);
  return std::nullopt;
}

std::optional<DISPLAYDLL_Slot> SlotNamed(std::string_view name) {
  for (std::size_t slot = 0; slot < EntryPointNames.size(); ++slot) {
    // Compares the name without its "DISPLAYDLL_" prefix; sizeof counts the terminating zero,
    // hence the - 1.
    if (std::string_view(EntryPointNames[slot]).substr(sizeof "DISPLAYDLL_" - 1) == name) {
      return static_cast<DISPLAYDLL_Slot>(slot);
    }
  }
  return std::nullopt;
}

std::string LineError(int number, std::size_t column, const std::string& why) {
  return "line " + std::to_string(number) + ", column " + std::to_string(column) + ": " + why;
}

}  // namespace

std::string JournalHeader() {
  return std::string(kHeaderStart) + std::to_string(kJournalVersion);
}

std::string DurationText(std::chrono::nanoseconds duration) {
  // Negative durations print as 0.0 µs.
  const long long ns = duration.count() < 0 ? 0 : duration.count();
  // Rounded to the nearest tenth of the unit.
  if (ns < 999'950) return OneDecimal((ns + 50) / 100) + " " + std::string(kMicro);
  if (ns < 999'950'000) return OneDecimal((ns + 50'000) / 100'000) + " ms";
  return OneDecimal((ns + 50'000'000) / 100'000'000) + " s";
}

std::string JournalLineEnd(const TDriverCall& call) {
  // The two spaces and the "[left N bytes on the stack]" form are what ReadJournalLine expects
  // back.
  std::string end = ResultText(call) + "  " + DurationText(call.Duration);
  if (call.StackLeft != 0) {
    end += "  [left " + std::to_string(call.StackLeft) + " bytes on the stack]";
  }
  return end;
}

std::string JournalLine(const TDriverCall& call) {
  return CallText(call) + JournalLineEnd(call);
}

// Converts native text to UTF-8 and escapes C0 controls, DEL, the C1 controls and every byte that
// Utf8SequenceLength does not accept as the start of a sequence, so the result stays on one line.
std::string JournalOneLine(const std::string& text) {
  // Characters other than controls stay, so that names read as named.
  const std::string utf8 = platform::NativeToUtf8(text);
  std::string line;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 32 || byte == 127) {
      line += Escaped(byte);
      ++i;
    } else if (byte < 128) {
      line += utf8[i++];
    } else if (const std::size_t length = Utf8SequenceLength(utf8, i)) {
      const auto second = static_cast<unsigned char>(utf8[i + 1]);
      // The C1 controls are encoded as 0xC2 followed by 0x80..0x9F; only the second byte is
      // written, as its code.
      if (byte == 0xC2 && second < 0xA0) {
        line += Escaped(second);  // a control character U+0080..U+009F, as its code
      } else {
        line.append(utf8, i, length);
      }
      i += length;
    } else {
      line += Escaped(byte);
      ++i;
    }
  }
  return line;
}

std::string JournalEndedLineEnd(const std::string& how) {
  return std::string(kEnded) + JournalOneLine(how);
}

// A line starting '#' is a note with "# " or "#" removed. Any other line must be a call, then it
// may end there (unfinished), end with " ended: " and how, or go on to the result, the duration
// and an optional stack remark.
std::optional<TJournalEntry> ReadJournalLine(const std::string& line, int number,
                                             std::string& error) {
  TJournalEntry entry;
  entry.Line = number;
  if (line.starts_with('#')) {
    entry.IsNote = true;
    entry.Note = line.substr(line.starts_with("# ") ? 2 : 1);
    return entry;
  }
  Cursor cursor(line);
  auto fail = [&](const std::string& why) {
    error = LineError(number, cursor.Position(), why);
    return std::nullopt;
  };
  // The name is everything before the first '('; a line without '(' names no entry point.
  const std::size_t open = line.find('(');
  const std::string name = line.substr(0, open);
  const auto slot = open == std::string::npos ? std::nullopt : SlotNamed(name);
  if (!slot) {
    // The message quotes at most 40 characters of the name.
    return fail(line.empty() ? std::string("an empty line")
                             : "\"" + name.substr(0, 40) + "\" is no entry point of the contract");
  }
  entry.Slot = *slot;
  cursor.Take(name);
  cursor.Take("(");
  const Shape shape = ShapeOf(entry.Slot);
  std::string why;
  for (std::size_t i = 0; i < shape.Arguments.size(); ++i) {
    if (i > 0 && !cursor.Take(", ")) {
      return fail(name + " takes " + std::to_string(shape.Arguments.size()) +
                  " arguments, separated by \", \"");
    }
    auto value = ReadValue(cursor, shape.Arguments[i], why);
    if (!value) return fail("argument " + std::to_string(i + 1) + " of " + name + ": " + why);
    entry.Arguments.push_back(std::move(*value));
  }
  if (!cursor.Take(")")) {
    return fail(name + " takes " + std::to_string(shape.Arguments.size()) +
                " argument(s); ')' was expected");
  }
  if (cursor.AtEnd()) return entry;  // unfinished: the call never returned
  if (cursor.Take(kEnded)) {
    // The host ended in the call: how, in the system's words, to the line's end.
    if (cursor.AtEnd()) return fail("how the host ended was expected after \" ended: \"");
    entry.Ended = std::string(cursor.Rest());
    return entry;
  }

  // Returned is set before the rest is read; a failure below discards the entry anyway.
  entry.Returned = true;
  if (shape.Result != Form::None) {
    if (!cursor.Take(" = ")) return fail(name + " gives a result: \" = \" was expected");
    auto value = ReadValue(cursor, shape.Result, why);
    if (!value) return fail("the result of " + name + ": " + why);
    entry.Result = std::move(*value);
  }
  if (!cursor.Take("  ")) return fail("two spaces and the call's duration were expected");
  const auto duration = ReadDuration(cursor);
  if (!duration) return fail("a duration such as \"4.1 \xC2\xB5s\", \"2.8 ms\" or \"1.0 s\"");
  entry.Duration = *duration;
  // A count of zero is refused, because the remark is written only for a nonzero count.
  if (cursor.Take("  [left ")) {
    const auto bytes = cursor.Number(std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max());
    if (!bytes || *bytes == 0 || !cursor.Take(" bytes on the stack]")) {
      return fail("\"[left N bytes on the stack]\" was expected");
    }
    entry.StackLeft = static_cast<std::int32_t>(*bytes);
  }
  if (!cursor.AtEnd()) return fail("nothing may follow the call's duration");
  return entry;
}

std::optional<TJournal> ReadJournal(std::istream& in, std::string& error) {
  error.clear();
  TJournal journal;
  std::string line;
  int number = 0;
  auto next = [&] {
    if (!std::getline(in, line)) return false;
    ++number;
    // Strips the carriage return of files with CRLF line ends.
    if (line.ends_with('\r')) line.pop_back();
    return true;
  };
  if (!next()) {
    error = "line 1: the journal is empty; it must begin with \"" + JournalHeader() + "\"";
    return std::nullopt;
  }
  if (!line.starts_with(kHeaderStart)) {
    error = "line 1: \"" + JournalHeader() +
            "\" was expected: a journal written before its format had versions, or no journal "
            "at all; record it again with this version";
    return std::nullopt;
  }
  Cursor version_text(std::string_view(line).substr(kHeaderStart.size()));
  // The version must be 1..999,999 with nothing after it.
  const auto version = version_text.Number(1, 999'999);
  if (!version || !version_text.AtEnd()) {
    error = "line 1: \"" + line.substr(0, 60) + "\" names no version of the journal's format";
    return std::nullopt;
  }
  if (*version != kJournalVersion) {
    error = "line 1: a journal of format version " + std::to_string(*version) +
            "; this program reads version " + std::to_string(kJournalVersion);
    return std::nullopt;
  }
  journal.Version = static_cast<int>(*version);
  while (next()) {
    if (!journal.Entries.empty()) {
      const TJournalEntry& last = journal.Entries.back();
      // Any line after an unfinished call, whether a note or a call, is refused; an unfinished
      // call may only be the last line.
      if (!last.IsNote && !last.Returned && !last.Ended) {
        error = "line " + std::to_string(last.Line) +
                ": the call has no result or duration, yet lines follow it (only the last "
                "line may be a call that never returned)";
        return std::nullopt;
      }
    }
    auto entry = ReadJournalLine(line, number, error);
    if (!entry) return std::nullopt;
    journal.Entries.push_back(std::move(*entry));
  }
  return journal;
}

// Texts and rows become pointers into entry, with null kept as 0; numbers pass through 32 bits, so
// -1 becomes 0xFFFFFFFF.
TDriverCall DriverCallOf(const TJournalEntry& entry) {
  TDriverCall call;
  call.Slot = entry.Slot;
  auto word = [](const TJournalValue& value) -> std::uintptr_t {
    switch (value.Type) {
      case TJournalValue::Kind::Text:
        return value.Text ? reinterpret_cast<std::uintptr_t>(value.Text->c_str()) : 0;
      case TJournalValue::Kind::Rows:
        return value.Rows ? reinterpret_cast<std::uintptr_t>(value.Rows->data()) : 0;
      case TJournalValue::Kind::Number:
        break;
    }
    return static_cast<std::uintptr_t>(static_cast<std::uint32_t>(value.Number));
  };
  // The flag Init is given is no argument of the entry, but it holds a place in the call's.
  for (std::size_t i = 0; i < entry.Arguments.size() && i < call.Args.size(); ++i) {
    call.Args[i] = word(entry.Arguments[i]);
  }
  if (entry.Result) call.Result = word(*entry.Result);
  call.Duration = entry.Duration;
  call.StackLeft = entry.StackLeft;
  return call;
}

std::string JournalLine(const TJournalEntry& entry) {
  if (entry.IsNote) return "# " + entry.Note;
  const TDriverCall call = DriverCallOf(entry);
  // The text of an ended entry is written back as it was read, without escaping it again.
  if (entry.Ended) return CallText(call) + std::string(kEnded) + *entry.Ended;
  return entry.Returned ? JournalLine(call) : CallText(call);
}

}  // namespace quorvel::app
