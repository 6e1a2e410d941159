/*
 * Shows the virtual display with Qt: PanelView renders the whole model into its own PanelImage on
 * each Show, sizes itself to exactly that picture and paints it; DisplayWindow stacks the panel,
 * centred, above a read-only, unwrapped fixed-font log that takes any spare height and stays
 * scrolled to its newest line.
 */
#include "display_window.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quorvel::virtual_display {

PanelView::PanelView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("panel"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PanelView::Show(const DisplayModel& model, const Settings& settings) {
  RenderPanel(model, settings, image_);
  // With the fixed size policy set in the constructor, a new scale or display size resizes the
  // widget to match the picture.
  setFixedSize(image_.width, image_.height);
  update();
}

QSize PanelView::sizeHint() const {
  return {image_.width, image_.height};
}

void PanelView::paintEvent(QPaintEvent*) {
  if (image_.pixels.empty()) return;
  // Wraps the rendered words without copying them.
  const QImage picture(reinterpret_cast<const uchar*>(image_.pixels.data()), image_.width,
                       image_.height, QImage::Format_RGB32);
  // The QImage only borrows image_.pixels and ends with this call; RGB32 reads the 0xFFRRGGBB
  // words the renderer packs.
  QPainter(this).drawImage(0, 0, picture);
}

DisplayWindow::DisplayWindow() {
  setObjectName(QStringLiteral("VirtualDisplay"));
  setAttribute(Qt::WA_QuitOnClose, false);  // the host's window decides when the program ends
  panel_ = new PanelView(this);
  log_ = new QPlainTextEdit(this);
  log_->setObjectName(QStringLiteral("log"));
  log_->setReadOnly(true);
  log_->setLineWrapMode(QPlainTextEdit::NoWrap);
  log_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  log_->setMinimumSize(420, 160);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(panel_, 0, Qt::AlignHCenter);
  layout->addWidget(log_, 1);
}

void DisplayWindow::Show(const DisplayModel& model, const Settings& settings) {
  panel_->Show(model, settings);
}

void DisplayWindow::AppendLog(const QString& line) {
  log_->appendPlainText(line);
  log_->verticalScrollBar()->setValue(log_->verticalScrollBar()->maximum());
}

}  // namespace quorvel::virtual_display
