// Names of files split into their folder and their own name, and joined
// again. On Windows a name may use either separator, `\` or `/`, and may
// start with a drive (`C:`); elsewhere `/` is the only separator.
#ifndef KALVERON_PATHS_H
#define KALVERON_PATHS_H

#include <string>

namespace paths {

bool is_separator(char c);

// Where the last separator of `path` is (on Windows a drive's colon counts
// as one), or npos when there is none.
std::size_t last_separator(const std::string& path);

// The folder part of a name: "." when it has none, the root itself (`/`,
// `C:\`, `C:`) for a name right under a root.
std::string folder_of(const std::string& path);

// The folder part with its separator ("dem/", `C:\dem\`), "" when there is
// none: what a sibling's name starts with.
std::string folder_part(const std::string& path);

// The name after the last separator.
std::string name_of(const std::string& path);

// `name` in `folder`: the folder, a separator unless it ends in one, the
// name; the name alone for an empty folder. The separator is the one the
// folder's name already uses (`C:\dem` gives `C:\dem\7018CEL0.DDF`), else
// `/`, which Windows takes as well: names the program makes read as on any
// other system.
std::string in_folder(const std::string& folder, const std::string& name);

// Whether two names of files are the same name: on Windows regardless of
// case, as its file systems compare them.
bool same_name(const std::string& a, const std::string& b);

// A name as names are compared: itself, on Windows in lower case. Equal
// for two names exactly when same_name() holds.
std::string compared(const std::string& name);

// Whether a name ends in `ending` (given in lower case), in either letter
// case: the kinds of files told by their extensions (".hgt.zip", ".DEM").
bool ends_in(const std::string& name, const std::string& ending);

}  // namespace paths

#endif
