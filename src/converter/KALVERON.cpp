// The converter's life: starting values, the stages of one run in their fixed
// order, and the release of everything at the end.
#include "converter/KALVERON.h"

#include <cmath>
#include <cstring>

#include "converter/low16.h"
#include "platform/console.h"
#include "platform/diagnostics.h"

kalveron::kalveron(starting_values_only_t)
    : raw_array(nullptr), processed_array(nullptr), mirror_array(nullptr), float_array(nullptr),
      infileBuffer(), ldef_fileBuffer(), outfileBuffer(), ddr_bytes(0), record_bytes(0),
      data_pointer(0), data_elements(0), data_offset(0), nrows(0), ncols(0), row_index(0),
      max_elevation(0), min_elevation(9000), elevrange(0), counter(0), row_counter(0),
      col_counter(0), colormap_slope(0), colormap_intercept(0), elevation_value(0), lowByte(0),
      highByte(0), leader_id(0), tempchar(0), longest_record(0), lowest_valid(INT16_MAX),
      highest_valid(INT16_MIN), max_float_elevation(-INFINITY), min_float_elevation(INFINITY),
      holds_the_console(true), ldef_name(ldef_fileBuffer), cel0_name(infileBuffer),
      output_name(outfileBuffer) {}

// The dialogue is a run of its own, begun clean.
kalveron::kalveron() : kalveron(starting_values_only) {
  diagnostics::begin_run();
  Write_Banner();
  ContainerFunction();
}

// An output the stages have not closed is not whole (a stage gave up, or
// an exception is passing through): it is discarded, never put in place.
kalveron::~kalveron() {
  infile1.close();
  outfile1.discard();
  if (raw_array)
    de_allocate(raw_array, nrows);
  if (processed_array)
    de_allocate2(processed_array, nrows);
  if (mirror_array)
    de_allocate2(mirror_array, nrows);
  if (float_array)
    release_float_array();
  raw_array = nullptr;
  processed_array = mirror_array = nullptr;

  if (!holds_the_console)
    return;
  console::write("Press any key to continue\n");
  console::wait_for_key();
  console::write("Done\n");
}

void kalveron::ContainerFunction() {
  Open_ldef_ForInput(infile1, ldef_fileBuffer);
  if (diagnostics::run_stopped())
    return;
  if (!infile1.open(ldef_name)) {
    diagnostics::error("%s: the file cannot be opened again", ldef_name);
    return;
  }
  read_grid_size();
  if (diagnostics::run_stopped())
    return;

  strip_cel0_ddr();
  if (diagnostics::run_stopped())
    return;
  convert_cell_values();

  OpenForOutput(outfile1, outfileBuffer);
  if (diagnostics::run_stopped())
    return;
  WriteHeaderData(outfile1, nrows, ncols);
  console::writef("nrows is:  %d\n", nrows);
  console::writef("ncols is:  %d\n", ncols);
  Write_to_File(outfile1, nrows, ncols, processed_array);
  close_output();
}

// The ldef module open on infile1: its grid size. The grids are made once
// the cel0 module has shown that it can hold them (skip_cel0_ddr).
void kalveron::read_grid_size() {
  if (!module_describes({"LDEF"}, ldef_name, "layer-definition"))
    return;
  get_rows_cols2();
  if (!diagnostics::run_stopped() && (nrows < 0 || ncols < 0))
    diagnostics::error("%s: a grid of %d rows and %d columns cannot be made", ldef_name, nrows,
                       ncols);
}

// The cel0 module open on infile1 at its first data record: every row read
// (read_cell_rows), the range reported, the heights computed
// (scale_cell_values).
void kalveron::convert_cell_values() {
  read_cell_rows();
  scale_cell_values();
}

void kalveron::read_cell_rows() {
  // One data record per grid row. A record that ends the reading (the file
  // ends early, or its layout cannot be followed) closes infile1; the rows
  // not read stay void and the conversion goes on.
  row_index = 0;
  for (int record = 0; record < nrows && infile1.is_open(); ++record) {
    get_data(row_index);
    row_index = low16(row_index + 1);
  }
  report_cell_values_beyond_the_grid();
  infile1.close();
  void_rows_not_read();
}

// The range of the rows read reported, and the heights computed from it.
void kalveron::scale_cell_values() {
  report_scale();
  make_heights();
}

void kalveron::report_scale() {
  if (float_array) {
    // A 10 m quad: the same reports with the centimetres.
    if (max_float_elevation < min_float_elevation)
      max_float_elevation = min_float_elevation = 0;  // no valid elevation
    console::writef("\nmax_elevation is:  %s\n", console::fixed(max_float_elevation, 2).c_str());
    console::writef("min_elevation is:  %s\n\n", console::fixed(min_float_elevation, 2).c_str());
    get_float_slope(max_float_elevation, min_float_elevation);
  } else {
    // The true range of the quad, where it has valid elevations: also one
    // entirely below sea level, or above 9000 m.
    if (lowest_valid <= highest_valid) {
      min_elevation = lowest_valid;
      max_elevation = highest_valid;
    }
    console::writef("\nmax_elevation is:  %d\n", max_elevation);
    console::writef("min_elevation is:  %d\n\n", min_elevation);
    get_slope(max_elevation, min_elevation);
  }
}

void kalveron::make_heights() {
  if (float_array)
    process_float_array();
  else
    process_array(colormap_slope, colormap_intercept);
}

void kalveron::close_output() {
  if (!outfile1.close())
    diagnostics::error("%s: the file could not be written completely (%s)", output_name,
                       std::strerror(outfile1.write_error()));
}

// ---------------------------------------------------------------------------
// The conversion of named files
// ---------------------------------------------------------------------------

kalveron::kalveron(for_scripts_t) : kalveron(starting_values_only) {
  holds_the_console = false;
}

// The same stages as the dialogue's, on names given beforehand: a name that
// does not open, or a module that cannot be read, ends the run.
void kalveron::ConvertNamedFiles(const named_files& files) {
  heights_as_written = false;
  if (read_named_files(files))
    make_heights();
}

bool kalveron::ReadNamedFiles(const named_files& files) {
  heights_as_written = true;
  return read_named_files(files);
}

bool kalveron::read_named_files(const named_files& files) {
  if (!ReadGridSize(files))
    return false;
  open_cel0_records();
  if (diagnostics::run_stopped())
    return false;
  read_cell_rows();
  report_scale();
  return true;
}

HeightMaker kalveron::height_maker() const {
  if (float_array)
    return HeightMaker(
        float_array, rows(), cols(),
        float_heights::Scale{min_float_elevation,
                             static_cast<double>(max_float_elevation) - min_float_elevation});
  return HeightMaker(
      raw_array, rows(), cols(),
      heights16::Table(min_elevation, max_elevation, colormap_slope, colormap_intercept));
}

// ---------------------------------------------------------------------------
// Grids the layer above reads and makes
// ---------------------------------------------------------------------------

bool kalveron::ReadGridSize(const named_files& files) {
  ldef_name = files.ldef.c_str();
  cel0_name = files.cel0.c_str();

  if (!infile1.open(ldef_name)) {
    diagnostics::error("%s: %s", ldef_name, files::open_failure(infile1.open_error()).c_str());
    return false;
  }
  // The dialogue reads the counts of any file from where a module keeps
  // them; named, a file that is not a module, or one whose grid holds no
  // cell, gives no image.
  if (!iso8211::begins_as_module(infile1.peek(5))) {
    infile1.close();
    diagnostics::error("%s: not an ISO 8211 module", ldef_name);
    return false;
  }
  read_grid_size();
  if (diagnostics::run_stopped())
    return false;
  if (nrows <= 0 || ncols <= 0) {
    diagnostics::error("%s: a grid of %d rows and %d columns, which holds no cell; nothing was "
                       "written",
                       ldef_name, nrows, ncols);
    return false;
  }
  return true;
}

bool kalveron::OpenCellRows() {
  open_cel0_records();
  return !diagnostics::run_stopped();
}

bool kalveron::ReadCellRows() {
  read_cell_rows();
  return !diagnostics::run_stopped();
}

// Made as the grids of a quad read for scripts are: a 16-bit grid with its
// heights; a single-precision one with its heights only.
bool kalveron::MakeGrid(int rows, int cols, bool single_precision, const std::string& name) {
  ldef_name = cel0_name = output_name = name.c_str();
  nrows = static_cast<std::int16_t>(rows);
  ncols = static_cast<std::int16_t>(cols);
  if (single_precision) {
    cel0_layout.value_bytes = 4;
    return setup_float_array() && setup_heights_only();
  }
  setup_array(nrows, ncols);
  return !diagnostics::run_stopped();
}

void kalveron::SetRange(float lowest, float highest) {
  if (float_array) {
    min_float_elevation = lowest;
    max_float_elevation = highest;
  } else {
    keep_range16(static_cast<std::int16_t>(lowest), static_cast<std::int16_t>(highest));
  }
}
