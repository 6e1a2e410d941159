#include "display_window.h"

#include "owner_window.h"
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
#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvel::virtual_display {

namespace {

// The log's height when there is room, and the least it gets when there is not.
constexpr int kLogHeight = 180;
constexpr int kLeastLogHeight = 80;
constexpr int kLogWidth = 420;
// The least of the panel that makes a window worth having beside the host rather than one
// over it: a window this small scrolls the panel.
constexpr int kLeastWidth = 200;
constexpr int kLeastPanelHeight = 100;

ScreenRect ToScreenRect(const QRect& rect) {
  return {rect.x(), rect.y(), rect.width(), rect.height()};
}

// The host's window: the active one (the host's window was just used to press Init), else the
// first other ordinary window shown; never a popup, a tool tip or this window.
QWidget* OwnHost(const QWidget* own) {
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

QMargins MarginsAround(const ScreenRect& inner, const ScreenRect& outer) {
  return {inner.left - outer.left, inner.top - outer.top, outer.Right() - inner.Right(),
          outer.Bottom() - inner.Bottom()};
}

std::optional<HostWindow> FindHost(const QWidget* own) {
  if (QWidget* host = OwnHost(own)) {
    const ScreenRect frame = ToScreenRect(host->frameGeometry());
    return HostWindow{frame, MarginsAround(ToScreenRect(host->geometry()), frame), host->screen(),
                      host->windowIcon()};
  }
  // A host process of its own has no window of the program: the program named it. One of this
  // process's windows that was passed over above (minimised, hidden) stays passed over.
  const QByteArray named = qgetenv(owner_window::kVariable);
  const std::optional<std::uint64_t> id = owner_window::Parse(
      std::string_view(named.constData(), static_cast<std::size_t>(named.size())));
  if (!id || QWidget::find(static_cast<WId>(*id))) return std::nullopt;
  const std::optional<ForeignWindow> foreign = FindForeignWindow(*id);
  if (!foreign) return std::nullopt;
  QScreen* screen =
      QGuiApplication::screenAt(QPoint(foreign->client.left + foreign->client.width / 2,
                                       foreign->client.top + foreign->client.height / 2));
  return HostWindow{foreign->frame, MarginsAround(foreign->client, foreign->frame),
                    screen ? screen : QGuiApplication::primaryScreen(), QIcon()};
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
  // A long heading is cut rather than widening a window that must fit beside the host.
  heading_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  log_ = new QPlainTextEdit(this);
  log_->setObjectName(QStringLiteral("log"));
  log_->setReadOnly(true);
  log_->setLineWrapMode(QPlainTextEdit::NoWrap);
  log_->setMaximumBlockCount(static_cast<int>(CallLog::kKeptLines));
  log_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(scroll_, 0);
  layout->addWidget(heading_);
  layout->addWidget(log_, 1);
}

QMargins DisplayWindow::FrameMargins(const std::optional<HostWindow>& host) const {
  // Until it is first shown the window has no frame: the host's, from the same window manager,
  // stands in for it.
  const QMargins own = MarginsAround(ToScreenRect(geometry()), ToScreenRect(frameGeometry()));
  if (!own.isNull() || !host) return own;
  return host->margins;
}

void DisplayWindow::Reopen() {
  const PanelGeometry geometry(display_.Model().Columns(), display_.Model().Rows(),
                               display_.CurrentSettings().scale);
  panel_->setFixedSize(geometry.Width(), geometry.Height());
  setWindowTitle(QString::fromStdString(display_.Title()));

  // As large as the panel, but no larger than the room beside the host, on the host's screen;
  // sizes here are of the frame, as the window manager draws it.
  const std::optional<HostWindow> host = FindHost(this);
  QScreen* screen = host ? host->screen : QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  std::optional<ScreenRect> host_frame;
  if (host) host_frame = host->frame;
  const QMargins frame = FrameMargins(host);
  const QMargins inside = layout()->contentsMargins();
  const int spacing = layout()->spacing();
  const int around_width = frame.left() + frame.right() + inside.left() + inside.right();
  const int around_height = frame.top() + frame.bottom() + inside.top() + inside.bottom() +
                            2 * spacing + heading_->sizeHint().height();
  const ScreenRect room = RoomBesideHost(
      ToScreenRect(available), host_frame,
      {std::max(geometry.Width(), kLogWidth) + around_width,
       geometry.Height() + kLogHeight + around_height},
      {kLeastWidth + around_width, kLeastPanelHeight + kLeastLogHeight + around_height});

  // A short room takes from the log first, down to its least, then from the panel.
  const int log_height =
      std::clamp(room.height - around_height - std::min(geometry.Height(), kLeastPanelHeight),
                 kLeastLogHeight, kLogHeight);
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int most_wide = std::max(kLeastWidth, room.width - around_width);
  const int most_high = std::max(kLeastPanelHeight, room.height - around_height - log_height);
  bool across = geometry.Width() > most_wide;
  const bool down = geometry.Height() > most_high - (across ? bar : 0);
  across = geometry.Width() > most_wide - (down ? bar : 0);
  const QSize view(std::min(geometry.Width() + (down ? bar : 0), most_wide),
                   std::min(geometry.Height() + (across ? bar : 0), most_high));
  scroll_->setFixedSize(view);
  const int log_width = std::min(kLogWidth, most_wide);
  log_->setMinimumSize(std::min(log_width, kLeastWidth), log_height);
  const QSize client(std::max(view.width(), log_width) + inside.left() + inside.right(),
                     view.height() + log_height + around_height - frame.top() - frame.bottom());
  layout()->activate();  // the least size the layout allows is the new one before resizing

  const ScreenSize size{client.width() + frame.left() + frame.right(),
                        client.height() + frame.top() + frame.bottom()};
  ScreenRect placed;
  if (!isVisible()) {
    if (host && !host->icon.isNull()) setWindowIcon(host->icon);
    placed = PlaceBesideHost(room, host_frame, size);
  } else {
    placed =
        KeepOrPlace(ToScreenRect(available), room, host_frame, ToScreenRect(frameGeometry()), size);
  }
  // Shown for the first time, its frame is an estimate until the window manager has framed it.
  if (!isVisible()) placed_ = Placed{room, host_frame, ToScreenRect(available), frame};
  // Placed by its client area: Qt takes a window's position as its frame's only once it knows
  // the frame, which it does not for a while after each time the window is shown.
  setGeometry(placed.left + frame.left(), placed.top + frame.top(), client.width(),
              client.height());
  show();
  Changed();
}

void DisplayWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // First shown with its frame only estimated: once the window manager has framed it, a frame
  // other than the estimate may reach over the host or off the screen. Placed again, once.
  if (!placed_) return;
  const QMargins frame_now = FrameMargins(std::nullopt);
  if (frame_now.isNull()) return;  // not framed yet, or no window manager
  const Placed placed = *placed_;
  placed_.reset();
  if (frame_now == placed.estimate) return;
  const ScreenRect frame = ToScreenRect(frameGeometry());
  const ScreenRect right =
      KeepOrPlace(placed.available, placed.room, placed.host, frame, {frame.width, frame.height});
  if (right.left != frame.left || right.top != frame.top) {
    setGeometry(QRect(QPoint(right.left + frame_now.left(), right.top + frame_now.top()), size()));
  }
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
    WindowPlatformChoice choice = WindowPlatform();
    if (choice.name.empty()) {
      why_not = "there is no display to show a window on";
      return false;
    }
    static std::string platform;
    platform = choice.name;
    static int argc = 3;
    static char name[] = "virtual_display";
    static char option[] = "-platform";
    static char* argv[] = {name, option, platform.data(), nullptr};
    own_application_ = new QApplication(argc, argv);
    // Qt holds a connection of its own now: the server stays up without the driver's.
    choice.connection.Close();
    // A host that runs no event loop may serve this one while it waits between calls, so that
    // the window repaints, follows its window manager and catches up its log meanwhile.
    OfferToIdleService([](void* view) { static_cast<QtDisplayView*>(view)->ServeOwnApplication(); },
                       this);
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
