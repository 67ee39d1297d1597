// Console input from memory: the lines a user or a script would type, put on
// a pipe the console reads as its standard input. Free of GoogleTest, so the
// fuzzer links it too.
#ifndef KALVERON_CONSOLE_INPUT_H
#define KALVERON_CONSOLE_INPUT_H

#include <string>

namespace console_input {

// A pipe holding `lines` and then its end; gives the descriptor to read it
// from, -1 when no pipe could be made or `lines` is larger than a pipe holds
// without a reader (64 KiB). When `fd` is not -1 the read end is moved to
// that descriptor number.
int pipe_with(const std::string& lines, int fd = -1);

}  // namespace console_input

#endif
