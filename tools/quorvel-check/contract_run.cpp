#include "contract_run.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>

#include "child_process.h"
#include "quorvel/call_text.h"
#include "quorvel/platform.h"
#include "quorvel/quorvel.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace quorvel::check {

namespace {

ChannelWriter channel;

// Written at once, unbuffered: the parent must see it before the driver can take the child down.
void Say(const std::string& line) {
  channel.WriteLine(line);
}

#ifdef _WIN32
// A driver's crash ends the child with the exception's code, with no dialog to wait on.
LONG WINAPI EndWithTheException(EXCEPTION_POINTERS* exception) {
  std::fflush(stdout);
  ::TerminateProcess(::GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}
#endif

// Numbers, announces and times driver calls, one at a time: the parent's time limit and its
// account of a crash are per call.
class Run {
 public:
  void Begin(const std::string& what) {
    Say("call " + std::to_string(++calls_) + " " + what);
    start_ = std::chrono::steady_clock::now();
  }
  void End() {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - start_)
                            .count();
    Say("done " + std::to_string(calls_) + " " + std::to_string(micros));
  }
  // A call made straight to an entry point.
  template <typename Call>
  void Make(const std::string& what, Call call) {
    Begin(what);
    call();
    End();
  }

 private:
  int calls_ = 0;
  std::chrono::steady_clock::time_point start_;
};

// Every call the component makes into the driver, announced as it is made: also those within
// binding (the three texts) and within Init (the settings and character codes after it).
class Announcer : public TCallObserver {
 public:
  explicit Announcer(Run& run) : run_(run) {}
  void DriverCalling(const TDriverCall& call) override { run_.Begin(CallText(call)); }
  void DriverCalled(const TDriverCall&) override { run_.End(); }

 private:
  Run& run_;
};

// Texts as the project's drivers log them: quoted, every byte outside printable ASCII (and the
// quote and backslash) as \xNN.
std::string Quote(const std::string& text) {
  return LoggedText(text.c_str());
}

}  // namespace

std::string Unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned byte = 0;
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
        std::from_chars(text.data() + i + 2, text.data() + i + 4, byte, 16).ptr ==
            text.data() + i + 4) {
      out += static_cast<char>(byte);
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

int RunContract(const RunRequest& request) {
#ifdef _WIN32
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  ::SetUnhandledExceptionFilter(EndWithTheException);
#endif
  if (!channel.Open(request.channel)) {
    std::fputs("quorvel-check: --contract-run is for the checker's own child process\n", stderr);
    return 2;
  }
  Say("hello");

  // Loading: exactly as the program binds a driver.
  Run run;
  Announcer announcer(run);
  TQuorvel lcd;
  lcd.SetCallObserver(&announcer);
  try {
    lcd.SetDLLName(request.driver);
    Say("load ok");
  } catch (const EQuorvelException& error) {
    Say(std::string("load fail ") + error.what() + "\t" + lcd.LoadError());
  }

  // Which entry points the file exports, looked up the way the component does.
  const platform::LibraryHandle library = platform::LoadLibraryFile(request.driver);
  if (!library) {
    Say("end");
    return 0;
  }
  auto exported = [library](const char* name) {
    return platform::FindEntryPoint(library, name) != nullptr;
  };
#define QUORVEL_REPORT_SLOT(name, result, params, presence, signature, resent) \
  Say(std::string("slot " #name " ") + (exported("DISPLAYDLL_" #name) ? "1" : "0"));
  DISPLAYDLL_ENTRY_POINTS(QUORVEL_REPORT_SLOT)
#undef QUORVEL_REPORT_SLOT
  if (!lcd.EntryPoints().Init) {
    Say("end");
    return 0;
  }

  // The three texts, read straight from the driver: null and empty are not the same there.
  const TEntryPoints& slots = lcd.EntryPoints();
  auto text = [&](const char* name, DISPLAYDLL_DriverName_Fn entry) {
    if (!entry) {
      Say(std::string("text ") + name + " missing");
      return;
    }
    const char* value = nullptr;
    run.Make(std::string(name) + "()", [&] { value = entry(); });
    Say(std::string("text ") + name + " " + (value ? Quote(value) : std::string("null")));
  };
  text("DriverName", slots.DriverName);
  text("Usage", slots.Usage);
  text("DefaultParameters", slots.DefaultParameters);

  // Init with the size and parameters, as "Init" in the window does.
  lcd.SetSizeX(request.columns);
  lcd.SetSizeY(request.rows);
  lcd.SetStartParam(request.default_parameters ? lcd.DefaultParamsText() : request.parameters);
  const bool opened = lcd.Init();
  Say(std::string("init ") + (opened ? "1" : "0"));
  if (!opened) {
    Say("end");
    return 0;
  }
  for (size_t i = 0; i < lcd.CharCodes().size(); ++i) {
    Say("code " + std::to_string(i + 1) + " " + std::to_string(lcd.CharCodes()[i]));
  }

  // Settings at their ends and middle.
  for (int level : {0, 128, 255}) {
    const auto byte = static_cast<std::uint8_t>(level);
    lcd.SetContrast(byte);
    lcd.SetBrightness(byte);
  }
  lcd.SetBackLight(false);
  lcd.SetBackLight(true);

  // Positions and texts: the first and last cell, past the edges, empty, too long, every byte.
  const int columns = request.columns & 0xFF;
  const int rows = request.rows & 0xFF;
  auto write_at = [&](int x, int y, const std::string& text_to_write) {
    lcd.SetPosition(x, y);
    lcd.Write(text_to_write);
  };
  write_at(0, 0, "A");
  write_at(columns > 0 ? columns - 1 : 0, rows > 0 ? rows - 1 : 0, "Z");
  write_at(columns + 3, rows + 3, "past the edges");
  write_at(0, 0, "");
  write_at(0, 0, std::string(static_cast<size_t>(columns) + 10, 'L'));
  std::string every;
  for (int code = 32; code <= 255; ++code) every += static_cast<char>(code);
  write_at(0, 0, every);

  // The eight custom characters, then a row of each, as "Тест" writes them.
  for (int index = 0; index < 8; ++index) {
    TCustomCharRows pattern{};
    for (size_t row = 0; row < pattern.size(); ++row) {
      pattern[row] =
          static_cast<std::uint8_t>((static_cast<size_t>(index) + row) % 2 ? 0x15 : 0x0A);
    }
    lcd.CustomChar(index, pattern);
    write_at(0, 0,
             std::string(static_cast<size_t>(columns),
                         static_cast<char>(lcd.CharCodes()[static_cast<size_t>(index)])));
  }

  // Done, then Init again, as pressing "Done" and starting over does.
  lcd.Done();
  const bool again = lcd.Init();
  Say(std::string("reinit ") + (again ? "1" : "0"));
  if (again) lcd.Done();
  // Entry points that did not remove their arguments (32-bit Windows: the contract is stdcall).
  for (size_t slot = 0; slot < lcd.StackFaults().size(); ++slot) {
    if (lcd.StackFaults()[slot] != 0) {
      Say(std::string("stackfault ") + EntryPointNames[slot] + " " +
          std::to_string(lcd.StackFaults()[slot]));
    }
  }
  Say("end");
  return 0;
}

}  // namespace quorvel::check
