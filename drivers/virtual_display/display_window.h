// The virtual display's window: the panel drawn like a real one, and beneath it every call the
// driver received, newest last.
#pragma once

#include <QWidget>

#include "model/panel_renderer.h"

class QPlainTextEdit;

namespace quorvel::virtual_display {

class PanelView : public QWidget {
 public:
  explicit PanelView(QWidget* parent);
  void Show(const DisplayModel& model, const Settings& settings);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PanelImage image_;
};

class DisplayWindow : public QWidget {
 public:
  DisplayWindow();
  void Show(const DisplayModel& model, const Settings& settings);
  void AppendLog(const QString& line);

 private:
  PanelView* panel_;
  QPlainTextEdit* log_;
};

}  // namespace quorvel::virtual_display
