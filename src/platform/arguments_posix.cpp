// The command line of a POSIX process: its bytes, already as the files are
// named.
#include "platform/arguments.h"

std::vector<std::string> arguments::of_process(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

const char* arguments::platform_name() {
#if defined(__linux__)
  return "Linux";
#elif defined(__APPLE__)
  return "macOS";
#else
  return "POSIX";
#endif
}
