// The one key press on Windows, read from the console with the console API:
// the console's own input when the lines come from it, else the console
// itself (CONIN$), never a redirected input. Line input and echo are off
// for the wait and put back on return and by a console control handler when
// Ctrl-C or Ctrl-Break ends the process meanwhile.
#include "platform/terminal.h"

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

// What follows the key within a moment belongs to it and is read too: the
// second half of a letter beyond the Basic Multilingual Plane, the rest of
// a pasted or composed key, the key's release. Nothing of it is left for
// the line read after the wait.
constexpr DWORD kSameKeyMilliseconds = 40;
constexpr int kLongestKey = 64;  // records; a held key does not keep the wait

void read_the_rest_of_the_key(HANDLE console) {
  INPUT_RECORD record;
  DWORD count = 0;
  for (int taken = 1; taken < kLongestKey; ++taken) {
    if (WaitForSingleObject(console, kSameKeyMilliseconds) != WAIT_OBJECT_0 ||
        !ReadConsoleInputW(console, &record, 1, &count) || count != 1)
      return;
  }
}

}  // namespace

// Ctrl-C stays a signal (processed input): it reaches the control handlers,
// never the wait as a key. Escape sequences for keys (virtual terminal
// input) are off: a key is one record, an arrow too.
void terminal::wait_for_key(int input_fd) {
  const KeyConsole console(input_fd);
  if (console.handle() == INVALID_HANDLE_VALUE || !GetConsoleMode(console.handle(), &g_line_mode))
    return;  // no console: nobody to press a key
  g_console = console.handle();
  SetConsoleCtrlHandler(restore_and_end, TRUE);
  const DWORD key_bits = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT;
  SetConsoleMode(g_console, (g_line_mode & ~key_bits) | ENABLE_PROCESSED_INPUT);
  INPUT_RECORD record;
  DWORD count = 0;
  while (ReadConsoleInputW(g_console, &record, 1, &count) && count == 1 && !is_a_key(record)) {
  }
  if (count == 1)
    read_the_rest_of_the_key(g_console);
  SetConsoleMode(g_console, g_line_mode);
  SetConsoleCtrlHandler(restore_and_end, FALSE);
  g_console = INVALID_HANDLE_VALUE;
}

bool terminal::errors_on_the_output_terminal() {
  return is_console(GetStdHandle(STD_OUTPUT_HANDLE)) && is_console(GetStdHandle(STD_ERROR_HANDLE));
}
