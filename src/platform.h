// The small layer between the converter and the system: the console (text
// out, whole lines in, one unechoed key), binary files read and written in
// large blocks, and the one-line problem reports on standard error that decide
// the exit status.
#ifndef KALVERON_PLATFORM_H
#define KALVERON_PLATFORM_H

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace console {

// Writes text to the console and flushes it, so that every line reaches the
// screen before the program waits for anything.
void write(const char* text);
void writef(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A number in fixed-point notation with five decimals, rounded to nearest;
// a value that rounds to zero is written "0.00000", never "-0.00000".
std::string fixed5(double value);

// Reads one line typed by the user into buffer: at most size - 1 characters,
// stopping before the line break, then terminates it. Then discards the rest
// of the line: up to `discard` further characters, up to and including the
// line break. Returns false when standard input has ended and no character
// of a new line was there to read.
bool read_line(char* buffer, int size, int discard);

// Waits for one key press on the terminal: no echo, no Enter needed, the key
// consumed. Reads standard input when it is a terminal, else the controlling
// terminal; with no terminal at all it returns at once. The terminal's
// settings are restored afterwards, and also when a signal ends the process
// during the wait.
void wait_for_key();

// Test seams: where lines are read from and text is written to, and whether
// key waits happen at all. The program itself never calls these.
void use_streams(int input_fd, std::FILE* output);
void set_key_waits(bool enabled);

}  // namespace console

namespace diagnostics {

// Problems are reported on standard error, one line each, "kalveron: " first.
// A warning lets the conversion go on; an error stops it. Either makes the
// exit status 1.
void warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Test seam: where the reports go (null: standard error).
void use_stream(std::FILE* reports);

bool run_stopped();  // an error has been reported
int exit_status();   // 0 when nothing was reported, 1 otherwise
void begin_run();    // forget earlier reports (each converter starts clean)

}  // namespace diagnostics

namespace files {

// A file opened for binary reading. Bytes come from a large buffer, so the
// per-byte call is a compare and a load.
class InputFile {
public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens an existing file that can be read: a regular file or a device,
  // never a directory. Any earlier state is forgotten.
  bool open(const char* name);
  void close();  // harmless when already closed
  bool is_open() const { return fd_ >= 0; }

  // The next byte, or -1 when there is none (end of file or a read error).
  int get() {
    if (next_ < end_)
      return *next_++;
    return refill();
  }

  // Up to count bytes into `into`; fewer only at the end of the file or on a
  // read error. Gives the number copied.
  std::size_t read(unsigned char* into, std::size_t count);

  bool at_end() const { return at_end_; }    // a read found no byte
  int read_error() const { return error_; }  // errno of a failed read, or 0

private:
  int refill();

  int fd_ = -1;
  std::unique_ptr<unsigned char[]> buffer_;
  const unsigned char* next_ = nullptr;
  const unsigned char* end_ = nullptr;
  bool at_end_ = false;
  int error_ = 0;
};

// A file opened for binary writing, created or truncated to length 0. After
// the first failed write, further bytes are dropped and the failure is kept
// for close() to report.
class OutputFile {
public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool open(const char* name);
  bool is_open() const { return fd_ >= 0; }

  void put(unsigned char byte) {
    if (next_ == end_)
      flush_buffer();
    *next_++ = byte;
  }

  // The same as put() for each byte in turn. A block of buffer_size bytes or
  // more goes to the file without a copy.
  void write(const unsigned char* bytes, std::size_t count);
  static constexpr std::size_t buffer_size = std::size_t{1} << 16;

  // Flushes and closes; false when any write failed. Harmless when closed.
  bool close();
  int write_error() const { return error_; }  // errno of the first failure

private:
  void flush_buffer();
  void write_all(const unsigned char* from, std::size_t count);

  int fd_ = -1;
  std::unique_ptr<unsigned char[]> buffer_;
  unsigned char* next_ = nullptr;
  unsigned char* end_ = nullptr;
  int error_ = 0;
};

}  // namespace files

#endif
