// The one key press: the terminal switched out of line editing and echo for
// as long as the wait lasts, and put back however the wait ends.
#ifndef KALVERON_TERMINAL_H
#define KALVERON_TERMINAL_H

namespace terminal {

// Waits for one key press: no echo, no Enter needed, the key consumed. Reads
// `input_fd` when it is a terminal, else the controlling terminal; with no
// terminal at all it returns at once. The terminal's settings are restored
// afterwards, and also when a signal ends the process during the wait.
void wait_for_key(int input_fd);

}  // namespace terminal

#endif
