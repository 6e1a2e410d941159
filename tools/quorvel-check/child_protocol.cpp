/*
 * Builds each line the checker's child writes and reads those lines back. Each function in the
 * protocol namespace formats one kind of line. Take splits a line into its kind, a first word and
 * the rest, checks their form, and sets the Transcript fields for that kind. It returns false for
 * anything malformed, and every line before "hello" counts as malformed. Unescaped undoes the \xNN
 * quoting that the quoted texts carry.
 */
#include "child_protocol.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>
#include <string_view>

#include "quorvel/call_text.h"

namespace quorvel::check {

namespace protocol {

std::string Hello() {
  return "hello";
}
std::string LoadOk() {
  return "load ok";
}
std::string LoadFail(const std::string& message, const std::string& reason) {
  // Take keeps everything after "fail " as load_message, so the tab and the reason stay in it.
  // With an empty message the line still parses, and the message is "\t<reason>".
  return "load fail " + message + "\t" + reason;
}
std::string Slot(const std::string& name, bool exported) {
  // `name` arrives without its prefix; Take puts DISPLAYDLL_ back on it to key Transcript::slots.
  return "slot " + name + (exported ? " 1" : " 0");
}
std::string TextMissing(const std::string& name) {
  return "text " + name + " missing";
}
std::string Text(const std::string& name, const char* value) {
  // Texts as the project's drivers log them: quoted, every byte outside printable ASCII (and
  // the quote and backslash) as \xNN.
  return "text " + name + " " + (value ? LoggedText(value) : std::string("null"));
}
std::string Call(int number, const std::string& what) {
  return "call " + std::to_string(number) + " " + what;
}
std::string Done(int number, long long microseconds) {
  return "done " + std::to_string(number) + " " + std::to_string(microseconds);
}
std::string Read(const std::string& name) {
  return "read " + name;
}
std::string Init(bool opened) {
  return opened ? "init 1" : "init 0";
}
std::string Code(std::size_t number, int code) {
  return "code " + std::to_string(number) + " " + std::to_string(code);
}
std::string Reinit(bool opened) {
  return opened ? "reinit 1" : "reinit 0";
}
std::string StackFault(const std::string& entry_point, int bytes) {
  return "stackfault " + entry_point + " " + std::to_string(bytes);
}
std::string FlagFault(int through, int before) {
  return "flagfault " + std::to_string(through) + " " + std::to_string(before);
}
std::string FpChange(const std::string& what, unsigned x87_before, unsigned x87_after,
                     unsigned mxcsr_before, unsigned mxcsr_after) {
  // The four numbers are joined by commas into one word, so `what` can hold spaces. Take reads
  // everything after that word as the call text.
  return "fpchange " + std::to_string(x87_before) + "," + std::to_string(x87_after) + "," +
         std::to_string(mxcsr_before) + "," + std::to_string(mxcsr_after) + " " + what;
}
std::string ReplayLine(int line) {
  return "line " + std::to_string(line);
}
std::string Replayed(int calls, int compared, int matched) {
  return "replayed " + std::to_string(calls) + " " + std::to_string(compared) + " " +
         std::to_string(matched);
}
// Texts in these lines are the replay's own words, a call's text among them: quoted as the
// drivers log texts, so that no byte of a driver's result breaks the line.
std::string Differs(int line, const std::string& text) {
  return "differs " + std::to_string(line) + " " + LoggedText(text.c_str());
}
std::string Unmade(const std::string& text) {
  return "unmade " + LoggedText(text.c_str());
}
std::string Unfinished(int line, bool returned) {
  return "unfinished " + std::to_string(line) + (returned ? " 1" : " 0");
}
std::string Quiet(int milliseconds) {
  return "quiet " + std::to_string(milliseconds);
}
std::string End() {
  return "end";
}
std::string Exit() {
  return "exit";
}

}  // namespace protocol

namespace {

// A text between quotes, as LoggedText writes one.
bool IsQuoted(std::string_view text) {
  // Needing two bytes keeps a lone quote character from counting as both the opening and the
  // closing quote.
  return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

// A whole decimal number, or nothing.
template <typename Number>
std::optional<Number> NumberIn(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes no sign "+" and no spaces. The end check turns away "12x", and a value out of
  // range gives an error code, so each of these yields nothing. For unsigned, "-1" fails as well.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return {};
  return value;
}

}  // namespace

bool Take(const std::string& line, Transcript& t) {
  const std::string_view whole = line;
  // For example, "done 3 1500" gives kind "done", rest "3 1500", first "3" and second "1500". A
  // bare "end" gives an empty rest, first and second.
  const size_t gap = whole.find(' ');
  const std::string_view kind = whole.substr(0, gap);
  const std::string_view rest = gap == std::string_view::npos ? "" : whole.substr(gap + 1);
  // "<first> <second>" of the rest, split at its first space.
  const size_t space = rest.find(' ');
  const std::string_view first = rest.substr(0, space);
  const std::string_view second = space == std::string_view::npos ? "" : rest.substr(space + 1);
  // Any later line says the text was read.
  if (kind != "read") t.reading.clear();
  if (kind == "hello") {
    t.hello = true;
  } else if (!t.hello) {
    // "hello" itself may come more than once; it only sets the flag again.
    return false;  // every run begins with hello
  } else if (kind == "load") {
    // The line must be exactly "load ok", or have "fail" as its first word.
    if (rest != "ok" && first != "fail") return false;
    t.load_reported = true;
    t.loaded = rest == "ok";
    if (!t.loaded) t.load_message = std::string(second);
  } else if (kind == "slot") {
    if (space == std::string_view::npos || (second != "0" && second != "1")) return false;
    t.slots["DISPLAYDLL_" + std::string(first)] = second == "1";
  } else if (kind == "text") {
    if (space == std::string_view::npos ||
        (!IsQuoted(second) && second != "missing" && second != "null")) {
      return false;
    }
    // Texts are kept as they came, still quoted and escaped.
    t.texts.emplace_back(first, second);
  } else if (kind == "call") {
    const auto n = NumberIn<int>(first);
    if (!n || space == std::string_view::npos) return false;
    t.open_call = *n;
    // A repeated number replaces the earlier text. open_call follows the last call announced.
    t.calls[*n] = std::string(second);
  } else if (kind == "read") {
    if (rest.empty() || space != std::string_view::npos) return false;
    t.reading = std::string(rest);
  } else if (kind == "done") {
    const auto n = NumberIn<int>(first);
    const auto micros = NumberIn<long long>(second);
    // A "done" line counts only for a number some "call" line announced. Microseconds become
    // milliseconds, so 1500 gives 1.5.
    const auto call = n ? t.calls.find(*n) : t.calls.end();
    if (call == t.calls.end() || !micros) return false;
    t.timings.push_back({call->second, static_cast<double>(*micros) / 1000.0});
    t.last_returned = call->second;
    // rfind at position 0 tests for the prefix "Init(".
    if (call->second.rfind("Init(", 0) == 0) t.last_init = call->second;
    // A "done" for an older call leaves the call still open.
    if (*n == t.open_call) t.open_call = 0;
  } else if (kind == "init" || kind == "reinit") {
    // The conditional expressions below choose which pair of fields the line sets.
    if (rest != "0" && rest != "1") return false;
    (kind == "init" ? t.init_reported : t.reinit_reported) = true;
    (kind == "init" ? t.opened : t.reopened) = rest == "1";
  } else if (kind == "code") {
    const auto code = NumberIn<int>(second);
    // The code's number must be a valid number but is not kept; only the value goes into `codes`,
    // in arrival order.
    if (!NumberIn<int>(first) || !code) return false;
    t.codes.push_back(*code);
  } else if (kind == "stackfault") {
    const auto bytes = NumberIn<int>(second);
    if (!bytes) return false;
    t.stack_faults.emplace_back(first, *bytes);
  } else if (kind == "flagfault") {
    const auto through = NumberIn<int>(first);
    const auto before = NumberIn<int>(second);
    // `through` counts the flag's own byte, so it is at least 1.
    if (!through || !before || *through < 1 || *before < 0) return false;
    t.flag_through = *through;
    t.flag_before = *before;
  } else if (kind == "fpchange") {
    FpChange change;
    unsigned* values[] = {&change.x87_before, &change.x87_after, &change.mxcsr_before,
                          &change.mxcsr_after};
    std::string_view numbers = first;
    for (size_t i = 0; i < std::size(values); ++i) {
      const size_t comma = numbers.find(',');
      // Only the last of the four numbers may lack a comma after it. "1,2,3,4" parses; "1,2,3"
      // fails on its third number, and "1,2,3,4,5" fails on its fourth.
      if ((comma == std::string_view::npos) != (i + 1 == std::size(values))) return false;
      const auto value = NumberIn<unsigned>(numbers.substr(0, comma));
      if (!value) return false;
      *values[i] = *value;
      numbers = comma == std::string_view::npos ? "" : numbers.substr(comma + 1);
    }
    if (second.empty()) return false;
    change.what = std::string(second);
    t.fp_changes.push_back(change);
  } else if (kind == "line") {
    const auto number = NumberIn<int>(rest);
    if (!number || *number < 1) return false;
    t.replay_line = *number;
  } else if (kind == "replayed") {
    // `second` holds "<compared> <matched>", split here at its own space.
    const size_t split = second.find(' ');
    const auto calls = NumberIn<int>(first);
    const auto compared = NumberIn<int>(second.substr(0, split));
    const auto matched =
        split == std::string_view::npos ? std::nullopt : NumberIn<int>(second.substr(split + 1));
    if (!calls || !compared || !matched) return false;
    t.replayed = true;
    t.replayed_calls = *calls;
    t.replay_compared = *compared;
    t.replay_matched = *matched;
  } else if (kind == "differs") {
    const auto number = NumberIn<int>(first);
    if (!number || !IsQuoted(second)) return false;
    t.difference_line = *number;
    // The quotes are stripped before unescaping, as in "unmade" below.
    t.difference = Unescaped(std::string(second.substr(1, second.size() - 2)));
  } else if (kind == "unmade") {
    if (!IsQuoted(rest)) return false;
    t.unmade = Unescaped(std::string(rest.substr(1, rest.size() - 2)));
  } else if (kind == "unfinished") {
    const auto number = NumberIn<int>(first);
    if (!number || (second != "0" && second != "1")) return false;
    t.unfinished_line = *number;
    t.unfinished_returned = second == "1";
  } else if (kind == "quiet") {
    const auto ms = NumberIn<int>(rest);
    if (!ms) return false;
    t.quiet_ms = *ms;
  } else if (kind == "thread") {
    const auto after_return = NumberIn<long long>(first);
    const auto after_init = NumberIn<long long>(second);
    if (!after_return || !after_init) return false;
    t.thread_crashed = true;
    t.thread_after_return_ms = *after_return;
    t.thread_after_init_ms = *after_init;
  } else if (kind == "end" && rest.empty()) {
    t.ended = true;
  } else if (kind == "exit" && rest.empty()) {
    t.exited = true;
  } else {
    // An unknown kind leaves the transcript unchanged, except that `reading` may already have been
    // cleared above.
    return false;
  }
  return true;
}

std::string Unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Plain bytes go in by runs: a driver's text may be megabytes long.
    const size_t escape = std::min(text.find('\\', i), text.size());
    out.append(text, i, escape - i);
    i = escape;
    if (i == text.size()) break;
    unsigned byte = 0;
    // `i + 3 < size` makes sure two bytes follow "\x". from_chars in base 16 must take up both of
    // them, so "\x0a" gives byte 10 and "\xg1" does not match.
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
        std::from_chars(text.data() + i + 2, text.data() + i + 4, byte, 16).ptr ==
            text.data() + i + 4) {
      out += static_cast<char>(byte);
      // Together with the loop's ++i, this moves past all four bytes of the escape.
      i += 3;
    } else {
      // A backslash that starts no valid escape is kept as it is, and the scan goes on from the
      // next byte.
      out += text[i];
    }
  }
  return out;
}

}  // namespace quorvel::check
