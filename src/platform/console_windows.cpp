// The console's standard streams on Windows: binary, and text typed at the
// console read in UTF-16 and handed on as UTF-8, whatever the console's code
// page.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/console.h"
#include "platform/console_system.h"
#include "platform/windows_text.h"

namespace {

UINT g_first_output_code_page = 0;  // the console's, put back at the end

void restore_output_code_page() {
  SetConsoleOutputCP(g_first_output_code_page);
}

// The last of the console's control handlers (the first installed): Ctrl-C,
// Ctrl-Break and the console's closing end the run with the status Windows
// gives a program they end, 0xC000013A, whatever the system's own handler
// would do. The handlers installed later (the key wait's, the outputs')
// run before it.
BOOL WINAPI end_the_run(DWORD) {
  if (g_first_output_code_page != 0)
    restore_output_code_page();
  ExitProcess(STATUS_CONTROL_C_EXIT);
  return TRUE;
}

}  // namespace

// Ctrl-C ends the run with a status that says so. The console shows what
// the program writes as UTF-8 (the names of files
// among it) for as long as the program runs.
void console::prepare_streams() {
  SetConsoleCtrlHandler(end_the_run, TRUE);
  for (int fd = 0; fd <= 2; ++fd)
    _setmode(fd, _O_BINARY);
  const UINT code_page = GetConsoleOutputCP();
  if (code_page != 0 && code_page != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
    g_first_output_code_page = code_page;
    std::atexit(restore_output_code_page);
  }
}

// A reader of a pipe that goes away makes a write fail; no signal ends the
// process.
void console::survive_a_closed_output() {}

long console_system::read_input(int fd, unsigned char* into, std::size_t count) {
  HANDLE input = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode;
  if (input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode))
    return _read(fd, into, static_cast<unsigned>(std::min<std::size_t>(count, INT_MAX)));
  // Typed at the console: a UTF-16 unit is at most three bytes of UTF-8. A
  // letter beyond the Basic Multilingual Plane is two units; one whose
  // first unit ends a read waits for its second.
  static wchar_t held_back = 0;
  wchar_t typed[1024];
  DWORD read = 0;
  if (held_back != 0)
    typed[read++] = held_back;
  held_back = 0;
  const DWORD most = static_cast<DWORD>(std::min<std::size_t>(count / 3, 1024)) - read;
  DWORD more = 0;
  if (!ReadConsoleW(input, typed + read, most, &more, nullptr)) {
    errno = EIO;
    return -1;
  }
  read += more;
  if (more == 0) {
    held_back = read > 0 ? typed[0] : 0;
    errno = EINTR;  // Ctrl-C ended the read; its handler ends the process
    return -1;
  }
  if (typed[0] == 0x1A)
    return 0;  // Ctrl-Z and Enter: the end of the input, as at any console
  if (IS_HIGH_SURROGATE(typed[read - 1]))
    held_back = typed[--read];
  if (read == 0) {
    errno = EINTR;  // only the first half of a letter so far: read on
    return -1;
  }
  const std::string bytes = windows_text::utf8(typed, static_cast<int>(read));
  std::memcpy(into, bytes.data(), bytes.size());
  return static_cast<long>(bytes.size());
}
