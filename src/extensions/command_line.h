// The command line: none at all for the dialogue, the names of the files
// to convert (LDEF CEL0 OUT.tga, or TRANSFER [OUT.tga]) and options, or a
// batch of transfers into one folder (--output-dir DIR TRANSFER...), or a
// mosaic of neighbours (--mosaic OUT.tga TRANSFER...); --range LOW:HIGH and
// --world-file in every form that converts.
#ifndef KALVERON_COMMAND_LINE_H
#define KALVERON_COMMAND_LINE_H

#include <string>
#include <vector>

namespace command_line {

enum class Form {
  dialogue,  // no arguments: the names are asked for
  convert,   // names given
  batch,     // --output-dir DIR and the transfers
  mosaic,    // --mosaic OUT.tga and the transfers
  help,      // --help
  version,   // --version
  wrong,     // an unknown option, a missing option value, a wrong number of names
};

struct Request {
  Form form = Form::dialogue;
  std::vector<std::string> names;  // 1 to 3 of them for Form::convert, the transfers of a batch
  std::string scene;               // --scene FILE.pov, or ""
  std::string output_dir;          // --output-dir DIR of a batch
  bool scenes = false;             // --scene in a batch: a scene beside each image
  bool world_file = false;         // --world-file: a world file and .prj beside each image
  std::string mosaic;              // --mosaic OUT.tga
  std::string range;               // --range LOW:HIGH, or ""
  std::string problem;             // what is wrong, for Form::wrong
};

Request parse(int argc, const char* const* argv);

// The usage, as --help prints it.
const char* usage();

// What a wrong command line gets on standard error: one line that says what
// is wrong and where the usage is.
std::string wrong_line(const std::string& problem);

// "kalveron 1.1.0 (Linux)": the version, and the system it was built for.
std::string version();

}  // namespace command_line

#endif
