// The operating system's side of the console (console.h): bytes of standard
// input. One implementation a platform: console_posix.cpp,
// console_windows.cpp.
#ifndef KALVERON_CONSOLE_SYSTEM_H
#define KALVERON_CONSOLE_SYSTEM_H

#include <cstddef>

namespace console_system {

constexpr int standard_input = 0;  // its descriptor

// Up to `count` bytes of input from `fd`: the number read, 0 at the end of
// the input, -1 on a failure (EINTR: try again). What is typed at a console
// comes as UTF-8.
long read_input(int fd, unsigned char* into, std::size_t count);

}  // namespace console_system

#endif
