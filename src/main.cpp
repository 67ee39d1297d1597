// The program: the dialogue when started without arguments, the conversion
// of the files named on the command line otherwise, and the scene of the
// converted quad when one is asked for.
#include <cstdio>

#include "KALVERON.h"
#include "command_line.h"
#include "console.h"
#include "diagnostics.h"
#include "scene.h"
#include "transfer.h"

namespace {

// The files a command line names: LDEF CEL0 OUT, or a transfer and an
// optional OUT; and the transfer's spatial reference and data dictionary,
// which only a scene reads. False (reported) when a transfer's modules
// cannot be found.
bool files_named(const command_line::Request& request, kalveron::named_files& files,
                 transfer::Modules& modules) {
  const std::vector<std::string>& names = request.names;
  if (names.size() == 3) {
    files.ldef = names[0];
    files.cel0 = names[1];
    files.output = names[2];
    modules.iref = transfer::iref_beside(files.ldef);
    modules.ddsh = transfer::module_beside(files.ldef, "DDSH");
    return true;
  }
  std::string why;
  if (!transfer::find_modules(names[0], modules, why)) {
    diagnostics::error("%s", why.c_str());
    return false;
  }
  files.ldef = modules.ldef;
  files.cel0 = modules.cel0;
  files.output = names.size() == 2 ? names[1] : modules.prefix + ".tga";
  return true;
}

// What the scene takes from the transfer: the cell size of its IREF module
// and the unit of its elevations. A unit other than metres or feet is
// reported and taken as metres.
scene::Setting scene_setting(const transfer::Modules& modules) {
  scene::Setting setting;
  double x, y;
  if (transfer::cell_size(modules.iref, x, y)) {
    setting.cell_x = x;
    setting.cell_y = y;
  }
  const std::string unit = transfer::elevation_unit(modules.ddsh);
  if (unit == "FEET" || unit == "FOOT" || unit == "FT") {
    setting.metres_per_unit = 0.3048;
    console::write("elevations are in feet: the scene gives them in metres\n");
  } else if (!unit.empty() && unit != "METERS" && unit != "METRES" && unit != "METER" &&
             unit != "METRE" && unit != "M") {
    diagnostics::warning("%s: elevations in the unit \"%s\", which is not known; the scene "
                         "takes them as metres",
                         modules.ddsh.c_str(), unit.c_str());
  }
  return setting;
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
    transfer::Modules modules;
    if (!files_named(request, files, modules))
      break;
    kalveron conversion(files);
    if (!request.scene.empty() && !diagnostics::run_stopped())
      scene::write(conversion, request.scene, scene_setting(modules));
    break;
  }
  }
  return diagnostics::exit_status();
}
