#include "display_window.h"

#include "window_platform.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace quorvel::virtual_display {

namespace {

constexpr int kLogHeight = 180;
constexpr int kLogWidth = 420;
// Room the window takes around the panel's scroll area: frame, margins, heading and log.
constexpr int kAroundWidth = 40;
constexpr int kAroundHeight = kLogHeight + 120;
// The least of the panel that makes a window beside the host worth having rather than one over
// it.
constexpr int kLeastPanelHeight = 120;

ScreenRect ToScreenRect(const QRect& rect) {
  return {rect.x(), rect.y(), rect.width(), rect.height()};
}

// The host's window: the active one (the host's window was just used to press Init), else the
// first other ordinary window shown; never a popup, a tool tip or this window.
QWidget* Host(const QWidget* own) {
  const auto usable = [own](QWidget* window) {
    return window && window != own && window->isVisible() && !window->isMinimized() &&
           (window->windowType() == Qt::Window || window->windowType() == Qt::Dialog);
  };
  if (QWidget* active = QApplication::activeWindow(); usable(active)) return active;
  for (QWidget* host : QApplication::topLevelWidgets()) {
    if (usable(host)) return host;
  }
  return nullptr;
}

}  // namespace

PanelView::PanelView(VirtualDisplay& display, QWidget* parent)
    : QWidget(parent), display_(display) {
  setObjectName(QStringLiteral("panel"));
  setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted
}

void PanelView::paintEvent(QPaintEvent*) {
  // Only the part the scroll area shows is drawn and kept.
  QRect shown = rect();
  if (QWidget* viewport = parentWidget()) {
    shown &= QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size());
  }
  canvas_.Update(display_.Model(), display_.CurrentSettings(),
                 {shown.x(), shown.y(), shown.width(), shown.height()});
  const PanelImage& image = canvas_.Image();
  if (image.pixels.empty()) return;
  // Wraps the rendered words without copying them.
  const QImage picture(reinterpret_cast<const uchar*>(image.pixels.data()), image.width,
                       image.height, QImage::Format_RGB32);
  QPainter(this).drawImage(canvas_.Region().x, canvas_.Region().y, picture);
}

DisplayWindow::DisplayWindow(VirtualDisplay& display) : display_(display) {
  setObjectName(QStringLiteral("VirtualDisplay"));
  setAttribute(Qt::WA_QuitOnClose, false);     // the host's window decides when the program ends
  setAttribute(Qt::WA_ShowWithoutActivating);  // the keyboard stays with the host's window
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setAlignment(Qt::AlignCenter);
  panel_ = new PanelView(display, scroll_);
  scroll_->setWidget(panel_);
  heading_ = new QLabel(this);
  heading_->setObjectName(QStringLiteral("heading"));
  log_ = new QPlainTextEdit(this);
  log_->setObjectName(QStringLiteral("log"));
  log_->setReadOnly(true);
  log_->setLineWrapMode(QPlainTextEdit::NoWrap);
  log_->setMaximumBlockCount(static_cast<int>(CallLog::kKeptLines));
  log_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  log_->setMinimumSize(420, kLogHeight);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(scroll_, 0);
  layout->addWidget(heading_);
  layout->addWidget(log_, 1);
}

void DisplayWindow::Reopen() {
  const PanelGeometry geometry(display_.Model().Columns(), display_.Model().Rows(),
                               display_.CurrentSettings().scale);
  panel_->setFixedSize(geometry.Width(), geometry.Height());
  setWindowTitle(QString::fromStdString(display_.Title()));

  // As large as the panel, but no larger than the room beside the host, on the host's screen.
  QWidget* host = Host(this);
  QScreen* screen = host ? host->screen() : QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  std::optional<ScreenRect> host_frame;
  if (host) host_frame = ToScreenRect(host->frameGeometry());
  const ScreenRect room = RoomBesideHost(
      ToScreenRect(available), host_frame,
      {std::max(geometry.Width(), kLogWidth) + kAroundWidth, geometry.Height() + kAroundHeight},
      {kLogWidth + kAroundWidth, kLeastPanelHeight + kAroundHeight});
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int most_wide = std::max(200, room.width - kAroundWidth);
  const int most_high = std::max(100, room.height - kAroundHeight);
  const bool scrolls_across = geometry.Width() > most_wide;
  const bool scrolls_down = geometry.Height() > most_high;
  scroll_->setFixedSize(std::min(geometry.Width() + (scrolls_down ? bar : 0), most_wide),
                        std::min(geometry.Height() + (scrolls_across ? bar : 0), most_high));
  adjustSize();

  // Until it is first shown the window has no frame: the host's, from the same window manager,
  // stands in for it.
  QSize size = frameGeometry().size();
  if (host && size == this->size()) size += host->frameGeometry().size() - host->geometry().size();
  if (!isVisible()) {
    if (host) setWindowIcon(host->windowIcon());
    const ScreenRect placed = PlaceBesideHost(room, host_frame, {size.width(), size.height()});
    move(placed.left, placed.top);
  } else {
    // Where it is (a person may have moved it) it stays, as far as it still lies wholly on the
    // screen at its new size.
    const QPoint at = frameGeometry().topLeft();
    move(std::clamp(at.x(), available.left(),
                    std::max(available.left(), available.right() + 1 - size.width())),
         std::clamp(at.y(), available.top(),
                    std::max(available.top(), available.bottom() + 1 - size.height())));
  }
  show();
  Changed();
}

void DisplayWindow::Changed() {
  panel_->update();
  if (catch_up_queued_) return;
  catch_up_queued_ = true;
  QMetaObject::invokeMethod(
      this, [this] { CatchUpLog(); }, Qt::QueuedConnection);
}

void DisplayWindow::CatchUpLog() {
  catch_up_queued_ = false;
  const CallLog& log = display_.Log();
  QStringList lines;
  for (std::size_t n = std::max(lines_shown_, log.Dropped()); n < log.Total(); ++n) {
    lines << QString::fromStdString(log.Line(n));
  }
  lines_shown_ = log.Total();
  heading_->setText(QString::fromStdString(log.Heading()));
  if (lines.isEmpty()) return;
  log_->appendPlainText(lines.join(QLatin1Char('\n')));
  log_->verticalScrollBar()->setValue(log_->verticalScrollBar()->maximum());
}

bool QtDisplayView::Open(std::string& why_not) {
  if (!QCoreApplication::instance()) {
    // A host with no Qt of its own (a command-line tool, a program of another toolkit): the
    // driver makes the application object itself and serves its window within its calls.
    // Started on the platform found to answer, whatever Qt would have picked by itself.
    static std::string platform;
    platform = WindowPlatform();
    if (platform.empty()) {
      why_not = "there is no display to show a window on";
      return false;
    }
    static int argc = 3;
    static char name[] = "virtual_display";
    static char option[] = "-platform";
    static char* argv[] = {name, option, platform.data(), nullptr};
    own_application_ = new QApplication(argc, argv);
  }
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    why_not = "the host runs a Qt application without windows";
    return false;
  }
  if (!window_) window_ = new DisplayWindow(display_);
  window_->Reopen();
  ServeOwnApplication();
  return true;
}

void QtDisplayView::ServeOwnApplication() {
  // Nobody else runs this application's event loop: paint and catch up before returning.
  if (own_application_) QCoreApplication::processEvents();
}

void QtDisplayView::Hide() {
  if (window_) window_->hide();
  ServeOwnApplication();
}

void QtDisplayView::Changed() {
  if (!window_) return;
  window_->Changed();
  ServeOwnApplication();
}

std::unique_ptr<DisplayView> CreateDisplayView(VirtualDisplay& display) {
  return std::make_unique<QtDisplayView>(display);
}

}  // namespace quorvel::virtual_display
