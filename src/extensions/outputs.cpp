// The checks made of a run's outputs before anything is written, and the
// commit of the set they are written as. What a file is comes from its
// first bytes and its size: a TGA's 18-byte header gives the size of its
// image, a PGM's text header too, a scene of ours opens with its comment.
#include "extensions/outputs.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "extensions/formats/height_image.h"
#include "extensions/scene.h"
#include "extensions/world_file.h"
#include "platform/console.h"
#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

// What stands where an output's name should when the words of a command
// line were meant as several transfers.
constexpr char kFolder[] = "a folder";
constexpr char kArchive[] = "an archive";
constexpr char kModule[] = "an ISO 8211 module";
constexpr char kUnreadable[] = "a file that cannot be read";

// The longest world file or .prj an output takes the place of.
constexpr std::size_t kLongestText = 65536;

// The opening of a file and its size; false when it cannot be read.
bool opening_of(const std::string& path, std::size_t count, std::string& opening, long long& size) {
  files::InputFile file;
  if (!file.open(path.c_str()))
    return false;
  size = file.size();
  opening.resize(count);
  opening.resize(file.read(reinterpret_cast<unsigned char*>(&opening[0]), count));
  return size >= 0 && file.read_error() == 0;
}

// The last `count` bytes of a file, read through to its end; "" when it
// cannot be read.
std::string ending_of(const std::string& path, std::size_t count) {
  files::InputFile file;
  if (!file.open(path.c_str()))
    return "";
  std::string ending;
  unsigned char block[1 << 14];
  for (std::size_t got; (got = file.read(block, sizeof block)) > 0;) {
    ending.append(reinterpret_cast<const char*>(block), got);
    if (ending.size() > count)
      ending.erase(0, ending.size() - count);
  }
  return file.read_error() == 0 ? ending : "";
}

unsigned byte_at(std::string_view bytes, std::size_t at) {
  return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0;
}

// An uncompressed TGA (colour-mapped, true-colour or grey) whose header
// gives the file's size: the header, the image ID, the colour map and the
// pixels, and perhaps an extension area and the footer of TGA 2.0 after
// them, which ends the file with its signature.
bool is_tga(const std::string& path, std::string_view opening, long long size) {
  if (opening.size() < 18)
    return false;
  const unsigned type = byte_at(opening, 2), depth = byte_at(opening, 16);
  if ((type != 1 && type != 2 && type != 3) || byte_at(opening, 1) > 1 ||
      (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32))
    return false;
  const long long map_entries = byte_at(opening, 5) | byte_at(opening, 6) << 8;
  const long long map_bytes =
      byte_at(opening, 1) == 1 ? map_entries * ((byte_at(opening, 7) + 7) / 8) : 0;
  const long long width = byte_at(opening, 12) | byte_at(opening, 13) << 8;
  const long long height = byte_at(opening, 14) | byte_at(opening, 15) << 8;
  const long long expected =
      18 + byte_at(opening, 0) + map_bytes + width * height * ((depth + 7) / 8);
  constexpr long long kFooter = 26;  // TGA 2.0's, "TRUEVISION-XFILE.\0" at its end
  return size == expected || (size >= expected + kFooter &&
                              ending_of(path, 18) == std::string_view("TRUEVISION-XFILE.\0", 18));
}

// A binary PGM ("P5", width, height, the largest grey, one blank, then one
// or two bytes a pixel) whose header gives the file's size.
bool is_pgm(std::string_view opening, long long size) {
  if (opening.substr(0, 2) != "P5")
    return false;
  std::size_t at = 2;
  long long numbers[3] = {};
  for (long long& number : numbers) {
    while (at < opening.size() &&
           (std::isspace(static_cast<unsigned char>(opening[at])) || opening[at] == '#')) {
      if (opening[at] == '#')
        at = opening.find('\n', at);
      at = at == std::string_view::npos ? opening.size() : at + 1;
    }
    const std::size_t first = at;
    while (at < opening.size() && std::isdigit(static_cast<unsigned char>(opening[at])) &&
           at - first < 9)
      number = number * 10 + (opening[at++] - '0');
    if (at == first)
      return false;
  }
  if (at >= opening.size() || !std::isspace(static_cast<unsigned char>(opening[at])) ||
      numbers[2] < 1 || numbers[2] > 65535)
    return false;
  return size ==
         static_cast<long long>(at + 1) + numbers[0] * numbers[1] * (numbers[2] < 256 ? 1 : 2);
}

// A PNG: its signature, then its header chunk.
bool is_png(std::string_view opening) {
  return opening.substr(0, 16) == std::string_view("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
}

// A scene this program wrote: its first line is the one every scene of
// ours opens with.
bool is_our_scene(std::string_view opening) {
  const std::string_view line = opening.substr(0, opening.find('\n'));
  constexpr std::string_view kEnd = " as a landscape, seen from the south:";
  return line.size() < opening.size() && line.substr(0, 15) == "// The quad of " &&
         line.size() >= 15 + kEnd.size() && line.substr(line.size() - kEnd.size()) == kEnd;
}

// An ISO 8211 record's leader: five digits of its length, then the leader
// identifier of a descriptive ('L') or a data record ('D', 'R').
bool is_iso8211(std::string_view opening) {
  if (opening.size() < 24)
    return false;
  for (std::size_t k = 0; k < 5; ++k)
    if (!std::isdigit(static_cast<unsigned char>(opening[k])))
      return false;
  return opening[6] == 'L' || opening[6] == 'D' || opening[6] == 'R';
}

// A gzip stream, a tar archive, or a zip archive (an SRTM tile's).
bool is_archive(std::string_view opening) {
  return opening.substr(0, 2) == "\x1F\x8B" ||
         (opening.size() >= 262 && opening.substr(257, 5) == "ustar") ||
         opening.substr(0, 4) == std::string_view("PK\x03\x04", 4);
}

const char* what_writes(outputs::Kind kind) {
  switch (kind) {
  case outputs::Kind::image:
    return "the image";
  case outputs::Kind::surface:
    return "the scene's surface";
  case outputs::Kind::mask:
    return "the scene's mask";
  case outputs::Kind::world:
    return "the world file";
  case outputs::Kind::projection:
    return "the .prj";
  case outputs::Kind::scene:
    break;
  }
  return "the scene";
}

// Where a refusal points when the words look like several transfers: an
// archive, a folder or a module stands where the output's name should be.
const char* way_out(outputs::Form form) {
  switch (form) {
  case outputs::Form::single:
    return " (to convert several transfers, name a folder for their images: kalveron "
           "--output-dir DIR TRANSFER...)";
  case outputs::Form::mosaic:
    return " (--mosaic takes the name of the image first: kalveron --mosaic OUT.tga "
           "TRANSFER...)";
  case outputs::Form::batch:
    break;
  }
  return "";
}

// The files a run reads, each looked at once, for the outputs to be told
// from them: the modules first, then the transfer's other files.
struct Read {
  std::string name;
  bool module;
  files::Identity identity;
};

std::vector<Read> read_files(const outputs::Inputs& inputs) {
  std::vector<Read> read;
  const auto look = [&read](const std::string& name, bool module) {
    if (name.empty())
      return;
    for (const Read& earlier : read)
      if (earlier.name == name)
        return;  // named twice (a module the catalog lists too), looked at once
    read.push_back({name, module, files::identity_of(name)});
  };
  for (const std::string& input : inputs.modules)
    look(input, true);
  for (const std::string& input : inputs.others)
    look(input, false);
  return read;
}

bool reads(const std::vector<Read>& read, const outputs::Output& output) {
  const files::Identity identity = files::identity_of(output.path);
  if (!identity.there)
    return false;  // a new file replaces nothing
  for (const Read& input : read) {
    if (!identity.is_file_of(input.identity))
      continue;
    if (input.module)
      diagnostics::error("%s: the output would replace one of the modules read; nothing was "
                         "written",
                         output.path.c_str());
    else
      diagnostics::error("%s: the output would replace %s, a module of the transfer; nothing "
                         "was written",
                         output.path.c_str(), input.name.c_str());
    return true;
  }
  return false;
}

}  // namespace

std::vector<outputs::Output> outputs::of_run(const std::string& image, const std::string& scene,
                                             bool world) {
  std::vector<Output> all = {{image, Kind::image}};
  if (world) {
    const world_file::Files files = world_file::files_of(image);
    all.insert(all.end(), {{files.world, Kind::world}, {files.prj, Kind::projection}});
  }
  if (!scene.empty()) {
    const scene::Files files = scene::files_of(scene);
    all.insert(
        all.end(),
        {{files.scene, Kind::scene}, {files.surface, Kind::surface}, {files.mask, Kind::mask}});
  }
  return all;
}

void outputs::add(Inputs& inputs, const transfer::Modules& modules) {
  inputs.modules.insert(inputs.modules.end(), {modules.ldef, modules.cel0});
  inputs.others.insert(inputs.others.end(),
                       {modules.catalog, modules.iref, modules.ddsh, modules.rsdf, modules.xref});
  inputs.others.insert(inputs.others.end(), modules.listed.begin(), modules.listed.end());
}

std::string outputs::refusal(const std::string& path, Kind kind) {
  switch (files::kind_of(path)) {
  case files::Kind::none:
  case files::Kind::other:  // a device or a FIFO is written in place
    return "";
  case files::Kind::folder:
    return kFolder;
  case files::Kind::regular:
    break;
  }
  // A world file or a .prj is a short text, read whole.
  const bool text = kind == Kind::world || kind == Kind::projection;
  std::string opening;
  long long size = 0;
  if (!opening_of(path, text ? kLongestText : 4096, opening, size))
    return kUnreadable;  // what it is cannot be told
  if (size == 0)
    return "";
  if (is_archive(opening))
    return kArchive;
  if (is_iso8211(opening))
    return kModule;
  const bool whole = size == static_cast<long long>(opening.size());
  if (kind == Kind::world)
    return whole && world_file::is_world_file(opening) ? "" : "not a world file";
  if (kind == Kind::projection)
    return whole && world_file::is_wkt(opening) ? "" : "not a coordinate system in WKT";
  // An image takes the place of one of its format; a file of raw heights,
  // which tells nothing of itself, of a file of 16-bit cells.
  const height_image::Format format =
      kind == Kind::image ? height_image::format_of(path) : height_image::Format::tga;
  switch (kind == Kind::image ? format : height_image::Format::tga) {
  case height_image::Format::png:
    return is_png(opening) ? "" : "not a PNG image";
  case height_image::Format::pgm:
    return is_pgm(opening, size) ? "" : "not a PGM image";
  case height_image::Format::raw:
    return size % 2 == 0 ? "" : "not a file of 16-bit heights";
  case height_image::Format::tga:
    break;
  }
  if (kind == Kind::scene  ? is_our_scene(opening)
      : kind == Kind::mask ? is_pgm(opening, size)
                           : is_tga(path, opening, size))
    return "";
  return kind == Kind::scene  ? "not a scene this program wrote"
         : kind == Kind::mask ? "not a PGM image"
                              : "not a TGA image";
}

bool outputs::may_write(const std::vector<Output>& outputs, const Inputs& inputs, Form form) {
  const std::vector<Read> read = read_files(inputs);
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    const Output& output = outputs[k];
    const char* name = output.path.c_str();
    if (reads(read, output))
      return false;
    const std::string written = files::written_to(output.path);
    for (std::size_t j = 0; j < k; ++j) {
      const char* other = outputs[j].path.c_str();
      if (files::same_path(name, other)) {
        diagnostics::error("%s: %s and %s would be one file; nothing was written", name,
                           what_writes(output.kind), what_writes(outputs[j].kind));
        return false;
      }
      const std::string other_written = files::written_to(outputs[j].path);
      if (!written.empty() && paths::compared(written) == paths::compared(other_written)) {
        diagnostics::error("%s and %s: both would be written to %s, through a link; nothing was "
                           "written",
                           other, name, written.c_str());
        return false;
      }
    }
    if (written.empty()) {
      const std::string folder = paths::folder_of(files::link_end(output.path));
      diagnostics::error("%s: the folder %s does not exist; nothing was written", name,
                         folder.c_str());
      return false;
    }
    const std::string what = refusal(output.path, output.kind);
    if (!what.empty()) {
      const bool transfer_like = what == kFolder || what == kArchive || what == kModule;
      diagnostics::error("%s: %s, which %s would replace; nothing was written%s", name,
                         what.c_str(), what_writes(output.kind),
                         transfer_like ? way_out(form) : "");
      return false;
    }
  }
  return true;
}

bool outputs::commit(files::OutputSet& set) {
  std::string failed;
  if (set.commit(failed))
    return true;
  diagnostics::error("%s: the file written could not take its name (%s)", failed.c_str(),
                     std::strerror(errno));
  return false;
}

bool outputs::write_file(const std::string& path, Reported reported,
                         const std::function<void(ByteSink&)>& write) {
  const char* name = path.c_str();
  files::OutputFile file;
  if (!file.open(name)) {
    const std::string why = files::open_failure(file.open_error());
    if (reported == Reported::as_scene)
      diagnostics::error("%s: the scene cannot be written (%s)", name, why.c_str());
    else
      diagnostics::error("%s: %s", name, why.c_str());
    return false;
  }
  FileSink sink(file);
  write(sink);
  if (!file.close()) {
    diagnostics::error(reported == Reported::as_scene
                           ? "%s: the scene could not be written completely (%s)"
                           : "%s: the file could not be written completely (%s)",
                       name, std::strerror(file.write_error()));
    return false;
  }
  return true;
}

bool outputs::write_image(const std::string& path, const HeightRows& heights) {
  const height_image::Format format = height_image::format_of(path);
  if (height_image::names_another_format(path))
    diagnostics::note("%s: written as a TGA, the format of every name but .png, .pgm, .r16 and "
                      ".raw",
                      path.c_str());
  if (!write_file(path, Reported::as_image,
                  [&](ByteSink& sink) { height_image::write(format, sink, heights); }))
    return false;
  if (format == height_image::Format::raw)
    console::writef("%s: %d x %d heights, 16-bit little-endian, the northern row first\n",
                    paths::name_of(path).c_str(), heights.cols, heights.row_count);
  return true;
}
