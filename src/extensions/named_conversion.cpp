// The conversion of the files a command line names: LDEF CEL0 OUT, or a
// transfer (a folder, a catalog or an archive) and an optional OUT; the
// checks made before anything is written, and the world file and the scene
// after the image.
#include "extensions/named_conversion.h"

#include <cstdio>

#include "converter/KALVERON.h"
#include "extensions/archive.h"
#include "extensions/inputs/srtm.h"
#include "extensions/inputs/usgs_dem.h"
#include "extensions/mosaic.h"
#include "extensions/outputs.h"
#include "extensions/scene.h"
#include "extensions/transfer.h"
#include "extensions/world_file.h"
#include "platform/console.h"
#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

using named_conversion::default_image;

// An archive's members are let go once its transfer is converted.
void let_go_archive(const std::vector<std::string>& names) {
  if (names.size() <= 2)
    named_conversion::let_go(names[0]);
}

// Whether an archive holds a USGS DEM in place of an SDTS transfer; its
// members are let go again, for the mosaic of one reads them anew (an SDTS
// transfer's stay held for its lookup).
bool holds_a_dem(const std::string& transfer) {
  if (usgs_dem::member_of(transfer).empty())
    return false;
  files::let_go_folder(transfer);
  return true;
}

}  // namespace

bool named_conversion::is_unmatched_pattern(const std::string& name) {
  return paths::name_of(name).find_first_of("*?") != std::string::npos &&
         files::kind_of(name) == files::Kind::none;
}

bool named_conversion::find_transfer(const std::string& transfer, transfer::Modules& modules) {
  std::string why;
  if (is_unmatched_pattern(transfer)) {
    diagnostics::error("%s: no file matches the pattern", transfer.c_str());
    return false;
  }
  // An archive may be held already: the look for a DEM in it read it.
  if (archive::is_archive_name(transfer) && !files::is_held_folder(transfer) &&
      !archive::hold_as_folder(transfer, why)) {
    diagnostics::error("%s", why.c_str());
    return false;
  }
  if (!transfer::find_modules(transfer, modules, why)) {
    diagnostics::error("%s", why.c_str());
    return false;
  }
  if (!modules.warning.empty())
    diagnostics::warning("%s", modules.warning.c_str());
  if (archive::is_archive_name(transfer))
    modules.listed.push_back(transfer);  // the archive itself is read too
  return true;
}

void named_conversion::let_go(const std::string& transfer) {
  if (archive::is_archive_name(transfer))
    files::let_go_folder(transfer);
}

namespace {

// The files a command line names: LDEF CEL0 OUT, or a transfer and an
// optional OUT; and the transfer's spatial reference and data dictionary,
// which only a scene reads. False (reported) when a transfer's modules
// cannot be found.
bool files_named(const std::vector<std::string>& names, kalveron::named_files& files,
                 transfer::Modules& modules) {
  if (names.size() == 3) {
    files.ldef = names[0];
    files.cel0 = names[1];
    files.output = names[2];
    transfer::find_beside(files.ldef, modules);
    modules.ldef = files.ldef;
    modules.cel0 = files.cel0;
    return true;
  }
  if (!named_conversion::find_transfer(names[0], modules))
    return false;
  files.ldef = modules.ldef;
  files.cel0 = modules.cel0;
  files.output = names.size() == 2 ? names[1] : default_image(names[0], modules.prefix);
  return true;
}

}  // namespace

// What the scene takes from the transfer: the cell size of its IREF module,
// the unit of its elevations, and where it lies when it can be placed. A
// unit other than metres or feet is reported and taken as metres.
scene::Setting named_conversion::scene_setting(const transfer::Modules& modules,
                                               const transfer::Place* place) {
  scene::Setting setting;
  transfer::Place read;
  std::string unplaced;
  if (!place && transfer::place_of(modules, read, unplaced))
    place = &read;
  double x, y;
  std::string problem;
  if (place) {  // its IREF module read once, for the place and the cell size
    setting.cell_x = place->cell_x;
    setting.cell_y = place->cell_y;
    setting.placed = true;
    setting.zone = place->zone;
    setting.datum = transfer::datum_name(place->datum);
    setting.easting = place->easting;
    setting.northing = place->northing;
  } else if (transfer::cell_size(modules.iref, x, y, problem)) {
    setting.cell_x = x;
    setting.cell_y = y;
  } else if (!problem.empty()) {
    diagnostics::warning("%s; the scene takes the usual size", problem.c_str());
  }
  const std::string unit = transfer::elevation_unit(modules.ddsh);
  if (unit == "FEET" || unit == "FOOT" || unit == "FT") {
    setting.metres_per_unit = 0.3048;
    diagnostics::note("elevations are in feet: the scene gives them in metres");
  } else if (!unit.empty() && unit != "METERS" && unit != "METRES" && unit != "METER" &&
             unit != "METRE" && unit != "M") {
    diagnostics::warning("%s: elevations in the unit \"%s\", which is not known; the scene "
                         "takes them as metres",
                         modules.ddsh.c_str(), unit.c_str());
  }
  return setting;
}

// The image, its world file and the scene are written as one set: they take
// their names together once all are whole, and a run that stops leaves the
// earlier ones.
void named_conversion::run(const std::vector<std::string>& names, const std::string& scene,
                           bool world, const std::string& heading, outputs::Form form) {
  if (names.size() <= 2 &&
      (srtm::is_tile_name(names[0]) || usgs_dem::is_dem_name(names[0]) || holds_a_dem(names[0]))) {
    // A tile or a DEM (also one in an archive) is a grid that comes whole
    // from its file: read, and scaled and written as the grid of a mosaic of
    // one.
    mosaic::run(names.size() == 2 ? names[1] : "", scene, world, {names[0]},
                elevation_range::Range(), form, heading);
    return;
  }
  kalveron::named_files files;
  transfer::Modules modules;
  const bool found = files_named(names, files, modules);
  transfer::Place place;
  outputs::Inputs inputs;
  outputs::add(inputs, modules);
  if (!found || (world && !world_file::place_of(modules, place)) ||
      !outputs::may_write(outputs::of_run(files.output, scene, world), inputs, form) ||
      (!scene.empty() && !scene::name_is_readable(scene))) {
    let_go_archive(names);
    return;
  }
  if (!heading.empty())
    console::writef("%s\n", heading.c_str());
  const scene::Setting setting =
      scene.empty() ? scene::Setting() : scene_setting(modules, world ? &place : nullptr);
  const bool warned = diagnostics::exit_status() != 0;
  files::OutputSet written;
  {
    // The converter reads and scales; the image and the scene are written
    // from what it made.
    const std::string image = files.output;
    files.output.clear();
    kalveron conversion(files);
    if (warned)
      diagnostics::keep_warning();
    if (!diagnostics::run_stopped())
      outputs::write_image(image, conversion.heights());
    if (world && !diagnostics::run_stopped())
      world_file::write(image, place);
    if (!scene.empty() && !diagnostics::run_stopped())
      scene::write(drawn(conversion, image), scene, setting);
  }
  let_go_archive(names);
  if (!diagnostics::run_stopped())
    outputs::commit(written);  // the last step: nothing after it can fail
}

scene::Drawn named_conversion::drawn(const kalveron& conversion, const std::string& image) {
  scene::Drawn drawn;
  drawn.heights = conversion.heights();
  drawn.elevations16 = conversion.single_precision() ? nullptr : conversion.elevations16();
  drawn.single_precision = conversion.single_precision();
  drawn.lowest = conversion.lowest_elevation();
  drawn.highest = conversion.highest_elevation();
  drawn.image = image;
  return drawn;
}

std::string named_conversion::default_image(const std::string& transfer,
                                            const std::string& prefix) {
  if (archive::is_archive_name(transfer) || srtm::is_tile_name(transfer) ||
      usgs_dem::is_dem_name(transfer))
    return archive::stem(transfer) + ".tga";
  if (files::kind_of(transfer) == files::Kind::folder)
    return folder_name(transfer) + ".tga";
  return prefix + ".tga";
}

std::string named_conversion::folder_name(const std::string& folder) {
  std::string trimmed = folder;
  while (trimmed.size() > 1 && paths::is_separator(trimmed.back()))
    trimmed.pop_back();
  std::string name = paths::name_of(trimmed);
  if (name.empty() || name == "." || name == ".." || paths::is_separator(name.back()))
    name = paths::name_of(files::absolute_folder(paths::in_folder(trimmed, "x")));
  return name;
}
