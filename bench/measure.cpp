// measure RUNS INPUT OUTPUT COMMAND [ARG...]
//
// Runs COMMAND RUNS times, each with standard input read from INPUT (a
// file; /dev/null for none), standard output and standard error discarded,
// and no controlling terminal. OUTPUT, the file the command writes, is
// removed before each run, outside the timing, so that every run writes a
// new file. Prints one line: the median wall time in seconds and the
// largest peak resident set in KiB over the runs. Exits 1 if any run fails.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// One run: its wall time, and its peak resident set through `peak_kib`.
double run_once(const char* input, char** command, long& peak_kib, bool& failed) {
  const double start = now();
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    const int in = open(input, O_RDONLY);
    const int null = open("/dev/null", O_WRONLY);
    if (in < 0 || null < 0)
      _exit(127);
    dup2(in, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execv(command[0], command);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child)
    std::exit(1);
  const double elapsed = now() - start;
  peak_kib = std::max(peak_kib, usage.ru_maxrss);
  failed |= !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: measure RUNS INPUT OUTPUT COMMAND [ARG...]\n");
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  long peak_kib = 0;
  bool failed = false;
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    unlink(argv[3]);
    times.push_back(run_once(argv[2], argv + 4, peak_kib, failed));
  }
  std::sort(times.begin(), times.end());
  std::printf("%.6f %ld\n", times[times.size() / 2], peak_kib);
  return failed ? 1 : 0;
}
