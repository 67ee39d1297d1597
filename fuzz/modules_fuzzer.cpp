// Feeds arbitrary bytes to the converter as an ldef or a cel0 module and runs
// the real stages over them, the dialogue answered from a pipe. The input's
// leading bytes say which module it is (fuzz_input.h). An ldef's counts may
// ask for any grid: one its cel0 cannot hold is refused before it is made.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "console_input.h"
#include "converter/KALVERON.h"
#include "fuzz_input.h"
#include "platform/console.h"
#include "platform/diagnostics.h"
#include "sdts_writer.h"

namespace {

// A folder of its own for the two modules, made once.
const std::string& scratch() {
  static const std::string dir = [] {
    char name[] = "/tmp/kalveron-fuzz.XXXXXX";
    if (!mkdtemp(name))
      std::abort();
    return std::string(name);
  }();
  return dir;
}

// Where the console and the problem reports go while fuzzing.
std::FILE* console_sink() {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  return sink;
}

void write_file(const std::string& path, const std::string& bytes) {
  if (!sdts::write_file(path, bytes))
    std::abort();
}

// The whole conversion, with the three names on standard input.
void convert(const std::string& ldef, const std::string& cel0) {
  const int names = console_input::pipe_with(ldef + "\n" + cel0 + "\n/dev/null\n");
  if (names < 0)
    std::abort();
  console::use_streams(names, console_sink());
  {
    kalveron converter{starting_values_only};
    converter.ContainerFunction();
  }
  close(names);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  console::set_key_waits(false);
  diagnostics::use_stream(console_sink());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_input::Parts input;
  if (!fuzz_input::split(data, size, input))
    return 0;
  const std::string ldef = scratch() + "/ldef.ddf";
  const std::string cel0 = scratch() + "/cel0.ddf";

  if (input.is_ldef) {
    // Any counts: a grid larger than the cel0 module can hold is refused
    // before it is made, and negative ones before the cel0 is read.
    write_file(ldef, input.module);
    write_file(cel0,
               sdts::cel0_module(sdts::synthetic_terrain(6, 7, 1), sdts::Layout::reused_leader));
    convert(ldef, cel0);
  } else {
    write_file(ldef, sdts::ldef_module(input.rows, input.cols));
    write_file(cel0, input.module);
    convert(ldef, cel0);
  }
  return 0;
}
