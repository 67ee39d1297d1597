// The one key press on Windows, read from the console with the console API:
// the console's own input when the lines come from it, else the console
// itself (CONIN$), never a redirected input. Line input and echo are off
// for the wait and put back on return and by a console control handler when
// Ctrl-C or Ctrl-Break ends the process meanwhile.
#include "terminal.h"

#include <io.h>
#include <windows.h>

namespace {

HANDLE g_console = INVALID_HANDLE_VALUE;
DWORD g_line_mode = 0;  // the mode to restore

BOOL WINAPI restore_and_end(DWORD) {
  SetConsoleMode(g_console, g_line_mode);
  return FALSE;  // the next handler, and at last the system's, ends the process
}

// A key pressed down that is a key of its own: not Shift, Ctrl, Alt or a
// lock key held or pressed on the way to another.
bool is_a_key(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown)
    return false;
  switch (record.Event.KeyEvent.wVirtualKeyCode) {
  case VK_SHIFT:
  case VK_CONTROL:
  case VK_MENU:
  case VK_CAPITAL:
  case VK_NUMLOCK:
  case VK_SCROLL:
  case VK_LWIN:
  case VK_RWIN:
    return false;
  default:
    return true;
  }
}

bool is_console(HANDLE handle) {
  DWORD mode;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// The console to read the key from: the input itself when it is the
// console, else the console the process has, opened for the wait.
class KeyConsole {
public:
  explicit KeyConsole(int input_fd) {
    handle_ = reinterpret_cast<HANDLE>(_get_osfhandle(input_fd));
    if (is_console(handle_))
      return;
    handle_ = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    opened_ = handle_ != INVALID_HANDLE_VALUE;
    if (opened_ && !is_console(handle_)) {
      CloseHandle(handle_);
      handle_ = INVALID_HANDLE_VALUE;
      opened_ = false;
    }
  }
  ~KeyConsole() {
    if (opened_)
      CloseHandle(handle_);
  }
  KeyConsole(const KeyConsole&) = delete;
  KeyConsole& operator=(const KeyConsole&) = delete;

  HANDLE handle() const { return handle_; }

private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  bool opened_ = false;
};

}  // namespace

// Ctrl-C stays a signal (processed input): it reaches the control handlers,
// never the wait as a key.
void terminal::wait_for_key(int input_fd) {
  const KeyConsole console(input_fd);
  if (console.handle() == INVALID_HANDLE_VALUE || !GetConsoleMode(console.handle(), &g_line_mode))
    return;  // no console: nobody to press a key
  g_console = console.handle();
  SetConsoleCtrlHandler(restore_and_end, TRUE);
  SetConsoleMode(g_console,
                 (g_line_mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) |
                     ENABLE_PROCESSED_INPUT);
  INPUT_RECORD record;
  DWORD count = 0;
  while (ReadConsoleInputW(g_console, &record, 1, &count) && count == 1 && !is_a_key(record)) {
  }
  SetConsoleMode(g_console, g_line_mode);
  SetConsoleCtrlHandler(restore_and_end, FALSE);
  g_console = INVALID_HANDLE_VALUE;
}

bool terminal::errors_on_the_output_terminal() {
  return is_console(GetStdHandle(STD_OUTPUT_HANDLE)) && is_console(GetStdHandle(STD_ERROR_HANDLE));
}
