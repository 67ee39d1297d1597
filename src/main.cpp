// The program: the dialogue when started without arguments, the conversion
// of the files named on the command line, or a batch of transfers.
#include <cstdio>
#include <new>

#include "KALVERON.h"
#include "batch.h"
#include "command_line.h"
#include "diagnostics.h"
#include "named_conversion.h"

int main(int argc, char** argv) {
  const command_line::Request request = command_line::parse(argc, argv);
  try {
    switch (request.form) {
    case command_line::Form::dialogue: {
      kalveron Mydem;
      break;
    }
    case command_line::Form::help:
      std::fputs(command_line::usage(), stdout);
      return 0;
    case command_line::Form::version:
      std::printf("%s\n", command_line::version().c_str());
      return 0;
    case command_line::Form::wrong:
      std::fprintf(stderr, "kalveron: %s\n%s", request.problem.c_str(), command_line::usage());
      return 2;
    case command_line::Form::convert:
      named_conversion::run(request.names, request.scene);
      break;
    case command_line::Form::batch:
      return batch::run(request.output_dir, request.names, request.scenes);
    }
  } catch (const std::bad_alloc&) {
    // Every output not yet whole has been removed on the way here.
    diagnostics::error("not enough memory for the conversion; nothing more was written");
  }
  return diagnostics::exit_status();
}
