// Console input from memory, on a pipe.
#include "console_input.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// The descriptor calls of the C runtime, in binary mode on Windows.
#ifdef _WIN32
int make_pipe(int ends[2]) {
  return _pipe(ends, 1 << 16, _O_BINARY | _O_NOINHERIT);
}
bool write_all(int fd, const std::string& bytes) {
  return _write(fd, bytes.data(), static_cast<unsigned>(bytes.size())) ==
         static_cast<int>(bytes.size());
}
void close_descriptor(int fd) {
  _close(fd);
}
int move_descriptor(int from, int to) {
  return _dup2(from, to) == 0 ? to : -1;
}
#else
int make_pipe(int ends[2]) {
  return ::pipe(ends);
}
bool write_all(int fd, const std::string& bytes) {
  return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}
void close_descriptor(int fd) {
  ::close(fd);
}
int move_descriptor(int from, int to) {
  return ::dup2(from, to);
}
#endif

}  // namespace

int console_input::pipe_with(const std::string& lines, int fd) {
  int ends[2];
  if (make_pipe(ends) != 0)
    return -1;
  // Small inputs fit the pipe's buffer, so writing before reading is safe.
  const bool written = write_all(ends[1], lines);
  close_descriptor(ends[1]);
  if (!written) {
    close_descriptor(ends[0]);
    return -1;
  }
  if (fd < 0 || ends[0] == fd)
    return ends[0];
  const int moved = move_descriptor(ends[0], fd);
  close_descriptor(ends[0]);
  return moved;
}
