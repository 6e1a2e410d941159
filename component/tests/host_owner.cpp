// A process that owns a driver host, for the suite that kills it: binds DRIVER through HOST,
// opens it with PARAMETERS, says "ready" and waits to be ended.
// Usage: quorvel_host_owner HOST DRIVER PARAMETERS
#include <chrono>
#include <iostream>
#include <thread>

#include "quorvel/quorvel.h"

int main(int argc, char* argv[]) {
  if (argc != 4) return 2;
  quorvel::TQuorvel lcd;
  lcd.SetHostProgram(argv[1]);
  lcd.SetDLLName(argv[2]);
  lcd.SetSizeX(16);
  lcd.SetSizeY(2);
  lcd.SetStartParam(argv[3]);
  if (!lcd.Init()) return 1;
  std::cout << "ready" << std::endl;
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
