// Preloaded into the converter by the tests (LD_PRELOAD): refuses one open of
// one file, as if the file had been removed between the prompt that checked
// it and the stage that reads it. KALVERON_REFUSE_OPEN=NAME:N refuses the
// N-th open of NAME (counted from 1, NAME as the program passes it) with
// ENOENT; every other open goes through.
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>

namespace {

bool refuse(const char* path) {
  static int seen = 0;
  const char* rule = std::getenv("KALVERON_REFUSE_OPEN");
  if (!rule || !path)
    return false;
  const char* colon = std::strrchr(rule, ':');
  if (!colon || std::string(rule, colon) != path)
    return false;
  return ++seen == std::atoi(colon + 1);
}

using OpenFunction = int (*)(const char*, int, ...);

int forward(const char* name, const char* path, int flags, mode_t mode) {
  if (refuse(path)) {
    errno = ENOENT;
    return -1;
  }
  const auto real = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, name));
  return real(path, flags, mode);
}

mode_t mode_argument(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_argument(flags, args);
  va_end(args);
  return forward("open", path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_argument(flags, args);
  va_end(args);
  return forward("open64", path, flags, mode);
}
