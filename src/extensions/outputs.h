// The outputs of a run given names on the command line, checked before the
// quad is read: an output may replace only a file of its own kind, never a
// file the run reads, never the file of another output of the run, through
// any link; its folder must exist. The outputs that pass are then written
// as one set (files::OutputSet), so that a run leaves the earlier set of
// files or its own, whole.
#ifndef KALVERON_OUTPUTS_H
#define KALVERON_OUTPUTS_H

#include <functional>
#include <string>
#include <vector>

#include "converter/byte_sink.h"
#include "converter/height_rows.h"
#include "extensions/transfer.h"
#include "platform/files.h"

namespace outputs {

// What an output is, and so what it may replace: a height-field TGA (the
// image, or the filled surface a scene draws), the mask a scene draws (a
// PGM), a scene, or the world file and the .prj beside the image
// (world_file.h).
enum class Kind { image, surface, mask, scene, world, projection };

struct Output {
  std::string path;
  Kind kind;
};

// The image, with `world` its world file and .prj, and when `scene` is
// not "" the scene and its two images.
std::vector<Output> of_run(const std::string& image, const std::string& scene, bool world = false);

// The files a run reads: the ldef and cel0 modules, and every other file of
// their transfers (catalogs, spatial references, archives).
struct Inputs {
  std::vector<std::string> modules;
  std::vector<std::string> others;
};
void add(Inputs& inputs, const transfer::Modules& modules);

// The form of the command line, for the way a refusal points when the
// words look like several transfers.
enum class Form { single, mosaic, batch };

// What an existing file is, when an output of `kind` may not replace it:
// "a folder", "an archive", "an ISO 8211 module", "not a TGA image", "not a
// scene this program wrote", "not a world file", ...; "" when it may: a
// file of its kind (a TGA whose size agrees with its header, for a mask a
// PGM whose size agrees, for a scene one whose opening this program writes,
// for a world file six lines of numbers, for a .prj a coordinate system in
// WKT), an empty file, a device or a FIFO, or no file at all.
std::string refusal(const std::string& path, Kind kind);

// Whether the outputs may be written. False, reported naming the file, when
// one would replace a file the run reads, or (through any link, dangling
// ones too) the file of another output; when its folder does not exist; or
// when refusal() refuses what is there.
bool may_write(const std::vector<Output>& outputs, const Inputs& inputs, Form form);

// Gives every output the set holds its name; false (reported) when one
// cannot take it.
bool commit(files::OutputSet& set);

// Writes the output `path` through `write`, into the open set. False, and
// reported, when it cannot be opened or written whole: an image as the
// converter reports its TGA ("PATH: no such file", "PATH: the file could not
// be written completely (...)"), a scene and its two images as a scene
// ("PATH: the scene cannot be written (...)").
enum class Reported { as_image, as_scene };
bool write_file(const std::string& path, Reported reported,
                const std::function<void(ByteSink&)>& write);

// The image `path` of the heights, in the format its name asks for.
bool write_image(const std::string& path, const HeightRows& heights);

}  // namespace outputs

#endif
