// Feeds arbitrary bytes to the converter as an ldef or a cel0 module and runs
// the real stages over them, the dialogue answered from a pipe.
//
// The first byte picks the module: even, the bytes after it are the ldef
// module (converted with a small valid cel0 module unless the counts it gives
// ask for a large grid); odd, bytes 1 and 2 give a small grid size and the
// rest is the cel0 module.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "KALVERON.h"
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

void write_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
  write_file(path, std::string(reinterpret_cast<const char*>(data), size));
}

// The whole conversion, with the three names on standard input.
void convert(const std::string& ldef, const std::string& cel0) {
  const std::string names = ldef + "\n" + cel0 + "\n/dev/null\n";
  int ends[2];
  if (pipe(ends) != 0 || ::write(ends[1], names.data(), names.size()) < 0)
    std::abort();
  close(ends[1]);
  console::use_streams(ends[0], console_sink());
  {
    kalveron converter{starting_values_only};
    converter.ContainerFunction();
  }
  close(ends[0]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  console::set_key_waits(false);
  diagnostics::use_stream(console_sink());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3)
    return 0;
  const std::string ldef = scratch() + "/ldef.ddf";
  const std::string cel0 = scratch() + "/cel0.ddf";

  if (data[0] % 2 == 0) {
    write_file(ldef, data + 1, size - 1);
    // Only the counts when they are large: a grid of 32767 x 32767 would
    // take gigabytes. Negative counts stop the run before any grid.
    int rows, cols;
    {
      console::use_streams(STDIN_FILENO, console_sink());
      kalveron counts{starting_values_only};
      counts.infile1.open(ldef.c_str());
      counts.get_rows_cols2();
      rows = counts.nrows;
      cols = counts.ncols;
    }
    if (rows < 0 || cols < 0 || static_cast<long>(rows) * cols <= 1 << 16) {
      write_file(cel0,
                 sdts::cel0_module(sdts::synthetic_terrain(6, 7, 1), sdts::Layout::reused_leader));
      convert(ldef, cel0);
    }
  } else {
    write_file(ldef, sdts::ldef_module(data[1] % 40, data[2] % 40));
    write_file(cel0, data + 3, size - 3);
    convert(ldef, cel0);
  }
  return 0;
}
