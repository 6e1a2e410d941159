#include "virtual_display.h"

#include "logged_text.h"

namespace quorvel::virtual_display {

namespace {

using drivers::LoggedText;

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
  Record("Init(" + Number(columns) + ", " + Number(rows) + ", " + LoggedText(parameters) + ")");
  if (!view_) {
    Record("  failed: this driver has no window to show the display in");
    Changed();
    return false;
  }
  const ParsedParameters parsed = ParseParameters(parameters ? parameters : "");
  if (!parsed.error.empty()) {
    Record("  bad parameters (" + parsed.error + "); using " + kDefaultParameters);
  }
  settings_ = parsed.settings;
  model_.Open(static_cast<int>(columns), static_cast<int>(rows));
  std::string why_not;
  const bool shown = view_->Open(why_not);
  if (!shown) Record("  failed: " + why_not);
  Changed();
  return shown;
}

const char* VirtualDisplay::DriverName() {
  Record("DriverName()");
  Changed();
  return "Quorvel virtual display";
}

const char* VirtualDisplay::Usage() {
  Record("Usage()");
  Changed();
  return kUsage;
}

const char* VirtualDisplay::DefaultParameters() {
  Record("DefaultParameters()");
  Changed();
  return kDefaultParameters;
}

void VirtualDisplay::Done() {
  Record("Done()");
  Changed();
  if (view_) view_->Hide();
}

void VirtualDisplay::SetBacklight(std::uint32_t on) {
  Record("SetBacklight(" + Number(on) + ")");
  model_.backlight = (on & 0xFF) != 0;  // only the low byte is meaningful
  Changed();
}

void VirtualDisplay::SetContrast(std::uint32_t level) {
  Record("SetContrast(" + Number(level) + ")");
  model_.contrast = static_cast<std::uint8_t>(level);
  Changed();
}

void VirtualDisplay::SetBrightness(std::uint32_t level) {
  Record("SetBrightness(" + Number(level) + ")");
  model_.brightness = static_cast<std::uint8_t>(level);
  Changed();
}

void VirtualDisplay::Write(const char* text) {
  Record("Write(" + LoggedText(text) + ")");
  model_.Write(text);
  Changed();
}

void VirtualDisplay::SetPosition(std::int32_t column, std::int32_t row) {
  Record("SetPosition(" + Number(column) + ", " + Number(row) + ")");
  model_.SetCursor(column, row);
  Changed();
}

void VirtualDisplay::CustomChar(std::int32_t number, const std::uint8_t* rows) {
  std::string line = "CustomChar(" + Number(number) + ", [";
  for (int i = 0; rows && i < 8; ++i) line += (i ? ", " : "") + Number(rows[i]);
  Record(line + "])");
  if (!model_.DefineCustom(number, rows)) Record("  ignored: number must be 1..8");
  Changed();
}

std::uint32_t VirtualDisplay::ReadKey() {
  Record("ReadKey()");
  Changed();
  return 0;
}

void VirtualDisplay::SetGPO(std::int32_t index, std::uint32_t on) {
  Record("SetGPO(" + Number(index) + ", " + Number(on) + ")");
  Changed();
}

void VirtualDisplay::SetFan(std::int32_t index, std::uint32_t power) {
  Record("SetFan(" + Number(index) + ", " + Number(power) + ")");
  Changed();
}

std::uint8_t VirtualDisplay::CustomCharIndex(std::int32_t number) {
  Record("CustomCharIndex(" + Number(number) + ")");
  Changed();
  return DisplayModel::CustomCode(number);
}

}  // namespace quorvel::virtual_display
