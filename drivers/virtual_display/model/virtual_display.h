// The virtual display driver, free of any toolkit: what each entry point does to the display and
// to the call log. A window of the platform's own (a DisplayView) shows them; a driver call only
// updates the model and tells the window, which catches up when it next paints.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "call_log.h"
#include "display_model.h"
#include "parameters.h"

namespace quorvel::virtual_display {

class DisplayView {
 public:
  virtual ~DisplayView() = default;
  // Shows the window, sized and titled for the display's current size, beside the host's
  // window and without taking the focus. False, with the reason, where no window can be shown.
  virtual bool Open(std::string& why_not) = 0;
  virtual void Hide() = 0;
  // The panel or the log changed.
  virtual void Changed() = 0;
};

class VirtualDisplay {
 public:
  // The entry points, each logged with its arguments as they arrived.
  bool Init(std::uint32_t columns, std::uint32_t rows, const char* parameters);
  const char* DriverName();
  const char* Usage();
  const char* DefaultParameters();
  void Done();
  void SetBacklight(std::uint32_t on);
  void SetContrast(std::uint32_t level);
  void SetBrightness(std::uint32_t level);
  void Write(const char* text);
  void SetPosition(std::int32_t column, std::int32_t row);
  void CustomChar(std::int32_t number, const std::uint8_t* rows);
  std::uint32_t ReadKey();
  void SetGPO(std::int32_t index, std::uint32_t on);
  void SetFan(std::int32_t index, std::uint32_t power);
  std::uint8_t CustomCharIndex(std::int32_t number);

  // The window that shows this display; without one, Init reports failure.
  void SetView(std::unique_ptr<DisplayView> view) { view_ = std::move(view); }

  DisplayModel& Model() { return model_; }
  const Settings& CurrentSettings() const { return settings_; }
  const CallLog& Log() const { return log_; }
  // The window's title, in UTF-8: "Virtual display 16 × 2".
  std::string Title() const;

 private:
  void Record(std::string line);
  void Changed();

  DisplayModel model_;
  Settings settings_;
  CallLog log_;
  std::unique_ptr<DisplayView> view_;
};

}  // namespace quorvel::virtual_display
