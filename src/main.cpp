// The program: the dialogue when started without arguments, the conversion
// of the files named on the command line otherwise.
#include <cstdio>

#include "KALVERON.h"
#include "command_line.h"
#include "diagnostics.h"
#include "transfer.h"

namespace {

// The files a command line names: LDEF CEL0 OUT, or a transfer and an
// optional OUT. False (reported) when a transfer's modules cannot be found.
bool files_named(const command_line::Request& request, kalveron::named_files& files) {
  const std::vector<std::string>& names = request.names;
  files.scene = request.scene;
  std::string iref;
  if (names.size() == 3) {
    files.ldef = names[0];
    files.cel0 = names[1];
    files.output = names[2];
    iref = transfer::iref_beside(files.ldef);
  } else {
    transfer::Modules modules;
    std::string why;
    if (!transfer::find_modules(names[0], modules, why)) {
      diagnostics::error("%s", why.c_str());
      return false;
    }
    files.ldef = modules.ldef;
    files.cel0 = modules.cel0;
    files.output = names.size() == 2 ? names[1] : modules.prefix + ".tga";
    iref = modules.iref;
  }
  double x, y;
  if (!files.scene.empty() && transfer::cell_size(iref, x, y)) {
    files.cell_x = x;
    files.cell_y = y;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const command_line::Request request = command_line::parse(argc, argv);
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
  case command_line::Form::convert: {
    kalveron::named_files files;
    if (files_named(request, files))
      kalveron conversion(files);
    break;
  }
  }
  return diagnostics::exit_status();
}
