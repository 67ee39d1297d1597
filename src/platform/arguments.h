// The words of the program's command line, as UTF-8 whatever the platform's
// code page. One implementation a platform: arguments_posix.cpp,
// arguments_windows.cpp.
#ifndef KALVERON_ARGUMENTS_H
#define KALVERON_ARGUMENTS_H

#include <string>
#include <vector>

namespace arguments {

// The program's name first, then its arguments. On POSIX systems the bytes
// of argv; on Windows the process's wide command line, so that a name in
// any script reaches the files. A word with a wildcard in it that names no
// file (Windows' own, or a pattern quoted in a POSIX shell) stands for the
// files it matches, where it matches any.
std::vector<std::string> of_process(int argc, char** argv);

// The system the program was built for: "Linux", "Windows", ...
const char* platform_name();

}  // namespace arguments

#endif
