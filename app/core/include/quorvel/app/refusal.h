// Why a driver was refused, told as quorvel-check tells it (the same analysis, from
// support/driver_analysis): the box keeps the component's words as its first line and gives the
// reasons after a blank line; the journal gives both on one line.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "quorvel/quorvel.h"

namespace quorvel::app {

// Why the driver file `path` was refused, a sentence each: the loader's own reason
// (`load_error`, TQuorvel::LoadError()), the libraries it needs that the loader cannot find, what
// the file is when this program cannot load its kind and how to mend it, and each required entry
// point it does not export with the near miss beside it. None when the file cannot be read.
std::vector<std::string> RefusalReasons(const std::string& path, const std::string& load_error);

// The box: `message` ("Wrong dll file "…""), then after a blank line the reasons, a line each.
std::string RefusalBoxText(const std::string& message, const std::vector<std::string>& reasons);

// The journal's note: `message` and the reasons on one line.
std::string RefusalNote(const std::string& message, const std::vector<std::string>& reasons);

// A binding refused: what() is the component's words; the reasons go with them.
class EDriverRefused : public EQuorvelException {
 public:
  EDriverRefused(const std::string& message, std::vector<std::string> reasons)
      : EQuorvelException(message), reasons_(std::move(reasons)) {}
  const std::vector<std::string>& Reasons() const { return reasons_; }

 private:
  std::vector<std::string> reasons_;
};

}  // namespace quorvel::app
