/*
 * Words how the driver's host ended, once as a message box text and once as a journal note, and
 * tells each end only once until it clears.
 */
#include "quorvel/app/host_end.h"

namespace quorvel::app {

namespace {

constexpr const char* kReopen = "The display counts as closed: press Init to open it again.";

// The call as the contract names it: "DISPLAYDLL_Write("Hello")".
std::string ContractCall(const std::string& call_text) {
  return "DISPLAYDLL_" + call_text;
}

}  // namespace

std::string HostEndBoxText(const THostEnd& end) {
  const std::string when =
      end.CallText.empty() ? "between calls" : "during " + ContractCall(end.CallText);
  return "The driver ended " + when + ": " + end.How + "\n\n" + kReopen;
}

std::string HostEndNote(const THostEnd& end) {
  // An end that came during a call gives no note, since the box text already names that call.
  if (!end.CallText.empty()) return {};
  return "the driver ended between calls: " + end.How;
}

// Hands an end on the first time it is seen and then gives nothing; an absent end resets told_ so
// that a later end is told again.
std::optional<THostEnd> THostEndNotice::Take(const std::optional<THostEnd>& end) {
  if (!end) {
    told_ = false;
    return std::nullopt;
  }
  if (told_) return std::nullopt;
  told_ = true;
  return end;
}

}  // namespace quorvel::app
