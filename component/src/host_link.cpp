#include "host_link.h"

#include <chrono>
#include <random>
#include <system_error>

#include "child/child_process.h"
#include "quorvel/platform.h"

namespace quorvel::detail {

namespace {

using child::ChildProcess;

// A fresh folder under the system's temporary folder, for the copies of the libraries one host
// loads.
std::filesystem::path MakeFolder(std::string& error) {
  std::error_code code;
  const std::filesystem::path base = std::filesystem::temp_directory_path(code);
  if (code) {
    error = "no temporary folder: " + code.message();
    return {};
  }
  std::random_device device;
  std::mt19937_64 random(
      device() ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::filesystem::path folder =
        base / ("quorvel-host-" + std::to_string(random() % 1000000000000ULL));
    if (std::filesystem::create_directory(folder, code)) return folder;
  }
  error = "could not make a folder under " + base.string() + ": " + code.message();
  return {};
}

}  // namespace

THostLink::THostLink() : pending_(8) {}

THostLink::~THostLink() {
  if (process_) End(true);
}

bool THostLink::Start(const std::string& program, std::string& error) {
  if (!platform::FileExists(program)) {
    error = "the host program \"" + program + "\" is not there";
    return false;
  }
  folder_ = MakeFolder(error);
  if (folder_.empty()) return false;
  process_ = std::make_unique<ChildProcess>();
  if (!process_->Start(program, {"--folder", folder_.string()}, error,
                       ChildProcess::Lines::TwoWay)) {
    error = "could not start the host program \"" + program + "\": " + error;
    process_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    return false;
  }
  alive_ = true;
  return true;
}

std::uint32_t THostLink::Send(host::Kind kind, DISPLAYDLL_Slot slot, const std::string& payload,
                              const std::function<bool(std::chrono::milliseconds)>& waiting) {
  if (!alive_) return 0;
  const std::uint32_t number = next_number_++;
  out_.clear();
  host::AppendFrame(out_, kind, static_cast<std::uint16_t>(slot), number, payload);
  if (kind == host::Kind::Call) {
    if (pending_count_ == pending_.size()) {
      // Full: the ring grows, its calls kept in order from the start.
      std::vector<TPending> grown(pending_.size() * 2);
      for (std::size_t i = 0; i < pending_count_; ++i)
        grown[i] = std::move(pending_[(pending_first_ + i) % pending_.size()]);
      pending_ = std::move(grown);
      pending_first_ = 0;
    }
    TPending& kept = pending_[(pending_first_ + pending_count_) % pending_.size()];
    kept.Number = number;
    kept.Slot = slot;
    kept.Payload.assign(payload);
    ++pending_count_;
  }
  std::size_t sent = 0;
  // The host takes requests as they come; a full channel means it is busy in a call, and the
  // sender waits for it as it would for an answer.
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const ChildProcess::Io io = process_->Send(out_.data(), out_.size(), sent, 15);
    if (io == ChildProcess::Io::Done) return number;
    if (io == ChildProcess::Io::End || !process_->Running()) {
      alive_ = false;
      return 0;
    }
    if (!waiting(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start))) {
      return 0;
    }
  }
}

bool THostLink::HasFrame() const {
  const std::size_t have = in_.size() - in_at_;
  if (have < sizeof(host::TFrameHeader)) return false;
  host::TFrameHeader header;
  std::memcpy(&header, in_.data() + in_at_, sizeof header);
  return have - sizeof header >= header.Size;
}

THostLink::Got THostLink::Next(host::TFrameHeader& header, const char*& payload, int timeout_ms) {
  for (;;) {
    if (HasFrame()) {
      std::memcpy(&header, in_.data() + in_at_, sizeof header);
      payload = in_.data() + in_at_ + sizeof header;
      in_at_ += sizeof header + header.Size;
      return Got::Frame;
    }
    // What the host wrote before it went is still taken, without waiting.
    if (drained_ || !process_) return Got::Gone;
    // What was taken goes; a part frame moves to the front.
    if (in_at_ > 0) {
      in_.erase(0, in_at_);
      in_at_ = 0;
    }
    const std::size_t have = in_.size();
    in_.resize(have + 65536);
    std::size_t got = 0;
    const ChildProcess::Io io =
        process_->Receive(in_.data() + have, 65536, got, alive_ ? timeout_ms : 0);
    in_.resize(have + got);
    if (io == ChildProcess::Io::Done) continue;
    if (io == ChildProcess::Io::End || !alive_) {
      alive_ = false;
      drained_ = true;
      continue;
    }
    // A process the driver forked may hold the channel open after the host has gone.
    if (!process_->Running()) {
      alive_ = false;
      drained_ = true;
      continue;
    }
    return Got::Timeout;
  }
}

bool THostLink::OldestUnanswered(host::TDecodedCall& call) const {
  if (pending_count_ == 0) return false;
  const TPending& oldest = pending_[pending_first_];
  host::TReader reader(oldest.Payload.data(), oldest.Payload.size());
  host::DecodeArguments(oldest.Slot, reader, call);
  return true;
}

bool THostLink::Answered(std::uint32_t number) {
  if (pending_count_ == 0 || pending_[pending_first_].Number != number) return false;
  pending_first_ = (pending_first_ + 1) % pending_.size();
  --pending_count_;
  return true;
}

std::string THostLink::End(bool kill) {
  std::string how;
  if (process_) {
    // One that closed its channel on its own is given a moment to end by itself.
    if (kill || !process_->WaitFor(2000)) process_->Kill();
    how = process_->Wait().Cause();
    process_.reset();
  }
  alive_ = false;
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
  }
  return how;
}

}  // namespace quorvel::detail
