// The console: text out to standard output, whole lines in from standard
// input through a buffer of our own, and the key wait handed to the
// terminal the lines come from.
#include "platform/console.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "platform/console_system.h"
#include "platform/terminal.h"

namespace {

std::FILE* g_output = nullptr;  // null: standard output
int g_input_fd = console_system::standard_input;
bool g_key_waits = true;

std::FILE* output() {
  return g_output ? g_output : stdout;
}

}  // namespace

namespace {
bool g_quiet = false;
}  // namespace

void console::set_quiet(bool quiet) {
  g_quiet = quiet;
}

void console::write(const char* text) {
  if (g_quiet)
    return;
  std::fputs(text, output());
  std::fflush(output());
}

void console::writef(const char* format, ...) {
  if (g_quiet)
    return;
  va_list args;
  va_start(args, format);
  std::vfprintf(output(), format, args);
  va_end(args);
  std::fflush(output());
}

std::string console::fixed(double value, int decimals) {
  char text[400];  // the longest double in fixed-point notation fits
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  // printf keeps the sign of a value that rounds to zero ("-0.00000"); the
  // reports never show a negative zero.
  if (text[0] == '-' && std::strspn(text + 1, "0.") == std::strlen(text + 1))
    return text + 1;
  return text;
}

std::string console::fixed5(double value) {
  return fixed(value, 5);
}

void console::flush() {
  std::fflush(output());
}

void console::set_key_waits(bool enabled) {
  g_key_waits = enabled;
}

// Lines come from the console's file descriptor through a buffer of our own.
// On a terminal in canonical mode a read() returns one line once Enter is
// pressed, echoed and edited by the terminal itself. Characters read ahead
// stay in this buffer; the key wait reads the terminal directly, so they do
// not end a wait.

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
      const long n = console_system::read_input(g_input_fd, buffer_, sizeof buffer_);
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

bool console::read_line(char* buffer, int size, int discard, bool* longer) {
  int length = 0;
  while (length < size - 1) {
    int c = g_lines.peek();
    if (c < 0 || c == '\n')
      break;
    buffer[length++] = static_cast<char>(g_lines.take());
  }
  // A carriage return right before the line break is part of the line end,
  // as in a names file written with CR LF line ends.
  if (length > 0 && buffer[length - 1] == '\r' && g_lines.peek() == '\n')
    --length;
  buffer[length] = '\0';
  bool input_ended = length == 0 && g_lines.peek() < 0;

  // What the discarding finds besides the line end tells a line longer than
  // the buffer.
  int left_over = 0;
  bool carriage_return = false, line_break = false;
  for (int k = 0; k < discard; ++k) {
    int c = g_lines.take();
    line_break = c == '\n';
    if (c < 0 || line_break)
      break;
    left_over += carriage_return ? 1 : 0;
    carriage_return = c == '\r';
    left_over += carriage_return ? 0 : 1;
  }
  if (carriage_return && !line_break)
    ++left_over;
  if (longer)
    *longer = left_over > 0;
  return !input_ended;
}

void console::wait_for_key() {
  if (g_key_waits)
    terminal::wait_for_key(g_input_fd);
}
