// The one key press, read from a terminal switched out of line editing and
// echo for the wait, with the settings put back on return and by the
// handlers of the signals that can end or suspend the process meanwhile.
#include "platform/terminal.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

// The terminal is switched out of canonical mode with echo off for the read
// of the key. Signals stay enabled, so Ctrl-C still ends the program; the
// handlers below put the terminal back first. Ctrl-Z suspends with the
// terminal restored and resumes the wait on return.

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

// The terminal out of canonical mode with echo off, and the signal handlers
// that put it back, for as long as this lives.
class KeyMode {
public:
  explicit KeyMode(int fd) {
    if (tcgetattr(fd, &g_cooked) != 0)
      return;
    g_raw = g_cooked;
    g_raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    g_raw.c_cc[VMIN] = 1;
    g_raw.c_cc[VTIME] = 0;
    g_key_fd = fd;
    install_key_wait_handlers();
    tcsetattr(fd, TCSANOW, &g_raw);
  }
  ~KeyMode() {
    if (g_key_fd < 0)
      return;
    tcsetattr(g_key_fd, TCSANOW, &g_cooked);
    remove_key_wait_handlers();
    g_key_fd = -1;
  }
  KeyMode(const KeyMode&) = delete;
  KeyMode& operator=(const KeyMode&) = delete;

  bool active() const { return g_key_fd >= 0; }
};

// The terminal to read the key from: the input itself when it is one, else
// the controlling terminal, opened for the wait; -1 when there is none.
class KeyTerminal {
public:
  explicit KeyTerminal(int input_fd) {
    if (isatty(input_fd)) {
      fd_ = input_fd;
    } else {
      fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
      opened_ = fd_ >= 0;
    }
  }
  ~KeyTerminal() {
    if (opened_)
      ::close(fd_);
  }
  KeyTerminal(const KeyTerminal&) = delete;
  KeyTerminal& operator=(const KeyTerminal&) = delete;

  int fd() const { return fd_; }

private:
  int fd_ = -1;
  bool opened_ = false;
};

// A key can send more than one byte: an arrow or a function key sends an
// escape sequence (ESC [ A, ESC O P, ESC [ 1 5 ~), a letter outside ASCII
// its UTF-8 bytes. The terminal sends them in one burst, so what follows the
// first byte within a moment belongs to the same key and is read too; a lone
// Escape ends the wait after that moment. Nothing of the key is left for a
// later read or for the shell after the program.
constexpr int kSameKeyMilliseconds = 40;
constexpr int kLongestKey = 64;  // bytes; a held key does not keep the wait

bool byte_follows(int fd) {
  pollfd ready = {fd, POLLIN, 0};
  int n;
  while ((n = ::poll(&ready, 1, kSameKeyMilliseconds)) < 0 && errno == EINTR) {
  }
  return n > 0 && (ready.revents & POLLIN);
}

bool read_byte(int fd) {
  unsigned char byte;
  ssize_t n;
  while ((n = ::read(fd, &byte, 1)) < 0 && errno == EINTR) {
  }
  return n == 1;
}

void read_key(int fd) {
  if (!read_byte(fd))
    return;
  for (int taken = 1; taken < kLongestKey && byte_follows(fd); ++taken)
    if (!read_byte(fd))
      return;
}

}  // namespace

void terminal::wait_for_key(int input_fd) {
  const KeyTerminal tty(input_fd);
  if (tty.fd() < 0)
    return;  // no terminal: nobody to press a key
  const KeyMode mode(tty.fd());
  if (mode.active())
    read_key(tty.fd());
}

bool terminal::errors_on_the_output_terminal() {
  struct stat out, err;
  return isatty(STDERR_FILENO) && isatty(STDOUT_FILENO) && fstat(STDOUT_FILENO, &out) == 0 &&
         fstat(STDERR_FILENO, &err) == 0 && out.st_rdev == err.st_rdev;
}
