// The console the dialogue talks through: text out to standard output,
// flushed as it is written, and whole lines in from standard input. The
// single key press the dialogue waits for is read from the terminal itself
// (terminal.h).
#ifndef KALVERON_CONSOLE_H
#define KALVERON_CONSOLE_H

#include <cstdio>
#include <string>

namespace console {

// Writes text to the console and flushes it, so that every line reaches the
// screen before the program waits for anything.
void write(const char* text);
void writef(const char* format, ...) __attribute__((format(printf, 1, 2)));

// While quiet, nothing is written: the reports of each quad of a mosaic,
// which reports the whole instead.
void set_quiet(bool quiet);

// Standard input, output and error carry the program's bytes as they are:
// on Windows no CR LF in place of a line break and no end of input at a
// Ctrl-Z byte, and the console shows the program's text as UTF-8, as the
// names of files come to it. Called once, first.
void prepare_streams();

// A reader of standard output that goes away (`| head -1`), or a report file
// at the process's limit on a file's size, ends no run: the reports it
// misses are lost, the files are still written.
void survive_a_closed_output();

// Pushes out whatever the console has not yet written, so that a report on
// another stream comes after it.
void flush();

// A number in fixed-point notation with five decimals, rounded to nearest;
// a value that rounds to zero is written "0.00000", never "-0.00000".
std::string fixed5(double value);
std::string fixed(double value, int decimals);  // the same with other decimals

// Reads one line typed by the user into buffer: at most size - 1 characters,
// stopping before the line break, then terminates it. Then discards the rest
// of the line: up to `discard` further characters, up to and including the
// line break. A carriage return right before the line break belongs to the
// line end. Returns false when standard input has ended and no character of
// a new line was there to read; `longer`, when given, tells whether the line
// held more than size - 1 characters.
bool read_line(char* buffer, int size, int discard, bool* longer = nullptr);

// Waits for one key press on the terminal the lines come from, or on the
// controlling terminal (terminal::wait_for_key); with no terminal at all it
// returns at once.
void wait_for_key();

// Test seams: where lines are read from and text is written to, and whether
// key waits happen at all. The program itself never calls these.
void use_streams(int input_fd, std::FILE* output);
void set_key_waits(bool enabled);

}  // namespace console

#endif
