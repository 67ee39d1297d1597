// One conversion of files named beforehand, as the command line names them,
// with its scene: the layer above the converter that finds a transfer's
// modules (transfer.h, archive.h), checks the outputs (outputs.h), runs the
// converter, writes the scene (scene.h) and gives the outputs their names.
#ifndef KALVERON_NAMED_CONVERSION_H
#define KALVERON_NAMED_CONVERSION_H

#include <string>
#include <vector>

#include "converter/KALVERON.h"
#include "extensions/outputs.h"
#include "extensions/scene.h"
#include "extensions/transfer.h"

namespace named_conversion {

// Converts LDEF CEL0 OUT, or TRANSFER [OUT] (TRANSFER also an SRTM tile,
// srtm.h, or a USGS DEM, usgs_dem.h, converted as a mosaic of one), and
// writes the scene `scene` unless it is "", and with `world` the image's
// world file and .prj (world_file.h; a transfer that cannot be placed is
// refused before anything is written). `heading`, unless it is "", is a
// line on standard output once the transfer is found and its outputs may be
// written, before the reports. `form` is the form of the command line the
// words come from, for the hint a refusal of an output gives. Problems are
// reported; the outcome is diagnostics'.
void run(const std::vector<std::string>& names, const std::string& scene, bool world = false,
         const std::string& heading = "", outputs::Form form = outputs::Form::single);

// Whether a name is a pattern no file matched: the shell (or, on Windows,
// the program) left a '*' or '?' in its last part, and nothing has that name.
bool is_unmatched_pattern(const std::string& name);

// The image a transfer gets when none is named: the archive's name up to
// its first dot for an archive ("1107834.tga") or an SRTM tile
// ("N39W106.tga"), the folder's own name for a
// folder ("lakeview.tga"), else (a catalog or a module named) the
// transfer's prefix ("7018.tga").
std::string default_image(const std::string& transfer, const std::string& prefix);

// The own name of a folder, also where its path ends in separators or is
// "." or "..", or a root's.
std::string folder_name(const std::string& folder);

// The modules of a transfer as the command line names it: a folder, a
// catalog, or an archive, whose members are then held in memory until
// let_go. Reported when they cannot be found.
bool find_transfer(const std::string& transfer, transfer::Modules& modules);
void let_go(const std::string& transfer);

// What the scene of a transfer takes from it (transfer.h), problems reported;
// where it lies, and its cell size, from `place` when that has been read
// already.
scene::Setting scene_setting(const transfer::Modules& modules,
                             const transfer::Place* place = nullptr);

// What a scene draws of what a conversion made, its image named `image`.
scene::Drawn drawn(const kalveron& conversion, const std::string& image);

}  // namespace named_conversion

#endif
