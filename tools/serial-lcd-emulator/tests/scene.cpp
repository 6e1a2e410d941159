// serial_lcd_scene DRIVER PARAMETERS: a host that shows one known 20 x 4 screen through TQuorvel
// (settings, two custom characters, four rows and a clipped one) and ends with Done, so that a
// test compares what an emulated board shows with scene.expected. Built for both systems: under
// wine it drives the Windows driver through a COM port.
#include <cstdio>
#include <string>

#include "quorvel/quorvel.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: serial_lcd_scene DRIVER PARAMETERS\n", stderr);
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
  lcd.Done();
  return 0;
}
