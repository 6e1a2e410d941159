// The port through the Win32 serial API. A COM port opens for one program at a time, so a port
// in use fails to open; write time-outs bound every WriteFile.
#include <windows.h>

#include <string>

#include "serial_port.h"

namespace quorvel::serial_lcd {

// Owns the port's handle and closes it when destroyed; Open wraps the handle in it straight after
// CreateFileA succeeds, so each later early return closes the port.
struct SerialPort::Handle {
  explicit Handle(HANDLE opened) : handle(opened) {}
  ~Handle() { ::CloseHandle(handle); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE handle;
};

namespace {

// Asks the system for the code's text in a buffer it allocates, then frees that buffer; with no
// text it gives "error N". Trailing line ends, blanks and full stops are cut so the text reads
// well inside the callers' parentheses.
std::string SystemMessage(DWORD code) {
  char* text = nullptr;
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length ? std::string(text, length) : "error " + std::to_string(code);
  if (text) ::LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message;
}

// Open asks for no sharing, so a port another program holds fails with one of these two codes;
// both are reported as in use.
std::string OpenError(const std::string& name, DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return name + ": no such port (is the board plugged in?)";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return name + ": in use by another program";
    default:
      return name + ": " + SystemMessage(code);
  }
}

// COM10 and above open only by their device path; every name works that way.
std::string DevicePath(const std::string& name) {
  return name.rfind("\\\\.\\", 0) == 0 ? name : "\\\\.\\" + name;
}

}  // namespace

const char* UsualPortName() {
  return "COM3";
}

SerialPort::SerialPort(std::unique_ptr<Handle> handle, const PortSettings& settings)
    : handle_(std::move(handle)), settings_(settings) {}

SerialPort::~SerialPort() = default;

std::unique_ptr<SerialPort> SerialPort::Open(const std::string& name, const PortSettings& settings,
                                             std::string& error) {
  // Share mode 0 keeps the port to this handle alone; without overlapped I/O, each WriteFile in
  // Send waits until it is done or the COMMTIMEOUTS total runs out.
  const HANDLE opened = ::CreateFileA(DevicePath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
  if (opened == INVALID_HANDLE_VALUE) {
    error = OpenError(name, ::GetLastError());
    return nullptr;
  }
  auto handle = std::make_unique<Handle>(opened);
  // The port's current state is read first, so the fields not set below keep their values;
  // DCBlength must hold the struct's size.
  DCB mode{};
  mode.DCBlength = sizeof(mode);
  if (!::GetCommState(opened, &mode)) {
    error = name + ": not a serial port (" + SystemMessage(::GetLastError()) + ")";
    return nullptr;
  }
  mode.BaudRate = settings.baud;
  mode.ByteSize = 8;
  mode.Parity = NOPARITY;
  mode.StopBits = ONESTOPBIT;
  mode.fBinary = TRUE;
  mode.fParity = FALSE;
  // With hardware flow, output waits on CTS and RTS follows the input buffer; without it, RTS and
  // DTR are held on.
  mode.fOutxCtsFlow = settings.hardware_flow ? TRUE : FALSE;
  mode.fRtsControl = settings.hardware_flow ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
  mode.fOutxDsrFlow = FALSE;
  mode.fDtrControl = DTR_CONTROL_ENABLE;
  mode.fDsrSensitivity = FALSE;
  mode.fOutX = FALSE;
  mode.fInX = FALSE;
  mode.fNull = FALSE;
  // Left FALSE so a line error does not halt later writes until it is cleared.
  mode.fAbortOnError = FALSE;
  if (!::SetCommState(opened, &mode)) {
    error = name + ": the port refuses " + std::to_string(settings.baud) + " baud (" +
            SystemMessage(::GetLastError()) + ")";
    return nullptr;
  }
  return std::unique_ptr<SerialPort>(new SerialPort(std::move(handle), settings));
}

bool SerialPort::Send(std::string_view bytes, std::string& error) {
  // The whole write within the line's own time for it plus the time-out.
  COMMTIMEOUTS timeouts{};
  // Set on every call because the bound grows with the byte count; the zeroed struct leaves the
  // per-byte multiplier at 0, so this constant alone bounds the write. 100 bytes at 9600 baud: 105
  // + 500 = 605 ms.
  timeouts.WriteTotalTimeoutConstant =
      static_cast<DWORD>(settings_.timeout_ms + LineMilliseconds(bytes.size(), settings_.baud));
  if (!::SetCommTimeouts(handle_->handle, &timeouts)) {
    error = "the port has gone (" + SystemMessage(::GetLastError()) + ")";
    return false;
  }
  DWORD written = 0;
  if (!::WriteFile(handle_->handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                   nullptr)) {
    error = "the port has gone (" + SystemMessage(::GetLastError()) + ")";
    return false;
  }
  // Fewer bytes written: the time-out ran out.
  if (written != bytes.size()) {
    error = "the port took no more bytes for " + std::to_string(settings_.timeout_ms) +
            " ms (the line is stuck or the board stopped reading)";
    return false;
  }
  return true;
}

}  // namespace quorvel::serial_lcd
