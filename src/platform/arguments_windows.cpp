// The command line of a Windows process, from its UTF-16 command line: the
// argv the C runtime makes is in the ANSI code page, which loses every
// letter outside it. Neither cmd nor PowerShell expands `*` and `?` for a
// program, so the program does, as Windows programs do.
#include "arguments.h"

#include <algorithm>
#include <windows.h>

#include <shellapi.h>

#include "paths.h"
#include "windows_text.h"

namespace {

// The files a word with `*` or `?` in its last name matches, in order of
// their names, each with the word's folder; the word itself when it has no
// wildcard or matches nothing. No file's name holds either character.
std::vector<std::string> expanded(const std::string& word) {
  const std::string name = paths::name_of(word);
  if (name.find_first_of("*?") == std::string::npos)
    return {word};
  std::vector<std::string> matches;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(windows_text::wide(word.c_str()).c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string match = windows_text::utf8(found.cFileName);
      if (match != "." && match != "..")
        matches.push_back(paths::folder_part(word) + match);
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  std::sort(matches.begin(), matches.end());
  return matches.empty() ? std::vector<std::string>{word} : matches;
}

}  // namespace

std::vector<std::string> arguments::of_process(int argc, char** argv) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!words)
    return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> utf8;
  for (int k = 0; k < count; ++k) {
    const std::string word = windows_text::utf8(words[k]);
    if (k == 0) {
      utf8.push_back(word);
      continue;
    }
    for (const std::string& each : expanded(word))
      utf8.push_back(each);
  }
  LocalFree(words);
  return utf8;
}

const char* arguments::platform_name() {
  return "Windows";
}
