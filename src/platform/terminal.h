// The one key press: the terminal switched out of line editing and echo for
// as long as the wait lasts, and put back however the wait ends. One
// implementation a platform: terminal_posix.cpp, terminal_windows.cpp.
#ifndef KALVERON_TERMINAL_H
#define KALVERON_TERMINAL_H

namespace terminal {

// Waits for one key press: no echo, no Enter needed, the key consumed. Reads
// `input_fd` when it is a terminal, else the controlling terminal; with no
// terminal at all it returns at once. The terminal's settings are restored
// afterwards, and also when a signal ends the process during the wait.
void wait_for_key(int input_fd);

// Whether standard error and standard output are one and the same terminal
// (or console), so that a report on one shows among the text of the other.
bool errors_on_the_output_terminal();

}  // namespace terminal

#endif
