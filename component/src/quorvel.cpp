#include "quorvel/quorvel.h"

#include "guarded_flag.h"
#include "host_link.h"

namespace quorvel {

namespace {

std::string Quoted(const std::string& prefix, const std::string& name) {
  return prefix + '"' + name + '"';
}

TEntryPoints LookUpEntryPoints(platform::LibraryHandle library) {
  TEntryPoints table;
#define QUORVEL_LOOK_UP(name, result, params, presence, signature, resent) \
  table.name = reinterpret_cast<DISPLAYDLL_##name##_Fn>(                   \
      platform::FindEntryPoint(library, "DISPLAYDLL_" #name));
  DISPLAYDLL_ENTRY_POINTS(QUORVEL_LOOK_UP)
#undef QUORVEL_LOOK_UP
  return table;
}

bool HasRequired(const TEntryPoints& table) {
  for (std::size_t slot = 0; slot < EntryPointRows.size(); ++slot) {
    if (EntryPointRows[slot].Required && !table.Has(static_cast<DISPLAYDLL_Slot>(slot)))
      return false;
  }
  return true;
}

std::uint32_t LowByte(std::int32_t value) {
  return static_cast<std::uint32_t>(value) & 0xFFu;
}

}  // namespace

TQuorvel::TQuorvel() = default;
TQuorvel::~TQuorvel() = default;

void TQuorvel::SetDLLName(const std::string& name) {
  if (!HostProgram_.empty()) return BindInHost(name);
  if (name == DLLName_) return;
  Host_.reset();  // from here on the driver runs in this process
  Opened_ = false;
  Reroute();
  LoadError_.clear();
  StackFaults_ = {};
  FirstStackFault_.reset();
  FlagFault_.reset();
  FpChanges_ = {};
  LoadFpChange_.reset();
  if (!platform::FileExists(name))
    throw EQuorvelException(Quoted("Could not find dll file ", name));
  // The library's start-up code runs here: it may change the state as any entry point can.
  const TFpControl fp = detail::ReadFpControl();
  LibraryHandle_ = platform::LoadLibraryFile(name);
  if (const TFpControl loaded = detail::ReadFpControl(); loaded != fp) {
    detail::RestoreFpControl(fp);
    LoadFpChange_ = TFpChange{fp, loaded};
  }
  if (!LibraryHandle_) {
    LoadError_ = platform::LastLoadError();
    throw EQuorvelException(Quoted("Could not load dll ", name));
  }

  // Look up into a fresh table: a rejected library must never be driven.
  const TEntryPoints found = LookUpEntryPoints(LibraryHandle_);
  if (!HasRequired(found)) {
    // Nothing points into it, so it goes at once: otherwise the loader would hand the same
    // library back when its author chooses the corrected file again.
    platform::UnloadLibrary(LibraryHandle_);
    LibraryHandle_ = nullptr;
    throw EQuorvelException(Quoted("Wrong dll file ", name));
  }
  EntryPoints_ = found;
  DriverNameText_ = ReadText(DISPLAYDLL_SLOT_DriverName, EntryPoints_.DriverName);
  UsageText_ = ReadText(DISPLAYDLL_SLOT_Usage, EntryPoints_.Usage);
  DefaultParamsText_ = ReadText(DISPLAYDLL_SLOT_DefaultParameters, EntryPoints_.DefaultParameters);
  DLLName_ = name;
}

// Copies a driver text at once: the component keeps no pointer into the driver.
std::string TQuorvel::ReadText(DISPLAYDLL_Slot slot, DISPLAYDLL_DriverName_Fn entry) {
  if (!entry) return {};
  const char* text = Call(slot, entry);
  return text ? std::string(text) : std::string();
}

void TQuorvel::NoteStackFault(DISPLAYDLL_Slot slot, std::int32_t bytes) {
  auto& noted = StackFaults_[static_cast<std::size_t>(slot)];
  if (noted == 0) noted = bytes;
  if (!FirstStackFault_) FirstStackFault_ = TStackFault{slot, bytes};
}

void TQuorvel::NoteFpChange(DISPLAYDLL_Slot slot, const TFpControl& before) {
  const TFpControl after = detail::ReadFpControl();
  detail::RestoreFpControl(before);
  auto& noted = FpChanges_[static_cast<std::size_t>(slot)];
  if (!noted) noted = TFpChange{before, after};
}

bool TQuorvel::Init() {
  // A host that has ended, or holds an older build of the driver, is replaced first.
  if (__builtin_expect(Host_ != nullptr, 0)) {
    try {
      BindInHost(DLLName_);
    } catch (const EQuorvelException&) {
      return false;  // LoadError() says why
    }
  }
  detail::TGuardedFlag success;
  if (EntryPoints_.Init) {
    Call(DISPLAYDLL_SLOT_Init, EntryPoints_.Init, LowByte(SizeX_), LowByte(SizeY_),
         StartParam_.c_str(), success.Flag());
    if (!FlagFault_) FlagFault_ = success.Fault();
  }
  Opened_ = *success.Flag() != 0;
  Reroute();
  if (!Opened_) return false;

  for (const DISPLAYDLL_Slot slot : ResentAfterInit) SendSetting(slot);
  PosX_ = -1;
  PosY_ = -1;
  CursorMoved_ = false;
  for (std::int32_t n = 1; n <= 8; ++n) {
    const auto slot = static_cast<std::size_t>(n - 1);
    CharCodes_[slot] = EntryPoints_.CustomCharIndex
                           ? Call(DISPLAYDLL_SLOT_CustomCharIndex, EntryPoints_.CustomCharIndex, n)
                           : DefaultCharCodes[slot];
  }
  return Opened_;  // closed again when the driver's host ended in the calls after Init
}

void TQuorvel::SetContrast(std::uint8_t value) {
  Contrast_ = value;
  SendContrast();
}

void TQuorvel::SetBrightness(std::uint8_t value) {
  Brightness_ = value;
  SendBrightness();
}

void TQuorvel::SetBackLight(bool value) {
  BackLight_ = value;
  SendBackLight();
}

void TQuorvel::SendContrast() {
  if (auto entry = Guarded(EntryPoints_.SetContrast))
    Call(DISPLAYDLL_SLOT_SetContrast, entry, Contrast_);
}

void TQuorvel::SendBrightness() {
  if (auto entry = Guarded(EntryPoints_.SetBrightness))
    Call(DISPLAYDLL_SLOT_SetBrightness, entry, Brightness_);
}

void TQuorvel::SendBackLight() {
  if (auto entry = Guarded(EntryPoints_.SetBacklight))
    Call(DISPLAYDLL_SLOT_SetBacklight, entry, BackLight_ ? 1u : 0u);
}

void TQuorvel::SendSetting(DISPLAYDLL_Slot slot) {
  switch (slot) {
    case DISPLAYDLL_SLOT_SetContrast:
      return SendContrast();
    case DISPLAYDLL_SLOT_SetBrightness:
      return SendBrightness();
    case DISPLAYDLL_SLOT_SetBacklight:
      return SendBackLight();
    default:
      // A row marked re-sent with no setting here: the component suite's re-sent test fails.
      return;
  }
}

void TQuorvel::SetPosX(std::int32_t value) {
  if (Opened_) SetPosition(value, PosY_);
}

void TQuorvel::SetPosY(std::int32_t value) {
  if (Opened_) SetPosition(PosX_, value);
}

void TQuorvel::CustomChar(std::int32_t index, const TCustomCharRows& rows) {
  TCustomCharRows copy = rows;  // the driver may only read it during the call
  if (auto entry = Guarded(EntryPoints_.CustomChar))
    Call(DISPLAYDLL_SLOT_CustomChar, entry, detail::OneBased(index), copy.data());
}

void TQuorvel::Done() {
  if (auto entry = Guarded(EntryPoints_.Done)) Call(DISPLAYDLL_SLOT_Done, entry);
}

}  // namespace quorvel
