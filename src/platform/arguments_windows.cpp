// The command line of a Windows process, from its UTF-16 command line: the
// argv the C runtime makes is in the ANSI code page, which loses every
// letter outside it.
#include "arguments.h"

#include <windows.h>

#include <shellapi.h>

#include "windows_text.h"

std::vector<std::string> arguments::of_process(int argc, char** argv) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!words)
    return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> utf8;
  for (int k = 0; k < count; ++k)
    utf8.push_back(windows_text::utf8(words[k]));
  LocalFree(words);
  return utf8;
}

const char* arguments::platform_name() {
  return "Windows";
}
