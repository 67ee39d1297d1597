// Names of files split and joined on the separators of the platform.
#include "platform/paths.h"

#include <cctype>

namespace {

#ifdef _WIN32
constexpr bool kWindowsNames = true;
#else
constexpr bool kWindowsNames = false;
#endif

// The cast to unsigned char keeps bytes above 127 from reaching isalpha as negative values, which
// it does not accept.
bool has_drive(const std::string& path) {
  return kWindowsNames && path.size() >= 2 && path[1] == ':' &&
         std::isalpha(static_cast<unsigned char>(path[0]));
}

// How much of `path` is its root: "/" or `\`, `C:\` or `C:`, or nothing.
std::size_t root_length(const std::string& path) {
  // At most one separator is counted after the drive: `C:\dem` gives 3, `C:dem` 2, "/dem" 1 and
  // "dem" 0.
  std::size_t length = has_drive(path) ? 2 : 0;
  if (length < path.size() && paths::is_separator(path[length]))
    ++length;
  return length;
}

}  // namespace

bool paths::is_separator(char c) {
  return c == '/' || (kWindowsNames && c == '\\');
}

std::size_t paths::last_separator(const std::string& path) {
  // The test comes before the decrement, so index 0 is still looked at and an empty path ends the
  // loop at once.
  for (std::size_t k = path.size(); k-- > 0;)
    if (is_separator(path[k]))
      return k;
  return has_drive(path) ? 1 : std::string::npos;
}

std::string paths::folder_of(const std::string& path) {
  const std::size_t last = last_separator(path);
  if (last == std::string::npos)
    return ".";
  const std::size_t root = root_length(path);
  // A last separator inside the root must stay: "/dem" has last 0 and root 1, giving "/", while
  // "a/b" has last 1 and root 0, giving "a".
  return last < root ? path.substr(0, root) : path.substr(0, last);
}

std::string paths::folder_part(const std::string& path) {
  const std::size_t last = last_separator(path);
  return last == std::string::npos ? "" : path.substr(0, last + 1);
}

std::string paths::name_of(const std::string& path) {
  const std::size_t last = last_separator(path);
  return last == std::string::npos ? path : path.substr(last + 1);
}

std::string paths::in_folder(const std::string& folder, const std::string& name) {
  if (folder.empty())
    return name;
  const std::size_t last = last_separator(folder);
  // An empty folder has to be gone by here: its size() - 1 would wrap round to npos and match.
  if (last == folder.size() - 1)
    return folder + name;  // "dem/", `C:\`, `C:`
  // In `C:dem` the last separator is the drive's colon, which cannot join names, so `/` is used.
  const char separator =
      last != std::string::npos && is_separator(folder[last]) ? folder[last] : '/';
  return folder + separator + name;
}

bool paths::same_name(const std::string& a, const std::string& b) {
  return compared(a) == compared(b);
}

std::string paths::compared(const std::string& name) {
  std::string key = name;
  if (kWindowsNames)
    for (char& c : key)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

bool paths::ends_in(const std::string& name, const std::string& ending) {
  // Keeps the subtraction below from wrapping round.
  if (name.size() < ending.size())
    return false;
  const std::size_t from = name.size() - ending.size();
  for (std::size_t k = 0; k < ending.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(name[from + k])) != ending[k])
      return false;
  return true;
}
