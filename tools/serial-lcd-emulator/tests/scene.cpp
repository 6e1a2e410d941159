// serial_lcd_scene DRIVER PARAMETERS [MS]: a host that shows one known 20 x 4 screen through
// TQuorvel (settings, two custom characters, four rows and a clipped one) and ends with Done, so
// that a test compares what an emulated board shows with scene.expected. With MS it then keeps
// writing for MS milliseconds, while the test takes the board away, and fails when a call took
// longer than a second (the driver's time-out, 500 ms, and the line's time, with room to spare).
// Built for both systems: under wine it drives the Windows driver through a COM port.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "quorvel/quorvel.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fputs("usage: serial_lcd_scene DRIVER PARAMETERS [MS]\n", stderr);
    return 2;
  }
  quorvel::TQuorvel lcd;
  try {
    lcd.SetDLLName(argv[1]);
  } catch (const quorvel::EQuorvelException& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    return 1;
  }
  lcd.SetSizeX(20);
  lcd.SetSizeY(4);
  lcd.SetStartParam(argv[2]);
  lcd.SetContrast(90);
  lcd.SetBrightness(210);
  lcd.SetBackLight(false);
  if (!lcd.Init()) {
    std::fputs("Init failed\n", stderr);
    return 1;
  }
  lcd.CustomChar(0, {0x04, 0x0E, 0x15, 0x04, 0x04, 0x04, 0x04, 0x00});
  lcd.CustomChar(7, {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F, 0x00});
  const auto& codes = lcd.CharCodes();
  lcd.WriteAt(0, 0, "Quorvel serial LCD");
  lcd.WriteAt(0, 1, "01234567890123456789");
  lcd.WriteAt(
      2, 2,
      std::string("up ") + static_cast<char>(codes[0]) + " box " + static_cast<char>(codes[7]));
  lcd.WriteAt(15, 3, "clipped here");
  if (argc == 4) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(std::atoi(argv[3]));
    long long longest = 0;
    long long calls = 0;
    for (; Clock::now() < end; ++calls) {
      const auto start = Clock::now();
      lcd.WriteAt(0, static_cast<std::uint8_t>(calls % 4), "keeps writing       ");
      const auto took =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
      longest = std::max<long long>(longest, took);
    }
    std::printf("%lld calls, the longest %lld ms\n", calls, longest);
    if (longest > 1000) return 3;
  }
  lcd.Done();
  return 0;
}
