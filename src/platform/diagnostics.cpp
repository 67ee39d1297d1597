// The run's outcome: one-line problem reports on standard error, kept in
// order with the console, and the exit status they decide.
#include "platform/diagnostics.h"

#include <cstdarg>

#include "platform/console.h"
#include "platform/terminal.h"

namespace {

enum class Outcome { clean, warned, stopped };
Outcome g_outcome = Outcome::clean;
std::FILE* g_reports = nullptr;  // null: standard error

void report(const char* format, va_list args) {
  char message[512];
  std::vsnprintf(message, sizeof message, format, args);
  console::flush();  // keep the console and the reports in order
  std::FILE* reports = g_reports ? g_reports : stderr;
  std::fprintf(reports, "kalveron: %s\n", message);
  std::fflush(reports);
}

}  // namespace

void diagnostics::warning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  report(format, args);
  va_end(args);
  if (g_outcome == Outcome::clean)
    g_outcome = Outcome::warned;
}

void diagnostics::error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  report(format, args);
  va_end(args);
  g_outcome = Outcome::stopped;
}

void diagnostics::note(const char* format, ...) {
  va_list args;
  va_start(args, format);
  report(format, args);
  va_end(args);
}

void diagnostics::refusal(const char* format, ...) {
  if (!g_reports && terminal::errors_on_the_output_terminal())
    return;
  va_list args;
  va_start(args, format);
  report(format, args);
  va_end(args);
}

void diagnostics::use_stream(std::FILE* reports) {
  g_reports = reports;
}

bool diagnostics::run_stopped() {
  return g_outcome == Outcome::stopped;
}
int diagnostics::exit_status() {
  return g_outcome == Outcome::clean ? 0 : 1;
}
void diagnostics::begin_run() {
  g_outcome = Outcome::clean;
}
