// The one conversion: find, check, read, write, and the set's commit.
#include "extensions/conversion.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "converter/KALVERON.h"
#include "converter/cell_values.h"
#include "extensions/inputs/srtm.h"
#include "extensions/inputs/usgs_dem.h"
#include "extensions/mosaic.h"
#include "extensions/mosaic_quad.h"
#include "extensions/mosaic_setting.h"
#include "extensions/named_conversion.h"
#include "extensions/scene.h"
#include "extensions/surface.h"
#include "extensions/transfer.h"
#include "extensions/world_file.h"
#include "platform/console.h"
#include "platform/diagnostics.h"
#include "platform/files.h"

namespace {

using conversion::Request;
using mosaic::Quad;

// A tile, a DEM (or an archive that holds one, let go again when it cannot
// be read) or an SDTS transfer found; false (reported) when it cannot be.
bool find_quad(Quad& quad) {
  const std::string& transfer = quad.transfer;
  std::string why;
  if (srtm::is_tile_name(transfer)) {
    quad.tile = std::make_unique<srtm::Tile>();
    if (!srtm::read_tile(transfer, *quad.tile, why)) {
      diagnostics::error("%s", why.c_str());
      return false;
    }
    quad.modules.ldef = transfer;  // the file read, which no output may replace
    return true;
  }
  const std::string member =
      usgs_dem::is_dem(transfer) ? transfer : usgs_dem::member_of(transfer, why);
  if (!why.empty()) {
    diagnostics::error("%s", why.c_str());
    return false;
  }
  if (member.empty() && srtm::is_zip_name(transfer) &&
      files::kind_of(transfer) == files::Kind::regular) {
    diagnostics::error("%s: a zip archive not named by an SRTM tile's corner (as "
                       "N39W106.hgt.zip); transfers come as .tar.gz archives",
                       transfer.c_str());
    return false;
  }
  if (member.empty())
    return named_conversion::find_transfer(transfer, quad.modules);
  quad.dem = std::make_unique<usgs_dem::Dem>();
  if (!usgs_dem::read(member, *quad.dem, why)) {
    diagnostics::error("%s", why.c_str());
    named_conversion::let_go(transfer);
    return false;
  }
  quad.modules.ldef = member;
  if (member != transfer)
    quad.modules.listed.push_back(transfer);
  const long gaps = quad.dem->columns_without_profile;
  if (gaps > 0)
    diagnostics::warning("%s: %ld %s between its profiles %s", transfer.c_str(), gaps,
                         gaps == 1 ? "column" : "columns",
                         gaps == 1 ? "holds none; it is void" : "hold none; they are void");
  return true;
}

// The quads the request names, each found and placed (where there are
// several, or for a lone quad's world file), and the image's name where
// none is given; false (reported) at the first that cannot be. Every quad
// tried is in `quads`, to be let go.
bool find_quads(const Request& request, std::vector<Quad>& quads, std::string& image) {
  const std::vector<std::string>& transfers = request.transfers;
  if (request.modules_named) {
    if (srtm::is_tile_name(transfers[0]) || usgs_dem::is_dem(transfers[0])) {
      // Three names of which the first is a tile or a DEM: several inputs,
      // not the ldef and cel0 modules of a quad.
      diagnostics::error("%s: an SRTM tile or a USGS DEM, not the ldef module of LDEF CEL0 OUT; "
                         "nothing was written (to join tiles or DEMs into one image: kalveron "
                         "--mosaic OUT.tga TILE...; to convert each: kalveron --output-dir DIR "
                         "TILE...)",
                         transfers[0].c_str());
      return false;
    }
    Quad quad;
    quad.transfer = transfers[0];
    transfer::find_beside(transfers[0], quad.modules);
    quad.modules.ldef = transfers[0];
    quad.modules.cel0 = transfers[1];
    quads.push_back(std::move(quad));
    return mosaic_quad::place_quad(quads.back(), false, request.world);
  }
  const bool several = transfers.size() > 1;
  for (const std::string& transfer : transfers) {
    if (srtm::is_tile_name(transfer) != srtm::is_tile_name(transfers[0])) {
      diagnostics::error(
          "%s and %s: an SRTM tile and a quad of another kind; a mosaic of tiles is of tiles alone",
          transfers[0].c_str(), transfer.c_str());
      return false;
    }
    quads.emplace_back();
    Quad& quad = quads.back();
    quad.transfer = transfer;
    if (!find_quad(quad))
      return false;
    if (image.empty())
      image = named_conversion::default_image(transfer, quad.modules.prefix);
    if (!mosaic_quad::place_quad(quad, several, request.world && !several))
      return false;
  }
  // The quads share the first one's coordinate system, or are refused.
  return !(request.world && several) ||
         world_file::describes(quads[0].place, quads[0].modules.xref.empty()
                                                   ? quads[0].transfer
                                                   : quads[0].modules.xref);
}

// The outputs checked against every file the quads are read from.
bool may_write(const Request& request, const std::vector<Quad>& quads, const std::string& image) {
  outputs::Inputs inputs;
  for (const Quad& quad : quads)
    outputs::add(inputs, quad.modules);
  return outputs::may_write(outputs::of_run(image, request.scene, request.world), inputs,
                            request.form) &&
         (request.scene.empty() || scene::name_is_readable(request.scene));
}

// A lone SDTS quad under no range is converted as the dialogue converts
// it, by a converter of its own; anything else is read into a whole.
bool read_by_its_own_converter(const Request& request, const std::vector<Quad>& quads) {
  return quads.size() == 1 && !quads[0].tile && !quads[0].dem && !request.range.given;
}

// Whether a cell of the grid holds a valid elevation: told by the heights
// it holds, or where they are made as they are written, by the elevations
// they are made from, as the scaling tells them.
bool holds_a_valid_cell(const kalveron& grid, const HeightRows& heights) {
  if (heights.rows)
    return surface::Heights{heights.rows, heights.row_count, heights.cols, grid.elevations16()}
        .any_valid();
  const int cols = heights.cols;
  for (int i = 0; i < heights.row_count; ++i) {
    if (grid.single_precision()) {
      const float* const row = grid.elevations32()[i];
      if (std::any_of(row, row + cols, is_valid_elevation))
        return true;
    } else {
      const std::int16_t* const row = grid.elevations16()[i];
      if (std::any_of(row, row + cols, [](std::int16_t e) { return e >= kLowestValid; }))
        return true;
    }
  }
  return false;
}

// The grid read and scaled, and every output written from it and given its
// name with the others once all are whole; a run that stops leaves the
// earlier files.
void convert(const Request& request, std::vector<Quad>& quads, const std::string& image,
             bool by_its_own) {
  const kalveron::named_files files{quads[0].modules.ldef, quads[0].modules.cel0};
  files::OutputSet written;
  kalveron whole{for_scripts};
  kalveron* read = &whole;
  mosaic::Found found;
  long rows = 0, cols = 0;
  // With no scene, and no range whose void ends are drawn into the
  // heights, no grid of heights is kept: they are made as the image is
  // written.
  const bool heights_made = request.scene.empty() && !request.range.given;
  if (by_its_own) {
    if (heights_made)
      whole.ReadNamedFiles(files);
    else
      whole.ConvertNamedFiles(files);
    rows = whole.rows();
    cols = whole.cols();
  } else if (!(read = mosaic::read_whole(quads, request.range, image, whole, found, rows, cols,
                                         !heights_made))) {
    return;
  }
  const kalveron& grid = *read;
  if (diagnostics::run_stopped())
    return;
  const std::optional<HeightMaker> maker =
      heights_made ? std::optional<HeightMaker>(grid.height_maker()) : std::nullopt;
  const HeightRows heights =
      maker ? HeightRows{nullptr, grid.rows(), grid.cols(), &*maker} : grid.heights();
  if (request.scene.empty() && !holds_a_valid_cell(grid, heights))
    diagnostics::warning("%s: no cell holds a valid elevation; the image is all void",
                         quads.size() == 1 ? quads[0].transfer.c_str() : image.c_str());
  outputs::write_image(image, heights);
  const transfer::Place place = mosaic_setting::place_of_whole(quads);
  if (request.world && !diagnostics::run_stopped())
    world_file::write(image, place);
  if (!request.scene.empty() && !diagnostics::run_stopped()) {
    scene::Setting setting = mosaic_setting::scene_setting(quads, rows, cols, place);
    setting.lowest_clamped = found.clamped_low > 0;
    scene::write(named_conversion::drawn(grid, image), request.scene, setting);
  }
  if (!diagnostics::run_stopped())
    outputs::commit(written);  // the last step: nothing after it can fail
}

}  // namespace

void conversion::run(const Request& request) {
  std::string image = request.image;
  std::vector<Quad> quads;
  bool ready = find_quads(request, quads, image) && may_write(request, quads, image);
  const bool by_its_own = read_by_its_own_converter(request, quads);
  for (Quad& quad : quads)
    ready = ready && (by_its_own || mosaic::read_size(quad, quads.size() == 1));
  if (ready) {
    if (!request.heading.empty())
      console::writef("%s\n", request.heading.c_str());
    convert(request, quads, image, by_its_own);
  }
  for (Quad& quad : quads) {
    quad.reading.reset();  // its modules closed before an archive's are let go
    named_conversion::let_go(quad.transfer);
  }
}
