// The port through termios. Opened without blocking, so that a port that never drains makes a
// write wait in poll() for its time-out rather than in the kernel for good.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "serial_port.h"

namespace quorvel::serial_lcd {

struct SerialPort::Handle {
  explicit Handle(int descriptor) : fd(descriptor) {}
  ~Handle() {
    // The exclusive mode outlives this descriptor while another one is open (a test's or an
    // emulator's): clear it, or the next Init could not open the port again.
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  int fd;
};

namespace {

speed_t SpeedConstant(std::uint32_t baud) {
  switch (baud) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return B0;  // termios has no constant for it (28800)
  }
}

std::string OpenError(const std::string& name, int error) {
  switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return name + ": no such port (is the board plugged in?)";
    case EACCES:
      return name + ": permission denied (is the user in the dialout group?)";
    case EBUSY:
      return name + ": in use by another program";
    default:
      return name + ": " + std::strerror(error);
  }
}

}  // namespace

const char* UsualPortName() {
  return "/dev/ttyACM0";
}

SerialPort::SerialPort(std::unique_ptr<Handle> handle, const PortSettings& settings)
    : handle_(std::move(handle)), settings_(settings) {}

SerialPort::~SerialPort() = default;

std::unique_ptr<SerialPort> SerialPort::Open(const std::string& name, const PortSettings& settings,
                                             std::string& error) {
  const int fd = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = OpenError(name, errno);
    return nullptr;
  }
  auto handle = std::make_unique<Handle>(fd);
  if (!::isatty(fd)) {
    error = name + ": not a serial port";
    return nullptr;
  }
  // Programs that share serial ports take this lock; one that holds it is using the display.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = errno == EWOULDBLOCK ? name + ": in use by another program"
                                 : name + ": " + std::strerror(errno);
    return nullptr;
  }
  ::ioctl(fd, TIOCEXCL);  // best effort: keeps others from opening it while the driver has it

  const speed_t speed = SpeedConstant(settings.baud);
  termios mode{};
  if (speed == B0) {
    error = name + ": the port refuses " + std::to_string(settings.baud) + " baud";
    return nullptr;
  }
  if (::tcgetattr(fd, &mode) != 0) {
    error = name + ": not a serial port (" + std::strerror(errno) + ")";
    return nullptr;
  }
  ::cfmakeraw(&mode);
  mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  mode.c_cflag |= CS8 | CLOCAL | CREAD;
  if (settings.hardware_flow) mode.c_cflag |= CRTSCTS;
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  if (::cfsetispeed(&mode, speed) != 0 || ::cfsetospeed(&mode, speed) != 0 ||
      ::tcsetattr(fd, TCSANOW, &mode) != 0) {
    error = name + ": the port refuses " + std::to_string(settings.baud) + " baud (" +
            std::strerror(errno) + ")";
    return nullptr;
  }
  // tcsetattr succeeds when any part of the change took: read back what the port took.
  termios taken{};
  if (::tcgetattr(fd, &taken) != 0 || ::cfgetospeed(&taken) != speed) {
    error = name + ": the port refuses " + std::to_string(settings.baud) + " baud";
    return nullptr;
  }
  return std::unique_ptr<SerialPort>(new SerialPort(std::move(handle), settings));
}

bool SerialPort::Send(std::string_view bytes, std::string& error) {
  using Clock = std::chrono::steady_clock;
  const auto deadline =
      Clock::now() + std::chrono::milliseconds(settings_.timeout_ms +
                                               LineMilliseconds(bytes.size(), settings_.baud));
  while (!bytes.empty()) {
    const ssize_t written = ::write(handle_->fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN) {
      error = std::string("the port has gone (") + std::strerror(errno) + ")";
      return false;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd wait{handle_->fd, POLLOUT, 0};
    const int ready = left > 0 ? ::poll(&wait, 1, static_cast<int>(left)) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      error = "the port took no more bytes for " + std::to_string(settings_.timeout_ms) +
              " ms (the line is stuck or the board stopped reading)";
      return false;
    }
    if (ready < 0 || (wait.revents & (POLLERR | POLLHUP | POLLNVAL))) {
      error = "the port has gone (hung up)";
      return false;
    }
  }
  return true;
}

}  // namespace quorvel::serial_lcd
