// Temporary folders, the captured console and child processes on Windows:
// std::filesystem for the folders, a temporary file for the console's text,
// CreateProcessW on pipes for the converter.
#include "test_support.h"

#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "console_input.h"
#include "platform/windows_text.h"

namespace testing_support {
namespace {

namespace fs = std::filesystem;
using windows_text::wide;

// A word of a command line as the C runtime and CommandLineToArgvW read it
// back: quoted when it holds a blank or a quote, backslashes doubled only
// before a quote.
std::wstring quoted(const std::wstring& word) {
  if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos)
    return word;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

std::wstring command_line(const std::vector<std::string>& argv) {
  std::wstring line;
  for (const std::string& word : argv)
    line += (line.empty() ? L"" : L" ") + quoted(wide(word.c_str()));
  return line;
}

// A pipe whose one end the child inherits.
struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

Pipe make_pipe(bool child_reads) {
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  Pipe pipe;
  if (!CreatePipe(&pipe.read, &pipe.write, &inheritable, 1 << 16))
    throw std::runtime_error("CreatePipe failed");
  SetHandleInformation(child_reads ? pipe.write : pipe.read, HANDLE_FLAG_INHERIT, 0);
  return pipe;
}

// The child has no console of its own (as a POSIX child in a session of its
// own has no terminal): no key wait can find one.
HANDLE start(const std::string& dir, const std::vector<std::string>& argv, HANDLE in, HANDLE out,
             HANDLE err) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION child;
  std::wstring line = command_line(argv);
  const std::wstring where = wide(dir.c_str());
  // Wine, starting many processes at once on a loaded machine, now and then
  // fails a start that succeeds a moment later: a few tries, further apart.
  bool started = false;
  DWORD error = 0;
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    if (attempt > 0)
      Sleep(200 * attempt);
    started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                             where.c_str(), &startup, &child);
    if (!started)
      error = GetLastError();
  }
  if (!started)
    throw std::runtime_error("CreateProcessW failed for " + argv[0] + ": error " +
                             std::to_string(error));
  CloseHandle(child.hThread);
  return child.hProcess;
}

// The exit status, or -1 when the process did not end in time (it is ended).
int exit_status_of(HANDLE process, int timeout_ms) {
  if (WaitForSingleObject(process, static_cast<DWORD>(timeout_ms)) != WAIT_OBJECT_0) {
    TerminateProcess(process, 1);
    WaitForSingleObject(process, INFINITE);
    return -1;
  }
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  return static_cast<int>(code);
}

void drain(HANDLE from, std::string& into) {
  char chunk[65536];
  DWORD n = 0;
  while (ReadFile(from, chunk, sizeof chunk, &n, nullptr) && n > 0)
    into.append(chunk, n);
}

void feed(HANDLE to, const std::string& input) {
  std::size_t written = 0;
  DWORD n = 0;
  while (written < input.size() &&
         WriteFile(to, input.data() + written, static_cast<DWORD>(input.size() - written), &n,
                   nullptr))
    written += n;
  CloseHandle(to);
}

HANDLE null_device() {
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  return CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inheritable, OPEN_EXISTING, 0, nullptr);
}

// The processes start_process started, by their ids, until waited for.
std::map<pid_t, HANDLE> g_started;

}  // namespace

// --- TempDir ---------------------------------------------------------------

TempDir::TempDir() {
  std::random_device seed;
  std::mt19937 pick(seed());
  const fs::path temporary = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const fs::path candidate = temporary / ("kalveron-test." + std::to_string(pick() % 1000000));
    std::error_code error;
    if (fs::create_directory(candidate, error))
      path_ = candidate.u8string();
  }
  if (path_.empty())
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
  std::error_code error;
  fs::remove_all(fs::u8path(path_), error);
}

bool TempDir::exists(const std::string& name) const {
  std::error_code error;
  return fs::exists(fs::u8path(file(name)), error);
}

// --- ConsoleCapture --------------------------------------------------------

// The text goes to a temporary file of the user's, removed when closed ("D").
ConsoleCapture::ConsoleCapture(const std::string& input) {
  wchar_t folder[MAX_PATH + 1], name[MAX_PATH + 1];
  if (GetTempPathW(MAX_PATH + 1, folder) && GetTempFileNameW(folder, L"kal", 0, name))
    stream_ = _wfopen(name, L"w+bD");
  input_fd_ = console_input::pipe_with(input);
  if (!stream_ || input_fd_ < 0)
    throw std::runtime_error("cannot capture the console");
  console::use_streams(input_fd_, stream_);
  console::set_key_waits(false);
}

ConsoleCapture::~ConsoleCapture() {
  console::use_streams(0, nullptr);
  console::set_key_waits(true);
  std::fclose(stream_);
  _close(input_fd_);
}

std::string ConsoleCapture::text() {
  std::fflush(stream_);
  const long end = std::ftell(stream_);
  std::string text(static_cast<std::size_t>(end), '\0');
  std::rewind(stream_);
  text.resize(std::fread(&text[0], 1, text.size(), stream_));
  std::fseek(stream_, 0, SEEK_END);
  return text;
}

// --- Child processes -------------------------------------------------------

RunResult run_process(const std::string& dir, const std::vector<std::string>& argv,
                      const std::string& input, int timeout_ms) {
  const Pipe in = make_pipe(true), out = make_pipe(false), err = make_pipe(false);
  HANDLE process = start(dir, argv, in.read, out.write, err.write);
  CloseHandle(in.read);
  CloseHandle(out.write);
  CloseHandle(err.write);
  RunResult run;
  std::thread feeder(feed, in.write, std::cref(input));
  std::thread out_reader(drain, out.read, std::ref(run.out));
  std::thread err_reader(drain, err.read, std::ref(run.err));
  run.exit_status = exit_status_of(process, timeout_ms);
  feeder.join();
  out_reader.join();
  err_reader.join();
  CloseHandle(out.read);
  CloseHandle(err.read);
  CloseHandle(process);
  return run;
}

pid_t start_process(const std::string& dir, const std::vector<std::string>& argv) {
  HANDLE nothing = null_device();
  HANDLE process = start(dir, argv, nothing, nothing, nothing);
  CloseHandle(nothing);
  const pid_t id = static_cast<pid_t>(GetProcessId(process));
  g_started[id] = process;
  return id;
}

int wait_for_exit(pid_t child, int timeout_ms) {
  const auto started = g_started.find(child);
  if (started == g_started.end())
    return -1;
  const int status = exit_status_of(started->second, timeout_ms);
  CloseHandle(started->second);
  g_started.erase(started);
  return status;
}

std::string program_on_path(const std::string&) {
  return "";
}

}  // namespace testing_support
