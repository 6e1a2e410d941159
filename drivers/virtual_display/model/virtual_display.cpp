/*
 * Implements the driver's entry points. Each call first appends a line for itself to the call log,
 * then acts on the model or settings, then tells the view, which repaints and catches up its log.
 * Init parses the parameters, opens the model, notes when the drawn scale must be smaller than
 * asked, and opens the window; Done hides it.
 */
#include "virtual_display.h"

#include "panel_renderer.h"

#include "quorvel/call_text.h"

namespace quorvel::virtual_display {

namespace {

std::string Number(long long value) {
  return std::to_string(value);
}

}  // namespace

void VirtualDisplay::Record(std::string line) {
  log_.Append(std::move(line));
}

void VirtualDisplay::Changed() {
  if (view_) view_->Changed();
}

std::string VirtualDisplay::Title() const {
  return "Virtual display " + Number(model_.Columns()) + " \u00d7 " + Number(model_.Rows());
}

bool VirtualDisplay::Init(std::uint32_t columns, std::uint32_t rows, const char* parameters) {
  // The call is logged before the view check, so even an Init that fails appears in the log.
  Record(CallText(DriverCall(DISPLAYDLL_SLOT_Init, columns, rows, parameters)));
  if (!view_) {
    Record("  failed: this driver has no window to show the display in");
    Changed();
    return false;
  }
  // A null parameter pointer is read as empty text, which gives the defaults with no error.
  const ParsedParameters parsed = ParseParameters(parameters ? parameters : "");
  if (!parsed.error.empty()) {
    Record("  bad parameters (" + parsed.error + "); using " + kDefaultParameters);
  }
  // On a parse error parsed.settings holds the defaults, matching the kDefaultParameters the log
  // line names.
  settings_ = parsed.settings;
  model_.Open(static_cast<int>(columns), static_cast<int>(rows));
  // PanelGeometry may shrink the scale to stay within kMaxSide; settings_ keeps the requested
  // scale, and only the log reports the drawn one.
  const int drawn_scale = PanelGeometry(model_.Columns(), model_.Rows(), settings_.scale).Scale();
  if (drawn_scale != settings_.scale) {
    Record("  drawn at scale=" + std::to_string(drawn_scale) +
           ": at scale=" + std::to_string(settings_.scale) + " the panel would be over " +
           std::to_string(PanelGeometry::kMaxSide) + " pixels a side");
  }
  std::string why_not;
  const bool shown = view_->Open(why_not);
  if (!shown) Record("  failed: " + why_not);
  Changed();
  return shown;
}

const char* VirtualDisplay::DriverName() {
  Record(CallText(DriverCall(DISPLAYDLL_SLOT_DriverName)));
  Changed();
  return "Quorvel virtual display";
}

const char* VirtualDisplay::Usage() {
  Record(CallText(DriverCall(DISPLAYDLL_SLOT_Usage)));
  Changed();
  return kUsage;
}

const char* VirtualDisplay::DefaultParameters() {
  Record(CallText(DriverCall(DISPLAYDLL_SLOT_DefaultParameters)));
  Changed();
  return kDefaultParameters;
}

void VirtualDisplay::Done() {
  Record(CallText(DriverCall(DISPLAYDLL_SLOT_Done)));
  Changed();
  if (view_) view_->Hide();
}

void VirtualDisplay::SetBacklight(std::uint32_t on) {
  Record(CallText(DriverCall(DISPLAYDLL_SLOT_SetBacklight, on)));
  // For example, 0x100 turns the backlight off, because its low byte is 0.
  model_.backlight = (on & 0xFF) != 0;  // only the low byte is meaningful
  Changed();
}

void VirtualDisplay::SetContrast(std::uint32_t level) {
  Record(CallText(DriverCall(DISPLAYDLL_SLOT_SetContrast, level)));
  // Only the low byte is kept: a level of 300 becomes 44.
  model_.contrast = static_cast<std::uint8_t>(level);
  Changed();
}

void VirtualDisplay::SetBrightness(std::uint32_t level) {
  Record(CallText(DriverCall(DISPLAYDLL_SLOT_SetBrightness, level)));
  model_.brightness = static_cast<std::uint8_t>(level);
  Changed();
}

void VirtualDisplay::Write(const char* text) {
  Record(CallText(DriverCall(DISPLAYDLL_SLOT_Write, text)));
  model_.Write(text);
  Changed();
}

void VirtualDisplay::SetPosition(std::int32_t column, std::int32_t row) {
  Record(CallText(DriverCall(DISPLAYDLL_SLOT_SetPosition, column, row)));
  model_.SetCursor(column, row);
  Changed();
}

void VirtualDisplay::CustomChar(std::int32_t number, const std::uint8_t* rows) {
  Record(CallText(DriverCall(DISPLAYDLL_SLOT_CustomChar, number, rows)));
  if (!rows) {
    Record("  ignored: no rows given");
  } else if (!model_.DefineCustom(number, rows)) {
    Record("  ignored: number must be 1..8");
  }
  Changed();
}

std::uint32_t VirtualDisplay::ReadKey() {
  Record(CallText(DriverCall(DISPLAYDLL_SLOT_ReadKey)));
  Changed();
  // No key is ever read here; every call returns 0.
  return 0;
}

void VirtualDisplay::SetGPO(std::int32_t index, std::uint32_t on) {
  // SetGPO and SetFan are logged in a format of their own rather than through CallText, and change
  // nothing in the model.
  Record("SetGPO(" + Number(index) + ", " + Number(on) + ")");
  Changed();
}

void VirtualDisplay::SetFan(std::int32_t index, std::uint32_t power) {
  Record("SetFan(" + Number(index) + ", " + Number(power) + ")");
  Changed();
}

std::uint8_t VirtualDisplay::CustomCharIndex(std::int32_t number) {
  Record(CallText(DriverCall(DISPLAYDLL_SLOT_CustomCharIndex, number)));
  Changed();
  return DisplayModel::CustomCode(number);
}

}  // namespace quorvel::virtual_display
