// The command line. Options come before, between or after the names; "--"
// ends them, so that a name may start with a dash.
#include "command_line.h"

#include <cstring>

#ifndef KALVERON_VERSION
// A build that defines this macro must give it as a quoted string, because version() appends it to
// a std::string.
#define KALVERON_VERSION "unknown"
#endif

namespace {

// The options and the limit of three names are repeated here by hand from parse(), so a change to
// either needs the other changed too.
constexpr char kUsage[] =
    "Usage: kalveron [--scene FILE.pov] LDEF CEL0 OUT.tga\n"
    "  or:  kalveron [--scene FILE.pov] TRANSFER [OUT.tga]\n"
    "  or:  kalveron\n"
    "Converts a 7.5-minute SDTS DEM (a 30 m or a 10 m quad) into a 16-bit height field\n"
    "in an uncompressed 24-bit TGA image, for POV-Ray.\n"
    "\n"
    "  LDEF CEL0 OUT.tga  the layer-definition and cell-values modules, and the image\n"
    "  TRANSFER           an unpacked transfer: its folder, or its catalog module\n"
    "                     xxxxCATD.DDF; the image is xxxx.tga in the current folder\n"
    "                     unless OUT.tga is given\n"
    "  (no arguments)     the dialogue: the three names are asked for in turn\n"
    "\n"
    "Options:\n"
    "  --scene FILE.pov   also write a POV-Ray scene of the quad: povray FILE.pov\n"
    "                     (it draws the quad from FILE-surface.tga and FILE-mask.pgm,\n"
    "                     written beside it)\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "  --                 end of the options\n"
    "\n"
    "Standard output gets the grid size, the elevation range and the scale; problems\n"
    "go to standard error.\n"
    "\n"
    "Exit status:\n"
    "  0  the whole grid was read and every file written\n"
    "  1  a problem was reported (a file that does not open, a module that cannot be\n"
    "     read whole, an output that cannot be written)\n"
    "  2  the command line is wrong\n";

// Starts from a fresh Request, so names and a scene gathered before the error are dropped.
command_line::Request wrong(const std::string& problem) {
  command_line::Request request;
  request.form = command_line::Form::wrong;
  request.problem = problem;
  return request;
}

}  // namespace

// Reads the words once from left to right, and the first --help, --version or error settles the
// result: "--help --bad" asks for help, "--bad --help" is wrong.
command_line::Request command_line::parse(int argc, const char* const* argv) {
  Request request;
  if (argc <= 1)
    return request;
  bool options = true;
  for (int k = 1; k < argc; ++k) {
    const std::string argument = argv[k];
    // An empty word and a lone "-" count as names. After "--" everything does, so "-- --help"
    // names a file called --help.
    if (!options || argument.empty() || argument[0] != '-' || argument == "-") {
      request.names.push_back(argument);
    } else if (argument == "--") {
      options = false;
    } else if (argument == "--help") {
      request.form = Form::help;
      return request;
    } else if (argument == "--version") {
      request.form = Form::version;
      return request;
    } else if (argument == "--scene" || argument.rfind("--scene=", 0) == 0) {
      // This check must come before the ++k below, which would otherwise step past the last
      // argument.
      if (argument == "--scene" && k + 1 == argc)
        return wrong("--scene needs the name of the scene file");
      // The separate form takes the next word even if it starts with a dash; the joined form drops
      // the 8 characters of "--scene=". A repeated option replaces the earlier name.
      request.scene = argument == "--scene" ? argv[++k] : argument.substr(8);
      if (request.scene.empty())
        return wrong("--scene needs the name of the scene file");
    } else {
      return wrong("unknown option " + argument);
    }
  }
  // Options alone are not enough: "--scene a.pov" without a name ends here, not in the dialogue.
  if (request.names.empty() || request.names.size() > 3)
    return wrong(request.names.empty() ? "no files named" : "more names than LDEF CEL0 OUT.tga");
  request.form = Form::convert;
  return request;
}

const char* command_line::usage() {
  return kUsage;
}

std::string command_line::version() {
  return std::string("kalveron ") + KALVERON_VERSION;
}
