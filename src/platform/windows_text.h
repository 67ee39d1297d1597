// Names and text between the program's UTF-8 and the UTF-16 of the Windows
// API, and the errno value of a Windows error. Windows builds only.
#ifndef KALVERON_WINDOWS_TEXT_H
#define KALVERON_WINDOWS_TEXT_H

#include <string>

namespace windows_text {

std::wstring wide(const char* utf8);
std::string utf8(const wchar_t* wide, int length = -1);  // -1: up to the terminating zero

// errno's value for a Windows error (GetLastError()), as the C runtime
// maps them: ENOENT for a missing file or folder, EACCES for a denied or
// shared one, EEXIST, ENOSPC, ...
int errno_of(unsigned long error);

}  // namespace windows_text

#endif
