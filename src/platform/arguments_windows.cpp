// The command line of a Windows process, from its UTF-16 command line: the
// argv the C runtime makes is in the ANSI code page, which loses every
// letter outside it. Neither cmd nor PowerShell expands `*` and `?` for a
// program, so the program does, as Windows programs do.
#include "platform/arguments.h"

#include <algorithm>
#include <cctype>
#include <windows.h>

#include <shellapi.h>

#include "platform/paths.h"
#include "platform/windows_text.h"

namespace {

char lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Whether `name` matches `pattern`, `*` any run of characters, `?` any one,
// letters in either case. A mismatch after a `*` lets that `*` take one
// character more; only the last `*` is ever taken back to.
bool matches(const std::string& pattern, const std::string& name) {
  std::size_t p = 0, n = 0;
  std::size_t star = std::string::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++, star_n = n;
    } else if (star != std::string::npos) {
      p = star + 1, n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

bool before_regardless_of_case(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return lower(x) < lower(y); });
}

// The files a word with `*` or `?` in its last name matches, their names
// in order regardless of case, each with the word's folder; the word itself
// when it has no wildcard or matches nothing. The long names are matched
// (never the short 8.3 ones the system would match too), hidden and system
// files left out. No file's name holds either character.
std::vector<std::string> expanded(const std::string& word) {
  const std::string pattern = paths::name_of(word);
  if (pattern.find_first_of("*?") == std::string::npos)
    return {word};
  const std::string folder = paths::folder_part(word);
  std::vector<std::string> matches_found;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(windows_text::wide((folder + "*").c_str()).c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = windows_text::utf8(found.cFileName);
      const bool shown =
          !(found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
      if (shown && name != "." && name != ".." && matches(pattern, name))
        matches_found.push_back(folder + name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  std::sort(matches_found.begin(), matches_found.end(), before_regardless_of_case);
  return matches_found.empty() ? std::vector<std::string>{word} : matches_found;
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
