// UTF-8 to UTF-16 and back through the Windows API; Windows errors as errno.
#include "platform/windows_text.h"

#include <cerrno>
#include <windows.h>

namespace {

std::wstring converted(UINT code_page, DWORD flags, const char* text) {
  const int length = MultiByteToWideChar(code_page, flags, text, -1, nullptr, 0);
  if (length <= 0)
    return std::wstring();
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(code_page, flags, text, -1, &wide[0], length);
  wide.resize(static_cast<std::size_t>(length) - 1);  // without the terminating zero
  return wide;
}

}  // namespace

// Names are UTF-8. Bytes that are not (a names file written in the ANSI
// code page, as Notepad and cmd's echo long did) are read in that code page.
std::wstring windows_text::wide(const char* utf8) {
  if (!*utf8)
    return std::wstring();
  const std::wstring text = converted(CP_UTF8, MB_ERR_INVALID_CHARS, utf8);
  return text.empty() ? converted(CP_ACP, 0, utf8) : text;
}

std::string windows_text::utf8(const wchar_t* wide, int length) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0)
    return std::string();
  std::string text(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, length, &text[0], bytes, nullptr, nullptr);
  if (length < 0)
    text.resize(static_cast<std::size_t>(bytes) - 1);
  return text;
}

int windows_text::errno_of(unsigned long error) {
  switch (error) {
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
  case ERROR_INVALID_DRIVE:
  case ERROR_BAD_NETPATH:
  case ERROR_BAD_PATHNAME:
  case ERROR_INVALID_NAME:
    return ENOENT;
  case ERROR_ACCESS_DENIED:
  case ERROR_SHARING_VIOLATION:
  case ERROR_LOCK_VIOLATION:
  case ERROR_WRITE_PROTECT:
    return EACCES;
  case ERROR_FILE_EXISTS:
  case ERROR_ALREADY_EXISTS:
    return EEXIST;
  case ERROR_DISK_FULL:
  case ERROR_HANDLE_DISK_FULL:
    return ENOSPC;
  case ERROR_FILENAME_EXCED_RANGE:
    return ENAMETOOLONG;
  case ERROR_NOT_ENOUGH_MEMORY:
  case ERROR_OUTOFMEMORY:
    return ENOMEM;
  case ERROR_DIRECTORY:
    return ENOTDIR;
  case ERROR_BROKEN_PIPE:
  case ERROR_NO_DATA:
    return EPIPE;
  case ERROR_TOO_MANY_OPEN_FILES:
    return EMFILE;
  case ERROR_NOT_SAME_DEVICE:
    return EXDEV;
  case ERROR_NOT_READY:
  case ERROR_DEV_NOT_EXIST:
    return ENXIO;
  case ERROR_INVALID_PARAMETER:
  default:
    return EINVAL;
  }
}
