// A transfer as the command line names it: its modules found, its default
// image, and what its scene takes from it.
#include "extensions/named_conversion.h"

#include "converter/KALVERON.h"
#include "extensions/archive.h"
#include "extensions/inputs/srtm.h"
#include "extensions/inputs/usgs_dem.h"
#include "extensions/scene.h"
#include "extensions/transfer.h"
#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/paths.h"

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
      usgs_dem::is_dem(transfer))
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
