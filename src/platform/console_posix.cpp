// The console's standard streams on POSIX systems, which carry bytes as they
// are already.
#include <csignal>
#include <unistd.h>

#include "platform/console.h"
#include "platform/console_system.h"

void console::prepare_streams() {}

// A closed pipe (SIGPIPE) and a report file grown past the process's limit
// on a file's size (SIGXFSZ) make the write fail instead of ending the run.
void console::survive_a_closed_output() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

long console_system::read_input(int fd, unsigned char* into, std::size_t count) {
  return static_cast<long>(::read(fd, into, count));
}
