// Start-up: the font configuration's list of fonts takes milliseconds to build, and the window
// needs it as soon as it lays out its first text. Asked for before the application connects to
// the display, it is built on another core meanwhile.
#pragma once

#include <thread>

#ifdef QUORVEL_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace quorvel::qt {

class TFontWarmUp {
 public:
#ifdef QUORVEL_HAVE_FONTCONFIG
  // The library guards its own start-up: a second thread asking meanwhile builds a list of its
  // own and keeps whichever was first, so nothing here can race.
  TFontWarmUp() : thread_([] { FcInit(); }) {}
#endif

  // Called before the first text is laid out, so that the toolkit uses the list built here
  // rather than building one more.
  void Wait() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::jthread thread_;
};

}  // namespace quorvel::qt
