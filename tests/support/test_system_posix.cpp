// Temporary folders, the captured console and child processes on POSIX
// systems: mkdtemp and nftw, open_memstream, fork and exec on pipes and on a
// pseudo-terminal.
#include "test_support.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "console_input.h"

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

// nftw calls this for each entry; remove() takes files as well as emptied folders, and a nonzero
// result ends the walk.
int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
  return ::remove(path);
}

// Never negative, because poll() takes a negative timeout as no limit at all. Fractions are cut
// off: 0.9 ms left counts as 0.
int ms_left(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// An exit code comes back as 0 to 255; a child ended by a signal has none and gives -1.
int decode_status(int status) {
  if (WIFEXITED(status))
    return WEXITSTATUS(status);
  return -1;
}

// Ends a child that overran its time and reaps it.
void kill_and_reap(pid_t child) {
  ::kill(child, SIGKILL);
  int status;
  ::waitpid(child, &status, 0);
}

// Waits for the child to end until the deadline; true when it was reaped.
bool reap(pid_t child, Clock::time_point deadline, int* exit_status) {
  int status = 0;
  pid_t reaped;
  // WNOHANG makes waitpid return 0 while the child still runs. It is asked before the clock is, so
  // a child that has already ended is reaped even with no time left.
  while ((reaped = ::waitpid(child, &status, WNOHANG)) == 0 && ms_left(deadline) > 0)
    ::usleep(2000);
  if (reaped != child)
    return false;
  *exit_status = decode_status(status);
  return true;
}

}  // namespace

// --- TempDir ---------------------------------------------------------------

TempDir::TempDir() {
  // An array, not a pointer to a literal: mkdtemp writes the chosen name over the X's.
  char name[] = "/tmp/kalveron-test.XXXXXX";
  if (!::mkdtemp(name))
    throw std::runtime_error("mkdtemp failed");
  path_ = name;
}

// FTW_DEPTH visits the contents before their folder, which must be empty to be removed; FTW_PHYS
// removes symbolic links themselves and does not follow them.
TempDir::~TempDir() {
  ::nftw(path_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

bool TempDir::exists(const std::string& name) const {
  struct stat status;
  return ::stat(file(name).c_str(), &status) == 0;
}

// --- ConsoleCapture --------------------------------------------------------

ConsoleCapture::ConsoleCapture(const std::string& input) {
  stream_ = ::open_memstream(&buffer_, &size_);
  input_fd_ = console_input::pipe_with(input);
  if (!stream_ || input_fd_ < 0)
    throw std::runtime_error("cannot capture the console");
  console::use_streams(input_fd_, stream_);
  console::set_key_waits(false);
}

// The console lets go of the stream and the descriptor before they are closed. The buffer is freed
// only after fclose, which may still write to it.
ConsoleCapture::~ConsoleCapture() {
  console::use_streams(STDIN_FILENO, nullptr);
  console::set_key_waits(true);
  std::fclose(stream_);
  std::free(buffer_);
  ::close(input_fd_);
}

std::string ConsoleCapture::text() {
  // open_memstream brings buffer_ and size_ up to date only on a flush or a close.
  std::fflush(stream_);
  return std::string(buffer_, size_);
}

// --- Child processes -------------------------------------------------------

RunResult run_process(const std::string& dir, const std::vector<std::string>& argv,
                      const std::string& input, int timeout_ms) {
  // The pointers borrow the strings of argv, which outlive the call; execv needs the null pointer
  // at the end.
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  int in[2], out[2], err[2];
  if (::pipe(in) || ::pipe(out) || ::pipe(err))
    throw std::runtime_error("pipe failed");
  pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // The child must drop its copy of in[1] above all: while it held a write end, its own standard
    // input would never come to an end.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
      ::close(fd);
    if (::chdir(dir.c_str()) == 0)
      ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  ::signal(SIGPIPE, SIG_IGN);

  RunResult run;
  std::size_t written = 0;
  int to_child = in[1];
  // Closing the pipe at once lets a child that reads its input see the end of it.
  if (input.empty()) {
    ::close(to_child);
    to_child = -1;
  }
  // One deadline covers both the exchange on the pipes and the wait for the exit.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  bool out_open = true, err_open = true;
  while ((out_open || err_open) && ms_left(deadline) > 0) {
    // poll() skips negative descriptors and leaves their revents at 0, so a finished stream stays
    // in its slot as -1.
    pollfd fds[3] = {{out_open ? out[0] : -1, POLLIN, 0},
                     {err_open ? err[0] : -1, POLLIN, 0},
                     {to_child, POLLOUT, 0}};
    if (::poll(fds, 3, ms_left(deadline)) <= 0)
      continue;
    char chunk[65536];
    for (int k = 0; k < 2; ++k) {
      // A hang-up is read as well, since output may still be in the pipe; only a read of 0 bytes
      // or an error marks the stream as finished.
      if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR)))
        continue;
      ssize_t n = ::read(fds[k].fd, chunk, sizeof chunk);
      if (n > 0)
        (k == 0 ? run.out : run.err).append(chunk, static_cast<std::size_t>(n));
      else
        (k == 0 ? out_open : err_open) = false;
    }
    if (to_child >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = ::write(to_child, input.data() + written, input.size() - written);
      if (n > 0)
        written += static_cast<std::size_t>(n);
      // With SIGPIPE ignored, writing to a child that has closed its input fails with -1 here
      // instead of ending the test program.
      if (n < 0 || written == input.size()) {
        ::close(to_child);
        to_child = -1;
      }
    }
  }
  // Input may be left over when the child closes both outputs early or time runs out.
  if (to_child >= 0)
    ::close(to_child);
  ::close(out[0]);
  ::close(err[0]);

  if (!reap(child, deadline, &run.exit_status))
    kill_and_reap(child);
  return run;
}

pid_t start_process(const std::string& dir, const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    const int nothing = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd)
      ::dup2(nothing, fd);
    if (::chdir(dir.c_str()) == 0)
      ::execv(args[0], args.data());
    ::_exit(127);
  }
  return child;
}

// Gives -1 both for a child that overran its time and for one ended by a signal.
int wait_for_exit(pid_t child, int timeout_ms) {
  int exit_status = -1;
  if (!reap(child, Clock::now() + std::chrono::milliseconds(timeout_ms), &exit_status)) {
    kill_and_reap(child);
    return -1;
  }
  return exit_status;
}

PtySession::PtySession(const std::string& dir) : PtySession(dir, {KALVERON_EXE}) {}

PtySession::PtySession(const std::string& dir, const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  winsize size = {24, 80, 0, 0};
  // The child gets a session of its own with the new terminal as its standard streams, already 24
  // rows by 80 columns when the program starts.
  child_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (child_ < 0)
    throw std::runtime_error("forkpty failed");
  if (child_ == 0) {
    if (::chdir(dir.c_str()) == 0)
      ::execv(args[0], args.data());
    ::_exit(127);
  }
}

PtySession::~PtySession() {
  // Once reaped, the process id may belong to another process, so it must not be signalled.
  if (!reaped_ && child_ > 0)
    kill_and_reap(child_);
  ::close(master_);
}

// False means either that no output came in time or that the terminal is closed; closed_ tells the
// two apart.
bool PtySession::read_some(int timeout_ms) {
  if (closed_)
    return false;
  pollfd fd = {master_, POLLIN, 0};
  if (::poll(&fd, 1, timeout_ms) <= 0)
    return false;
  char chunk[4096];
  ssize_t n = ::read(master_, chunk, sizeof chunk);
  if (n <= 0) {  // EIO once the child has closed the terminal
    closed_ = true;
    return false;
  }
  transcript_.append(chunk, static_cast<std::size_t>(n));
  return true;
}

bool PtySession::wait_for(const std::string& text, int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const std::size_t found = transcript_.find(text, seen_);
    if (found != std::string::npos) {
      // The next search starts behind this match, so waiting twice for the same prompt needs it to
      // appear twice.
      seen_ = found + text.size();
      return true;
    }
    if (ms_left(deadline) == 0 || (!read_some(ms_left(deadline)) && closed_))
      return false;
  }
}

// Leaves out control sequences and blanks, so text matches however the cursor was moved to draw
// it: ESC [2;5H followed by "A b" gives "Ab".
std::string PtySession::drawn() const {
  std::string letters;
  for (std::size_t k = 0; k < transcript_.size(); ++k) {
    const char c = transcript_[k];
    if (c == '\x1b' && k + 1 < transcript_.size() && transcript_[k + 1] == '[') {
      // A control sequence: ESC [, parameters, one final letter.
      k += 2;
      while (k < transcript_.size() && !std::isalpha(static_cast<unsigned char>(transcript_[k])))
        ++k;
      continue;
    }
    if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
      letters += c;
  }
  return letters;
}

// The letters must hold no blanks, as drawn() drops them. drawn_seen_ counts drawn letters, not
// transcript bytes, and so is kept apart from seen_.
bool PtySession::wait_for_drawn(const std::string& letters, int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const std::string shown = drawn();
    const std::size_t found = shown.find(letters, drawn_seen_);
    if (found != std::string::npos) {
      drawn_seen_ = found + letters.size();
      return true;
    }
    if (ms_left(deadline) == 0 || (!read_some(ms_left(deadline)) && closed_))
      return false;
  }
}

bool PtySession::echo_on() const {
  termios settings;
  return ::tcgetattr(master_, &settings) == 0 && (settings.c_lflag & ECHO);
}

bool PtySession::wait_for_key_mode(int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (ms_left(deadline) > 0) {
    termios settings;
    // Waits until the program has turned off both echo and line buffering, from when single keys
    // reach it without Enter.
    if (::tcgetattr(master_, &settings) == 0 && !(settings.c_lflag & (ECHO | ICANON)))
      return true;
    ::usleep(1000);
  }
  return false;
}

void PtySession::type(const std::string& bytes) {
  if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("cannot type on the terminal");
}

int PtySession::finish(int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  // Output is read to its end before the wait, since a child blocked on a full terminal could not
  // exit.
  while (!closed_ && ms_left(deadline) > 0)
    read_some(ms_left(deadline));
  // If the child is not reaped in time, reaped_ stays false and the destructor ends it.
  reaped_ = reap(child_, deadline, &status_);
  return status_;
}

std::string program_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "";
  // For "/bin::/usr/bin" the folders start at 0, 5 and 6; the empty one at 5 is skipped. After the
  // last folder, at becomes size + 1 and the loop ends.
  for (std::size_t at = 0; at <= folders.size();) {
    std::size_t end = folders.find(':', at);
    if (end == std::string::npos)
      end = folders.size();
    const std::string program = folders.substr(at, end - at) + "/" + name;
    if (end > at && ::access(program.c_str(), X_OK) == 0)
      return program;
    at = end + 1;
  }
  return "";
}

}  // namespace testing_support
