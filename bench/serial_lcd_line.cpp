// serial_lcd_line DRIVER PARAMETERS STATE ROUNDS: full 20 x 4 screens through serial_lcd.dll into
// serial-lcd-emulator (run with --baud and --state STATE; bench/run-serial-lcd-line.sh starts
// both): the bytes the board received for them against the least a screen needs (its text and
// one position command a row), and the time from the first call to the last byte's arrival on
// the emulated line against the line's own limit (10 bits a byte).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "quorvel/quorvel.h"

namespace {

struct Board {
  long long bytes = -1;
  long long last_us = -1;
};

Board ReadState(const std::string& path) {
  Board board;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "bytes") words >> board.bytes;
    if (key == "received_us") words >> board.last_us >> board.last_us;
  }
  return board;
}

// The board's state once it has taken more than `bytes`, and then nothing for half a second (the
// emulator writes its state when the sender pauses).
Board Settled(const std::string& path, long long bytes) {
  Board last = ReadState(path);
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Board now = ReadState(path);
    if (now.bytes == last.bytes && now.bytes > bytes) return now;
    last = now;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: serial_lcd_line DRIVER PARAMETERS STATE ROUNDS\n", stderr);
    return 2;
  }
  const std::string state = argv[3];
  const int rounds = std::atoi(argv[4]);
  quorvel::TQuorvel lcd;
  lcd.SetDLLName(argv[1]);
  lcd.SetSizeX(20);
  lcd.SetSizeY(4);
  lcd.SetStartParam(argv[2]);
  if (!lcd.Init()) return 1;
  const Board before = Settled(state, 0);

  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < rounds; ++round) {
    for (std::uint8_t row = 0; row < 4; ++row) {
      // A new text each time, every cell of the row.
      std::string text = "row " + std::to_string(row + 1) + " round " + std::to_string(round);
      text.resize(20, ' ');
      lcd.WriteAt(0, row, text);
    }
  }
  const auto calls_us = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
  const Board after = Settled(state, before.bytes);
  lcd.Done();

  const long long start_us =
      std::chrono::duration_cast<std::chrono::microseconds>(start.time_since_epoch()).count();
  const double bytes = static_cast<double>(after.bytes - before.bytes) / rounds;
  const double least = 20 * 4 + 4 * 4;  // the text, and FE 47 col row for each row
  const double took_ms = static_cast<double>(after.last_us - start_us) / 1000.0 / rounds;
  const long baud = 9600;
  const double line_ms =
      static_cast<double>(after.bytes - before.bytes) * 10.0 * 1000.0 / baud / rounds;
  std::printf("screens                 %d\n", rounds);
  std::printf("bytes a screen          %.1f (least %.0f): %.3f times the least\n", bytes, least,
              bytes / least);
  std::printf("time a screen           %.1f ms (the line's limit for its bytes %.1f ms): %.3f\n",
              took_ms, line_ms, took_ms / line_ms);
  std::printf("calls a screen (host)   %.3f ms\n", static_cast<double>(calls_us) / 1000.0 / rounds);
  return 0;
}
