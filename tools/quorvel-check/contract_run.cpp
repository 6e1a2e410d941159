#include "contract_run.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "child_process.h"
#include "child_protocol.h"
#include "quorvel/app/journal_replay.h"
#include "quorvel/call_text.h"
#include "quorvel/platform.h"
#include "quorvel/quorvel.h"

namespace quorvel::check {

namespace {

ChannelWriter channel;

// Written at once, unbuffered: the parent must see it before the driver can take the child down.
void Say(const std::string& line) {
  channel.WriteLine(line);
}

bool finished = false;

// The run is complete: what the process does after this is its exit.
void Finish() {
  finished = true;
  Say(protocol::End());
}

// Runs as the process exits: before the run was complete, the driver called exit.
void TellAnEarlyExit() {
  if (!finished) Say(protocol::Exit());
}

// Numbers, announces and times driver calls, one at a time: the parent's time limit and its
// account of a crash are per call.
class Run {
 public:
  void Begin(const std::string& what) {
    Say(protocol::Call(++calls_, what));
    init_ = what.rfind("Init(", 0) == 0;
    start_ = std::chrono::steady_clock::now();
  }
  void End() {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - start_)
                            .count();
    NoteCallReturned(init_);
    Say(protocol::Done(calls_, micros));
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
  bool init_ = false;
  std::chrono::steady_clock::time_point start_;
};

// Every call the component makes into the driver, announced as it is made: also those within
// binding (the three texts) and within Init (the settings and character codes after it).
class Announcer : public TCallObserver {
 public:
  Announcer(Run& run, const TQuorvel& lcd) : run_(run), lcd_(lcd) {}
  void DriverCalling(const TDriverCall& call) override { run_.Begin(CallText(call)); }
  void DriverCalled(const TDriverCall& call) override {
    run_.End();
    // The component has put the floating-point control state back, and noted the first change
    // of each entry point: told with the call that made it.
    const auto slot = static_cast<size_t>(call.Slot);
    if (const auto& change = lcd_.FpChanges()[slot]; change && !fp_told_[slot]) {
      fp_told_[slot] = true;
      Say(protocol::FpChange(CallText(call), change->Before.X87, change->After.X87,
                             change->Before.Mxcsr, change->After.Mxcsr));
    }
    // The component reads a returned text next: a crash then is in reading it, not in the call.
    const bool text = call.Slot == DISPLAYDLL_SLOT_DriverName ||
                      call.Slot == DISPLAYDLL_SLOT_Usage ||
                      call.Slot == DISPLAYDLL_SLOT_DefaultParameters;
    if (text && call.Result != 0) {
      Say(protocol::Read(std::string(EntryPointNames[call.Slot]).substr(sizeof "DISPLAYDLL_" - 1)));
    }
  }

 private:
  Run& run_;
  const TQuorvel& lcd_;
  std::array<bool, DISPLAYDLL_SLOT_COUNT> fp_told_{};
};

// What an Init wrote beside its success flag, once: the component notes the first.
void SayFlagFault(const TQuorvel& lcd) {
  static bool said = false;
  const auto fault = lcd.FlagFault();
  if (!fault || said) return;
  said = true;
  Say(protocol::FlagFault(fault->Through, fault->Before));
}

// Entry points that did not remove their arguments (32-bit Windows: the contract is stdcall).
void SayStackFaults(const TQuorvel& lcd) {
  for (size_t slot = 0; slot < lcd.StackFaults().size(); ++slot) {
    if (lcd.StackFaults()[slot] != 0) {
      Say(protocol::StackFault(EntryPointNames[slot], lcd.StackFaults()[slot]));
    }
  }
}

// A thread the driver started may still crash after its calls have returned: the process is
// watched a while longer before the run is complete.
int WatchAndFinish(const Options& options) {
  Say(protocol::Quiet(options.watch_ms));
  std::this_thread::sleep_for(std::chrono::milliseconds(options.watch_ms));
  Finish();
  return 0;
}

// A journal's calls instead of the contract's: each announced with its line first, the last one
// made even where it never returned when recorded (a fault here is reported, not suffered).
int Replay(TQuorvel& lcd, const Options& options) {
  std::ifstream in(options.replays.front(), std::ios::binary);
  std::string error;
  const auto journal = app::ReadJournal(in, error);
  if (!journal) {
    // The parent read it first: only a file changed since can come here.
    Say(protocol::Unmade(options.replays.front() + ": " + error));
    Say(protocol::Replayed(0, 0, 0));
    return WatchAndFinish(options);
  }
  app::TReplayOptions replay;
  replay.MakeUnfinished = true;
  replay.BeforeCall = [](const app::TJournalEntry& entry) {
    Say(protocol::ReplayLine(entry.Line));
  };
  const app::TReplayOutcome outcome = app::ReplayJournal(lcd, *journal, replay);
  SayFlagFault(lcd);
  Say(protocol::Replayed(outcome.Calls, outcome.Compared, outcome.Matched));
  if (!outcome.Difference.empty()) {
    Say(protocol::Differs(outcome.DifferenceLine, outcome.Difference));
  }
  if (!outcome.Unmade.empty()) Say(protocol::Unmade(outcome.Unmade));
  if (outcome.UnfinishedLine != 0) {
    Say(protocol::Unfinished(outcome.UnfinishedLine, outcome.UnfinishedReturned));
  }
  SayStackFaults(lcd);
  return WatchAndFinish(options);
}

}  // namespace

int RunContract(const Options& options) {
  if (!channel.Open(options.channel)) {
    std::fputs("quorvel-check: --contract-run is for the checker's own child process\n", stderr);
    return 2;
  }
  EndOnADriversCrash(channel);
  // Standard output is a pipe to the checker: unbuffered, what the driver prints there keeps
  // its order with standard error and is not lost in a crash.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  Say(protocol::Hello());
  std::atexit(TellAnEarlyExit);

  // Loading: exactly as the program binds a driver.
  Run run;
  TQuorvel lcd;
  Announcer announcer(run, lcd);
  lcd.SetCallObserver(&announcer);
  try {
    lcd.SetDLLName(options.driver);
    Say(protocol::LoadOk());
  } catch (const EQuorvelException& error) {
    Say(protocol::LoadFail(error.what(), lcd.LoadError()));
  }
  if (const auto change = lcd.LoadFpChange()) {
    Say(protocol::FpChange("loading", change->Before.X87, change->After.X87, change->Before.Mxcsr,
                           change->After.Mxcsr));
  }

  // Which entry points the file exports, looked up the way the component does.
  const platform::LibraryHandle library = platform::LoadLibraryFile(options.driver);
  if (!library) {
    Finish();
    return 0;
  }
  auto exported = [library](const char* name) {
    return platform::FindEntryPoint(library, name) != nullptr;
  };
#define QUORVEL_REPORT_SLOT(name, result, params, presence, signature, resent) \
  Say(protocol::Slot(#name, exported("DISPLAYDLL_" #name)));
  DISPLAYDLL_ENTRY_POINTS(QUORVEL_REPORT_SLOT)
#undef QUORVEL_REPORT_SLOT
  if (!lcd.EntryPoints().Init) {
    Finish();
    return 0;
  }
  if (!options.replays.empty()) return Replay(lcd, options);

  // The three texts, read straight from the driver: null and empty are not the same there.
  const TEntryPoints& slots = lcd.EntryPoints();
  auto text = [&](const char* name, DISPLAYDLL_DriverName_Fn entry) {
    if (!entry) {
      Say(protocol::TextMissing(name));
      return;
    }
    const char* value = nullptr;
    run.Make(std::string(name) + "()", [&] { value = entry(); });
    if (value) Say(protocol::Read(name));
    Say(protocol::Text(name, value));
  };
  text("DriverName", slots.DriverName);
  text("Usage", slots.Usage);
  text("DefaultParameters", slots.DefaultParameters);

  // Init with the size and parameters, as "Init" in the window does.
  lcd.SetSizeX(options.columns);
  lcd.SetSizeY(options.rows);
  lcd.SetStartParam(options.default_parameters ? lcd.DefaultParamsText() : options.parameters);
  const bool opened = lcd.Init();
  SayFlagFault(lcd);
  Say(protocol::Init(opened));
  if (!opened) {
    Finish();
    return 0;
  }
  for (size_t i = 0; i < lcd.CharCodes().size(); ++i) {
    Say(protocol::Code(i + 1, lcd.CharCodes()[i]));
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
  const int columns = options.columns & 0xFF;
  const int rows = options.rows & 0xFF;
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
  SayFlagFault(lcd);
  Say(protocol::Reinit(again));
  if (again) lcd.Done();
  SayStackFaults(lcd);
  return WatchAndFinish(options);
}

}  // namespace quorvel::check
