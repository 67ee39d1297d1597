// The command line. Options come before, between or after the names; "--"
// ends them, so that a name may start with a dash.
#include "extensions/command_line.h"

#include <cctype>
#include <cstring>

#include "platform/arguments.h"

#ifndef KALVERON_VERSION
// Applies only when the build defines no version of its own. The value must be a quoted string,
// because version() joins it to others as text.
#define KALVERON_VERSION "unknown"
#endif

namespace {

// Adjacent literals join into one string, so each line carries its own newline. parse() does not
// read this text: an option added or changed there has to be changed here by hand.
constexpr char kUsage[] =
    "Usage: kalveron [--scene FILE.pov] [--range LOW:HIGH] [--world-file] LDEF CEL0 OUT.tga\n"
    "  or:  kalveron [--scene FILE.pov] [--range LOW:HIGH] [--world-file] TRANSFER [OUT.tga]\n"
    "  or:  kalveron --output-dir DIR [--scene] [--range LOW:HIGH] [--world-file] TRANSFER...\n"
    "  or:  kalveron --mosaic OUT.tga [--scene FILE.pov] [--range LOW:HIGH] [--world-file]\n"
    "                TRANSFER...\n"
    "  or:  kalveron\n"
    "Converts a 7.5-minute SDTS DEM (a 30 m or a 10 m quad) into a 16-bit height field\n"
    "in an uncompressed 24-bit TGA image, for POV-Ray.\n"
    "\n"
    "  LDEF CEL0 OUT.tga  the layer-definition and cell-values modules, and the image\n"
    "  TRANSFER           a transfer: its folder, its catalog module xxxxCATD.DDF, or\n"
    "                     the archive it was shipped as (.tar.gz, .tgz, .tar); the\n"
    "                     image is xxxx.tga in the current folder (the archive's name\n"
    "                     up to its first dot for an archive) unless OUT.tga is given\n"
    "  (no arguments)     the dialogue: the three names are asked for in turn\n"
    "  OUT.png OUT.pgm    in place of OUT.tga: the same heights as a 16-bit greyscale\n"
    "  OUT.r16 OUT.raw    PNG, a 16-bit binary PGM, or headerless 16-bit little-endian\n"
    "                     heights, the northern row first\n"
    "\n"
    "Options:\n"
    "  --output-dir DIR   convert each TRANSFER into DIR (made if missing), the image\n"
    "                     named after the transfer's archive or folder; --scene then\n"
    "                     writes a scene beside each image\n"
    "  --scene FILE.pov   also write a POV-Ray scene of the quad: povray FILE.pov\n"
    "                     (it draws the quad from FILE-surface.tga and FILE-mask.pgm,\n"
    "                     written beside it)\n"
    "  --mosaic OUT.tga   one image of adjacent transfers, placed by their spatial\n"
    "                     references and scaled alike; where two hold a cell, the\n"
    "                     first named gives it\n"
    "  --range LOW:HIGH   map the elevations from LOW to HIGH metres (LOW above -1000)\n"
    "                     instead of the data's own range, so that quads converted\n"
    "                     apart match\n"
    "  --world-file       also write where each image lies, for GIS tools: its world\n"
    "                     file (OUT.tgw beside OUT.tga; .pgw for .png, .pmw for .pgm,\n"
    "                     .r16w for .r16, .wld for any other) and OUT.prj, its UTM\n"
    "                     zone and datum (for SRTM tiles and DEMs in arc-seconds,\n"
    "                     degrees of latitude and longitude); a transfer must place\n"
    "                     its quad (its RSDF and XREF modules)\n"
    "  -h, --help         show this help and exit\n"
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

// Starts from a fresh Request, so whatever parse() had gathered is dropped and the caller gets
// only the form and the problem.
command_line::Request wrong(const std::string& problem) {
  command_line::Request request;
  request.form = command_line::Form::wrong;
  request.problem = problem;
  return request;
}

// Whether the command line is a batch: --output-dir among its options. Its
// --scene then takes no name.
bool is_batch(int argc, const char* const* argv) {
  // Runs ahead of the main pass because --scene may stand before --output-dir, and its meaning
  // depends on whether --output-dir is there.
  for (int k = 1; k < argc; ++k) {
    const std::string argument = argv[k];
    // Words after "--" are names, so an --output-dir there makes no batch.
    if (argument == "--")
      return false;
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    if (argument == "--output-dir" || argument.rfind("--output-dir=", 0) == 0)
      return true;
  }
  return false;
}

// Whether a word names a POV-Ray scene: it ends in .pov, in either case.
bool names_a_scene(const std::string& word) {
  // Without this, size() - 4 would wrap around for a short word and substr would throw.
  if (word.size() < 4)
    return false;
  std::string ending = word.substr(word.size() - 4);
  // The cast matters for bytes above 0x7F: where char is signed they would be negative, which
  // tolower does not accept.
  for (char& c : ending)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ending == ".pov";
}

}  // namespace

// Reads the words once from left to right, then checks what only the whole line can show: whether
// names were given, how many, and which form they belong to. The first problem met ends the
// reading. When an option that takes a value is repeated, the last value stands.
command_line::Request command_line::parse(int argc, const char* const* argv) {
  Request request;
  if (argc <= 1)
    return request;
  const bool batch = is_batch(argc, argv);
  bool options = true;
  for (int k = 1; k < argc; ++k) {
    const std::string argument = argv[k];
    // An empty word is kept as a name so that the check after the loop can refuse it. A lone "-"
    // is a name too, and so is everything once "--" has been met, even a second "--".
    if (!options || argument.empty() || argument[0] != '-' || argument == "-") {
      request.names.push_back(argument);
    } else if (argument == "--") {
      options = false;
    } else if (argument == "--help" || argument == "-h") {
      // Returns at once, so help needs no names and later words go unread; a wrong option before
      // it is still reported instead.
      request.form = Form::help;
      return request;
    } else if (argument == "--version") {
      request.form = Form::version;
      return request;
    } else if (argument == "--world-file") {
      request.world_file = true;
    } else if (batch && argument == "--scene") {
      // A bare --scene leaves the next word to be read as a transfer. In "--output-dir out --scene
      // quad.pov a", quad.pov would become one, so it is refused here.
      if (k + 1 < argc && names_a_scene(argv[k + 1]))
        return wrong(std::string("--scene takes no name with --output-dir, where each scene is "
                                 "named after its image: ") +
                     argv[k + 1] + " would be read as a transfer");
      request.scenes = true;
    } else if (argument == "--output-dir" || argument.rfind("--output-dir=", 0) == 0) {
      // Has to come before ++k below, which would otherwise step to the null pointer that ends
      // argv.
      if (argument == "--output-dir" && k + 1 == argc)
        return wrong("--output-dir needs the name of a folder");
      // 13 is the length of "--output-dir=". In the separate form ++k consumes the value, so the
      // loop does not take it for a name, and a value may begin with a dash.
      request.output_dir = argument == "--output-dir" ? argv[++k] : argument.substr(13);
      if (request.output_dir.empty())
        return wrong("--output-dir needs the name of a folder");
    } else if (argument == "--mosaic" || argument.rfind("--mosaic=", 0) == 0 ||
               argument == "--range" || argument.rfind("--range=", 0) == 0) {
      // The prefix is enough to tell the two apart, since the condition above lets in only these
      // two options, bare or with "=".
      const bool mosaic = argument.rfind("--mosaic", 0) == 0;
      const std::size_t name_length = mosaic ? 8 : 7;
      const bool separate = argument.size() == name_length;
      if (separate && k + 1 == argc)
        return wrong(argument + (mosaic ? " needs the name of the image" : " needs LOW:HIGH"));
      // For "--range=100:900" the name length is 7, so the value starts at index 8: "100:900". For
      // "--range=" that index is the end of the string, which gives an empty value rather than an
      // exception. The range stays text here; its form is not checked.
      const std::string value = separate ? argv[++k] : argument.substr(name_length + 1);
      if (value.empty())
        return wrong(argument + (mosaic ? " needs the name of the image" : " needs LOW:HIGH"));
      (mosaic ? request.mosaic : request.range) = value;
    } else if (argument == "--scene" || argument.rfind("--scene=", 0) == 0) {
      // The bare --scene of a batch was taken by an earlier branch, so only "--scene=..." gets
      // here.
      if (batch)
        return wrong("--scene takes no name with --output-dir, where each scene is named after "
                     "its image");
      if (argument == "--scene" && k + 1 == argc)
        return wrong("--scene needs the name of the scene file");
      request.scene = argument == "--scene" ? argv[++k] : argument.substr(8);
      if (request.scene.empty())
        return wrong("--scene needs the name of the scene file");
    } else {
      return wrong("unknown option " + argument);
    }
  }
  // Options without names are an error; the dialogue is chosen only when there are no arguments at
  // all.
  if (request.names.empty())
    return wrong(batch ? "no transfers named" : "no files named");
  for (const std::string& name : request.names)
    if (name.empty())
      return wrong("an empty name among the files named");
  if (batch) {
    // A mosaic that is not empty means the option was given, as empty values were refused in the
    // loop.
    if (!request.mosaic.empty())
      return wrong("--mosaic and --output-dir: one image of all, or one of each, not both");
    request.form = Form::batch;
    return request;
  }
  if (!request.mosaic.empty()) {
    request.form = Form::mosaic;
    return request;
  }
  // The limit holds for this form alone; batch and mosaic have returned by now and take any number
  // of names.
  if (request.names.size() > 3)
    return wrong(std::to_string(request.names.size()) +
                 " names, more than LDEF CEL0 OUT.tga (to convert several transfers, name a "
                 "folder for their images: --output-dir DIR TRANSFER...)");
  request.form = Form::convert;
  return request;
}

const char* command_line::usage() {
  return kUsage;
}

std::string command_line::wrong_line(const std::string& problem) {
  return "kalveron: " + problem + "; kalveron --help shows the usage\n";
}

// The leading std::string is needed, since two string literals cannot be joined with +.
std::string command_line::version() {
  return std::string("kalveron ") + KALVERON_VERSION + " (" + arguments::platform_name() + ")";
}
