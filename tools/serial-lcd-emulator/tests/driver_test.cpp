// serial_lcd.dll driven through TQuorvel, as the program drives it, into the emulated board on a
// pseudo-terminal: what the board shows against what the host asked for, and the port's faults.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "device.h"
#include "model/display_model.h"
#include "pseudo_terminal.h"
#include "quorvel/platform.h"
#include "quorvel/quorvel.h"

namespace {

using quorvel::TQuorvel;
using quorvel::emulator::EmulatedDevice;
using quorvel::emulator::PseudoTerminal;
using quorvel::virtual_display::DisplayModel;
using Clock = std::chrono::steady_clock;

std::string DriverPath() {
  return quorvel::platform::ProgramFolder() + "serial_lcd.dll";
}

long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A host bound to the driver, its display on a board of its own.
struct Bench {
  explicit Bench(int columns = 20, int rows = 4, const std::string& more = "")
      : device(columns, rows) {
    lcd.SetDLLName(DriverPath());
    lcd.SetSizeX(columns);
    lcd.SetSizeY(rows);
    lcd.SetStartParam("port=" + terminal.PortName() + ";baud=115200" + more);
  }
  // Everything the driver has sent so far, into the board.
  void Pump() { device.Feed(terminal.ReadUntilQuiet(30)); }

  PseudoTerminal terminal;
  EmulatedDevice device;
  TQuorvel lcd;
};

TEST(SerialLcdDriver, ExportsWhatTheCommandSetServes) {
  TQuorvel lcd;
  lcd.SetDLLName(DriverPath());
  const quorvel::TEntryPoints& slots = lcd.EntryPoints();
  for (auto slot : {DISPLAYDLL_SLOT_ReadKey, DISPLAYDLL_SLOT_SetGPO, DISPLAYDLL_SLOT_SetFan}) {
    EXPECT_FALSE(slots.Has(slot)) << slot;
  }
  for (int slot = 0; slot < DISPLAYDLL_SLOT_ReadKey; ++slot) {
    EXPECT_TRUE(slots.Has(static_cast<DISPLAYDLL_Slot>(slot))) << slot;
  }
  EXPECT_TRUE(slots.Has(DISPLAYDLL_SLOT_CustomCharIndex));
  EXPECT_EQ(lcd.DefaultParamsText(), "port=/dev/ttyACM0;baud=9600");
  EXPECT_NE(lcd.UsageText().find("baud="), std::string::npos);
}

TEST(SerialLcdDriver, TheBoardShowsWhatTheHostAskedFor) {
  Bench bench;
  bench.lcd.SetContrast(77);
  bench.lcd.SetBrightness(201);
  bench.lcd.SetBackLight(false);
  ASSERT_TRUE(bench.lcd.Init());
  // The host's writes, and the same into a model of what the contract says the display shows.
  DisplayModel expected;
  expected.Open(20, 4);
  const auto codes = bench.lcd.CharCodes();
  const std::string custom = {static_cast<char>(codes[0]), static_cast<char>(codes[7])};
  const struct {
    std::int32_t column;  // 0-based, as TQuorvel takes them
    std::int32_t row;
    std::string text;
  } writes[] = {
      {0, 0, "Quorvel serial LCD  "},
      {0, 1, "01234567890123456789"},
      {0, 2, "x" + custom + "y"},
      {0, 3, "last row, last cell!"},
      {15, 1, "past the end"},  // clipped at column 20
      {19, 2, "edge"},          // the last column
      {5, 4, "below the display"},
      {25, 0, "right of it"},
      {10, 2, "run"},
      {13, 2, "on"},  // where the last text ended: no position needed
  };
  for (const auto& w : writes) {
    bench.lcd.SetPosition(w.column, w.row);
    bench.lcd.Write(w.text);
    expected.SetCursor(w.column + 1, w.row + 1);
    std::string model_text;
    for (char c : w.text) {
      model_text += static_cast<char>(EmulatedDevice::ModelCode(static_cast<std::uint8_t>(c)));
    }
    expected.Write(model_text.c_str());
  }
  const std::uint8_t arrow[8] = {0x04, 0x0E, 0x15, 0x04, 0x04, 0x04, 0x04, 0x00};
  const std::uint8_t box[8] = {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F, 0x00};
  bench.lcd.CustomChar(
      0, {arrow[0], arrow[1], arrow[2], arrow[3], arrow[4], arrow[5], arrow[6], arrow[7]});
  bench.lcd.CustomChar(7, {box[0], box[1], box[2], box[3], box[4], box[5], box[6], box[7]});
  bench.Pump();

  const DisplayModel& shown = bench.device.Model();
  ASSERT_EQ(shown.Columns(), 20);
  ASSERT_EQ(shown.Rows(), 4);
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 20; ++column) {
      EXPECT_EQ(shown.CharAt(column, row), expected.CharAt(column, row))
          << "column " << column + 1 << ", row " << row + 1 << "\n"
          << bench.device.Screen();
    }
  }
  // What shows at the code the host writes for a custom character is the one it loaded.
  const quorvel::virtual_display::Glyph arrow_glyph = {0x04, 0x0E, 0x15, 0x04,
                                                       0x04, 0x04, 0x04, 0x00};
  const quorvel::virtual_display::Glyph box_glyph = {0x1F, 0x11, 0x11, 0x11,
                                                     0x11, 0x11, 0x1F, 0x00};
  EXPECT_EQ(shown.GlyphFor(EmulatedDevice::ModelCode(codes[0])), arrow_glyph);
  EXPECT_EQ(shown.GlyphFor(EmulatedDevice::ModelCode(codes[7])), box_glyph);
  EXPECT_NE(EmulatedDevice::ModelCode(codes[0]), EmulatedDevice::ModelCode(codes[7]));
  EXPECT_EQ(shown.contrast, 77);
  EXPECT_EQ(shown.brightness, 201);
  EXPECT_FALSE(shown.backlight);
  EXPECT_FALSE(bench.device.Autoscroll());
  EXPECT_FALSE(bench.device.CursorShown());
  EXPECT_EQ(bench.device.UnknownCommands(), 0);

  bench.lcd.SetBackLight(true);
  bench.Pump();
  EXPECT_TRUE(shown.backlight);
}

TEST(SerialLcdDriver, InitAgainAfterDoneOpensThePortAgain) {
  Bench bench(16, 2, ";size=yes");
  ASSERT_TRUE(bench.lcd.Init());
  bench.lcd.WriteAt(0, 0, "first");
  bench.lcd.Done();
  ASSERT_TRUE(bench.lcd.Init());
  bench.lcd.WriteAt(0, 1, "second");
  bench.Pump();
  EXPECT_EQ(bench.device.Screen(), "|                |\n|second          |\n");
}

// The exclusive mode belongs to the terminal, not to the driver's descriptor: while another
// descriptor stays open (here the test's own), it outlives Done unless the driver clears it, and
// then the next Init of a user who is not root finds the port busy. Root opens a port in
// exclusive mode all the same, so the mode itself is read, which works as root too.
TEST(SerialLcdDriver, DoneClearsTheExclusiveModeThatAnOpenDescriptorWouldKeep) {
  Bench bench;
  const int other = ::open(bench.terminal.PortName().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  const auto exclusive = [other] {
    int mode = -1;
    return ::ioctl(other, TIOCGEXCL, &mode) == 0 ? mode : -1;
  };
  EXPECT_EQ(exclusive(), 0);
  ASSERT_TRUE(bench.lcd.Init());
  EXPECT_EQ(exclusive(), 1);  // others kept out while the driver has the port
  bench.lcd.Done();
  EXPECT_EQ(exclusive(), 0);
  EXPECT_TRUE(bench.lcd.Init());
  EXPECT_EQ(exclusive(), 1);
  bench.lcd.Done();
  ::close(other);
}

TEST(SerialLcdDriver, InitFailsWithTheReasonOnStandardError) {
  Bench bench;
  const struct {
    std::string parameters;
    const char* told;
  } cases[] = {
      {"port=/dev/no-such-serial-port", "/dev/no-such-serial-port: no such port"},
      {"port=" + bench.terminal.PortName() + ";baud=28800", "the port refuses 28800 baud"},
      {"port=" + bench.terminal.PortName() + ";baud=12345", "baud=12345 is not a rate"},
      {"port=/dev/null", "/dev/null: not a serial port"},
      {"port=" + bench.terminal.PortName() + ";colour=red", "unknown parameter"},
  };
  for (const auto& c : cases) {
    bench.lcd.SetStartParam(c.parameters);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(bench.lcd.Init()) << c.parameters;
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find(c.told), std::string::npos) << c.parameters << ": " << told;
  }
}

TEST(SerialLcdDriver, APortHeldByAnotherProcessIsTold) {
  Bench bench;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // Holds the port as a program that shares serial ports does, until the test lets go.
    const int fd = ::open(bench.terminal.PortName().c_str(), O_RDWR | O_NOCTTY);
    const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    char byte = held ? 'y' : 'n';
    ::close(ready[0]);
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(byte, 'y');
  testing::internal::CaptureStderr();
  const bool opened = bench.lcd.Init();
  const std::string told = testing::internal::GetCapturedStderr();
  ::kill(holder, SIGTERM);
  ::waitpid(holder, nullptr, 0);
  EXPECT_FALSE(opened);
  EXPECT_NE(told.find("in use by another program"), std::string::npos) << told;
  EXPECT_TRUE(bench.lcd.Init());  // let go: the port is free again
}

TEST(SerialLcdDriver, APortClosedMidRunMakesCallsReturnAtOnce) {
  Bench bench;
  ASSERT_TRUE(bench.lcd.Init());
  bench.lcd.WriteAt(0, 0, "before");
  bench.Pump();
  bench.terminal.Close();  // the board pulled out

  testing::internal::CaptureStderr();
  const auto start = Clock::now();
  bench.lcd.WriteAt(0, 1, "after");
  bench.lcd.SetContrast(10);
  bench.lcd.CustomChar(2, {1, 2, 3, 4, 5, 6, 7, 8});
  for (int i = 0; i < 100; ++i) bench.lcd.WriteAt(0, 1, "again");
  const long long took = MillisecondsSince(start);
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_LT(took, 200) << "calls on a vanished port";
  EXPECT_NE(told.find("the port has gone"), std::string::npos) << told;
  // Told once: the port is closed after it.
  EXPECT_EQ(told.find("serial_lcd:"), told.rfind("serial_lcd:")) << told;

  testing::internal::CaptureStderr();
  EXPECT_FALSE(bench.lcd.Init());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no such port"), std::string::npos);
}

TEST(SerialLcdDriver, APortThatNeverDrainsHoldsNoCallPastTheTimeOut) {
  // The board stops reading: the system's buffer fills, and then each write waits.
  Bench bench(255, 255, ";timeout=200");
  ASSERT_TRUE(bench.lcd.Init());
  const std::string row(255, 'x');
  testing::internal::CaptureStderr();
  long long longest = 0;
  int slow = 0;             // calls that waited on the full buffer
  int fast_after_slow = 0;  // calls since the last of them that returned at once
  const auto start = Clock::now();
  while (MillisecondsSince(start) < 20000 && fast_after_slow < 50) {
    const auto call = Clock::now();
    bench.lcd.WriteAt(0, 0, row);
    const long long took = MillisecondsSince(call);
    longest = std::max(longest, took);
    if (took >= 100) {
      ++slow;
      fast_after_slow = 0;
    } else if (slow > 0) {
      ++fast_after_slow;  // nobody reads: only a closed port takes a call at once now
    }
  }
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_GE(slow, 1) << "the buffer never filled";
  EXPECT_EQ(fast_after_slow, 50) << "calls still wait after the time-out";
  // 200 ms, plus the line's time for 259 bytes at 115200 baud (23 ms), plus scheduling.
  EXPECT_LT(longest, 200 + 23 + 150);
  EXPECT_NE(told.find("took no more bytes for 200 ms"), std::string::npos) << told;
  EXPECT_EQ(told.find("serial_lcd:"), told.rfind("serial_lcd:")) << "told once: " << told;
}

}  // namespace
