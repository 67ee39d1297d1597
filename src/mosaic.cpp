// The mosaic of several quads. Each quad is read by a converter of its own
// (its rows, with none of its reports) and copied into the grid of the
// whole at its offset; that grid is then handed to one more converter,
// whose scaling and writer make the image, so that it is the image of one
// quad whose grid is the union. The grid of the whole holds each cell as a
// single-precision number while the quads are copied in, NaN where no quad
// has given a value yet: 16-bit elevations are exact in it. When every quad
// is a 16-bit one, the 16-bit arithmetic follows; else the float one.
#include "mosaic.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "KALVERON.h"
#include "cell_values.h"
#include "console.h"
#include "diagnostics.h"
#include "named_conversion.h"
#include "scene.h"
#include "transfer.h"

namespace {

constexpr int kLargestSide = 32767;

// One quad of the mosaic: its modules, where it lies, its size and its
// offset in the grid of the whole.
struct Quad {
  std::string transfer;
  transfer::Modules modules;
  transfer::Place place;
  std::string unit;
  int rows = 0, cols = 0;
  long row = 0, col = 0;
};

// The outcome of a converter of the mosaic's own: each begins a run of its
// own, so the warnings before it are kept.
class KeptWarnings {
public:
  void note() { warned_ = warned_ || diagnostics::exit_status() != 0; }
  void restore() const {
    if (warned_)
      diagnostics::keep_warning();
  }

private:
  bool warned_ = false;
};

// The grid size the quad's ldef gives; false (reported) when it cannot be read.
bool read_size(Quad& quad, KeptWarnings& kept) {
  kept.note();
  kalveron counts{starting_values_only};
  counts.holds_the_console = false;
  counts.ldef_name = quad.modules.ldef.c_str();
  kept.restore();
  if (!counts.infile1.open(counts.ldef_name)) {
    diagnostics::error("%s: %s", counts.ldef_name,
                       files::open_failure(counts.infile1.open_error()).c_str());
    return false;
  }
  console::set_quiet(true);
  counts.read_grid_size();
  console::set_quiet(false);
  quad.rows = counts.nrows;
  quad.cols = counts.ncols;
  kept.note();
  return !diagnostics::run_stopped();
}

bool whole_cells(double metres, double cell, long& cells) {
  const double exact = metres / cell;
  cells = std::lround(exact);
  return std::fabs(exact - static_cast<double>(cells)) < 1e-6;
}

// The quads' offsets in the grid of the whole, from where each lies; false
// (reported) when they cannot share one grid.
bool place_quads(std::vector<Quad>& quads, long& rows, long& cols) {
  const Quad& first = quads[0];
  long top = 0, left = 0, bottom = 0, right = 0;
  for (Quad& quad : quads) {
    const char* a = first.transfer.c_str();
    const char* b = quad.transfer.c_str();
    if (quad.place.zone != first.place.zone || quad.place.datum != first.place.datum) {
      diagnostics::error("%s and %s: UTM zone %s %s and zone %s %s; a mosaic lies in one", a, b,
                         first.place.zone.c_str(), first.place.datum.c_str(),
                         quad.place.zone.c_str(), quad.place.datum.c_str());
      return false;
    }
    if (quad.place.cell_x != first.place.cell_x || quad.place.cell_y != first.place.cell_y) {
      diagnostics::error("%s and %s: cells of %g x %g m and of %g x %g m; a mosaic has one size", a,
                         b, first.place.cell_x, first.place.cell_y, quad.place.cell_x,
                         quad.place.cell_y);
      return false;
    }
    if (quad.unit != first.unit) {
      diagnostics::error("%s and %s: elevations in %s and in %s", a, b,
                         first.unit.empty() ? "METERS" : first.unit.c_str(),
                         quad.unit.empty() ? "METERS" : quad.unit.c_str());
      return false;
    }
    if (!whole_cells(quad.place.easting - first.place.easting, first.place.cell_x, quad.col) ||
        !whole_cells(first.place.northing - quad.place.northing, first.place.cell_y, quad.row)) {
      diagnostics::error("%s and %s: %g m east and %g m north of each other, not whole cells "
                         "apart",
                         a, b, quad.place.easting - first.place.easting,
                         quad.place.northing - first.place.northing);
      return false;
    }
    top = std::min(top, quad.row);
    left = std::min(left, quad.col);
    bottom = std::max(bottom, quad.row + quad.rows);
    right = std::max(right, quad.col + quad.cols);
  }
  for (Quad& quad : quads) {
    quad.row -= top;
    quad.col -= left;
  }
  rows = bottom - top;
  cols = right - left;
  if (rows > kLargestSide || cols > kLargestSide) {
    diagnostics::error("%s ... %s: a mosaic of %ld rows and %ld columns, more than an image holds "
                       "(32767)",
                       first.transfer.c_str(), quads.back().transfer.c_str(), rows, cols);
    return false;
  }
  return true;
}

// The grid of the whole while the quads are copied in.
struct Union {
  long rows = 0, cols = 0;
  std::vector<float> cells;  // NaN: no quad has given a value
  bool any_float = false;
  float& at(long row, long col) { return cells[static_cast<std::size_t>(row * cols + col)]; }
};

// Reads the quad's rows and copies each cell that holds a value into the
// whole where none is yet: the quads named first keep theirs.
bool copy_quad(const Quad& quad, Union& whole, KeptWarnings& kept) {
  kept.note();
  kalveron reader{starting_values_only};
  reader.holds_the_console = false;
  reader.ldef_name = quad.modules.ldef.c_str();
  reader.cel0_name = quad.modules.cel0.c_str();
  kept.restore();
  console::set_quiet(true);
  if (reader.infile1.open(reader.ldef_name))
    reader.read_grid_size();
  else
    diagnostics::error("%s: %s", reader.ldef_name,
                       files::open_failure(reader.infile1.open_error()).c_str());
  if (!diagnostics::run_stopped())
    reader.skip_cel0_ddr();
  if (!diagnostics::run_stopped())
    reader.read_cell_rows();
  console::set_quiet(false);
  kept.note();
  if (diagnostics::run_stopped())
    return false;
  whole.any_float = whole.any_float || reader.float_array;
  for (int i = 0; i < quad.rows; ++i) {
    for (int j = 0; j < quad.cols; ++j) {
      float value;
      bool holds;
      if (reader.float_array) {
        value = reader.float_array[i][j];
        holds = is_valid_elevation(value);
      } else {
        const std::int16_t raw = reader.raw_array[i][j];
        value = raw;
        holds = raw >= kLowestValid;  // the 16-bit heights draw -1000 too
      }
      float& cell = whole.at(quad.row + i, quad.col + j);
      if (holds && std::isnan(cell))
        cell = value;
    }
  }
  return true;
}

// The whole handed to a converter: its grid, its range (the data's or the
// one given, elevations beyond it taken as its ends).
bool fill_converter(Union& whole, const mosaic::Range& range, kalveron& converter) {
  converter.nrows = static_cast<std::int16_t>(whole.rows);
  converter.ncols = static_cast<std::int16_t>(whole.cols);
  converter.setup_array(converter.nrows, converter.ncols);
  if (diagnostics::run_stopped())
    return false;
  if (whole.any_float) {
    converter.cel0_layout.value_bytes = 4;
    if (!converter.setup_float_array())
      return false;
  } else if (range.given &&
             (range.low != std::floor(range.low) || range.high != std::floor(range.high) ||
              range.low < -32767 || range.high > 32767)) {
    diagnostics::error("--range %g:%g: the elevations of 30 m quads are whole metres from -32767 "
                       "to 32767",
                       range.low, range.high);
    return false;
  }
  long clamped = 0;
  for (long i = 0; i < whole.rows; ++i) {
    for (long j = 0; j < whole.cols; ++j) {
      float value = whole.at(i, j);
      const bool valid =
          whole.any_float ? is_valid_elevation(value) : !std::isnan(value) && value > kLowestValid;
      if (range.given && valid && (value < range.low || value > range.high)) {
        value = static_cast<float>(value < range.low ? range.low : range.high);
        ++clamped;
      }
      if (whole.any_float) {
        converter.float_array[i][j] = value;
        if (valid) {
          converter.min_float_elevation = std::min(converter.min_float_elevation, value);
          converter.max_float_elevation = std::max(converter.max_float_elevation, value);
        }
      } else {
        const std::int16_t raw =
            std::isnan(value) ? kUnreadElevation : static_cast<std::int16_t>(value);
        converter.raw_array[i][j] = raw;
        if (valid)
          converter.keep_range16(std::min(converter.lowest_valid, raw),
                                 std::max(converter.highest_valid, raw));
      }
    }
  }
  if (range.given) {
    if (whole.any_float) {
      converter.min_float_elevation = static_cast<float>(range.low);
      converter.max_float_elevation = static_cast<float>(range.high);
    } else {
      converter.keep_range16(static_cast<std::int16_t>(range.low),
                             static_cast<std::int16_t>(range.high));
    }
    if (clamped > 0)
      diagnostics::warning("%ld elevations beyond the range %g:%g are taken as its ends", clamped,
                           range.low, range.high);
  }
  return true;
}

}  // namespace

bool mosaic::parse_range(const std::string& text, Range& range) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos)
    return false;
  const std::string low = text.substr(0, colon), high = text.substr(colon + 1);
  char* low_end = nullptr;
  char* high_end = nullptr;
  range.low = std::strtod(low.c_str(), &low_end);
  range.high = std::strtod(high.c_str(), &high_end);
  range.given = !low.empty() && !high.empty() && *low_end == '\0' && *high_end == '\0' &&
                std::isfinite(range.low) && std::isfinite(range.high) && range.low < range.high &&
                std::fabs(range.low) < 1e6 && std::fabs(range.high) < 1e6;
  return range.given;
}

void mosaic::run(const std::string& image, const std::string& scene,
                 const std::vector<std::string>& transfers, const Range& range) {
  std::string output = image;
  std::vector<Quad> quads;
  KeptWarnings kept;
  bool found = true;
  for (const std::string& transfer : transfers) {
    Quad quad;
    quad.transfer = transfer;
    std::string why;
    found = named_conversion::find_transfer(transfer, quad.modules);
    if (found && output.empty())
      output = named_conversion::default_image(transfer, quad.modules.prefix);
    if (found && transfers.size() > 1 && !transfer::place_of(quad.modules, quad.place, why)) {
      diagnostics::error("%s", why.c_str());
      found = false;
    }
    kalveron::named_files files;
    files.ldef = quad.modules.ldef;
    files.cel0 = quad.modules.cel0;
    files.output = output;
    found = found && !named_conversion::outputs_replace_inputs(files, quad.modules, scene) &&
            read_size(quad, kept);
    quad.unit = transfer::elevation_unit(quad.modules.ddsh);
    quads.push_back(std::move(quad));
    if (!found)
      break;
  }
  long rows = quads.empty() ? 0 : quads[0].rows, cols = quads.empty() ? 0 : quads[0].cols;
  if (found && (scene.empty() || scene::name_is_readable(scene)) &&
      (quads.size() == 1 || place_quads(quads, rows, cols))) {
    Union whole;
    whole.rows = rows;
    whole.cols = cols;
    whole.cells.assign(static_cast<std::size_t>(rows * cols),
                       std::numeric_limits<float>::quiet_NaN());
    bool read = true;
    for (const Quad& quad : quads)
      read = read && copy_quad(quad, whole, kept);

    kept.note();
    kalveron converter{starting_values_only};
    converter.holds_the_console = false;
    converter.ldef_name = converter.cel0_name = converter.output_name = output.c_str();
    kept.restore();
    if (read && fill_converter(whole, range, converter)) {
      whole.cells = std::vector<float>();  // the converter's grid holds it now
      console::writef("\nnrows is:  %ld\nncols is:  %ld\n", rows, cols);
      converter.scale_cell_values();
      if (!converter.outfile1.open(output.c_str())) {
        diagnostics::error("%s: %s", output.c_str(),
                           files::open_failure(converter.outfile1.open_error()).c_str());
      } else {
        converter.WriteHeaderData(converter.outfile1, converter.nrows, converter.ncols);
        converter.Write_to_File(converter.outfile1, converter.nrows, converter.ncols,
                                converter.processed_array);
        converter.close_output();
      }
      if (!scene.empty() && !diagnostics::run_stopped()) {
        scene::Setting setting = named_conversion::scene_setting(quads[0].modules);
        // The whole's top-left cell lies where the first quad's does, less
        // its offset in the whole.
        setting.easting -= quads[0].col * quads[0].place.cell_x;
        setting.northing += quads[0].row * quads[0].place.cell_y;
        scene::write(converter, scene, setting);
      }
    }
  }
  for (const Quad& quad : quads)
    named_conversion::let_go(quad.transfer);
}
