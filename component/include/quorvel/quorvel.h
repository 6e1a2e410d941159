// TQuorvel: drives a character display through an interchangeable driver library chosen at run
// time (see displaydll.h for the contract).
//
// Properties are a reader named as the property and a writer named Set<Property> that carries
// the property's side effects: SetDLLName binds a driver, SetContrast sends the level to it.
// Every display operation is dropped silently while the display is not open or when the driver
// lacks the entry point; only binding raises, and only Init reports failure.
//
// Single-threaded: use one instance from one thread. Destruction sends nothing to the driver and
// unloads nothing; bound libraries stay loaded until the process ends. Only a library rejected
// for missing entry points is unloaded, at once.
//
// An observer (SetCallObserver) is told of every call made into the driver, with its arguments,
// result and duration; without one a call costs what it did before.
//
// On 32-bit Windows every driver call is checked for the calling convention (driver_call.h): a
// driver whose entry points are not stdcall keeps working, and its fault is noted for the caller
// to report (StackFaults).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "quorvel/call_text.h"
#include "quorvel/displaydll.h"
#include "quorvel/driver_call.h"
#include "quorvel/entry_points.h"
#include "quorvel/platform.h"

namespace quorvel {

// Raised when binding a driver fails; the message names the file in double quotation marks.
class EQuorvelException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One address per contract slot, null where the driver lacks the entry point.
struct TEntryPoints {
#define QUORVEL_DECLARE_SLOT(name, result, params, presence, signature, resent) \
  DISPLAYDLL_##name##_Fn name = nullptr;
  DISPLAYDLL_ENTRY_POINTS(QUORVEL_DECLARE_SLOT)
#undef QUORVEL_DECLARE_SLOT

  // The driver exports the entry point in `slot`.
  bool Has(DISPLAYDLL_Slot slot) const {
    switch (slot) {
#define QUORVEL_HAS_SLOT(name, result, params, presence, signature, resent) \
  case DISPLAYDLL_SLOT_##name:                                              \
    return name != nullptr;
      DISPLAYDLL_ENTRY_POINTS(QUORVEL_HAS_SLOT)
#undef QUORVEL_HAS_SLOT
      case DISPLAYDLL_SLOT_COUNT:
        break;
    }
    return false;
  }
};

// A driver call that did not leave the stack pointer where a stdcall entry point leaves it.
struct TStackFault {
  DISPLAYDLL_Slot Slot;
  // Bytes the call left on the stack: a cdecl entry point leaves all its arguments (Init 16,
  // Write 4). Negative when it removed more than it was given.
  std::int32_t Bytes;
};
// Per slot, the bytes left by that entry point's first faulty call; 0 where none was seen.
using TStackFaults = std::array<std::int32_t, DISPLAYDLL_SLOT_COUNT>;

// A driver call, or the loading of a driver, that changed the floating-point control state.
struct TFpChange {
  TFpControl Before;
  TFpControl After;
};
// Per slot, what that entry point's first such call changed; empty where none was seen.
using TFpChanges = std::array<std::optional<TFpChange>, DISPLAYDLL_SLOT_COUNT>;

// An Init that wrote beside its one-byte success flag (a flag declared BOOL* or uint32_t*).
struct TFlagFault {
  // Bytes written from the flag on, the flag included: 4 for a 32-bit write; 1 when only bytes
  // before it changed.
  std::int32_t Through;
  // Bytes changed before the flag.
  std::int32_t Before;
};

// How the host process that made a driver's calls ended (TQuorvel::SetHostProgram).
struct THostEnd {
  // The call under way, as a journal writes it without the contract's prefix (Write("Hello"));
  // empty when none was (a crash in a thread of the driver between calls).
  std::string CallText;
  // How the process ended, in the system's terms: "access violation (exception 0xC0000005)",
  // "killed by signal 11 (Segmentation fault)", "exited with status 3".
  std::string How;
  // Ended by this side (TWaitAnswer::EndHost) because the call did not return.
  bool Hang = false;
  // It ended while loading the library, in its start-up code, with no call under way.
  bool Loading = false;
  // A thread the driver started crashed (CallText is then empty, whatever call was out).
  bool Thread = false;
};

// What a THostWait answers while a call is out in the host.
enum class TWaitAnswer { WaitOn, EndHost };

// Told, on the calling thread, while a driver call waits on the host process: a program keeps
// its window painted here, takes no input, and decides when a call has taken too long.
class THostWait {
 public:
  virtual TWaitAnswer HostWaiting(const TDriverCall& call, std::chrono::milliseconds waited) = 0;

 protected:
  ~THostWait() = default;
};

using TCharCodes = std::array<std::uint8_t, 8>;
using TCustomCharRows = std::array<std::uint8_t, 8>;

// Codes that show custom characters 1..8 on a driver without DISPLAYDLL_CustomCharIndex.
inline constexpr TCharCodes DefaultCharCodes = {176, 158, 131, 132, 133, 134, 135, 136};

namespace detail {
class THostLink;
class THostMode;

// The flag a driver sets (a uint8_t* argument, as Init's success), or null where there is none.
template <typename... Params>
const std::uint8_t* FlagArgument(Params... args) {
  const std::uint8_t* flag = nullptr;
  const auto take = [&flag](auto arg) {
    if constexpr (std::is_same_v<decltype(arg), std::uint8_t*>) flag = arg;
  };
  (take(args), ...);
  static_cast<void>(take);  // an entry point without arguments
  return flag;
}

// Positions and numbers are 32-bit at the driver; +1 wraps as such a value rather than
// overflowing.
constexpr std::int32_t OneBased(std::int32_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + 1u);
}
}  // namespace detail

// Sees the calls a TQuorvel makes into its driver.
class TCallObserver {
 public:
  // Right before each call, with its arguments (no result or duration yet): the last word of a
  // driver that never returns. The texts and rows the record points to are valid only during
  // the notification.
  virtual void DriverCalling(const TDriverCall& call) { static_cast<void>(call); }
  // Right after each call returns, with the same arguments, its result and duration.
  virtual void DriverCalled(const TDriverCall& call) = 0;

 protected:
  ~TCallObserver() = default;
};

class TQuorvel {
 public:
  TQuorvel();
  // Sends nothing to the driver; ends the host process, if there is one.
  ~TQuorvel();
  TQuorvel(const TQuorvel&) = delete;
  TQuorvel& operator=(const TQuorvel&) = delete;

  // --- Binding --------------------------------------------------------------------------------
  // Name of the bound library (empty before the first successful binding).
  const std::string& DLLName() const { return DLLName_; }
  // Binds the library `name` unless it equals DLLName() exactly. All or nothing: on failure
  // (EQuorvelException) the previous driver's entry points, texts and name stay in force, but
  // the display is closed and must be initialised again.
  void SetDLLName(const std::string& name);

  const std::string& DriverNameText() const { return DriverNameText_; }
  const std::string& UsageText() const { return UsageText_; }
  const std::string& DefaultParamsText() const { return DefaultParamsText_; }
  const TEntryPoints& EntryPoints() const { return EntryPoints_; }
  // Why the last binding could not load its library, in the system's words ("Could not load
  // dll" says only that it failed); empty after any other outcome.
  const std::string& LoadError() const { return LoadError_; }
  // Result of the last load attempt: null when it failed, when the library was rejected for
  // missing entry points (and unloaded), when none was made, or when it was made in a host.
  platform::LibraryHandle LibraryHandle() const { return LibraryHandle_; }
  // The last Init succeeded and no binding with a changed name has happened since.
  bool Opened() const { return Opened_; }

  // --- Calling-convention faults (32-bit Windows) ---------------------------------------------
  // A call that leaves the stack pointer elsewhere than a stdcall entry point does has it put
  // back, so the driver keeps being driven, and is noted here: per entry point its first such
  // call, and the earliest of all. Cleared by every binding with a changed name. None is ever
  // noted on other platforms, where there is one convention and calls are direct.
  const TStackFaults& StackFaults() const { return StackFaults_; }
  std::optional<TStackFault> FirstStackFault() const { return FirstStackFault_; }

  // --- Init's success flag --------------------------------------------------------------------
  // The flag Init gets lies between guard bytes, room for an 8-byte write through it and one
  // before it, so that a driver declaring it wider writes there and not over the host's stack.
  // Success is still the flag's own byte. Noted here: the first Init that changed a guard byte.
  // Cleared by every binding with a changed name.
  std::optional<TFlagFault> FlagFault() const { return FlagFault_; }

  // --- Floating-point control state (fp_control.h) --------------------------------------------
  // Read before and after every driver call and around loading the library. A change is put
  // back at once, so that the host computes as before, and noted here: per entry point its first
  // such call, and the loading's. Cleared by every binding with a changed name.
  const TFpChanges& FpChanges() const { return FpChanges_; }
  std::optional<TFpChange> LoadFpChange() const { return LoadFpChange_; }

  // --- Where the driver runs -----------------------------------------------------------------
  // With a host program named, each later binding loads its library (a private copy of the
  // file) in a process of that program, started at the first binding and shared by the
  // bindings after it, and every call is made there; empty (the default) binds in this process.
  // A host ends with this object (no Done is sent) and with this process. LibraryHandle() is
  // null for a library bound in a host.
  //
  // With an observer attached every call waits for the host's answer, so that the observer is
  // told of each as it returns; without one, a call that gives nothing back (Write,
  // SetPosition, the settings, ...) is sent ahead without waiting, a bounded number at a time.
  void SetHostProgram(const std::string& path) { HostProgram_ = path; }
  const std::string& HostProgram() const { return HostProgram_; }
  // How the host ended during an operation; the display then counts as closed (Init reports
  // failure when it ended during Init), and the next binding or Init starts a new host and
  // binds the driver again. A call sent ahead that the host ended in is still the one told
  // here, by the operation that finds the host gone (a binding or Init among them: it then
  // binds in a new host and this stays set). Cleared by the next binding or Init otherwise.
  // A binding the host ended in raises "Could not load dll", with LoadError() saying so.
  const std::optional<THostEnd>& HostEnd() const { return HostEnd_; }
  // Told about every 15 ms while a call waits on the host, or on a host busy in a call sent
  // ahead (not while the library loads outside any call); null (the default) waits without
  // telling. Not owned.
  void SetHostWait(THostWait* wait) { HostWait_ = wait; }
  // The last SetDLLName or Init bound the driver anew, in a new host, because its file changed
  // on disk (size or time) since it was bound.
  bool BoundAgain() const { return BoundAgain_; }

  // --- Call observer ------------------------------------------------------------------------
  // Tells `observer` of every later driver call; null stops it. Not owned: it must outlive its
  // attachment.
  void SetCallObserver(TCallObserver* observer) {
    Observer_ = observer;
    Reroute();
  }
  TCallObserver* CallObserver() const { return Observer_; }

  // --- Display size and start-up parameters (plain values) ------------------------------------
  std::int32_t SizeX() const { return SizeX_; }
  void SetSizeX(std::int32_t value) { SizeX_ = value; }
  std::int32_t SizeY() const { return SizeY_; }
  void SetSizeY(std::int32_t value) { SizeY_ = value; }
  const std::string& StartParam() const { return StartParam_; }
  void SetStartParam(const std::string& value) { StartParam_ = value; }

  // --- Settings: stored, then sent while open (even when unchanged) ---------------------------
  std::uint8_t Contrast() const { return Contrast_; }
  void SetContrast(std::uint8_t value);
  std::uint8_t Brightness() const { return Brightness_; }
  void SetBrightness(std::uint8_t value);
  bool BackLight() const { return BackLight_; }
  void SetBackLight(bool value);

  // --- Cursor (0-based; the driver receives 1-based positions) --------------------------------
  // Last position requested (-1, -1 right after Init).
  std::int32_t PosX() const { return PosX_; }
  std::int32_t PosY() const { return PosY_; }
  // While open, SetPosition(value, PosY()); otherwise ignored.
  void SetPosX(std::int32_t value);
  // While open, SetPosition(PosX(), value); otherwise ignored.
  void SetPosY(std::int32_t value);
  // Clamps negatives to 0 and skips the driver call when the driver's cursor is known to be
  // there already. The cache moves whether or not the display is open.
  void SetPosition(std::int32_t x, std::int32_t y);

  // --- Operations -----------------------------------------------------------------------------
  // Opens the display with SizeX, SizeY (low bytes) and StartParam, then sends contrast,
  // brightness and backlight and learns the custom-character codes. False when no driver is
  // bound or the driver reports failure.
  bool Init();
  // Sends `text` up to its first code-0 character to the driver's cursor.
  void Write(const std::string& text);
  void WriteAt(std::uint8_t x, std::uint8_t y, const std::string& text);
  // Loads custom character index + 1 (index 0..7) from eight pixel rows, top first.
  void CustomChar(std::int32_t index, const TCustomCharRows& rows);
  // Shuts the driver down; the display counts as open until the next Init or binding.
  void Done();

  // Codes that show custom characters 1..8; all zero until the first successful Init.
  const TCharCodes& CharCodes() const { return CharCodes_; }

  // --- A recorded call, made again ------------------------------------------------------------
  // Makes `call` into the bound driver exactly as recorded (a journal's line, say): its entry
  // point with its argument words, texts and rows pointed to, through the path every call takes
  // (the observer is told, the calling convention checked), whether or not the display is open.
  // This object's state then follows the call as if its own operation had made it: Init sets
  // the size and parameters and opens on success; the settings, the cursor and the custom-
  // character codes follow theirs. Fills in the call's result, duration and stack bytes. False,
  // with nothing called, when no driver is bound, when it lacks the entry point, or when the
  // entry point's signature is the driver's own (a host never calls those).
  bool Replay(TDriverCall& call);

 private:
  // A driver call goes out only while open and when the driver exports the entry point.
  template <typename Fn>
  Fn Guarded(Fn entry) const {
    return Opened_ ? entry : nullptr;
  }
  // Every driver call goes through here: it calls `entry`, which is the one in `slot`, and
  // notes a calling-convention fault.
  template <typename Result, typename... Params>
  Result Call(DISPLAYDLL_Slot slot, Result(DISPLAYDLL_CALL* entry)(Params...),
              detail::TIdentityT<Params>... args) {
    if (__builtin_expect(Host_ != nullptr, 0)) return CallInHost<Result, Params...>(slot, args...);
    if (__builtin_expect(Observer_ != nullptr, 0)) return CallObserved(slot, entry, args...);
    return CallUnobserved(slot, entry, args...);
  }
  template <typename Result, typename... Params>
  Result CallUnobserved(DISPLAYDLL_Slot slot, Result(DISPLAYDLL_CALL* entry)(Params...),
                        detail::TIdentityT<Params>... args) {
    const auto guarded = detail::CallEntryGuarded(entry, args...);
    if (__builtin_expect(guarded.FpChanged, 0)) NoteFpChange(slot, guarded.FpBefore);
    const auto& result = guarded.Call;
    if (__builtin_expect(result.Left != 0, 0)) NoteStackFault(slot, result.Left);
    if constexpr (!std::is_void_v<Result>) return result.Value;
  }
  // Call with the observer told: kept out of line, so that the unobserved path stays short.
  template <typename Result, typename... Params>
  [[gnu::noinline]] Result CallObserved(DISPLAYDLL_Slot slot,
                                        Result(DISPLAYDLL_CALL* entry)(Params...),
                                        detail::TIdentityT<Params>... args) {
    TDriverCall record = DriverCall(slot, args...);
    Observer_->DriverCalling(record);
    const auto start = std::chrono::steady_clock::now();
    const auto guarded = detail::CallEntryGuarded(entry, args...);
    record.Duration = std::chrono::steady_clock::now() - start;
    if (guarded.FpChanged) NoteFpChange(slot, guarded.FpBefore);
    const auto& result = guarded.Call;
    record.StackLeft = result.Left;
    if (result.Left != 0) NoteStackFault(slot, result.Left);
    if constexpr (std::is_pointer_v<Result>) {
      record.Result = reinterpret_cast<std::uintptr_t>(result.Value);
    } else if constexpr (!std::is_void_v<Result>) {
      record.Result = result.Value;
    } else if (const std::uint8_t* flag = detail::FlagArgument(args...)) {
      record.Result = *flag;  // what the driver set it to, e.g. Init's success
    }
    Observer_->DriverCalled(record);
    if constexpr (!std::is_void_v<Result>) return result.Value;
  }
  // The call made in the host (host_mode.cpp): the entry point's own address means nothing
  // here. A call that gives nothing back is sent ahead without waiting for it.
  template <typename Result, typename... Params>
  [[gnu::noinline]] Result CallInHost(DISPLAYDLL_Slot slot, detail::TIdentityT<Params>... args) {
    TDriverCall record = DriverCall(slot, args...);
    auto* flag = const_cast<std::uint8_t*>(detail::FlagArgument(args...));
    const std::uintptr_t result = HostCall(record, !std::is_void_v<Result> || flag != nullptr);
    if (flag) *flag = static_cast<std::uint8_t>(result);
    if constexpr (std::is_pointer_v<Result>) {
      return reinterpret_cast<Result>(result);
    } else if constexpr (!std::is_void_v<Result>) {
      return static_cast<Result>(result);
    }
  }
  std::uintptr_t HostCall(TDriverCall& record, bool answer);
  void BindInHost(const std::string& name);
  friend class detail::THostMode;
  void NoteStackFault(DISPLAYDLL_Slot slot, std::int32_t bytes);
  // Replay's call of one entry point, and the state it leaves (replay.cpp).
  template <typename Result, typename... Params>
  void ReplayInto(DISPLAYDLL_Slot slot, Result(DISPLAYDLL_CALL* entry)(Params...),
                  TDriverCall& call);
  void FollowReplayed(const TDriverCall& call);
  // Puts back the state `before` a call in `slot` that changed it, and notes the change.
  void NoteFpChange(DISPLAYDLL_Slot slot, const TFpControl& before);
  // Sets the direct routes for the per-cell calls: their entry points while the display is
  // open, no observer is attached and the driver is in this process, null otherwise. Called
  // whenever one of those changes.
  void Reroute() {
    const bool direct = Opened_ && !Observer_ && !Host_;
    DirectWrite_ = direct ? EntryPoints_.Write : nullptr;
    DirectSetPosition_ = direct ? EntryPoints_.SetPosition : nullptr;
  }
  std::string ReadText(DISPLAYDLL_Slot slot, DISPLAYDLL_DriverName_Fn entry);
  void SendContrast();
  void SendBrightness();
  void SendBackLight();
  // Sends the setting whose entry point is in `slot` (one of ResentAfterInit).
  void SendSetting(DISPLAYDLL_Slot slot);

  TEntryPoints EntryPoints_;
  std::string DLLName_;
  TCharCodes CharCodes_{};
  std::string DriverNameText_;
  std::string UsageText_;
  std::string DefaultParamsText_;
  bool BackLight_ = true;
  std::uint8_t Contrast_ = 128;
  std::uint8_t Brightness_ = 128;
  std::int32_t PosX_ = 0;
  std::int32_t PosY_ = 0;
  std::int32_t SizeX_ = 0;
  std::int32_t SizeY_ = 0;
  platform::LibraryHandle LibraryHandle_ = nullptr;
  std::string LoadError_;
  std::string StartParam_;
  bool Opened_ = false;
  // A write has moved the driver's cursor away from (PosX, PosY) since the last positioning.
  bool CursorMoved_ = false;
  TStackFaults StackFaults_{};
  std::optional<TStackFault> FirstStackFault_;
  std::optional<TFlagFault> FlagFault_;
  TFpChanges FpChanges_{};
  std::optional<TFpChange> LoadFpChange_;
  std::string HostProgram_;
  std::optional<THostEnd> HostEnd_;
  THostWait* HostWait_ = nullptr;
  bool BoundAgain_ = false;
  // The host the bound driver runs in; null when it runs in this process.
  std::unique_ptr<detail::THostLink> Host_;
  // A text the host's driver gave back, as this side hands it on.
  std::string HostText_;
  TCallObserver* Observer_ = nullptr;
  // The per-cell calls test one pointer on their usual path, so that the observer costs them
  // nothing while none is attached (see Reroute).
  DISPLAYDLL_Write_Fn DirectWrite_ = nullptr;
  DISPLAYDLL_SetPosition_Fn DirectSetPosition_ = nullptr;
};

// The per-character-cell calls are defined here so that they inline into the caller: a
// component call should cost little more than calling the driver directly. Branch hints are
// __builtin_expect rather than [[likely]], which C++17 applications including this header lack.

inline void TQuorvel::SetPosition(std::int32_t x, std::int32_t y) {
  x = x < 0 ? 0 : x;
  y = y < 0 ? 0 : y;
  if (x == PosX_ && y == PosY_ && !CursorMoved_) return;
  PosX_ = x;
  PosY_ = y;
  if (auto direct = DirectSetPosition_; __builtin_expect(direct != nullptr, 1)) {
    CallUnobserved(DISPLAYDLL_SLOT_SetPosition, direct, detail::OneBased(x), detail::OneBased(y));
    CursorMoved_ = false;
  } else if (auto entry = Guarded(EntryPoints_.SetPosition)) {
    Call(DISPLAYDLL_SLOT_SetPosition, entry, detail::OneBased(x), detail::OneBased(y));
    CursorMoved_ = false;
  }
}

inline void TQuorvel::Write(const std::string& text) {
  if (auto direct = DirectWrite_; __builtin_expect(direct != nullptr, 1)) {
    CallUnobserved(DISPLAYDLL_SLOT_Write, direct, text.c_str());
    CursorMoved_ = true;  // the driver's cursor has left the cached place
  } else if (auto entry = Guarded(EntryPoints_.Write)) {
    Call(DISPLAYDLL_SLOT_Write, entry, text.c_str());
    CursorMoved_ = true;  // the driver's cursor has left the cached place
  }
}

inline void TQuorvel::WriteAt(std::uint8_t x, std::uint8_t y, const std::string& text) {
  SetPosition(x, y);
  Write(text);
}

}  // namespace quorvel
