// Console input from memory, on a pipe.
#include "console_input.h"

#include <unistd.h>

int console_input::pipe_with(const std::string& lines, int fd) {
  int ends[2];
  if (::pipe(ends) != 0)
    return -1;
  // Small inputs fit the pipe's buffer, so writing before reading is safe.
  const bool written =
      ::write(ends[1], lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
  ::close(ends[1]);
  if (!written) {
    ::close(ends[0]);
    return -1;
  }
  if (fd < 0 || ends[0] == fd)
    return ends[0];
  const int moved = ::dup2(ends[0], fd);
  ::close(ends[0]);
  return moved;
}
