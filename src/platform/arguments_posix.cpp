// The command line of a POSIX process: its bytes, already as the files are
// named; a word the shell left with a wildcard (quoted) expanded as the
// Windows build expands its own.
#include "platform/arguments.h"

#include <glob.h>
#include <sys/stat.h>

namespace {

// The files a word with `*`, `?` or `[` matches, in the shell's order; the
// word itself when it has none, names a file itself, or matches nothing.
std::vector<std::string> expanded(const std::string& word) {
  struct stat status;
  if (word.find_first_of("*?[") == std::string::npos || ::stat(word.c_str(), &status) == 0)
    return {word};
  glob_t found{};
  std::vector<std::string> matches;
  if (::glob(word.c_str(), 0, nullptr, &found) == 0)
    for (std::size_t k = 0; k < found.gl_pathc; ++k)
      matches.emplace_back(found.gl_pathv[k]);
  ::globfree(&found);
  return matches.empty() ? std::vector<std::string>{word} : matches;
}

}  // namespace

std::vector<std::string> arguments::of_process(int argc, char** argv) {
  std::vector<std::string> words;
  for (int k = 0; k < argc; ++k) {
    if (k == 0) {
      words.emplace_back(argv[k]);
      continue;
    }
    for (std::string& each : expanded(argv[k]))
      words.push_back(std::move(each));
  }
  return words;
}

const char* arguments::platform_name() {
#if defined(__linux__)
  return "Linux";
#elif defined(__APPLE__)
  return "macOS";
#else
  return "POSIX";
#endif
}
