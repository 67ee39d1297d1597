// The run's outcome: problems reported on standard error, one line each,
// and the exit status they add up to.
#ifndef KALVERON_DIAGNOSTICS_H
#define KALVERON_DIAGNOSTICS_H

#include <cstdio>

namespace diagnostics {

// Problems are reported on standard error, one line each, "kalveron: " first,
// after everything the console has written so far. A warning lets the
// conversion go on; an error stops it. Either makes the exit status 1.
void warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A note: a line in the same form that tells what the user should know of a
// run that went as asked (elevations converted from feet, a range's ends
// taken), and leaves the outcome as it is.
void note(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Says why a name typed at a question was refused, in the same form, and
// leaves the outcome as it is: the question is asked again. When standard
// error is the terminal the dialogue is shown on, the line is left out, so
// that the screen shows the dialogue alone; a script or a log that keeps
// standard error apart gets it.
void refusal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Test seam: where the reports go (null: standard error).
void use_stream(std::FILE* reports);

bool run_stopped();  // an error has been reported
int exit_status();   // 0 when nothing was reported, 1 otherwise
// Forgets earlier reports: the dialogue, and each transfer of a batch,
// begins a run of its own.
void begin_run();

}  // namespace diagnostics

#endif
