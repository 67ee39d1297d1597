// Helpers shared by the test suites: byte tables, temporary folders, captured
// console, and the converter run as a child process on pipes or on a
// pseudo-terminal.
#ifndef KALVERON_TEST_SUPPORT_H
#define KALVERON_TEST_SUPPORT_H

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <sys/types.h>
#include <vector>

#include <gtest/gtest.h>

#include "case_names.h"
#include "converter/KALVERON.h"
#include "kalveron_probe.h"
#include "platform/console.h"
#include "platform/diagnostics.h"
#include "sdts_writer.h"
#include "tga_layout.h"

// Defined in a build with AddressSanitizer, which reserves more address
// space than a test's memory limit allows.
#if defined(__SANITIZE_ADDRESS__)
#define KALVERON_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KALVERON_UNDER_ASAN 1
#endif
#endif

namespace testing_support {

// Builds binary fixtures from readable pieces: text, single bytes, 16-bit
// values most significant byte first.
class Bytes {
public:
  Bytes& text(const std::string& characters) {
    bytes_ += characters;
    return *this;
  }
  Bytes& byte(int value) {
    bytes_ += static_cast<char>(value);
    return *this;
  }
  Bytes& bytes(std::initializer_list<int> values) {
    for (int value : values)
      byte(value);
    return *this;
  }
  Bytes& value16(int value) { return byte((value >> 8) & 0xFF).byte(value & 0xFF); }
  Bytes& repeat(int count, char c) {
    bytes_.append(static_cast<std::size_t>(count), c);
    return *this;
  }
  const std::string& str() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }

private:
  std::string bytes_;
};

constexpr int FT = 0x1E;  // ISO 8211 field terminator
constexpr int UT = 0x1F;  // ISO 8211 unit terminator

// An ldef module as the converter reads it: 267 bytes it skips, then the
// count fields as they stand (each count is ended by 0x1F in a whole module).
std::string ldef_with_counts(const std::string& counts);

// A fresh folder under /tmp (on Windows under the user's folder of
// temporary files), removed with everything in it.
// A file of the project's source tree, its path and its bytes.
std::string source_file(const std::string& name);
std::string read_source(const std::string& name);

class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const;
  // Makes the folder `name` in it, and any folder above it that is missing;
  // true when it is there.
  bool make_folder(const std::string& name) const;
  std::string read(const std::string& name) const;  // the bytes, "" if missing
  bool exists(const std::string& name) const;

private:
  std::string path_;
};

// Points the console at a memory buffer and at the given input lines, with
// key waits off, for as long as it lives.
class ConsoleCapture {
public:
  explicit ConsoleCapture(const std::string& input = "");
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;
  std::string text();  // everything written so far

private:
  std::FILE* stream_ = nullptr;
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
  int input_fd_ = -1;
};

// A converter made with its starting values only, its console captured,
// for tests that drive single stages. `open` puts fixture bytes on infile1.
struct StageFixture {
  explicit StageFixture(const std::string& input = "") : console(input) {}
  files::InputFile& open(const std::string& bytes) {
    dir.write("module.ddf", bytes);
    converter.infile1.open(dir.file("module.ddf").c_str());
    return converter.infile1;
  }
  TempDir dir;
  ConsoleCapture console;  // outlives the converter, whose destructor writes
  kalveron_probe converter{starting_values_only};
};

// The names of the files in a folder that start with a dot: the temporary
// files of outputs not yet whole.
std::vector<std::string> hidden_files(const std::string& folder);

// The transfer PREFIX of `grid` as USGS shipped one: a gzipped tar archive of
// its ldef and cel0 modules.
std::string archived_transfer(const sdts::Grid& grid, const std::string& prefix);

// The result of one run of the converter.
struct RunResult {
  int exit_status = -1;  // -1: it did not end in time, or was killed
  std::string out;
  std::string err;
};

// Runs the converter in `dir` with `input` on a pipe as standard input, in a
// new session, so it has no controlling terminal.
RunResult run_with_pipes(const std::string& dir, const std::string& input, int timeout_ms = 10000);

// The dialogue's run on a pair of modules, and the image it writes.
struct DialogueRun {
  RunResult run;
  std::string image;  // "" when none was written
};
DialogueRun run_dialogue(const std::string& ldef, const std::string& cel0);

// The image the dialogue writes for a sound pair of modules.
std::string dialogue_image(const std::string& ldef, const std::string& cel0);

// The same for any command line (argv[0] is the program's path).
RunResult run_process(const std::string& dir, const std::vector<std::string>& argv,
                      const std::string& input, int timeout_ms = 10000);

// A command started in `dir` in a session of its own, with no standard
// input and its output thrown away, not waited for; and the wait for it:
// its exit status, or -1 when a signal ended it (or it did not end within
// `timeout_ms`, and was killed).
pid_t start_process(const std::string& dir, const std::vector<std::string>& argv);
int wait_for_exit(pid_t child, int timeout_ms = 30000);

// The path of a program on PATH (tar, gdalinfo); "" where there is none,
// and on Windows, where the tests run no such tool.
std::string program_on_path(const std::string& name);

#ifndef _WIN32

// The converter running on a pseudo-terminal: everything it writes, and the
// echo of everything typed, as the user's screen receives it. POSIX systems
// only: Windows has no pseudo-terminal a test can drive.
class PtySession {
public:
  explicit PtySession(const std::string& dir);
  // Any command line on the terminal (argv[0] is the program's path).
  PtySession(const std::string& dir, const std::vector<std::string>& argv);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Reads until `text` appears after what earlier waits have seen; false on
  // timeout.
  bool wait_for(const std::string& text, int timeout_ms = 5000);
  // The same for a console that draws its text with cursor moves between
  // the letters (Wine's): reads until `letters` appear in what it drew, its
  // escape sequences, carriage returns, line breaks and blanks left out.
  bool wait_for_drawn(const std::string& letters, int timeout_ms = 10000);
  // What the terminal was sent so far, drawn as wait_for_drawn() reads it.
  std::string drawn() const;
  // Waits until the terminal is out of canonical mode with echo off, as
  // during a key wait; false on timeout.
  bool wait_for_key_mode(int timeout_ms = 5000);
  bool echo_on() const;  // the terminal's current ECHO flag
  void type(const std::string& bytes);
  // Reads to the end and returns the exit status; -1 when it did not end.
  int finish(int timeout_ms = 5000);
  const std::string& transcript() const { return transcript_; }

private:
  bool read_some(int timeout_ms);
  int master_ = -1;
  pid_t child_ = -1;
  int status_ = -1;
  bool reaped_ = false;
  bool closed_ = false;
  std::size_t seen_ = 0;        // the transcript up to here has been waited for
  std::size_t drawn_seen_ = 0;  // and drawn() up to here
  std::string transcript_;
};
#endif

// Line breaks as a terminal shows them.
std::string crlf(const std::string& text);

// The converter's expected console texts.
std::string welcome_box();
std::string ldef_question();
std::string cel0_question();
std::string output_question();
std::string closing();
// Whether a run's output ends with the closing texts.
bool ends_with_closing(const std::string& out);
std::string cannot_open(const std::string& name);

}  // namespace testing_support

#endif
