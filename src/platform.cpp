#include "platform.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

// ---------------------------------------------------------------------------
// Console output
// ---------------------------------------------------------------------------

namespace {

std::FILE* g_output = nullptr;  // null: standard output
int g_input_fd = STDIN_FILENO;
bool g_key_waits = true;

std::FILE* output() {
  return g_output ? g_output : stdout;
}

}  // namespace

void console::write(const char* text) {
  std::fputs(text, output());
  std::fflush(output());
}

void console::writef(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(output(), format, args);
  va_end(args);
  std::fflush(output());
}

std::string console::fixed5(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.5f", value);
  // printf keeps the sign of a value that rounds to zero ("-0.00000"); the
  // reports never show a negative zero.
  if (text[0] == '-' && std::strspn(text + 1, "0.") == std::strlen(text + 1))
    return text + 1;
  return text;
}

void console::set_key_waits(bool enabled) {
  g_key_waits = enabled;
}

// ---------------------------------------------------------------------------
// Line input
//
// Lines come from the console's file descriptor through a buffer of our own.
// On a terminal in canonical mode a read() returns one line once Enter is
// pressed, echoed and edited by the terminal itself. Characters read ahead
// stay in this buffer; the key wait reads the terminal directly, so they do
// not end a wait.
// ---------------------------------------------------------------------------

namespace {

class LineSource {
public:
  int peek() {
    if (next_ == end_ && !fill())
      return -1;
    return buffer_[next_];
  }
  int take() {
    int c = peek();
    if (c >= 0)
      ++next_;
    return c;
  }
  void forget() { next_ = end_ = 0, ended_ = false; }

private:
  bool fill() {
    if (ended_)
      return false;
    for (;;) {
      ssize_t n = ::read(g_input_fd, buffer_, sizeof buffer_);
      if (n > 0) {
        next_ = 0;
        end_ = static_cast<std::size_t>(n);
        return true;
      }
      if (n < 0 && errno == EINTR)
        continue;
      ended_ = true;  // end of input, or input that cannot be read
      return false;
    }
  }

  unsigned char buffer_[4096];
  std::size_t next_ = 0, end_ = 0;
  bool ended_ = false;
};

LineSource g_lines;

}  // namespace

// A new input stream starts with nothing read ahead: what an earlier stream
// left buffered is not part of it, even when the new one reuses its
// descriptor number.
void console::use_streams(int input_fd, std::FILE* out) {
  g_input_fd = input_fd;
  g_output = out;
  g_lines.forget();
}

bool console::read_line(char* buffer, int size, int discard) {
  int length = 0;
  while (length < size - 1) {
    int c = g_lines.peek();
    if (c < 0 || c == '\n')
      break;
    buffer[length++] = static_cast<char>(g_lines.take());
  }
  buffer[length] = '\0';
  bool input_ended = length == 0 && g_lines.peek() < 0;

  for (int k = 0; k < discard; ++k) {
    int c = g_lines.take();
    if (c < 0 || c == '\n')
      break;
  }
  return !input_ended;
}

// ---------------------------------------------------------------------------
// The single key press
//
// The terminal is switched out of canonical mode with echo off for one read
// of one byte. Signals stay enabled, so Ctrl-C still ends the program; the
// handlers below put the terminal back first. Ctrl-Z suspends with the
// terminal restored and resumes the wait on return.
// ---------------------------------------------------------------------------

namespace {

int g_key_fd = -1;
termios g_cooked;  // the settings to restore
termios g_raw;     // the settings during the wait

const int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
struct sigaction g_previous_ending[sizeof kEndingSignals / sizeof *kEndingSignals];
struct sigaction g_previous_stop;
struct sigaction g_stop_action;

extern "C" void restore_and_end(int signal_number) {
  tcsetattr(g_key_fd, TCSANOW, &g_cooked);
  // SA_RESETHAND has put back the default action, and the signal is blocked
  // while this runs: it is delivered again, and ends the process, on return.
  raise(signal_number);
}

extern "C" void restore_and_stop(int) {
  int saved_errno = errno;
  tcsetattr(g_key_fd, TCSANOW, &g_cooked);

  struct sigaction stop_default {};
  stop_default.sa_handler = SIG_DFL;
  sigemptyset(&stop_default.sa_mask);
  sigaction(SIGTSTP, &stop_default, nullptr);

  sigset_t stop_set;
  sigemptyset(&stop_set);
  sigaddset(&stop_set, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop_set, nullptr);  // stops here until continued
  sigprocmask(SIG_BLOCK, &stop_set, nullptr);

  sigaction(SIGTSTP, &g_stop_action, nullptr);
  tcsetattr(g_key_fd, TCSANOW, &g_raw);
  errno = saved_errno;
}

void install_key_wait_handlers() {
  struct sigaction ending {};
  ending.sa_handler = restore_and_end;
  ending.sa_flags = SA_RESETHAND;
  sigemptyset(&ending.sa_mask);
  for (std::size_t k = 0; k < sizeof kEndingSignals / sizeof *kEndingSignals; ++k)
    sigaction(kEndingSignals[k], &ending, &g_previous_ending[k]);

  g_stop_action = {};
  g_stop_action.sa_handler = restore_and_stop;
  sigemptyset(&g_stop_action.sa_mask);
  sigaction(SIGTSTP, &g_stop_action, &g_previous_stop);
}

void remove_key_wait_handlers() {
  for (std::size_t k = 0; k < sizeof kEndingSignals / sizeof *kEndingSignals; ++k)
    sigaction(kEndingSignals[k], &g_previous_ending[k], nullptr);
  sigaction(SIGTSTP, &g_previous_stop, nullptr);
}

}  // namespace

void console::wait_for_key() {
  if (!g_key_waits)
    return;

  int fd = -1;
  bool opened_tty = false;
  if (isatty(g_input_fd)) {
    fd = g_input_fd;
  } else {
    fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    opened_tty = fd >= 0;
  }
  if (fd < 0)
    return;  // no terminal: nobody to press a key

  if (tcgetattr(fd, &g_cooked) == 0) {
    g_raw = g_cooked;
    g_raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    g_raw.c_cc[VMIN] = 1;
    g_raw.c_cc[VTIME] = 0;
    g_key_fd = fd;
    install_key_wait_handlers();
    tcsetattr(fd, TCSANOW, &g_raw);

    unsigned char key;
    while (::read(fd, &key, 1) < 0 && errno == EINTR) {
    }

    tcsetattr(fd, TCSANOW, &g_cooked);
    remove_key_wait_handlers();
    g_key_fd = -1;
  }
  if (opened_tty)
    ::close(fd);
}

// ---------------------------------------------------------------------------
// Problem reports
// ---------------------------------------------------------------------------

namespace {

enum class Outcome { clean, warned, stopped };
Outcome g_outcome = Outcome::clean;
std::FILE* g_reports = nullptr;  // null: standard error

void report(const char* format, va_list args) {
  char message[512];
  std::vsnprintf(message, sizeof message, format, args);
  std::fflush(output());  // keep the console and the reports in order
  std::FILE* reports = g_reports ? g_reports : stderr;
  std::fprintf(reports, "kalveron: %s\n", message);
  std::fflush(reports);
}

}  // namespace

void diagnostics::warning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  report(format, args);
  va_end(args);
  if (g_outcome == Outcome::clean)
    g_outcome = Outcome::warned;
}

void diagnostics::error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  report(format, args);
  va_end(args);
  g_outcome = Outcome::stopped;
}

void diagnostics::use_stream(std::FILE* reports) {
  g_reports = reports;
}

bool diagnostics::run_stopped() {
  return g_outcome == Outcome::stopped;
}
int diagnostics::exit_status() {
  return g_outcome == Outcome::clean ? 0 : 1;
}
void diagnostics::begin_run() {
  g_outcome = Outcome::clean;
}

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

namespace {

constexpr std::size_t kInputBufferSize = std::size_t(1) << 16;
constexpr std::size_t kOutputBufferSize = files::OutputFile::buffer_size;

// Opening with O_NONBLOCK keeps a FIFO from blocking the open; FIFOs and
// sockets are refused below and everything else goes back to blocking reads.
int open_readable(const char* name) {
  int fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return -1;
  struct stat status;
  bool readable = fstat(fd, &status) == 0 &&
                  (S_ISREG(status.st_mode) || S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode));
  int flags = readable ? fcntl(fd, F_GETFL) : -1;
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

files::InputFile::~InputFile() {
  close();
}

bool files::InputFile::open(const char* name) {
  close();
  at_end_ = false;
  error_ = 0;
  if (!buffer_)
    buffer_.reset(new (std::nothrow) unsigned char[kInputBufferSize]);
  if (!buffer_)
    return false;
  fd_ = open_readable(name);
  return fd_ >= 0;
}

void files::InputFile::close() {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
  next_ = end_ = nullptr;
}

int files::InputFile::refill() {
  while (fd_ >= 0 && !at_end_) {
    ssize_t n = ::read(fd_, buffer_.get(), kInputBufferSize);
    if (n > 0) {
      next_ = buffer_.get();
      end_ = next_ + n;
      return *next_++;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      error_ = errno;
    break;
  }
  at_end_ = true;
  return -1;
}

std::size_t files::InputFile::read(unsigned char* into, std::size_t count) {
  std::size_t copied = 0;
  while (copied < count) {
    if (next_ == end_) {
      const int first = refill();
      if (first < 0)
        break;
      into[copied++] = static_cast<unsigned char>(first);
      continue;
    }
    const std::size_t part = std::min<std::size_t>(count - copied, end_ - next_);
    std::memcpy(into + copied, next_, part);
    next_ += part;
    copied += part;
  }
  return copied;
}

files::OutputFile::~OutputFile() {
  close();
}

bool files::OutputFile::open(const char* name) {
  close();
  error_ = 0;
  if (!buffer_)
    buffer_.reset(new (std::nothrow) unsigned char[kOutputBufferSize]);
  if (!buffer_)
    return false;
  fd_ = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  next_ = buffer_.get();
  end_ = next_ + kOutputBufferSize;
  return fd_ >= 0;
}

void files::OutputFile::flush_buffer() {
  if (!buffer_) {
    // Never opened: like any write to a closed stream, the bytes go nowhere.
    static unsigned char nowhere[64];
    next_ = nowhere;
    end_ = nowhere + sizeof nowhere;
    return;
  }
  write_all(buffer_.get(), static_cast<std::size_t>(next_ - buffer_.get()));
  next_ = buffer_.get();
}

// After a failure the rest is dropped: what was written stays as written.
void files::OutputFile::write_all(const unsigned char* from, std::size_t count) {
  const unsigned char* const end = from + count;
  while (fd_ >= 0 && error_ == 0 && from < end) {
    ssize_t n = ::write(fd_, from, static_cast<std::size_t>(end - from));
    if (n > 0)
      from += n;
    else if (n < 0 && errno != EINTR)
      error_ = errno;
    else if (n == 0)
      error_ = EIO;
  }
}

void files::OutputFile::write(const unsigned char* bytes, std::size_t count) {
  if (count >= kOutputBufferSize && buffer_) {
    // A block as large as the buffer goes to the file as it is, after what
    // is buffered.
    flush_buffer();
    write_all(bytes, count);
    return;
  }
  while (count > 0) {
    if (next_ == end_)
      flush_buffer();
    const std::size_t part = std::min<std::size_t>(count, end_ - next_);
    std::memcpy(next_, bytes, part);
    next_ += part;
    bytes += part;
    count -= part;
  }
}

bool files::OutputFile::close() {
  if (fd_ >= 0) {
    flush_buffer();
    if (::close(fd_) != 0 && error_ == 0 && errno != EINTR)
      error_ = errno;
    fd_ = -1;
  }
  return error_ == 0;
}
